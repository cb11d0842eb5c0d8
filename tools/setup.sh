#!/usr/bin/env bash
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# setup.sh [build|native|suite|ci]: installs, from Debian's archive, what
# the machine lacks to build mocktest (build), to run the suite on this
# system alone (native: the native preset), to run the whole suite and make
# the release (suite, the default), or for CI's further checks too (ci). As root, or
# through sudo. Adds the architectures the suite cross-builds for, then
# updates the package lists once, and installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

build=(cmake ninja-build g++)
native=(libgtest-dev dpkg-dev blhc groff-base man-db strace)
# The other systems' compilers, Debian architectures and C libraries come
# from the table of targets below.
suite=(build-essential debhelper lintian devscripts git qemu-user wine64 wine32:i386 libxml2-utils
	icoutils zip unzip gnupg)
ci=(clang clang-format clang-tidy cppcheck shellcheck pbuilder debootstrap)

level=${1:-suite}
case $level in
build) wanted=("${build[@]}") ;;
native) wanted=("${build[@]}" "${native[@]}") ;;
suite | ci) wanted=("${build[@]}" "${native[@]}" "${suite[@]}") ;;
*)
	echo "usage: tools/setup.sh [build|native|suite|ci]" >&2
	exit 2
	;;
esac
[[ $level == ci ]] && wanted+=("${ci[@]}")

as_root=()
if ((EUID != 0)); then
	command -v sudo >/dev/null || {
		echo "setup.sh: run it as root, or install sudo" >&2
		exit 1
	}
	as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q ' installed$'; }
# missing PACKAGE...: prints those that are not installed.
missing() {
	for p in "$@"; do
		installed "$p" || echo "$p"
	done
}
updated=
update() {
	[[ -n $updated ]] && return 0
	"${as_root[@]}" apt-get update
	updated=yes
}
# install PACKAGE...: those that are missing.
install() {
	local list
	mapfile -t list < <(missing "$@")
	((${#list[@]} == 0)) && return 0
	update
	echo "setup.sh: installing ${list[*]}"
	"${as_root[@]}" apt-get install -y --no-install-recommends "${list[@]}"
}

if [[ $level == build || $level == native ]]; then
	install "${wanted[@]}"
	exit 0
fi

# The table of targets is read by CMake.
install cmake
# 32-bit Wine comes from the i386 architecture.
architectures=(i386)
# Each other Debian architecture's cross toolchain and C library, as
# dpkg-buildpackage needs them to cross-build its package.
cross=()
host=$(dpkg --print-architecture)
while read -r _ system _ triple _ debian _; do
	# Debian's compilers: mingw-w64's are named by the processor.
	case $system in
	windows)
		machine=${triple%%-*}
		wanted+=("g++-mingw-w64-${machine//_/-}")
		;;
	*) [[ $debian == "$host" ]] || wanted+=("g++-$triple") ;;
	esac
	if [[ $debian != - && $debian != "$host" ]]; then
		architectures+=("$debian")
		cross+=("$debian")
	fi
done < <(cmake -P cmake/targets.cmake 2>&1)

added=
for arch in "${architectures[@]}"; do
	if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
		"${as_root[@]}" dpkg --add-architecture "$arch"
		added=yes
	fi
done
# Lists fetched before an architecture was added know no package of it.
[[ -n $added ]] && updated=
install "${wanted[@]}"
# Debian's archive may for a while hold another libc6 for an architecture
# than for this machine's: then they can't be installed side by side, and
# the suite says which package tests it skips for that.
for arch in "${cross[@]}"; do
	install "crossbuild-essential-$arch" "libc6:$arch" "libgcc-s1:$arch" ||
		echo "setup.sh: can't install $arch's C library beside this machine's;" \
			"the $arch package test will be skipped" >&2
done
