#!/bin/sh
# Builds every release artefact into dist/: the Debian package, a tarball of
# a statically linked mocktest for any Linux with its man page and licence,
# the two Windows zips, and SHA256SUMS. The same commit gives the same
# files, bit for bit, wherever and whenever it is built; every time stamp is
# SOURCE_DATE_EPOCH, by default the time of the last commit.
#
# Usage: tools/dist.sh   (needs CMake, Ninja, g++, dpkg-dev, the mingw-w64
# cross compilers g++-mingw-w64-x86-64 and g++-mingw-w64-i686, GNU tar)
set -eu
cd "$(dirname "$0")/.."
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(cmake -P cmake/source-date-epoch.cmake 2>&1)}
export SOURCE_DATE_EPOCH
version=$(sed -n '1s/^mocktest (\([0-9.]*\)).*/\1/p' doc/changelog)
build=build/dist
rm -rf dist "$build"
mkdir -p dist

for preset in release linux-static windows-x86_64 windows-i686; do
	cmake --preset "$preset" -B "$build/$preset" >/dev/null
	cmake --build "$build/$preset" >/dev/null
done
for preset in release windows-x86_64 windows-i686; do
	cpack --config "$build/$preset/CPackConfig.cmake" -B "$build/packages" >/dev/null
done
cp "$build"/packages/*.deb "$build"/packages/*.zip dist/

name=mocktest-$version-linux-$(uname -m)
tree=$build/tarball/$name
mkdir -p "$tree"
strip -o "$tree/mocktest" "$build/linux-static/mocktest"
cp doc/mocktest.1 "$tree/mocktest.1"
cp LICENSE "$tree/LICENSE.txt"
chmod 0755 "$build/tarball" "$tree" "$tree/mocktest"
chmod 0644 "$tree/mocktest.1" "$tree/LICENSE.txt"
tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
	--owner=0 --group=0 --numeric-owner -C "$build/tarball" "$name" |
	gzip -9n >"dist/$name.tar.gz"

(cd dist && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
ls -l dist
