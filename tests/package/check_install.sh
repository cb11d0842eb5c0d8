#!/bin/sh
# check_install.sh BUILD SOURCE: cmake --install puts the program, its man
# page and its licence and release notes, and nothing else, under the
# prefix, inside DESTDIR when that is set.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 source=$2
files='./bin/mocktest ./share/doc/mocktest/LICENSE ./share/doc/mocktest/changelog
./share/man/man1/mocktest.1'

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

[ -x "$tmp/root/opt/mocktest/bin/mocktest" ] || fail "bin/mocktest is not executable"
cmp "$build/mocktest" "$tmp/prefix/bin/mocktest" || status=1
same "$build/mocktest.1" "$tmp/prefix/share/man/man1/mocktest.1" "the man page installed" || status=1
same "$source/LICENSE" "$tmp/prefix/share/doc/mocktest/LICENSE" "the licence installed" || status=1
same "$source/doc/changelog" "$tmp/prefix/share/doc/mocktest/changelog" "the changelog installed" ||
	status=1
exit $status
