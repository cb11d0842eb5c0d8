# The systems that mocktest is built for, one a line: a short name, the
# compiler's target triple, what runs its program on an x86-64 Linux
# machine ("-": the machine itself), the Debian architecture of its package
# ("-" where none is made) and how its static program for any Linux is
# linked, as the toolchain allows ("-" for Windows). The suite, the release
# and CI all read this table; run as a script (cmake -P), it prints it.
set(mocktest_targets
	"x86_64 x86_64-linux-gnu - amd64 static-pie"
	"aarch64 aarch64-linux-gnu qemu-aarch64 arm64 static-pie"
	"armhf arm-linux-gnueabihf qemu-arm armhf static"
	"i686 i686-linux-gnu qemu-i386 i386 static-pie"
	"ppc64le powerpc64le-linux-gnu qemu-ppc64le - static"
	"riscv64 riscv64-linux-gnu qemu-riscv64 - static"
	"s390x s390x-linux-gnu qemu-s390x - static"
	"windows-x86_64 x86_64-w64-mingw32 wine64 - -"
	"windows-i686 i686-w64-mingw32 wine - -")

# mocktest_target(ENTRY PREFIX): sets PREFIX_name, PREFIX_triple,
# PREFIX_runner, PREFIX_debian and PREFIX_static from a line of the table.
macro(mocktest_target entry prefix)
	string(REPLACE " " ";" _fields "${entry}")
	list(GET _fields 0 ${prefix}_name)
	list(GET _fields 1 ${prefix}_triple)
	list(GET _fields 2 ${prefix}_runner)
	list(GET _fields 3 ${prefix}_debian)
	list(GET _fields 4 ${prefix}_static)
endmacro()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	foreach(entry IN LISTS mocktest_targets)
		message("${entry}")
	endforeach()
endif()
