# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# The suite's own programs for another system of cmake/targets.cmake, made
# in that system's build of mocktest (add_build() in tests/CMakeLists.txt)
# with its compiler, its defines and its flags, for the tests to run there:
# included by the top-level CMakeLists.txt where MOCKTEST_TEST_PROGRAMS is
# on. Each is linked statically, so that it runs without the target's
# libraries, under qemu or on this kernel.

# test_program(NAME SOURCE...): one of them, NAME in the build's folder.
function(test_program name)
	add_executable(${name} ${ARGN})
	target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src
		${PROJECT_SOURCE_DIR}/tests/support)
	set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
	target_link_options(${name} PRIVATE -static)
	if(MINGW)
		# Compiled with the stack protector, as the program is: its guard.
		target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/stack_guard_windows.cpp)
	endif()
endfunction()

block()
set(tests ${PROJECT_SOURCE_DIR}/tests)
set(src ${PROJECT_SOURCE_DIR}/src)
if(WIN32)
	# unit/: a full pipe in no-wait mode, the pause by the counter, and the
	# stack protector with the program's own guard.
	foreach(check nowait_pipe_check pause_check stack_guard_check)
		test_program(${check} ${tests}/unit/${check}.cpp ${src}/console_writer.cpp
			${src}/platform_windows.cpp)
	endforeach()
	# e2e/: the launcher that gives the program the outputs Wine can't.
	test_program(launcher ${tests}/e2e/windows_launcher.cpp)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
	# unit/: a file past 2 GiB, and the pause with the clock past 2^31 s.
	foreach(check large_file_check late_clock_check)
		test_program(${check} ${tests}/unit/${check}.cpp ${src}/platform_posix.cpp)
	endforeach()
	# e2e/: the whole program reading the clock as the C library does on
	# an old kernel, as built and as built without clock_nanosleep.
	foreach(variant "" _fallback)
		test_program(mocktest_old_kernel${variant} ${src}/main.cpp ${src}/console_writer.cpp
			${src}/platform_posix.cpp ${tests}/e2e/old_kernel_clock.cpp)
	endforeach()
	target_compile_definitions(mocktest_old_kernel_fallback PRIVATE NO_CLOCK_NANOSLEEP)
endif()
endblock()
