# Copies SRC to DST only when DST does not exist: the program folder's copy may hold the
# user's own settings.
if(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
