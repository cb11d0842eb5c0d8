# Run by cpack once it has made the .deb. cpack counts each directory in the
# Installed-Size as the size its filesystem gives it, so that the same
# source would make different packages on different filesystems. The package
# is made again here by dpkg-deb, with the size counted as dpkg counts it:
# each file in KiB, rounded up, and 1 KiB for each directory.
find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
	return()
endif()
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
	if(NOT deb MATCHES "\\.deb$")
		continue()
	endif()
	set(tree ${deb}.tree)
	file(REMOVE_RECURSE ${tree})
	execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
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
	execute_process(COMMAND chmod -R go=u,go-w ${tree} COMMAND_ERROR_IS_FATAL ANY)
	execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${tree} ${deb}
		OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
	file(REMOVE_RECURSE ${tree})
endforeach()
