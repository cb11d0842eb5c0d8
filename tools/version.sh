# shellcheck shell=sh disable=SC2034 # version and timestamp are for the scripts that source this
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the release, its checks and the package checks: how a version
# of mocktest is named in git and in Debian's files, and whose key signs it. Functions print what
# they name; those that judge return non-zero, the reason on stderr.

# tag_of VERSION: VERSION as a git ref spells it, ~ as _ (DEP-14); refuses
# a version with an epoch (:), and one that git can't tag (1.2.0~rc..1).
tag_of() {
	case $1 in
	*:*)
		echo "the version $1 has an epoch (:), which mocktest's versions never carry" >&2
		return 1
		;;
	esac
	tag_of_name=$(echo "$1" | tr '~' _)
	git check-ref-format "refs/tags/v$tag_of_name" || {
		echo "git can't name a tag after the version $1 (v$tag_of_name)" >&2
		return 1
	}
	echo "$tag_of_name"
}

# upstream_tag VERSION: the tag of a release, vVERSION.
upstream_tag() {
	upstream_tag_name=$(tag_of "$1") || return 1
	echo "v$upstream_tag_name"
}

# packaging_tag PACKAGE: the tag of a new packaging, debian/PACKAGE.
packaging_tag() {
	packaging_tag_name=$(tag_of "$1") || return 1
	echo "debian/$packaging_tag_name"
}

# source_tarball VERSION: the release's source tarball.
source_tarball() {
	echo "mocktest-$1.tar.gz"
}

# orig_tarball VERSION: the same file as a Debian source package names it.
orig_tarball() {
	echo "mocktest_$1.orig.tar.gz"
}

# upstream_of PACKAGE: the upstream version that PACKAGE packages.
upstream_of() {
	echo "${1%-*}"
}

# is_packaging_of PACKAGE VERSION: PACKAGE is VERSION with a Debian revision.
is_packaging_of() {
	[ "$(upstream_of "$1")" = "$2" ] && [ "$1" != "$2" ]
}

# new_packaging CHANGELOG: CHANGELOG's newest entry packages again the
# version of the entry below it (1.0.0-2 after 1.0.0-1).
new_packaging() {
	new_packaging_previous=$(dpkg-parsechangelog -l "$1" -o1 -c1 -SVersion)
	[ -n "$new_packaging_previous" ] &&
		[ "$(upstream_of "$new_packaging_previous")" = "$(upstream_of "$(dpkg-parsechangelog -l "$1" -SVersion)")" ]
}

# release_tag CHANGELOG: the tag of the release that debian/changelog
# CHANGELOG makes: debian/PACKAGE for a new packaging, else vVERSION.
release_tag() {
	if new_packaging "$1"; then
		packaging_tag "$(dpkg-parsechangelog -l "$1" -SVersion)"
	else
		upstream_tag "$(upstream_of "$(dpkg-parsechangelog -l "$1" -SVersion)")"
	fi
}

# release_notes TOP: sets version and timestamp to those of the newest entry
# of TOP/doc/changelog, as cmake/changelog.cmake reads it (the build's
# reading), and refuses a version git can't tag.
release_notes() {
	release_notes_read=$(cmake -P "$1/cmake/changelog.cmake" 2>&1) || {
		echo "doc/changelog: can't read its newest entry: $release_notes_read" >&2
		return 1
	}
	version=${release_notes_read% *}
	timestamp=${release_notes_read#* }
	case $timestamp in
	'' | *[!0-9]*)
		echo "doc/changelog: can't read its newest entry: $release_notes_read" >&2
		return 1
		;;
	esac
	true
}

# project_keys KEYFILE: the fingerprints of the primary keys that KEYFILE,
# an armoured public key, holds.
project_keys() {
	gpg --batch --with-colons --show-keys "$1" 2>/dev/null |
		awk -F: '$1 == "pub" { primary = 1 } $1 == "fpr" && primary { print $10; primary = 0 }'
}

# home FIELD [FILE]: the value of FIELD (homepage, repository, download) in
# FILE, doc/home of the tree here by default: empty until the project has
# a public home.
home() {
	sed -n "s/^$1=//p" "${2:-doc/home}"
}
