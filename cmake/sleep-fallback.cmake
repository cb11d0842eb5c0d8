# The POSIX platform sleeps to a monotonic deadline with clock_nanosleep.
# Where the C library has none (macOS), it waits for the same deadline
# another way; MOCKTEST_FORCE_SLEEP_FALLBACK builds that way anyway, to test
# the fallback where clock_nanosleep exists.
option(MOCKTEST_FORCE_SLEEP_FALLBACK "Wait without clock_nanosleep even where it exists" OFF)
if(NOT WIN32)
	include(CheckCXXSymbolExists)
	check_cxx_symbol_exists(clock_nanosleep time.h HAVE_CLOCK_NANOSLEEP)
	if(MOCKTEST_FORCE_SLEEP_FALLBACK OR NOT HAVE_CLOCK_NANOSLEEP)
		add_compile_definitions(NO_CLOCK_NANOSLEEP)
	endif()
endif()
