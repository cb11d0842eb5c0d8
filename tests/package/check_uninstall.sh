#!/bin/sh
# check_uninstall.sh SOURCE CMAKE: the code blocks of the README's Install
# section, run line by line as typed from the top of a build of SOURCE,
# with /usr/local and /tmp/stage moved into a scratch folder: each install
# puts the program in place, and once all have run the prefix holds
# exactly what it held before, whatever of its folders were there, also
# when the recipe runs again in the same build.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
cmake=$2
need ninja ninja-build
awk '/^## / { on = $0 == "## Install"; next } on' "$src/README.md" |
	awk '/^```/ { block = !block; next } block' |
	awk '/\\$/ { sub(/\\$/, ""); line = line $0; next } { print line $0; line = "" }' >"$tmp/recipe"
grep -q 'cmake --install build/release' "$tmp/recipe" ||
	{ echo "no \"cmake --install build/release\" in README.md's Install"; exit 1; }

mkdir -p "$tmp/tree"
"$cmake" -S "$src" -B "$tmp/tree/build/release" -G Ninja -D CMAKE_BUILD_TYPE=Release >"$tmp/build.log" 2>&1 &&
	"$cmake" --build "$tmp/tree/build/release" >>"$tmp/build.log" 2>&1 ||
	{ tail -n 20 "$tmp/build.log"; exit 1; }
PATH=$(dirname "$cmake"):$PATH

# listing DIR: every path under DIR, with its type and mode.
listing() {
	(cd "$1" && find . -printf '%y %m %p -> %l\n' | sort)
}

# Each case: what /usr/local holds before, as folders (a name ending in /)
# and symbolic links (NAME=TARGET).
while IFS='|' read -r what paths; do
	[ -n "$what" ] || continue
	case=$tmp/case$((${case_number:-0} + 1))
	case_number=$((${case_number:-0} + 1))
	root=$case/root
	stage=$case/stage
	mkdir -p "$root"
	for p in $paths; do
		case $p in
		*=*) ln -s "${p#*=}" "$root/${p%%=*}" ;;
		*) mkdir -p "$root/$p" ;;
		esac
	done
	before=$(listing "$root")
	# The live system's paths, which a staged install records, are the
	# case's own too; and the recipe twice, as a user who installs again.
	"$cmake" -S "$src" -B "$tmp/tree/build/release" -D CMAKE_INSTALL_PREFIX="$root/usr/local" >/dev/null
	for _ in 1 2; do while IFS= read -r line; do
		command=$(printf '%s\n' "$line" | sed "s|/usr/local|$root/usr/local|g; s|/tmp/stage|$stage|g")
		(cd "$tmp/tree" && sh -c "$command") >>"$case/log" 2>&1 ||
			{ cat "$case/log"; fail "$what: \"$line\" failed"; }
		case $line in
		*"cmake --install"*)
			prefix=$root/usr/local
			case $line in DESTDIR=*) prefix=$stage$root/usr/local ;; esac
			[ -x "$prefix/bin/mocktest" ] || fail "$what: \"$line\" installed no $prefix/bin/mocktest"
			;;
		esac
	done <"$tmp/recipe"; done
	after=$(listing "$root")
	[ "$after" = "$before" ] ||
		{ printf '%s: /usr/local held:\n%s\nand holds:\n%s\n' "$what" "$before" "$after"; status=1; }
	[ ! -d "$stage" ] || [ -z "$(ls -A "$stage")" ] ||
		{ echo "$what: the staging folder still holds:"; (cd "$stage" && find .); status=1; }
done <<CASES
a fresh Debian's|usr/local/bin usr/local/etc usr/local/games usr/local/include usr/local/lib usr/local/sbin usr/local/share/man usr/local/src usr/local/man=share/man
man1 and share/doc there already, empty|usr/local/bin usr/local/share/man/man1 usr/local/share/doc
no /usr/local|usr
CASES
[ $status -ne 0 ] || echo "the README's install and uninstall leave /usr/local as it was"
exit $status
