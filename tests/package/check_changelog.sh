#!/bin/sh
# check_changelog.sh SOURCE: cmake/changelog.cmake reads the newest entry of
# release notes as dpkg-parsechangelog does: its version, its day and its
# time stamp, across months, leap days and time zones either side of UTC.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$1
need dpkg-parsechangelog dpkg-dev
need cmake
cat >"$tmp/read.cmake" <<EOF
include($source/cmake/changelog.cmake)
mocktest_changelog(\${changelog} entry)
message("\${entry_version} \${entry_date} \${entry_timestamp}")
EOF
for sign_off in "$(sed -n 's/^ -- .*>  //p' "$source/doc/changelog" | head -n 1)" \
	'Thu, 01 Jan 1970 00:00:00 +0000' 'Mon, 28 Feb 2000 23:59:59 +0000' \
	'Tue, 29 Feb 2000 12:00:00 +0000' 'Wed, 01 Mar 2000 00:00:01 +0000' \
	'Sat, 31 Dec 2039 23:59:59 -1100' 'Sun, 01 Jan 2040 00:30:00 +1400' \
	'Fri, 15 Jan 2038 05:06:07 +0530' 'Mon, 01 Mar 2100 09:30:00 -0830'; do
	{
		printf 'mocktest (9.8.7) unstable; urgency=medium\n\n  * A release.\n\n'
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n' "$sign_off"
	} >"$tmp/changelog"
	want="$(dpkg-parsechangelog -l "$tmp/changelog" -SVersion)"
	want="$want $(date -d "$(echo "$sign_off" | cut -d ' ' -f 2-4)" +%F)"
	want="$want $(dpkg-parsechangelog -l "$tmp/changelog" -STimestamp)"
	got=$(cmake -D changelog="$tmp/changelog" -P "$tmp/read.cmake" 2>&1)
	[ "$got" = "$want" ] || fail "$sign_off: read as $got, not $want"
done
exit $status
