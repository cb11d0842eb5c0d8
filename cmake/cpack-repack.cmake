# Run by cpack once it has made the zip, to make it again so that it is the
# same wherever, whenever and by whomever it is made: cpack adds the files
# in the order in which their folder lists them, with the packer's user and
# group ids and the files' own times. The zip is made again by Info-ZIP's
# zip, the files in the order of their names, with no ids (-X), each dated
# SOURCE_DATE_EPOCH, or where that is unset the date of the newest entry of
# the release notes (cmake/changelog.cmake), like every other date of the
# release; a zip's times are local, so in UTC.
# Not strip-nondeterminism: it keeps the packer's ids in each entry's Unix
# extra field; nor CPack alone, which has no setting for ids or dates.
find_program(ZIP zip)
if(NOT ZIP)
	message(FATAL_ERROR "making the same zip wherever it is made needs Info-ZIP's zip")
endif()
set(epoch ${CPACK_MOCKTEST_TIMESTAMP})
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()
set(ENV{TZ} UTC)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
	file(GLOB_RECURSE files RELATIVE ${CPACK_TOPLEVEL_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
	list(SORT files)
	execute_process(COMMAND touch -h -d @${epoch} -- ${files}
		WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
	file(REMOVE ${package})
	execute_process(COMMAND ${ZIP} -q -X -D -9 ${package} -- ${files}
		WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
