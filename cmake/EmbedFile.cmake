# kelo_embed_file(<target> <file> <symbol> <sizeSymbol>)
# Adds <file> to <target> as constant data: `const unsigned char <symbol>[]`
# (followed by one NUL byte not counted in the size) and
# `const unsigned int <sizeSymbol>`, both with C linkage and hidden.
function(kelo_embed_file target file symbol sizeSymbol)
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
    .globl ${sizeSymbol}
    .hidden ${sizeSymbol}
    .type ${sizeSymbol}, @object
${sizeSymbol}:
    .int ${symbol}_end - ${symbol}
    .size ${sizeSymbol}, 4
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${target} PRIVATE ${out})
endfunction()
