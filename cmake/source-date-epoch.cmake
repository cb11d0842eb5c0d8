# Sets source_date_epoch, the time stamped on every file that a package
# holds: SOURCE_DATE_EPOCH where it is set, else the time of the last
# commit, else, outside a git checkout, the date of the release in
# doc/changelog. Run as a script (cmake -P), it prints it.
set(source_dir ${CMAKE_CURRENT_LIST_DIR}/..)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
	set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
else()
	find_package(Git QUIET)
	if(GIT_FOUND)
		execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} log -1 --format=%ct
			OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
			ERROR_QUIET RESULT_VARIABLE git_result)
		if(NOT git_result EQUAL 0)
			set(source_date_epoch "")
		endif()
		# A new commit gives a new time: configure again after one.
		execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --absolute-git-dir
			OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
		if(NOT CMAKE_SCRIPT_MODE_FILE AND EXISTS "${git_dir}/logs/HEAD")
			set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
		endif()
	endif()
	if(NOT source_date_epoch MATCHES "^[0-9]+$")
		# The sign-off line of the newest entry: " -- NAME <MAIL>  Fri, 18 Dec 2026 12:00:00 +0000".
		file(STRINGS ${source_dir}/doc/changelog sign_off REGEX "^ -- " LIMIT_COUNT 1)
		if(NOT sign_off MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) \\+0000$")
			message(FATAL_ERROR "doc/changelog: no UTC date in its newest sign-off line")
		endif()
		set(day ${CMAKE_MATCH_1})
		set(year ${CMAKE_MATCH_3})
		list(FIND "Jan;Feb;Mar;Apr;May;Jun;Jul;Aug;Sep;Oct;Nov;Dec" ${CMAKE_MATCH_2} month)
		math(EXPR month "${month} + 1")
		math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
		# Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
		if(month LESS_EQUAL 2)
			math(EXPR year "${year} - 1")
			math(EXPR month "${month} + 9")
		else()
			math(EXPR month "${month} - 3")
		endif()
		math(EXPR era "${year} / 400")
		math(EXPR year_of_era "${year} - ${era} * 400")
		math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
		math(EXPR day_of_era
			"${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
		math(EXPR source_date_epoch
			"(${era} * 146097 + ${day_of_era} - 719468) * 86400 + ${seconds}")
	endif()
endif()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	message(${source_date_epoch})
endif()
