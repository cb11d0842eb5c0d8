#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_version_names.sh SOURCE: tools/version.sh names each version as
# git and Debian's files need it (a tag with ~ as _, never an epoch's :,
# nothing git can't tag; the tarballs keep ~ as it is), and tells a new
# packaging (a second entry of the same upstream version) from a release.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need git
need dpkg-parsechangelog dpkg-dev
# shellcheck source=../../tools/version.sh
. "$source/tools/version.sh"
# FUNCTION ARGUMENT EXPECTED (- where it is refused).
while read -r function argument expected; do
	if got=$("$function" "$argument" 2>"$tmp/why"); then
		[ "$got" = "$expected" ] || fail "$function $argument gives $got, not $expected"
	elif [ "$expected" != - ]; then
		fail "$function $argument is refused ($(cat "$tmp/why")), not $expected"
	elif [ ! -s "$tmp/why" ]; then
		fail "$function $argument is refused without a reason"
	fi
done <<EOF
upstream_tag 1.0.1 v1.0.1
upstream_tag 1.1.0~rc1 v1.1.0_rc1
upstream_tag 2.0.0~beta.2 v2.0.0_beta.2
upstream_tag 1.2.0~rc..1 -
upstream_tag 1.2.0~rc1.lock -
upstream_tag 1:1.0.1 -
packaging_tag 1.0.0-2 debian/1.0.0-2
packaging_tag 1.1.0~rc1-1 debian/1.1.0_rc1-1
packaging_tag 1:1.0.0-1 -
source_tarball 1.1.0~rc1 mocktest-1.1.0~rc1.tar.gz
orig_tarball 1.1.0~rc1 mocktest_1.1.0~rc1.orig.tar.gz
upstream_of 1.1.0~rc1-1 1.1.0~rc1
upstream_of 2.0.0-0.1 2.0.0
EOF

# entry VERSION: a debian/changelog entry of VERSION.
entry() {
	printf 'mocktest (%s) unstable; urgency=medium\n\n  * An entry.\n\n' "$1"
	printf ' -- the mocktest developers <dev@mocktest.invalid>  Fri, 18 Dec 2026 12:00:00 +0000\n\n'
}
# VERSIONS (newest first), then whether that is a new packaging and its
# release's tag.
while read -r versions new tag; do
	for version in $(echo "$versions" | tr , ' '); do entry "$version"; done >"$tmp/changelog"
	if new_packaging "$tmp/changelog"; then got=yes; else got=no; fi
	[ "$got" = "$new" ] || fail "$versions: a new packaging is '$got', not '$new'"
	[ "$(release_tag "$tmp/changelog")" = "$tag" ] || fail "$versions: the release's tag is not $tag"
done <<EOF
1.0.0-2,1.0.0-1 yes debian/1.0.0-2
1.0.1-1,1.0.0-1 no v1.0.1
1.1.0~rc1-2,1.1.0~rc1-1 yes debian/1.1.0_rc1-2
1.1.0-1,1.1.0~rc1-1 no v1.1.0
1.0.0-1 no v1.0.0
EOF
exit $status
