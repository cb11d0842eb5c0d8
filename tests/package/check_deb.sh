#!/bin/sh
# check_deb.sh SOURCE ARCH RUNNER TRIPLE [DEB]: debian/ builds a package of mocktest
# for ARCH with dpkg-buildpackage, cross-built where ARCH is not this
# machine's; or, given DEB, that package (as the release ships it) is
# judged instead. The package holds the program for ARCH, its man page,
# release notes, Debian changelog and licence, with the right modes and
# owners even when built under umask 077, depends on what dpkg-shlibdeps
# finds the program needs, is lintian-clean and hardened, and its program
# runs: natively where RUNNER is -, else under the qemu program RUNNER with
# the C library of TRIPLE.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
[ $# -eq 4 ] || [ $# -eq 5 ] || { echo "usage: check_deb.sh SOURCE ARCH RUNNER TRIPLE [DEB]"; exit 2; }
source=$(cd "$1" && pwd -P)
arch=$2 runner=$3 triple=$4 given=${5:-}
need_packaging "$source"
need dpkg-buildpackage dpkg-dev
need dh debhelper
need lintian
# lintian leaves files in the temporary folder; here they go with the rest.
TMPDIR=$tmp
export TMPDIR

# Built as a Debian build machine does: from the changelog's date and with
# dpkg-buildflags' flags alone, whatever this shell has set.
unset SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS DEB_BUILD_PROFILES CC CXX CFLAGS CXXFLAGS CPPFLAGS \
	LDFLAGS

cross=
if [ -z "$given" ] && [ "$arch" != "$(dpkg --print-architecture)" ]; then
	cross="-a $arch"
	# The package's own build dependencies are a build machine's tools: any
	# missing is a failure (dpkg-buildpackage says which). A cross compiler
	# and ARCH's C library may not be installable beside this machine's for
	# a while after an archive update.
	if ! why=$(cd "$source" && dpkg-checkbuilddeps -a "$arch" \
		-d "crossbuild-essential-$arch:native, libc6, libgcc-s1" debian/control 2>&1); then
		skip "cannot cross-build for $arch here (crossbuild-essential-$arch," \
			"libc6:$arch and libgcc-s1:$arch): $why"
	fi
fi

changelog=$source/doc/changelog
version=$(dpkg-parsechangelog -l "$changelog" -SVersion)
sign_off=$(dpkg-parsechangelog -l "$changelog" -SDate)
if [ -z "$version" ] || [ -z "$sign_off" ]; then
	echo "$changelog: no version or no sign-off"
	exit 1
fi
# The package's version: upstream's, with a Debian revision.
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
# shellcheck source=../../tools/version.sh
. "$source/tools/version.sh"
is_packaging_of "$package_version" "$version" ||
	fail "debian/changelog packages $package_version, not $version with a Debian revision"
# The date as the newest entry of the release notes writes it, and the
# packaging's time, to which dh clamps every file's that is newer: one that
# the package takes from the source as it was checked out keeps its own.
day=$(date -d "$(echo "$sign_off" | cut -d ' ' -f 2-4)" +%Y-%m-%d)
packaged=$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)
stamp=$(TZ=UTC date -d "@$packaged" '+%Y-%m-%d %H:%M')
# A file of the source checked out a day before the sign-off, as a clone
# made before a new version's entry has them.
older=debian/copyright
older_stamp=$(TZ=UTC date -d "@$((packaged - 86400))" '+%Y-%m-%d %H:%M')

# Built under a umask that would leave a careless package unreadable, and
# in a time zone far from UTC; that the package comes out the same wherever
# it is built is checked with the whole release (check_reproducible.sh).
one=$tmp/one
deb=mocktest_${package_version}_$arch.deb
if [ -n "$given" ]; then
	mkdir "$one"
	cp "$given" "$one/$deb"
else
	(
		umask 077
		copy_tree "$source" "$one/mocktest"
		cd "$one/mocktest" || exit
		touch -d "@$((packaged - 86400))" "$older"
		# shellcheck disable=SC2086
		TZ=Asia/Tokyo dpkg-buildpackage $cross -b -us -uc
	) >"$tmp/build.log" 2>&1 || {
		tail -n 40 "$tmp/build.log"
		echo "dpkg-buildpackage $cross failed"
		exit 1
	}
fi
[ -f "$one/$deb" ] || { ls "$one"; echo "no $deb"; exit 1; }

# Every file and folder, owned by root, world-readable, only the program
# executable; no LICENSE beside the copyright. None is dated after the
# packaging; what the build made, as the program, is dated at it.
want=$(cat <<EOF
drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/mocktest
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/mocktest/
-rw-r--r-- root/root ./usr/share/doc/mocktest/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/mocktest/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/mocktest/copyright
drwxr-xr-x root/root ./usr/share/lintian/
drwxr-xr-x root/root ./usr/share/lintian/overrides/
-rw-r--r-- root/root ./usr/share/lintian/overrides/mocktest
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/mocktest.1.gz
EOF
)
TZ=UTC dpkg-deb -c "$one/$deb" | awk '{ print $1, $2, $4, $5, $6 }' | sort -k 5 >"$tmp/contents"
got=$(awk '{ print $1, $2, $5 }' "$tmp/contents")
[ "$got" = "$want" ] || fail "$deb holds:
$got
not:
$want"
late=$(awk -v stamp="$stamp" '$3 " " $4 > stamp' "$tmp/contents")
[ -z "$late" ] || fail "dated after the packaging, $stamp:
$late"
grep -q " $stamp ./usr/bin/mocktest\$" "$tmp/contents" ||
	fail "the program is not dated at the packaging, $stamp: $(grep ' ./usr/bin/mocktest$' "$tmp/contents")"
if [ -z "$given" ]; then
	grep -q " $older_stamp ./usr/share/doc/mocktest/copyright\$" "$tmp/contents" ||
		fail "$older, checked out at $older_stamp, is dated otherwise: $(grep '/copyright$' "$tmp/contents")"
fi

fields=$(dpkg-deb -f "$one/$deb" Package Version Architecture Section Priority)
want="Package: mocktest
Version: $package_version
Architecture: $arch
Section: utils
Priority: optional"
[ "$fields" = "$want" ] || fail "fields:
$fields
not:
$want"

# What the program needs, as dpkg-shlibdeps finds it for ARCH, in the
# package unpacked with its control files as a package build leaves it.
judge=$tmp/judge
mkdir -p "$judge/debian"
cp "$source/debian/control" "$judge/debian/"
dpkg-deb -R "$one/$deb" "$judge/debian/mocktest"
root=$judge/debian/mocktest
program=$root/usr/bin/mocktest
needs=$(cd "$judge" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O debian/mocktest/usr/bin/mocktest |
	sed -n 's/^shlibs:Depends=//p')
depends=$(dpkg-deb -f "$one/$deb" Depends)
[ -n "$needs" ] && [ "$depends" = "$needs" ] ||
	fail "Depends: $depends, but dpkg-shlibdeps says: $needs"
echo "$depends" | grep -Eq '(^|, )libc6 \(>= [0-9]' || fail "no versioned libc6 in: $depends"

# The program: for TRIPLE, with its C library's loader, and hardened
# (PIE, stack protection, full RELRO and immediate binding), as the suite
# judges every dynamic Linux program.
code=0
sh "$(dirname "$0")/check_linux_program.sh" "$root/usr/bin" dynamic "$triple" || code=$?
[ $code -ne $skipped ] || exit $skipped
[ $code -eq 0 ] || fail "usr/bin/mocktest is not a hardened program for $triple"

# The man page as the build configured it, dated and versioned by the
# newest release; the release notes and the licence as the source has them.
if [ -z "$given" ]; then
	configured=$(echo "$one"/mocktest/obj-*/mocktest.1)
	gzip -dc "$root/usr/share/man/man1/mocktest.1.gz" >"$tmp/mocktest.1"
	same "$configured" "$tmp/mocktest.1" "the man page is not $configured" || status=1
fi
th=$(gzip -dc "$root/usr/share/man/man1/mocktest.1.gz" | sed -n '/^\.TH /p')
[ "$th" = ".TH MOCKTEST 1 $day \"mocktest $version\" \"User Commands\"" ] ||
	fail "man page title: $th"
gzip -dc "$root/usr/share/doc/mocktest/changelog.gz" >"$tmp/changelog"
same "$changelog" "$tmp/changelog" "changelog.gz is not doc/changelog" || status=1
gzip -dc "$root/usr/share/doc/mocktest/changelog.Debian.gz" >"$tmp/changelog.Debian"
same "$source/debian/changelog" "$tmp/changelog.Debian" "changelog.Debian.gz is not debian/changelog" ||
	status=1
copyright=$root/usr/share/doc/mocktest/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
	fail "copyright is not machine-readable"
grep -qx "$(sed -n '1s/^Copyright (c) /Copyright: /p' "$source/LICENSE")" "$copyright" ||
	fail "copyright does not name LICENSE's holders"
# The paragraph "License: ISC", unfolded, is LICENSE's permission notice.
sed '1,2d' "$source/LICENSE" >"$tmp/notice"
awk 'on && /^[^ ]/ { on = 0 } on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
	/^License: ISC$/ && after_blank { on = 1 } { after_blank = $0 == "" }' "$copyright" >"$tmp/isc"
same "$tmp/notice" "$tmp/isc" "copyright's ISC text is not LICENSE's" "$source/LICENSE" || status=1

# lintian, beside the packaged program's run to its end into a file.
run=""
if [ "$runner" != - ]; then
	need "$runner" qemu-user
	run="$runner -L /usr/$triple"
fi
judged=$one/mocktest_${package_version}_$arch.changes
[ -z "$given" ] || judged=$one/$deb
lintian --pedantic --display-info --fail-on error,warning "$judged" >"$tmp/lintian.log" 2>&1 &
lintian=$!
code=0
$run "$program" >"$tmp/output" || code=$?
[ $code -eq "$run_exit_status" ] || fail "the packaged program ended with $code, not $run_exit_status"
whole_run >"$tmp/expected"
same "$tmp/expected" "$tmp/output" "the packaged program's output is not the run's" "$texts" ||
	status=1
code=0
wait $lintian || code=$?
cat "$tmp/lintian.log"
[ $code -eq 0 ] || fail "lintian: errors or warnings"
exit $status
