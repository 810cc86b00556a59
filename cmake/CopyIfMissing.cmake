# Copies each of FILES into the folder DESTINATION unless a file of that name is there already:
# the program's starting files never replace the user's own. With UPDATE set, a file that
# belongs to the program (no user edits it) is replaced when it differs from its source. The
# folder is made when missing.
#   cmake -DDESTINATION=folder "-DFILES=file;file" [-DUPDATE=ON] -P CopyIfMissing.cmake
file(MAKE_DIRECTORY "${DESTINATION}")
foreach(source IN LISTS FILES)
  get_filename_component(name "${source}" NAME)
  if(UPDATE)
    file(COPY_FILE "${source}" "${DESTINATION}/${name}" ONLY_IF_DIFFERENT)
  elseif(NOT EXISTS "${DESTINATION}/${name}")
    file(COPY_FILE "${source}" "${DESTINATION}/${name}")
  endif()
endforeach()
