# Run by cpack once it has made its packages, to make them again where
# cpack would let the filesystem shape them.
#
# A zip: cpack adds the files in the order in which their folder lists them,
# which differs from one filesystem to another. The zip is made again with
# the files in the order of their names.
#
# A .deb: cpack counts each directory in the Installed-Size as the size its
# filesystem gives it. The package is made again by dpkg-deb, with the size
# counted as dpkg counts it: each file in KiB, rounded up, and 1 KiB for each
# directory.
#
# cpack-staging.cmake has set SOURCE_DATE_EPOCH and TZ for this process.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
	if(package MATCHES "\\.zip$")
		file(GLOB_RECURSE files RELATIVE ${CPACK_TOPLEVEL_DIRECTORY}
			${CPACK_TEMPORARY_DIRECTORY}/*)
		list(SORT files)
		file(REMOVE ${package})
		execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${package} --format=zip -- ${files}
			WORKING_DIRECTORY ${CPACK_TOPLEVEL_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
	elseif(package MATCHES "\\.deb$")
		find_program(DPKG_DEB dpkg-deb)
		if(NOT DPKG_DEB)
			continue()
		endif()
		set(tree ${package}.tree)
		file(REMOVE_RECURSE ${tree})
		execute_process(COMMAND ${DPKG_DEB} --raw-extract ${package} ${tree}
			COMMAND_ERROR_IS_FATAL ANY)
		file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${tree} ${tree}/*)
		set(kib 0)
		foreach(entry IN LISTS entries)
			if(entry MATCHES "^DEBIAN(/|$)")
				continue()
			elseif(IS_DIRECTORY ${tree}/${entry})
				math(EXPR kib "${kib} + 1")
			else()
				file(SIZE ${tree}/${entry} bytes)
				math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
			endif()
		endforeach()
		file(READ ${tree}/DEBIAN/control control)
		string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control
			"${control}")
		file(WRITE ${tree}/DEBIAN/control "${control}")
		# Unpacked by someone other than root, the tree's modes follow the umask,
		# and dpkg-deb refuses a DEBIAN folder that is not 0755.
		execute_process(COMMAND chmod -R go=u,go-w ${tree} COMMAND_ERROR_IS_FATAL ANY)
		execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${package}
			OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
		file(REMOVE_RECURSE ${tree})
	endif()
endforeach()
