#!/bin/sh
# check_man_page_date.sh SOURCE: the man page's version and date are those
# of the newest entry of the release notes, as dpkg-parsechangelog reads
# them, and follow a new entry.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$1
need dpkg-parsechangelog dpkg-dev
need cmake

# title SOURCE: the .TH line of the man page that SOURCE configures.
title() {
	cmake -S "$1" -B "$1/build" >/dev/null || exit 1
	sed -n '/^\.TH /p' "$1/build/mocktest.1"
}

mkdir "$tmp/source"
cp -R "$source/CMakeLists.txt" "$source/LICENSE" "$source/cmake" "$source/doc" "$source/src" \
	"$tmp/source/"
changelog=$tmp/source/doc/changelog
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
date=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -STimestamp)" +%F)
got=$(title "$tmp/source")
[ "$got" = ".TH MOCKTEST 1 $date \"mocktest $version\" \"User Commands\"" ] || fail "title: $got"

{
	printf 'mocktest (9.8.7) unstable; urgency=medium\n\n  * A new release.\n\n'
	printf ' -- the mocktest developers <dev@mocktest.invalid>  Mon, 01 Mar 2027 09:30:00 +0000\n\n'
	cat "$source/doc/changelog"
} >"$changelog"
got=$(title "$tmp/source")
[ "$got" = '.TH MOCKTEST 1 2027-03-01 "mocktest 9.8.7" "User Commands"' ] ||
	fail "after a new entry: $got"
exit $status
