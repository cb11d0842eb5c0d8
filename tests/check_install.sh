#!/bin/sh
# check_install.sh BUILD: cmake --install puts the program, its man page and
# its licence and release notes, and nothing else, under the prefix, inside
# DESTDIR when that is set.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
files='./bin/mocktest ./share/doc/mocktest/changelog.gz ./share/doc/mocktest/copyright
./share/man/man1/mocktest.1.gz'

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
# shellcheck disable=SC2086
expect_tree "$tmp/prefix" $files

DESTDIR=$tmp/root cmake --install "$build" --prefix /opt/mocktest >/dev/null
# shellcheck disable=SC2086
expect_tree "$tmp/root/opt/mocktest" $files

[ -x "$tmp/root/opt/mocktest/bin/mocktest" ] || { echo "bin/mocktest is not executable"; status=1; }
cmp "$build/mocktest" "$tmp/prefix/bin/mocktest" || status=1
gzip -dc "$tmp/prefix/share/man/man1/mocktest.1.gz" | cmp - "$(dirname "$0")/../doc/mocktest.1" ||
	status=1
exit $status
