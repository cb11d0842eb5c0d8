#!/bin/sh
# check_deb.sh BUILD VERSION: the Debian package holds the program and its man
# page under /usr, with its metadata and dependencies filled in.
set -eu
build=$1 version=$2
for tool in dpkg-deb dpkg-shlibdeps; do
	command -v $tool >/dev/null || { echo "skipped: no $tool (dpkg-dev)"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
	echo "$*"
	status=1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >/dev/null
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

contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
want='./usr/bin/mocktest
./usr/share/man/man1/mocktest.1'
[ "$contents" = "$want" ] || fail "contents:
$contents"

dpkg-deb -x "$deb" "$tmp/root"
[ -x "$tmp/root/usr/bin/mocktest" ] || fail "usr/bin/mocktest is not executable"
cmp "$(dirname "$0")/../doc/mocktest.1" "$tmp/root/usr/share/man/man1/mocktest.1" || status=1
exit $status
