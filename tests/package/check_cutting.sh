#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_cutting.sh SOURCE: the dch commands of doc/RELEASING.md's "Cutting
# a version", read from there and run as typed (for the next patch
# version in place of 1.0.1) in a repository of SOURCE's files, give both
# changelogs an entry of that version signed off at one time by the
# Maintainer of debian/control; the release takes them, and so does
# lintian (no-nmu-in-changelog) in the source package.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=release_fixture.sh
. "$(dirname "$0")/release_fixture.sh"
need_packaging "$source"
need dch devscripts
need lintian
recipe=$(sed -n '/^## Cutting a version/,/^## /p' "$source/doc/RELEASING.md" |
	awk '/^ *```/ { if (inside) exit; inside = 1; next } inside')
[ -n "$recipe" ] || { echo "doc/RELEASING.md gives no dch commands under \"Cutting a version\""; exit 1; }
patch=${version##*.}
next=${version%.*}.$((${patch%%[!0-9]*} + 1))
sh -ec "$(echo "$recipe" | sed "s/1\\.0\\.1/$next/g")" >"$tmp/out" 2>&1 ||
	{ cat "$tmp/out"; fail "the dch commands fail"; }
for changelog in doc/changelog debian/changelog; do
	case $(dpkg-parsechangelog -l "$changelog" -SVersion) in
	"$next" | "$next"-1) ;;
	*) fail "$changelog's newest entry is not of $next" ;;
	esac
	maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
	[ "$(dpkg-parsechangelog -l "$changelog" -SMaintainer)" = "$maintainer" ] ||
		fail "$changelog is not signed off by the Maintainer, $maintainer"
done
[ "$(dpkg-parsechangelog -l doc/changelog -STimestamp)" = "$(dpkg-parsechangelog -l debian/changelog -STimestamp)" ] ||
	fail "the two entries are not signed off at one time"
commit "Release $next"
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release refuses the entries"; }
sh "$source/tests/package/check_source_package.sh" "$repo" >"$tmp/out" 2>&1 ||
	{ cat "$tmp/out"; fail "the source package of $next is not lintian-clean"; }
exit $status
