# mocktest for Linux on other architectures, cross-built beside the native
# build where Debian's cross compiler for the target is installed, packaged,
# and run under qemu's user-mode emulation where qemu-user is installed too.
# Without them these tests report themselves skipped.
#
# Each target: its toolchain file (cmake/linux-NAME.cmake), its triple, qemu
# program, Debian architecture, and whether its file offsets are 32 bits wide
# unless the program asks for 64.
set(cross_targets
	"aarch64 aarch64-linux-gnu qemu-aarch64 arm64 64"
	"armhf arm-linux-gnueabihf qemu-arm armhf 32"
	"i686 i686-linux-gnu qemu-i386 i386 32"
	"ppc64el powerpc64le-linux-gnu qemu-ppc64le ppc64el 64"
	"riscv64 riscv64-linux-gnu qemu-riscv64 riscv64 64"
	"s390x s390x-linux-gnu qemu-s390x s390x 64")

set(cross_table "")
foreach(entry IN LISTS cross_targets)
	separate_arguments(entry)
	list(GET entry 0 name)
	list(GET entry 1 triple)
	list(GET entry 2 qemu)
	list(GET entry 3 debian_architecture)
	list(GET entry 4 offset_bits)
	find_program(CROSS_CXX_${name} ${triple}-g++)
	find_program(QEMU_${name} ${qemu})
	set(build "")
	set(binary "")
	if(CROSS_CXX_${name})
		set(build ${CMAKE_BINARY_DIR}/linux-${name})
		set(binary ${build}/mocktest)
		add_target_build(linux-${name} linux-${name} mocktest)
	endif()
	if(offset_bits EQUAL 32)
		set(narrow_offsets true)
	else()
		set(narrow_offsets false)
	endif()
	string(APPEND cross_table "\t{\"${name}\", \"${QEMU_${name}}\", \"/usr/${triple}\", "
		"\"${binary}\", ${narrow_offsets}},\n")
	add_test(NAME Cross.${name}DebianPackage
		COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/check_cross_deb.sh "${build}" ${PROJECT_VERSION}
			${debian_architecture})
	set_tests_properties(Cross.${name}DebianPackage PROPERTIES SKIP_RETURN_CODE ${skipped})
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/cross_targets.h CONTENT
	"// Made by tests/cross.cmake: name, qemu, the target's root, the binary, 32-bit offsets.\n${cross_table}")

add_executable(cross_test cross_test.cpp run.cpp)
target_include_directories(cross_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(cross_test PRIVATE GTest::gtest_main util)
gtest_discover_tests(cross_test NO_PRETTY_VALUES PROPERTIES TIMEOUT 150 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")

# mocktest built to wait without clock_nanosleep, as where the C library has
# none, and run through the same end-to-end cases as the native build; the
# platform's own tests on that path too.
set(fallback_build ${CMAKE_BINARY_DIR}/sleep-fallback)
ExternalProject_Add(sleep-fallback
	SOURCE_DIR ${PROJECT_SOURCE_DIR}
	BINARY_DIR ${fallback_build}
	CMAKE_ARGS
		-DMOCKTEST_FORCE_SLEEP_FALLBACK=ON
		-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
		-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
		"-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
		"-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
		-DBUILD_TESTING=OFF
		-DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
	BUILD_ALWAYS ON
	BUILD_BYPRODUCTS ${fallback_build}/mocktest
	INSTALL_COMMAND "")

add_executable(sleep_fallback_test mocktest_test.cpp run.cpp)
target_compile_definitions(sleep_fallback_test PRIVATE
	MOCKTEST_PATH="${fallback_build}/mocktest")
target_link_libraries(sleep_fallback_test PRIVATE GTest::gtest_main util)
add_dependencies(sleep_fallback_test sleep-fallback)
gtest_discover_tests(sleep_fallback_test TEST_PREFIX SleepFallback. NO_PRETTY_VALUES
	PROPERTIES TIMEOUT 150)

add_executable(platform_posix_fallback_test platform_posix_test.cpp run.cpp
	${src}/platform_posix.cpp)
target_compile_definitions(platform_posix_fallback_test PRIVATE NO_CLOCK_NANOSLEEP)
target_include_directories(platform_posix_fallback_test PRIVATE ${src})
target_link_libraries(platform_posix_fallback_test PRIVATE GTest::gtest_main util)
gtest_discover_tests(platform_posix_fallback_test TEST_PREFIX SleepFallback. PROPERTIES TIMEOUT 10)

add_test(NAME SleepFallback.BinaryDoesNotCallClockNanosleep
	COMMAND sh -c "! nm -D \"$0\" | grep -w clock_nanosleep" ${fallback_build}/mocktest)
