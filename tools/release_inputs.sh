# shellcheck shell=sh disable=SC2034 # the variables are for the tools that source this
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the release's package tools (tools/package_*.sh RELEASE): what
# they read of the tree and of the release folder RELEASE. Sets top (the
# tree), release (RELEASE, absolute), version and epoch (the newest entry of
# doc/changelog), description (CMakeLists.txt's), targets (the table,
# cmake/targets.cmake), and homepage, repository and download (doc/home).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd -P)
[ $# -ge 1 ] && [ -d "$1" ] || {
	echo "usage: $0 RELEASE (the folder tools/dist.sh makes)" >&2
	exit 2
}
release=$(cd "$1" && pwd -P)
# shellcheck source=version.sh
. "$top/tools/version.sh"
release_notes "$top"
epoch=$timestamp
description=$(sed -n 's/^[[:space:]]*DESCRIPTION "\(.*\)"$/\1/p' "$top/CMakeLists.txt")
targets=$(cd "$top" && cmake -P cmake/targets.cmake name system triple)
homepage=$(home homepage "$top/doc/home")
repository=$(home repository "$top/doc/home")
download=$(home download "$top/doc/home")
# release_url FILE: where FILE of this release is published: in a folder
# named after the version under doc/home's download address.
release_url() {
	echo "${download%/}/$version/$1"
}
# sum FILE: the SHA-256 of FILE, in RELEASE.
sum() {
	sha256sum "$release/$1" | cut -d ' ' -f 1
}
