# shellcheck shell=sh disable=SC2034 # status and skipped are for the scripts that source this
# Sourced by the shell checks: stop at the first unchecked failure, a
# scratch folder that goes at the end, and the ways to skip and to fail.
set -eu
# What a check returns where a tool it needs is missing; CTest reports it
# skipped (tests/CMakeLists.txt says so too).
skipped=77
skip() {
	echo "skipped: $*"
	exit $skipped
}
# need TOOL [PACKAGE]: skips the check where TOOL is missing.
need() {
	command -v "$1" >/dev/null || skip "no $1${2:+ ($2)}"
}
# need_packaging SOURCE: skips the check where SOURCE has no debian/, as
# the source tarball, which leaves the project's packaging out.
need_packaging() {
	[ -d "$1/debian" ] || skip "no debian/ in $1 (the source tarball has none)"
}
status=0
# fail MESSAGE: the check fails, once it has gone on to its end.
fail() {
	echo "$*"
	status=1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# This folder: beside the layer of the check that sources this, unless the
# check, from elsewhere, names it in support.
support=${support:-$(dirname "$0")/../support}
# shellcheck source=tests/support/texts.sh
. "$support/texts.sh"
# The file that holds what a run prints, named where an output differs.
texts=$(cd "$support" && pwd -P)/texts.h
read_texts "$texts"
# same EXPECTED GOT WHAT [ORIGIN]: where the file GOT is not the file
# EXPECTED, says WHAT and where the expectation is written (ORIGIN, or
# EXPECTED itself), shows how they differ and returns 1.
same() {
	cmp -s "$1" "$2" && return 0
	echo "$3: not as ${4:-$1} has it; - what it has, + what came (as cat -A shows them: ^G the bell, ^M a carriage return, \$ a line's end):"
	cat -A "$1" >"$tmp/same-expected"
	cat -A "$2" >"$tmp/same-got"
	diff -u --label "${4:-$1}" --label "$2" "$tmp/same-expected" "$tmp/same-got" || true
	return 1
}
# copy_tree SOURCE DEST: SOURCE's files, as a checkout of it would have them
# (no build folders), with the modes the umask gives.
copy_tree() {
	mkdir -p "$2"
	if [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$1" ]; then
		git -C "$1" ls-files -z --cached --others --exclude-standard |
			(cd "$1" && xargs -0 sh -c 'for f; do
				if [ -e "$f" ] || [ -L "$f" ]; then printf "%s\0" "$f"; fi; done' sh) |
			tar -C "$1" --null --no-recursion -T - -cf -
	else
		tar -C "$1" --exclude=./.git --exclude=./build --exclude=./dist -cf - .
	fi | tar -C "$2" --no-same-permissions -xf -
}
# hardening_options TRIPLE: sets options to what hardening-check is to be
# given for a program of TRIPLE, so that it asks for every property that
# applies: not fortification (doc/BUILDING.md, "Build flags"), nor, of the
# control-flow protections that this version of it knows (x86's CET,
# arm64's BTI and PAC), one that no control-flow flag of the build
# (CMakeLists.txt) gives a whole program that TRIPLE-g++ links: one of
# another processor, or one that the C library's start files lack, as
# Debian's lack CET. Says which it leaves out, and why.
hardening_options() {
	options=--nofortify
	# It ends its help with status 1.
	hardening_known=$(hardening-check --help 2>&1 || true)
	control_flow_flags=$(sed -n 's/^[[:space:]]*set(control_flow \([^)]*\))$/\1/p' \
		"$support/../../CMakeLists.txt")
	[ -n "$control_flow_flags" ] || {
		echo "CMakeLists.txt names no control-flow flag in a \"set(control_flow FLAG)\""
		exit 1
	}
	control_flow_option "$1" cfprotection 'x86 feature: IBT, SHSTK'
	control_flow_option "$1" branchprotection 'AArch64 feature: BTI, PAC'
}
# control_flow_option TRIPLE NAME NOTE: adds --noNAME to options where
# hardening-check knows it and no empty program that TRIPLE-g++ builds with
# one of the build's control-flow flags has the property NOTE.
control_flow_option() {
	echo "$hardening_known" | grep -q -- "--no$2\b" || return 0
	echo 'int main() {}' >"$tmp/empty.cpp"
	for flag in $control_flow_flags; do
		"$1-g++" "$flag" -o "$tmp/empty" "$tmp/empty.cpp" 2>/dev/null &&
			readelf -n "$tmp/empty" | grep -q "Properties: $3" && return 0
	done
	echo "not asked of hardening-check: $2, which $1-g++ gives no program with" \
		"$(echo $control_flow_flags | sed 's/ / or /g') ($3)"
	options="$options --no$2"
}
