# The systems that mocktest is built for, one a line. Each column is a fact
# that the builds need, said here alone:
#   name    a short name, unique
#   system  linux or windows
#   bits    the word size, 32 or 64
#   triple  the compiler's target triple (it is installed as TRIPLE-g++)
#   runner  what runs its programs on an x86-64 Linux machine ("-": the
#           machine itself); Wine's loaders, as Debian 12 and 13 install
#           them in /usr/lib/wine, not as commands
#   debian  the Debian architecture of its package ("-" where none is made)
#   static  how its static program, for any Linux, is linked ("-" where
#           none is made): static-pie, and configuring fails where the
#           toolchain can't link it so; static-pie-if-able, static-pie where
#           the toolchain links it and static elsewhere, for a C library
#           that gains it in a later Debian; or static, never
#           position-independent, which the suite fails wherever the
#           toolchain links static-pie
# The suite, the release, tools/setup.sh and CI all read this table through
# mocktest_target() below; run as a script (cmake -P), it prints it on
# standard output, a line for each system, with what follows from each line
# (see the end of this file), the columns the shell names, and fails on a
# line that is not a system.
set(mocktest_targets
	# name          system  bits triple                 runner        debian static
	"x86_64         linux   64   x86_64-linux-gnu       -             amd64  static-pie"
	"aarch64        linux   64   aarch64-linux-gnu      qemu-aarch64  arm64  static-pie"
	"armhf          linux   32   arm-linux-gnueabihf    qemu-arm      armhf  static-pie-if-able"
	"i686           linux   32   i686-linux-gnu         qemu-i386     i386   static-pie"
	"ppc64le        linux   64   powerpc64le-linux-gnu  qemu-ppc64le  -      static-pie-if-able"
	"riscv64        linux   64   riscv64-linux-gnu      qemu-riscv64  -      static-pie-if-able"
	"s390x          linux   64   s390x-linux-gnu        qemu-s390x    -      static-pie-if-able"
	"windows-x86_64 windows 64   x86_64-w64-mingw32     wine64        -      -"
	"windows-i686   windows 32   i686-w64-mingw32       wine          -      -")

# mocktest_target(ENTRY PREFIX): the facts of ENTRY, a line of the table.
# Sets, in the caller's scope:
#   PREFIX_name, PREFIX_system, PREFIX_bits, PREFIX_triple: its columns;
#   PREFIX_runner, PREFIX_debian, PREFIX_static: its columns, empty for "-";
#   PREFIX_builds: the programs built of it beside this machine's own build,
#     a folder name each: PREFIX_dynamic_build and PREFIX_static_build;
#   PREFIX_dynamic_build: NAME, the folder of the program as its system's
#     toolchain links it; empty for a Linux that this machine runs itself,
#     whose program that is is the build's own;
#   PREFIX_static_build: static-NAME, the folder of its static program;
#     empty where none is made;
#   PREFIX_linking_BUILD: how each build's program is linked: dynamic
#     (Linux), static-pie, static-pie-if-able or static, or windows;
#   PREFIX_options_BUILD: the configure options of each build;
#   PREFIX_shipped: the build whose program the release ships: the static
#     one of a Linux, the Windows one of a Windows;
#   PREFIX_release: the release's files of it, given the caller's
#     mocktest_version (the release notes') and, where there is a Debian
#     packaging, mocktest_package_version (its changelog's): its static
#     program's tarball, mocktest-VERSION-linux-NAME.tar.gz, or its zip,
#     mocktest-VERSION-NAME.zip; and its Debian package and the package's
#     .buildinfo, mocktest_PACKAGE_VERSION_DEBIAN.deb and .buildinfo.
function(mocktest_target entry prefix)
	string(STRIP "${entry}" entry)
	string(REGEX REPLACE "[ \t]+" ";" fields "${entry}")
	list(LENGTH fields count)
	if(NOT count EQUAL 7)
		message(FATAL_ERROR "cmake/targets.cmake: not 7 columns: ${entry}")
	endif()
	list(GET fields 0 name)
	list(GET fields 1 system)
	list(GET fields 2 bits)
	list(GET fields 3 triple)
	list(GET fields 4 runner)
	list(GET fields 5 debian)
	list(GET fields 6 static)
	if(NOT system MATCHES "^(linux|windows)$" OR NOT bits MATCHES "^(32|64)$"
			OR NOT static MATCHES "^(static-pie|static-pie-if-able|static|-)$"
			OR (system STREQUAL "windows" AND NOT (static STREQUAL "-" AND debian STREQUAL "-")))
		message(FATAL_ERROR "cmake/targets.cmake: not a system as the table says: ${entry}")
	endif()
	foreach(column runner debian static)
		if(${column} STREQUAL "-")
			set(${column} "")
		endif()
	endforeach()

	set(cross -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cross.cmake
		-DMOCKTEST_TARGET=${triple})
	set(dynamic_build "")
	set(static_build "")
	if(system STREQUAL "windows")
		set(dynamic_build ${name})
		set(${prefix}_linking_${name} windows PARENT_SCOPE)
		set(${prefix}_options_${name} ${cross} PARENT_SCOPE)
	elseif(runner)
		set(dynamic_build ${name})
		set(${prefix}_linking_${name} dynamic PARENT_SCOPE)
		set(${prefix}_options_${name} ${cross} PARENT_SCOPE)
	endif()
	if(static)
		set(static_build static-${name})
		set(${prefix}_linking_static-${name} ${static} PARENT_SCOPE)
		set(${prefix}_options_static-${name} ${cross} -DMOCKTEST_STATIC=ON PARENT_SCOPE)
	endif()
	set(builds ${dynamic_build} ${static_build})
	set(shipped ${static_build})
	set(release mocktest-${mocktest_version}-linux-${name}.tar.gz)
	if(system STREQUAL "windows")
		set(shipped ${dynamic_build})
		set(release mocktest-${mocktest_version}-${name}.zip)
	endif()
	if(debian AND mocktest_package_version)
		list(APPEND release mocktest_${mocktest_package_version}_${debian}.deb
			mocktest_${mocktest_package_version}_${debian}.buildinfo)
	endif()
	foreach(fact name system bits triple runner debian static builds dynamic_build static_build
			shipped release)
		set(${prefix}_${fact} "${${fact}}" PARENT_SCOPE)
	endforeach()
endfunction()

# mocktest_target_of(TRIPLE PREFIX): the columns, as above, of the line of
# the table whose triple is TRIPLE; a fatal error where there is none.
function(mocktest_target_of triple prefix)
	foreach(entry IN LISTS mocktest_targets)
		mocktest_target("${entry}" t)
		if(t_triple STREQUAL triple)
			foreach(fact name system bits triple runner debian static)
				set(${prefix}_${fact} "${t_${fact}}" PARENT_SCOPE)
			endforeach()
			return()
		endif()
	endforeach()
	message(FATAL_ERROR "${triple} is not a target triple of cmake/targets.cmake")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	# For the shell, on standard output (message() writes on standard error):
	# a line for each system, its columns a space apart, "-" for none; the
	# columns named after the script, in that order
	# (cmake -P cmake/targets.cmake name triple), or all of these:
	#   name system bits triple runner debian static, the table's columns;
	#   builds, its builds' folders (mocktest_target() above), a comma
	#     between them;
	#   shipped, the folder of the build that the release ships;
	#   release, the release's files of it, a comma between them (the Debian
	#     package only where debian/ is beside this folder).
	include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
	mocktest_changelog(${CMAKE_CURRENT_LIST_DIR}/../doc/changelog upstream)
	set(mocktest_version ${upstream_version})
	set(mocktest_package_version "")
	set(packaging ${CMAKE_CURRENT_LIST_DIR}/../debian/changelog)
	if(EXISTS ${packaging})
		file(STRINGS ${packaging} first LIMIT_COUNT 1)
		if(NOT first MATCHES "^mocktest \\(([^)]+)\\) ")
			message(FATAL_ERROR "${packaging}: no version in its first line")
		endif()
		set(mocktest_package_version ${CMAKE_MATCH_1})
	endif()
	set(columns name system bits triple runner debian static builds shipped release)
	# The arguments after the script's name, which follows -P.
	set(asked "")
	set(after_p -1)
	math(EXPR last "${CMAKE_ARGC} - 1")
	foreach(i RANGE ${last})
		if(after_p GREATER_EQUAL 1 AND NOT CMAKE_ARGV${i} STREQUAL "--")
			list(APPEND asked "${CMAKE_ARGV${i}}")
		elseif(after_p GREATER_EQUAL 0 OR CMAKE_ARGV${i} STREQUAL "-P")
			math(EXPR after_p "${after_p} + 1")
		endif()
	endforeach()
	foreach(column IN LISTS asked)
		list(FIND columns "${column}" known)
		if(known LESS 0)
			message(FATAL_ERROR "cmake/targets.cmake has no column ${column}: it has ${columns}")
		endif()
	endforeach()
	if(asked)
		set(columns ${asked})
	endif()
	set(lines "")
	foreach(entry IN LISTS mocktest_targets)
		mocktest_target("${entry}" t)
		set(line "")
		foreach(fact IN LISTS columns)
			list(JOIN t_${fact} "," value)
			if(value STREQUAL "")
				set(value "-")
			endif()
			string(APPEND line " ${value}")
		endforeach()
		string(STRIP "${line}" line)
		string(APPEND lines "${line}\n")
	endforeach()
	string(REGEX REPLACE "\n$" "" lines "${lines}")
	execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${lines}" COMMAND_ERROR_IS_FATAL ANY)
endif()
