# The installed layout the programs know of: a generated header, its own
# library, linked by the practice programs' entry alone. The practice text
# goes to <datadir>/cwsuite, where the programs look for it.
include(GNUInstallDirs)
set(CWSUITE_DATADIR ${CMAKE_INSTALL_DATADIR}/cwsuite)
set(CWSUITE_INSTALLED_PRACTICE_FILE ${CMAKE_INSTALL_FULL_DATADIR}/cwsuite/MORSE.TXT)
configure_file(cmake/install_paths.h.in
               ${CMAKE_BINARY_DIR}/include/cwsuite_install_paths/cwsuite_install_paths.h)
add_library(cwsuite_install_paths INTERFACE)
target_include_directories(cwsuite_install_paths INTERFACE
                           ${CMAKE_BINARY_DIR}/include/cwsuite_install_paths)
