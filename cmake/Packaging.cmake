# Installation layout and the Debian packages.
#
# An installed plug-in takes the parent of the nearest folder named lib (or
# bin, lib64, ...) above its own file as its installation root and loads the
# optional run-time libraries from <root>/lib. Everything therefore goes
# straight into <prefix>/lib and <prefix>/bin, so that <prefix> is the root:
#
#   <prefix>/lib/lib<deliverable>.so    component plugins: the ten plug-ins
#   <prefix>/lib/libdsgnrt.so           component sim: the platform stand-ins
#   <prefix>/lib/libkelo_hw.so            the plug-ins link, the host library,
#   <prefix>/lib/libhostlib5.so           and the logging dispatcher, the
#   <prefix>/lib/libshared-trace-relay.so optional run-time library
#   <prefix>/bin/appletctl                the demo host
#
# `cmake --install build/<preset> --prefix <root>` installs both components;
# `cpack --config build/<preset>/CPackConfig.cmake -B <folder>` makes one
# Debian package of each, installing into /opt/kelo: kelo-applets (the
# plug-ins) and kelo-applets-sim (the stand-ins and the demo host, which the
# plug-ins need to load). The build configuration decides the architecture:
# i386 for the i386 preset, the build machine's otherwise.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(KELO_DEBIAN_ARCHITECTURE i386)
else()
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE KELO_DEBIAN_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(KELO_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KELO_DEBIAN_ARCHITECTURE})
endif()

# Installing (and packaging, which installs first) takes what the build made
# and never starts a build of the whole tree itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelo-applets)
set(CPACK_PACKAGE_VENDOR Kelomar)
set(CPACK_PACKAGE_CONTACT Kelomar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kelo)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL plugins sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(KELO_DEBIAN_RUNTIME "libc6, libgcc-s1, libstdc++6")
set(CPACK_DEBIAN_PLUGINS_PACKAGE_NAME kelo-applets)
set(CPACK_DEBIAN_PLUGINS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PLUGINS_PACKAGE_DEPENDS "kelo-applets-sim (= ${PROJECT_VERSION}), ${KELO_DEBIAN_RUNTIME}")
set(CPACK_COMPONENT_PLUGINS_DESCRIPTION
    "CoaXPress frame-grabber applets\n The ten applet plug-ins lib<deliverable>.so, in /opt/kelo/lib.")
set(CPACK_DEBIAN_SIM_PACKAGE_NAME kelo-applets-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SIM_PACKAGE_DEPENDS ${KELO_DEBIAN_RUNTIME})
set(CPACK_COMPONENT_SIM_DESCRIPTION
    "Simulated platform for the CoaXPress frame-grabber applets\n The stand-ins of the design runtime, the hardware \
access and host libraries and of the logging dispatcher, and the demo host appletctl, in /opt/kelo.")

include(CPack)
