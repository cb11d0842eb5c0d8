# Run by cpack once it has made the zip, to make it again so that it is the
# same wherever, whenever and by whomever it is made: cpack adds the files
# in the order in which their folder lists them, with the packer's user and
# group ids and the files' own times. The zip is made again by Info-ZIP's
# zip, the files in the order of their names, with no ids (-X), each dated
# SOURCE_DATE_EPOCH, or where that is unset the date of the newest entry of
# the release notes, as dpkg-parsechangelog reads it, like every other date
# of the release; a zip's times are local, so in UTC.
find_program(ZIP zip)
if(NOT ZIP)
	message(FATAL_ERROR "making the same zip wherever it is made needs Info-ZIP's zip")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
	find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
	if(NOT DPKG_PARSECHANGELOG)
		message(FATAL_ERROR "dating the zip by the release notes needs dpkg-parsechangelog "
			"(dpkg-dev), or SOURCE_DATE_EPOCH")
	endif()
	execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${CPACK_MOCKTEST_CHANGELOG} -STimestamp
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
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
