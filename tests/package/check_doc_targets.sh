#!/bin/sh
# check_doc_targets.sh SOURCE CMAKE: the cross builds that README.md and
# doc/BUILDING.md type name the systems of the table (cmake/targets.cmake):
# each MOCKTEST_TARGET and TRIPLE-g++ compiler is a triple of it, each
# Windows line's build folder is the table's, the README types the build of
# every Windows line, and the cross compilers that BUILDING.md names are
# those of the table's other Linux lines.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
cmake=$2
"$cmake" -P "$src/cmake/targets.cmake" name system triple shipped runner >"$tmp/table" ||
	{ echo "can't read the table"; exit 1; }
triples=$(awk '{ print $3 }' "$tmp/table")

for doc in README.md doc/BUILDING.md; do
	awk '/^```/ { block = !block; next } block' "$src/$doc" |
		awk '/\\$/ { sub(/\\$/, ""); line = line $0; next } { print line $0; line = "" }' >"$tmp/commands"
	grep -o 'MOCKTEST_TARGET=[^ ]*' "$tmp/commands" | sed 's/.*=//' >"$tmp/named" || true
	grep -o 'CMAKE_CXX_COMPILER=[^ ]*-g++' "$tmp/commands" |
		sed 's/.*=//; s/-g++$//' >>"$tmp/named" || true
	while read -r triple; do
		echo "$triples" | grep -qx "$triple" || fail "$doc names $triple, a triple of no line of the table"
	done <"$tmp/named"
	# A build of a Windows line goes in the table's folder for it.
	while read -r name system triple folder _; do
		[ "$system" = windows ] || continue
		grep "MOCKTEST_TARGET=$triple " "$tmp/commands" | grep -o ' -B [^ ]*' | sed 's/ -B //' |
			while read -r b; do
				[ "$b" = "build/$folder" ] || fail "$doc builds $name in $b, where the table says build/$folder"
			done
		if [ "$doc" = README.md ]; then
			grep -q "MOCKTEST_TARGET=$triple -B build/$folder && cmake --build build/$folder" "$tmp/commands" ||
				fail "README.md types no build of $name ($triple) into build/$folder"
		fi
	done <"$tmp/table"
done

# BUILDING.md's Debian cross compilers: one for each Linux line that runs
# under qemu here, no other.
want=$(awk '$2 == "linux" && $5 != "-" { print "g++-" $3 }' "$tmp/table" | sort)
got=$(grep -o '`g++-[a-z0-9_-]*-linux-[a-z0-9]*`' "$src/doc/BUILDING.md" | tr -d '`' | sort -u)
[ "$got" = "$want" ] || printf 'doc/BUILDING.md names the cross compilers:\n%s\nthe table calls for:\n%s\n' "$got" "$want"
[ "$got" = "$want" ] || status=1
[ $status -ne 0 ] || echo "the docs' cross builds name the table's systems"
exit $status
