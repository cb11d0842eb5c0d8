# The Debian package of a cross build is for the target, not for the build
# machine: its architecture comes from the compiler's target, and its
# dependencies from the symbol versions that the packaged binary uses.
# dpkg-shlibdeps can't work them out from a cross C library: it finds none,
# or, told where it is (-l/usr/<triple>/lib), answers for Debian's
# libc6-<arch>-cross package (libc6:<arch> at that package's version,
# whatever the binary needs).
#
# CMakeLists.txt includes this file before include(CPack); cpack runs it
# again, as a pre-build script, on the staged files.

if(DEFINED CPACK_TEMPORARY_INSTALL_DIRECTORY)
	# In cpack: the libraries that the staged ELF files need, each to the
	# newest symbol version that any of them uses. Only the C library and GCC's
	# runtime (armhf's unwinder) are known here; anything else fails the package.
	set(libc6_libraries "^(libc\\.so\\.6|libm\\.so\\.6|ld-.*\\.so\\.[0-9]+)$")
	set(libc6_versions GLIBC_)
	set(libgcc-s1_libraries "^libgcc_s\\.so\\.1$")
	set(libgcc-s1_versions GCC_)
	set(packages libc6 libgcc-s1)
	file(GLOB_RECURSE staged LIST_DIRECTORIES false ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
	foreach(file IN LISTS staged)
		execute_process(COMMAND ${CPACK_OBJDUMP_EXECUTABLE} -p -T ${file}
			RESULT_VARIABLE failed OUTPUT_VARIABLE dump ERROR_QUIET)
		if(failed)
			continue() # not an object file: the man page
		endif()
		string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
		foreach(entry IN LISTS needed)
			string(REGEX REPLACE "NEEDED +" "" library "${entry}")
			set(known OFF)
			foreach(package IN LISTS packages)
				if(library MATCHES "${${package}_libraries}")
					set(${package}_needed ON)
					set(known ON)
				endif()
			endforeach()
			if(NOT known)
				message(FATAL_ERROR "${file} needs ${library}, whose package is not known here")
			endif()
		endforeach()
		foreach(package IN LISTS packages)
			string(REGEX MATCHALL "${${package}_versions}[0-9]+(\\.[0-9]+)+" versions "${dump}")
			foreach(version IN LISTS versions)
				string(REPLACE "${${package}_versions}" "" version ${version})
				if(NOT ${package}_newest OR version VERSION_GREATER ${package}_newest)
					set(${package}_newest ${version})
				endif()
			endforeach()
		endforeach()
	endforeach()
	set(depends "")
	foreach(package IN LISTS packages)
		if(${package}_needed AND ${package}_newest)
			list(APPEND depends "${package} (>= ${${package}_newest})")
		elseif(${package}_needed)
			list(APPEND depends ${package})
		endif()
	endforeach()
	list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
	return()
endif()

if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
	return()
endif()

if(CMAKE_CXX_COMPILER_TARGET)
	set(target_triple ${CMAKE_CXX_COMPILER_TARGET})
else()
	execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
		OUTPUT_VARIABLE target_triple OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(debian_architecture "")
find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(DPKG_ARCHITECTURE AND target_triple)
	# It warns that the triple is not that of the build machine's compiler.
	execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${target_triple} -qDEB_HOST_ARCH
		OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT debian_architecture)
	# Without dpkg-dev: Debian's names for the usual targets.
	if(target_triple MATCHES "^arm.*hf$")
		set(debian_architecture armhf)
	elseif(target_triple MATCHES "^arm")
		set(debian_architecture armel)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
		set(debian_architecture arm64)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
		set(debian_architecture i386)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
		set(debian_architecture amd64)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(ppc64le|powerpc64le)$")
		set(debian_architecture ppc64el)
	elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(riscv64|s390x|mips64el)$")
		set(debian_architecture ${CMAKE_SYSTEM_PROCESSOR})
	else()
		message(WARNING "No Debian architecture known for ${target_triple}"
			" (${CMAKE_SYSTEM_PROCESSOR}); set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
	endif()
endif()
if(debian_architecture AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
	set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
endif()
if(CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
	set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
	list(APPEND CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_FILE})
endif()
