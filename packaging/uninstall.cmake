# Removes what `cmake --install` put in place, by the list of installed files
# it left in the build folder, and then the suite's own folders it leaves
# empty. The user's data folder is never among them.
# Usage: cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "soltraza: nada que desinstalar: no hay ${MANIFEST} (falta «cmake --install»)")
endif()
file(STRINGS "${MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Desinstalando: ${file}")
    file(REMOVE "${file}")
  endif()
  # The folders named soltraza on the way (libexec/soltraza, share/soltraza, ...).
  get_filename_component(folder "${file}" DIRECTORY)
  while(folder MATCHES "/soltraza(/|$)")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
# Deepest first, so that a folder is empty when its turn comes.
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
