# kelo_add_plugin(<deliverable> SOURCES <src...> DESIGN <file.hap> ICON <file.png> [LIBS <lib...>])
# Declares one plug-in lib<deliverable>.so: hidden visibility, exactly the C
# entry points exported, bound to its own symbols first (-Bsymbolic: the host
# library exports functions of the same names), linked to the design runtime
# and hardware access libraries, the design image and icon embedded as
# rawHapData/rawHapSize and appletIconData/appletIconSize. Installed with
# the component "plugins" into <prefix>/lib (cmake/Packaging.cmake).
set(KELO_PLUGIN_MAP ${CMAKE_CURRENT_LIST_DIR}/plugin.map)
# Where an installed plug-in and the libraries next to it go: the folder lib
# right below the prefix, not a multiarch folder inside it. A plug-in takes
# the parent of its lib folder as its installation root and loads the
# optional run-time libraries from <root>/lib, which are then its neighbours.
set(KELO_INSTALL_LIB_DIR lib)
function(kelo_add_plugin name)
  cmake_parse_arguments(P "" "DESIGN;ICON" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    PREFIX lib
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "\$ORIGIN"
    LINK_DEPENDS ${KELO_PLUGIN_MAP})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${KELO_PLUGIN_MAP} -Wl,-Bsymbolic -Wl,--no-undefined -Wl,-soname,lib${name}.so)
  target_link_libraries(${name} PRIVATE ${P_LIBS} dsgnrt kelo_hw kelo_contract ${CMAKE_DL_LIBS} pthread)
  if(P_DESIGN)
    kelo_embed_file(${name} ${P_DESIGN} rawHapData rawHapSize)
  endif()
  if(P_ICON)
    kelo_embed_file(${name} ${P_ICON} appletIconData appletIconSize)
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${KELO_INSTALL_LIB_DIR} COMPONENT plugins)
endfunction()
