# The release notes, doc/changelog, in Debian's changelog format, read here
# alone: the build, the zips and the release take their version and their
# dates from this. The suite judges it by dpkg-parsechangelog.
#
# mocktest_changelog(FILE PREFIX): the newest entry of FILE, whose first
# line is "mocktest (VERSION) ..." and whose sign-off line ends
# " -- NAME <MAIL>  Fri, 18 Dec 2026 12:00:00 +0000". VERSION is
# MAJOR.MINOR.PATCH, a pre-release of it (1.1.0~rc1, which Debian sorts
# before 1.1.0), and in debian/changelog a Debian revision after that
# (1.0.0-2). Sets PREFIX_version (VERSION as written), PREFIX_numbers
# (MAJOR.MINOR.PATCH alone, as CMake's project() and Windows's version
# information take it), PREFIX_date (YYYY-MM-DD, the day as the sign-off
# writes it) and PREFIX_timestamp (its seconds since the epoch).
#
# Run as a script (cmake -P cmake/changelog.cmake), prints the version and
# the timestamp of doc/changelog, a space between them.
function(mocktest_changelog file prefix)
	# A new entry configures the build again, and every build beside it.
	if(NOT CMAKE_SCRIPT_MODE_FILE)
		set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
	endif()
	file(STRINGS ${file} first LIMIT_COUNT 1)
	if(NOT first MATCHES
			"^mocktest \\((([0-9]+\\.[0-9]+\\.[0-9]+)(~[0-9A-Za-z.]+)?(-[0-9A-Za-z.+~]+)?)\\) ")
		message(FATAL_ERROR "${file}: no version in its first line")
	endif()
	set(version ${CMAKE_MATCH_1})
	set(numbers ${CMAKE_MATCH_2})
	# Windows's version information holds each number in 16 bits.
	string(REPLACE "." ";" parts ${numbers})
	foreach(part IN LISTS parts)
		if(part GREATER 65535)
			message(FATAL_ERROR "${file}: the version ${version} has a number above 65535, "
				"which Windows's version information can't hold")
		endif()
	endforeach()
	file(STRINGS ${file} sign_off REGEX "^ -- " LIMIT_COUNT 1)
	if(NOT sign_off MATCHES
			">  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
		message(FATAL_ERROR "${file}: no date in its newest sign-off line")
	endif()
	set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
	list(FIND months ${CMAKE_MATCH_2} month)
	if(month LESS 0)
		message(FATAL_ERROR "${file}: no month called ${CMAKE_MATCH_2}")
	endif()
	math(EXPR month "${month} + 1")
	math(EXPR day "${CMAKE_MATCH_1}")
	set(year ${CMAKE_MATCH_3})
	math(EXPR seconds "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
	math(EXPR offset "${CMAKE_MATCH_7}(${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")

	# Days since 1970-01-01 of the proleptic Gregorian calendar, counted in
	# years that start on 1 March, so that a leap day ends its year.
	set(y ${year})
	set(m ${month})
	if(month LESS_EQUAL 2)
		math(EXPR y "${year} - 1")
		math(EXPR m "${month} + 12")
	endif()
	math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * (${m} - 3) + 2) / 5 + ${day} - 719469")
	math(EXPR timestamp "${days} * 86400 + ${seconds} - ${offset}")

	string(REGEX REPLACE "^(.)$" "0\\1" month ${month})
	string(REGEX REPLACE "^(.)$" "0\\1" day ${day})
	set(${prefix}_version ${version} PARENT_SCOPE)
	set(${prefix}_numbers ${numbers} PARENT_SCOPE)
	set(${prefix}_date ${year}-${month}-${day} PARENT_SCOPE)
	set(${prefix}_timestamp ${timestamp} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
	mocktest_changelog(${CMAKE_CURRENT_LIST_DIR}/../doc/changelog changelog)
	message("${changelog_version} ${changelog_timestamp}")
endif()
