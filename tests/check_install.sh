#!/bin/sh
# check_install.sh BUILD: cmake --install puts the program and its man page,
# and nothing else, under the prefix, inside DESTDIR when that is set.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# expect_tree DIR FILE...: DIR holds exactly these files.
expect_tree() {
	dir=$1
	shift
	want=$(printf '%s\n' "$@" | sort)
	got=$(cd "$dir" && find . -type f | sort)
	if [ "$got" != "$want" ]; then
		printf 'in %s, expected:\n%s\nfound:\n%s\n' "$dir" "$want" "$got"
		status=1
	fi
}

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
expect_tree "$tmp/prefix" ./bin/mocktest ./share/man/man1/mocktest.1

DESTDIR=$tmp/root cmake --install "$build" --prefix /opt/mocktest >/dev/null
expect_tree "$tmp/root" ./opt/mocktest/bin/mocktest ./opt/mocktest/share/man/man1/mocktest.1

[ -x "$tmp/root/opt/mocktest/bin/mocktest" ] || { echo "bin/mocktest is not executable"; status=1; }
cmp "$build/mocktest" "$tmp/prefix/bin/mocktest" || status=1
cmp "$(dirname "$0")/../doc/mocktest.1" "$tmp/prefix/share/man/man1/mocktest.1" || status=1
exit $status
