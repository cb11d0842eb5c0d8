#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# home.sh [--check]: writes what doc/home says where Debian's tools read it
# (no Debian tool fills a static debian/control or debian/watch from one
# file): debian/control's Homepage, Vcs-Git and Vcs-Browser and
# debian/copyright's Source, each left out while its value is empty, and
# debian/watch, which uscan follows to the
# download address and checks against debian/upstream/signing-key.asc, or
# no debian/watch while there is no download address. With --check, changes
# nothing and fails, naming the file, where one does not follow doc/home.
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=version.sh
. tools/version.sh
homepage=$(home homepage)
repository=$(home repository)
download=$(home download)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The source stanza without the three fields, then with those that have a
# value, after Standards-Version.
awk -v homepage="$homepage" -v repository="$repository" '
	/^$/ { source_done = 1 }
	!source_done && /^(Homepage|Vcs-Git|Vcs-Browser):/ { next }
	{ print }
	!source_done && /^Standards-Version:/ {
		if (homepage != "") print "Homepage: " homepage
		if (repository != "") { print "Vcs-Browser: " repository; print "Vcs-Git: " repository }
	}' debian/control >"$tmp/control"
# The header paragraph of debian/copyright, with Source after
# Upstream-Contact.
awk -v repository="$repository" '
	/^$/ { header_done = 1 }
	!header_done && /^Source:/ { next }
	{ print }
	!header_done && /^Upstream-Contact:/ && repository != "" { print "Source: " repository }' \
	debian/copyright >"$tmp/copyright"
if [ -n "$download" ]; then
	cat >"$tmp/watch" <<WATCH
# Written by tools/home.sh from doc/home; ISC licence (debian/copyright).
version=4
opts="pgpsigurlmangle=s/\$/.asc/" \\
  ${download%/}/ mocktest@ANY_VERSION@@ARCHIVE_EXT@
WATCH
fi

status=0
# follow FILE: FILE is as doc/home makes it (tmp/NAME, or none).
follow() {
	made=$tmp/$(basename "$1")
	if [ "${check:-}" = yes ]; then
		if [ -f "$made" ]; then
			cmp -s "$made" "$1" || { echo "$1 does not follow doc/home: tools/home.sh"; status=1; }
		elif [ -e "$1" ]; then
			echo "$1 is there, and doc/home gives no address for it: tools/home.sh"
			status=1
		fi
	elif [ -f "$made" ]; then
		cmp -s "$made" "$1" || cp "$made" "$1"
	else
		rm -f "$1"
	fi
}
check=
[ "${1:-}" != --check ] || check=yes
follow debian/control
follow debian/copyright
follow debian/watch
exit $status
