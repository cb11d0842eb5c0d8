#!/bin/sh
# check_deb.sh BUILD VERSION: the Debian package holds the program, its man
# page, licence and release notes in Debian's layout, with modes that don't
# follow the umask, an Installed-Size counted from the files, and its
# metadata and dependencies filled in.
set -eu
build=$1 version=$2
for tool in dpkg-deb dpkg-shlibdeps; do
	command -v $tool >/dev/null || { echo "skipped: no $tool (dpkg-dev)"; exit 77; }
done
source=$(dirname "$0")/..
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
	echo "$*"
	status=1
}

# Packed under a umask that would leave a careless package unreadable.
(umask 077 && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >/dev/null)
deb=$tmp/mocktest_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { fail "no $deb"; ls "$tmp"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = mocktest ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
case $(field Maintainer) in *?' <'*@*'>') ;; *) fail "Maintainer: $(field Maintainer)" ;; esac
# Worked out from the binary: a sanitized build needs its runtimes as well.
case $(field Depends) in *libc6\ \(\>=\ *\)*) ;; *) fail "Depends: $(field Depends)" ;; esac
case $(field Description) in "stage a mock test of the machine"*mocktest*52.) ;;
*) fail "Description: $(field Description)" ;; esac

# Mode, owner and name of each entry.
listing=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')
want='drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/mocktest
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/mocktest/
-rw-r--r-- root/root ./usr/share/doc/mocktest/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/mocktest/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/mocktest.1.gz'
[ "$listing" = "$want" ] || fail "contents:
$listing"

# Installed-Size: each file in KiB, rounded up, and 1 KiB for each directory.
size=$(dpkg-deb -c "$deb" | awk '$6 != "./" { kib += $1 ~ /^d/ ? 1 : int(($3 + 1023) / 1024) }
	END { print kib }')
[ "$(field Installed-Size)" = "$size" ] || fail "Installed-Size: $(field Installed-Size), not $size"

dpkg-deb -x "$deb" "$tmp/root"
doc=$tmp/root/usr/share/doc/mocktest
gzip -dc "$tmp/root/usr/share/man/man1/mocktest.1.gz" | cmp - "$source/doc/mocktest.1" || status=1
gzip -dc "$doc/changelog.gz" | cmp - "$source/doc/changelog" || status=1
# gzip -n: no name and no time in the header.
for gz in "$doc/changelog.gz" "$tmp/root/usr/share/man/man1/mocktest.1.gz"; do
	[ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" = 0000000000 ] || fail "$gz has a name or time"
done
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
	fail "copyright: not in the machine-readable format"
grep -q '^License: ISC$' "$doc/copyright" || fail "copyright: no ISC licence"
grep -q '^Copyright: 2026 the mocktest developers$' "$doc/copyright" || fail "copyright: no holder"
exit $status
