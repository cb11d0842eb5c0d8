#!/bin/sh
# check_changelog.sh SOURCE: cmake/changelog.cmake reads the newest entry of
# release notes as dpkg-parsechangelog does: its version (a release, a
# pre-release, a Debian revision), its day and its time stamp, across
# months, leap days and time zones either side of UTC; the numbers alone
# that CMake's project() takes are the version's up to a ~ or a -.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$1
need dpkg-parsechangelog dpkg-dev
need cmake
cat >"$tmp/read.cmake" <<EOF
include($source/cmake/changelog.cmake)
mocktest_changelog(\${changelog} entry)
message("\${entry_version} \${entry_numbers} \${entry_date} \${entry_timestamp}")
EOF
# entry VERSION SIGN-OFF: a changelog of one entry, in $tmp/changelog.
entry() {
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * A release.\n\n' "$1"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n' "$2"
	} >"$tmp/changelog"
}
# read_as_dpkg_does SIGN-OFF: what cmake/changelog.cmake must read of it.
read_as_dpkg_does() {
	want="$(dpkg-parsechangelog -l "$tmp/changelog" -SVersion)"
	numbers=${want%%[~-]*}
	want="$want $numbers $(date -d "$(echo "$1" | cut -d ' ' -f 2-4)" +%F)"
	echo "$want $(dpkg-parsechangelog -l "$tmp/changelog" -STimestamp)"
}
for version in 1.0.1 1.0.0-2 1.1.0~rc1 1.1.0~rc1-1 10.20.30 2.0.0~beta.2-0.1; do
	sign_off='Fri, 18 Dec 2026 12:00:00 +0000'
	entry "$version" "$sign_off"
	want=$(read_as_dpkg_does "$sign_off")
	got=$(cmake -D changelog="$tmp/changelog" -P "$tmp/read.cmake" 2>&1)
	[ "$got" = "$want" ] || fail "$version: read as $got, not $want"
done
for sign_off in "$(sed -n 's/^ -- .*>  //p' "$source/doc/changelog" | head -n 1)" \
	'Thu, 01 Jan 1970 00:00:00 +0000' 'Mon, 28 Feb 2000 23:59:59 +0000' \
	'Tue, 29 Feb 2000 12:00:00 +0000' 'Wed, 01 Mar 2000 00:00:01 +0000' \
	'Sat, 31 Dec 2039 23:59:59 -1100' 'Sun, 01 Jan 2040 00:30:00 +1400' \
	'Fri, 15 Jan 2038 05:06:07 +0530' 'Mon, 01 Mar 2100 09:30:00 -0830'; do
	entry 9.8.7 "$sign_off"
	want=$(read_as_dpkg_does "$sign_off")
	got=$(cmake -D changelog="$tmp/changelog" -P "$tmp/read.cmake" 2>&1)
	[ "$got" = "$want" ] || fail "$sign_off: read as $got, not $want"
done
exit $status
