# What is installed, and how it is packaged: a .deb on Linux, a zip to unpack
# and run on Windows. The program list (WUG_PROGRAMS) decides what goes in.
include(GNUInstallDirs)

# The man pages are installed as they are in man/, so `man -l man/NAME.1`
# reads what the package holds (their @-codes are text, never filled in);
# every version they name is held to the project's here.
set(wug_doc_build ${CMAKE_BINARY_DIR}/doc)
set(wug_man_pages)
foreach(program IN LISTS WUG_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  file(STRINGS ${page} versions REGEX "\"(vornwug|wugsum) [0-9][0-9.]*\"")
  foreach(line IN LISTS versions)
    if(NOT line MATCHES "\"(vornwug|wugsum) ${PROJECT_VERSION}\"")
      message(FATAL_ERROR "man/${program}.1 names another version than ${PROJECT_VERSION}: ${line}")
    endif()
  endforeach()
  configure_file(${page} ${wug_doc_build}/${program}.1 COPYONLY)
  list(APPEND wug_man_pages ${wug_doc_build}/${program}.1)
endforeach()

if(WIN32)
  # One folder: the programs at the top, beside the texts a sysop reads
  # first, with Windows line ends.
  set(wug_text_files)
  # README.txt is the quick start for Windows: the README is for building
  # on Linux.
  foreach(pair IN ITEMS "packaging/README-windows.txt|README.txt" "packaging/copyright|COPYING.txt")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    file(READ ${PROJECT_SOURCE_DIR}/${from} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${wug_doc_build}/${to} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${from})
    list(APPEND wug_text_files ${wug_doc_build}/${to})
  endforeach()
  find_program(WUG_MANDOC mandoc)
  set(wug_html_pages)
  if(WUG_MANDOC)
    foreach(page IN LISTS wug_man_pages)
      get_filename_component(name ${page} NAME_WE)
      add_custom_command(OUTPUT ${wug_doc_build}/${name}.html
        COMMAND sh -c "\"$0\" -T html \"$1\" >\"$2\"" ${WUG_MANDOC} ${page} ${wug_doc_build}/${name}.html
        DEPENDS ${page} VERBATIM)
      list(APPEND wug_html_pages ${wug_doc_build}/${name}.html)
    endforeach()
  else()
    message(WARNING "mandoc not found: the zip will hold the man pages as they are, not as HTML")
    set(wug_html_pages ${wug_man_pages})
  endif()
  add_custom_target(documentation ALL DEPENDS ${wug_html_pages})
  install(TARGETS ${WUG_PROGRAMS} RUNTIME DESTINATION .)
  install(FILES ${wug_text_files} DESTINATION .)
  install(FILES ${wug_html_pages} DESTINATION manual)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples)
else()
  # Compressed as Debian wants them: gzip at its best, with no name or time
  # stamp, so the package is the same however often it is built.
  set(wug_compressed)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${wug_doc_build}/changelog COPYONLY)
  foreach(file IN LISTS wug_man_pages ITEMS ${wug_doc_build}/changelog)
    add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
    list(APPEND wug_compressed ${file}.gz)
  endforeach()
  add_custom_target(documentation ALL DEPENDS ${wug_compressed})
  list(TRANSFORM wug_man_pages APPEND .gz)
  install(TARGETS ${WUG_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${wug_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md packaging/copyright ${wug_doc_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # lintian reads its overrides from the system's own folder only: they
  # belong in the package, not in /usr/local or a home folder.
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/lintian-overrides\"
        DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\" RENAME vornwug)
    endif()")
endif()

set(CPACK_PACKAGE_NAME vornwug)
set(CPACK_PACKAGE_VENDOR "VornWUG developers")
set(CPACK_PACKAGE_CONTACT "VornWUG developers <vornwug@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random WUG display files for Synchronet BBS, and tools for their datafiles")
set(CPACK_PACKAGE_DESCRIPTION "vornwug draws one WUG (a short text of one line or several) at random
from a datafile and writes a colour-coded display file for a Synchronet BBS
to show, between the sysop's own header and footer. wugsum reports how many
WUGs a datafile holds. Both read and write DOS text byte for byte as it has
always been, so existing datafiles keep working.
.
wugview shows display files (Ctrl-A codes, CP437) as callers see them, in a
terminal or a web page; wugcheck finds what will go wrong in a datafile and
can mend its count; wugmake builds a datafile from fortune files and other
quote collections.")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION comm)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  if(CMAKE_CROSSCOMPILING)
    # dpkg names the build machine's architecture, and knows no package for
    # the cross toolchain's C library: both are the target's. The version
    # of the C library the programs need is the newest of the symbol
    # versions they import, read when the package is made.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
    else()
      message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    set(wug_program_files)
    foreach(program IN LISTS WUG_PROGRAMS)
      string(APPEND wug_program_files " \"$<TARGET_FILE:${program}>\"")
    endforeach()
    string(CONCAT wug_libc_script [=[
set(wug_libc 2.17)
foreach(program IN ITEMS]=] "${wug_program_files}" [=[)
  execute_process(COMMAND "]=] "${CMAKE_OBJDUMP}" [=[" -T "${program}"
    OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read the symbols of ${program}")
  endif()
  string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${symbols}")
  foreach(version IN LISTS versions)
    string(REPLACE "GLIBC_" "" version "${version}")
    if(version VERSION_GREATER wug_libc)
      set(wug_libc ${version})
    endif()
  endforeach()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${wug_libc})")
]=])
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/cpack_libc.cmake CONTENT "${wug_libc_script}")
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_libc.cmake)
  else()
    find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(DPKG_SHLIBDEPS)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
      set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
    endif()
  endif()
endif()
include(CPack)
