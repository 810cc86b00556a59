# Puts the program's data files from SOURCE into TARGET (the "Data" folder beside the program)
# where they are missing: a file already there, the user's, is never replaced. Folders are
# created; ".gitkeep" markers are not copied.
#   cmake -DSOURCE=<folder> -DTARGET=<folder> -P CopyMissingData.cmake
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
file(MAKE_DIRECTORY ${TARGET})
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY ${SOURCE}/${entry})
    file(MAKE_DIRECTORY ${TARGET}/${entry})
  elseif(NOT entry MATCHES "(^|/)\\.gitkeep$" AND NOT EXISTS ${TARGET}/${entry})
    get_filename_component(folder ${TARGET}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${SOURCE}/${entry} ${TARGET}/${entry})
  endif()
endforeach()
