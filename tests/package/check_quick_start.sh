#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_quick_start.sh SOURCE CMAKE: each command of the README's Quick
# start, in its code blocks and its inline code, names what the build
# makes: a level that tools/setup.sh knows, presets that CMake lists from
# CMakePresets.json, and a program that the commands before it make, run
# so in a copy of the tree. The rest (the installs, the suite) is not run.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
cmake=$2
need ninja ninja-build
awk '/^## / { on = $0 == "## Quick start"; next } on' "$src/README.md" >"$tmp/section"
[ -s "$tmp/section" ] || { echo "no Quick start in README.md"; exit 1; }
# One line of commands each: a code block's lines, and each inline code.
awk '/^```/ { block = !block; next } block' "$tmp/section" >"$tmp/lines"
awk '/^```/ { block = !block; next } !block' "$tmp/section" | grep -o '`[^`]*`' | tr -d '`' \
	>>"$tmp/lines" || true
[ -s "$tmp/lines" ] || { echo "no command in the Quick start"; exit 1; }

# presets KIND: the names of the presets of that kind, as CMake lists them.
presets() {
	(cd "$src" && "$cmake" $1 --list-presets) | sed -n 's/^ *"\([^"]*\)".*/\1/p'
}
presets "" >"$tmp/configure"
presets --build >"$tmp/build"
presets --workflow >"$tmp/workflow"
levels=$(sed -n 's/.*usage: tools\/setup.sh \[\([^]]*\)\].*/\1/p' "$src/tools/setup.sh" | tr '|' ' ')
[ -n "$levels" ] || fail "tools/setup.sh names no levels in its usage"

copy=$tmp/tree
set -f
while IFS= read -r line; do
	echo "$line" | sed 's/ && /\n/g' >"$tmp/commands"
	built=""
	while IFS= read -r command; do
		# shellcheck disable=SC2086 # the command's words
		set -- $command
		case "$*" in
		"tools/setup.sh" | "tools/setup.sh "*)
			[ $# -le 2 ] && { [ $# -eq 1 ] || echo " $levels " | grep -q " $2 "; } ||
				fail "\"$command\": tools/setup.sh knows no such level (it knows $levels)"
			;;
		"cmake --preset "* | "cmake --build --preset "* | "cmake --workflow --preset "*)
			kind=configure
			[ "$2" = --preset ] || kind=${2#--}
			name=${command##* }
			if [ $# -gt 4 ] || ! grep -qx "$name" "$tmp/$kind"; then
				fail "\"$command\": no $kind preset $name in CMakePresets.json"
			elif [ "$kind" != workflow ]; then
				[ -d "$copy" ] || copy_tree "$src" "$copy"
				shift
				(cd "$copy" && "$cmake" "$@") >>"$tmp/build.log" 2>&1 ||
					{ tail -n 20 "$tmp/build.log"; fail "\"$command\" failed"; }
				built=yes
			fi
			;;
		build/*)
			[ -n "$built" ] || fail "\"$command\": no command before it builds it"
			[ -n "$built" ] && [ -f "$copy/$1" ] && [ -x "$copy/$1" ] ||
				fail "\"$command\": the commands before it make no program $1"
			;;
		*)
			fail "\"$command\": not a command that this check knows"
			;;
		esac
	done <"$tmp/commands"
done <"$tmp/lines"
[ $status -ne 0 ] || echo "the Quick start's commands name what the build makes"
exit $status
