# Run by cpack once the files are staged, before it packs them, so that the
# same source makes the same package wherever and whenever it is packed.

# Every file's time: see source-date-epoch.cmake.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
	set(ENV{SOURCE_DATE_EPOCH} ${CPACK_MOCKTEST_SOURCE_DATE_EPOCH})
endif()
# A zip stores local times: make them UTC.
set(ENV{TZ} UTC)
# Modes that don't follow the packer's umask: directories 0755, files 0644
# or, if executable, 0755.
if(CMAKE_HOST_UNIX)
	execute_process(COMMAND chmod -R go=u,go-w ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
		COMMAND_ERROR_IS_FATAL ANY)
endif()
