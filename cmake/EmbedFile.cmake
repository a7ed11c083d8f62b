# kelo_embed_file(<target> <file> <symbol>)
# Adds <file> to <target> as constant data: `const unsigned char <symbol>[]`
# and `const unsigned int <symbol>_size`, both with C linkage and hidden.
function(kelo_embed_file target file symbol)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${target}_${symbol}.S)
  file(WRITE ${out}.in
"    .section .rodata
    .balign 16
    .globl ${symbol}
    .hidden ${symbol}
    .type ${symbol}, @object
${symbol}:
    .incbin \"${abs}\"
${symbol}_end:
    .byte 0
    .size ${symbol}, . - ${symbol}
    .balign 4
    .globl ${symbol}_size
    .hidden ${symbol}_size
    .type ${symbol}_size, @object
${symbol}_size:
    .int ${symbol}_end - ${symbol}
    .size ${symbol}_size, 4
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${target} PRIVATE ${out})
endfunction()
