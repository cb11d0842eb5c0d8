#!/bin/sh
# check_static_tarball.sh TARBALL NAME KIND TRIPLE RUNNER SOURCE: the
# release's tarball of the static program for the target NAME holds, in
# one folder, exactly the program, its man page, a read-me on how to run
# it, its licence, and the C
# library's licence (the LGPL 2.1) and a notice of what the LGPL asks of a
# program linked with it statically (the C library's package and source,
# and the source of mocktest beside it, to link it with another), owned by
# root, dated by the newest entry of the release notes. The program is for
# TRIPLE, loads nothing and is hardened (check_linux_program.sh, KIND), is
# stripped, and runs to its end with the whole text and the run's exit status:
# natively where RUNNER is -, else under the qemu program RUNNER.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
[ $# -eq 6 ] || { echo "usage: check_static_tarball.sh TARBALL NAME KIND TRIPLE RUNNER SOURCE"; exit 2; }
tarball=$1 name=$2 kind=$3 triple=$4 runner=$5 source=$6
need dpkg-parsechangelog dpkg-dev
need readelf binutils
changelog=$source/doc/changelog
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
epoch=$(dpkg-parsechangelog -l "$changelog" -STimestamp)
folder=mocktest-$version-linux-$name
[ "$(basename "$tarball")" = "$folder.tar.gz" ] || fail "$tarball: not called $folder.tar.gz"

stamp=$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M')
want=$(sed "s/@/$stamp/" <<LIST
drwxr-xr-x 0/0 @ $folder/
-rw-r--r-- 0/0 @ $folder/LGPL-2.1.txt
-rw-r--r-- 0/0 @ $folder/LICENSE.txt
-rw-r--r-- 0/0 @ $folder/NOTICE.txt
-rw-r--r-- 0/0 @ $folder/README.txt
-rwxr-xr-x 0/0 @ $folder/mocktest
-rw-r--r-- 0/0 @ $folder/mocktest.1
LIST
)
got=$(TZ=UTC tar -tvzf "$tarball" | awk '{ print $1, $2, $4, $5, $6 }')
[ "$got" = "$want" ] || { printf '%s holds:\n%s\nnot:\n%s\n' "$tarball" "$got" "$want"; status=1; }

tar -x -C "$tmp" -f "$tarball"
unpacked=$tmp/$folder
same "$source/LICENSE" "$unpacked/LICENSE.txt" "LICENSE.txt is not the licence" || status=1
lgpl=$unpacked/LGPL-2.1.txt
grep -q '^ *GNU LESSER GENERAL PUBLIC LICENSE$' "$lgpl" && grep -q '^ *Version 2\.1, February 1999$' "$lgpl" &&
	grep -q 'END OF TERMS AND CONDITIONS' "$lgpl" || fail "LGPL-2.1.txt is not the whole LGPL 2.1"
# The notice names the C library's licence, its Debian package and source
# package, each with a version, and the source tarball of this version.
notice=$unpacked/NOTICE.txt
for fact in 'GNU C library' 'LGPL-2\.1\.txt' 'version 2\.1 or later' "mocktest-$version\.tar\.gz" \
	"Debian's package [a-z0-9.+-]*, version [0-9][^ ,]*," "source package glibc, version [0-9]" \
	'beside this program, as glibc_[0-9][^ ]*\.dsc'; do
	tr '\n' ' ' <"$notice" | grep -q "$fact" || fail "NOTICE.txt does not say: $fact"
done
! grep -q cross-toolchain-base "$notice" || fail "NOTICE.txt names cross-toolchain-base, which holds no glibc"
! grep -q @ "$notice" || fail "NOTICE.txt holds a blank left unfilled: $(grep @ "$notice")"
# The read-me names this program and shows how to run it and read its
# manual from the folder.
readme=$unpacked/README.txt
for fact in "mocktest $version for Linux on $name" '^ *\./mocktest$' '^ *man \./mocktest\.1$'; do
	grep -q "$fact" "$readme" || fail "README.txt does not say: $fact"
done
! grep -q @ "$readme" || fail "README.txt holds a blank left unfilled: $(grep @ "$readme")"
day=$(TZ=UTC date -d "@$epoch" +%F)
th=$(sed -n '/^\.TH /p' "$unpacked/mocktest.1")
[ "$th" = ".TH MOCKTEST 1 $day \"mocktest $version\" \"User Commands\"" ] ||
	fail "mocktest.1 is not the man page: its title is $th"

sh "$(dirname "$0")/check_linux_program.sh" "$unpacked" "$kind" "$triple" || status=1
sections=$(LC_ALL=C readelf -S -W "$unpacked/mocktest") || exit 1
! echo "$sections" | grep -Eq ' \.(symtab|debug_[a-z]+) ' || fail "the program is not stripped"

run=""
if [ "$runner" != - ]; then
	need "$runner" qemu-user
	run=$runner
fi
code=0
$run "$unpacked/mocktest" >"$tmp/output" || code=$?
[ $code -eq "$run_exit_status" ] || fail "the program ended with $code, not $run_exit_status"
whole_run >"$tmp/expected"
same "$tmp/expected" "$tmp/output" "the program's output is not the whole text" "$texts" || status=1
exit $status
