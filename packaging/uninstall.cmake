# Removes what `cmake --install BUILD` put in place, as the user who
# installed it: every file of the build's install manifest, the folders of
# this package's own that are left empty (share/doc/vornwug and its
# examples), and then the manifest, which an install as root leaves owned by
# root in the build folder, where it would stop a later package build by
# the building user.
# Usage: cmake -P packaging/uninstall.cmake BUILD (with the DESTDIR of the
# install, if it had one: the manifest names the files without it)
if(NOT CMAKE_ARGC EQUAL 4)
  message(FATAL_ERROR "usage: cmake -P packaging/uninstall.cmake BUILD")
endif()
set(manifest "${CMAKE_ARGV3}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "${manifest}: not there: nothing was installed from ${CMAKE_ARGV3}, or it was removed")
endif()
file(STRINGS "${manifest}" files)
set(folders)
foreach(file IN LISTS files)
  set(file "$ENV{DESTDIR}${file}")
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}")
      message(FATAL_ERROR "${file}: could not be removed")
    endif()
    message(STATUS "Removed: ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()
# Only folders named for the package: bin/ and share/man/man1/ are shared
# with everything else installed there.
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  while(folder MATCHES "/doc/vornwug(/|$)" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*" "${folder}/.*")
    if(left)
      break()
    endif()
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed: ${folder}/")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
file(REMOVE "${manifest}")
