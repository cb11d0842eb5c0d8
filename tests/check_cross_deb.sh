#!/bin/sh
# check_cross_deb.sh BUILD VERSION ARCH: the Debian package of the cross build
# in BUILD is for the Debian architecture ARCH, in its name, its Architecture
# field and the binary it holds, and depends on what that binary needs: the
# C library (and on armhf GCC's runtime) at the newest symbol version it uses,
# by the package names of the target, not of the cross-building machine.
set -eu
build=$1 version=$2 arch=$3
if [ -z "$build" ]; then
	echo "skipped: no cross compiler for $arch"
	exit 77
fi
for tool in dpkg-deb readelf; do
	command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() {
	echo "$*"
	status=1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" >/dev/null
deb=$tmp/mocktest_${version}_$arch.deb
[ -f "$deb" ] || { fail "no $deb"; ls "$tmp"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"

dpkg-deb -x "$deb" "$tmp/root"
binary=$tmp/root/usr/bin/mocktest
case $arch in
arm64) machine=AArch64 ;;
armhf) machine=ARM ;;
i386) machine='Intel 80386' ;;
ppc64el) machine='PowerPC64' ;;
riscv64) machine=RISC-V ;;
s390x) machine='IBM S/390' ;;
*) echo "unknown architecture $arch"; exit 2 ;;
esac
readelf -h "$binary" | grep -q "Machine: *$machine" ||
	fail "not a binary for $arch: $(readelf -h "$binary" | grep Machine:)"

# What the binary needs: its libraries and, from each, the symbol versions.
newest() { readelf -V "$binary" | sed -n "s/.*Name: $1\([0-9.]*\) .*/\1/p" | sort -V | tail -n 1; }
want=""
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in $needed; do
	# The dynamic loader comes with the C library (some targets' stack
	# protector guard lives in it).
	case $library in
	libc.so.6 | ld-*.so.*) package=libc6 version=$(newest GLIBC_) ;;
	libgcc_s.so.1) package=libgcc-s1 version=$(newest GCC_) ;;
	*) fail "needs $library"; continue ;;
	esac
	dependency="$package${version:+ (>= $version)}"
	want=${want:+$want, }$dependency
done
one_a_line() { echo "$1" | sed 's/, */\n/g' | sort -u; }
echo "needs" $needed "; Depends: $(field Depends)"
[ "$(one_a_line "$(field Depends)")" = "$(one_a_line "$want")" ] ||
	fail "Depends: $(field Depends), not $want"
exit $status
