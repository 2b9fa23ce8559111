# Copies SRC to DST only when DST does not exist: the program folder's copy may hold the
# user's own settings. The copy is readable by its owner only (deploy.ini holds the database
# key), and a DST readable by others is made private.
if(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
else()
  file(CHMOD "${DST}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
