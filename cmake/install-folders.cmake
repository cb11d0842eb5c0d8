# Run by cmake --install before it copies a file: adds to the file
# mocktest_folders_file each folder among mocktest_folders (relative to the
# prefix, or absolute) and their parents that is missing now, deepest first,
# keeping those that a former install into the same place made and that
# still stand. The uninstall recipe of README.md removes them, where left
# empty. The file's paths are the live system's, without DESTDIR; the file
# beside it, .place, says where they were made, so that an install into the
# live system never takes for its own a staged install's folders.
set(prefix ${CMAKE_INSTALL_PREFIX})
set(place "$ENV{DESTDIR}|${prefix}")
set(former_place "")
if(EXISTS ${mocktest_folders_file}.place)
	file(READ ${mocktest_folders_file}.place former_place)
endif()
set(made "")
if(EXISTS ${mocktest_folders_file} AND former_place STREQUAL place)
	file(STRINGS ${mocktest_folders_file} former)
	foreach(folder IN LISTS former)
		if(IS_DIRECTORY "$ENV{DESTDIR}${folder}")
			list(APPEND made ${folder})
		endif()
	endforeach()
endif()
foreach(folder IN LISTS mocktest_folders)
	if(NOT IS_ABSOLUTE ${folder})
		set(folder ${prefix}/${folder})
	endif()
	# The manifest's paths, as the live system's: without DESTDIR.
	while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "" AND NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}")
		list(APPEND made ${folder})
		get_filename_component(folder ${folder} DIRECTORY)
	endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
# Deepest first: a folder's path is longer than its parent's.
set(by_depth "")
foreach(folder IN LISTS made)
	string(LENGTH ${folder} length)
	string(LENGTH "0000${length}" digits)
	math(EXPR cut "${digits} - 5")
	string(SUBSTRING "0000${length}" ${cut} 5 key)
	list(APPEND by_depth "${key}|${folder}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
list(TRANSFORM by_depth REPLACE "^[0-9]*\\|" "")
list(JOIN by_depth "\n" lines)
if(NOT lines STREQUAL "")
	string(APPEND lines "\n")
endif()
file(WRITE ${mocktest_folders_file} "${lines}")
file(WRITE ${mocktest_folders_file}.place "${place}")
