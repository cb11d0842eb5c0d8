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
# shellcheck source=../support/texts.sh
. "$(dirname "$0")/../support/texts.sh"
read_pace "$(dirname "$0")/../support/texts.h"
# whole_run: what a run of mocktest prints into a file, as texts.h has it.
whole_run() {
	printf '%s%s\n%s\n\n\n%s\n\n\a%s\n%s\n' "Running tests..." \
		"$(printf "%${dot_count}s" '' | tr ' ' .)" \
		"Testing complete." "Conclusion: If you can read this, you have a monitor plugged in." \
		"You have been the subject of a useless utility by: ZUBO." \
		"Coded in 5 min at Pylonfest '01, for Pylonfest '01."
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
