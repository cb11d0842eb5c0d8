#!/bin/sh
# Builds every release artefact into dist/: the source tarball, the Debian
# packages, a statically linked program for each Linux target in a tarball
# with its man page and licence, the Windows zips, and SHA256SUMS. The
# systems are those of cmake/targets.cmake.
#
# Every time stamp is SOURCE_DATE_EPOCH, by default the date of the newest
# entry of doc/changelog, so that the same source gives the same files, bit
# for bit, wherever, whenever and by whomever it is built, from a git
# checkout or from the source tarball. The source tarball is made from the
# last commit, and only in a git checkout of mocktest; the Debian packages
# only where debian/ is there (it is kept out of the source tarball).
#
# Usage: tools/dist.sh          every artefact
#        tools/dist.sh source   the source tarball alone
# Needs CMake, Ninja, dpkg-dev, debhelper, GNU tar, Info-ZIP's zip, and
# the cross compilers of the table (see README.md).
set -eu
cd "$(dirname "$0")/.."
top=$(pwd -P)
version=$(dpkg-parsechangelog -l doc/changelog -SVersion)
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l doc/changelog -STimestamp)}
# A zip stores local times.
TZ=UTC
export SOURCE_DATE_EPOCH TZ
build=$top/build/dist
rm -rf dist "$build"
mkdir -p dist "$build"

# pack FOLDER NAME: the folder NAME inside FOLDER as dist/NAME.tar.gz, its
# entries in the order of their names, owned by root, dated
# SOURCE_DATE_EPOCH, with modes that don't follow the builder's umask.
pack() {
	tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
		--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX -C "$1" "$2" |
		gzip -9n >"dist/$2.tar.gz"
}

if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$top" ]; then
	mkdir "$build/source"
	git archive --format=tar --prefix="mocktest-$version/" HEAD | tar -x -C "$build/source"
	pack "$build/source" "mocktest-$version"
else
	echo "not a git checkout of mocktest: no source tarball"
fi
[ "${1:-}" = source ] && exit 0

cmake -P cmake/targets.cmake 2>&1 | while read -r name triple runner debian static; do
	if [ "$static" = - ]; then
		b=$build/$name
		cmake --preset cross -DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
		cmake --build "$b" >/dev/null
		(cd "$b" && cpack -B "$build/zips" >/dev/null)
		continue
	fi
	b=$build/static-$name
	cmake --preset static -DCMAKE_TOOLCHAIN_FILE="$top/cmake/cross.cmake" \
		-DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
	cmake --build "$b" >/dev/null
	folder=mocktest-$version-linux-$name
	mkdir -p "$build/static/$folder"
	"$triple-strip" -o "$build/static/$folder/mocktest" "$b/mocktest"
	cp "$b/mocktest.1" "$build/static/$folder/mocktest.1"
	cp LICENSE "$build/static/$folder/LICENSE.txt"
	pack "$build/static" "$folder"
done
cp "$build"/zips/*.zip dist/

if [ -d debian ]; then
	# dpkg-buildpackage builds in the source tree and leaves the packages
	# beside it: it gets a copy of its own.
	tree=$build/debian/mocktest-$version
	mkdir -p "$tree"
	tar -c --exclude=./.git --exclude=./build --exclude=./dist . | tar -x -C "$tree"
	cmake -P cmake/targets.cmake 2>&1 | while read -r name triple runner debian static; do
		[ "$debian" = - ] && continue
		if [ "$debian" = "$(dpkg --print-architecture)" ]; then
			(cd "$tree" && dpkg-buildpackage -b -us -uc >"$build/debian/$debian.log" 2>&1)
		else
			(cd "$tree" && dpkg-buildpackage -a "$debian" -b -us -uc \
				>"$build/debian/$debian.log" 2>&1)
		fi || { cat "$build/debian/$debian.log"; exit 1; }
	done
	cp "$build"/debian/mocktest_*.deb dist/
else
	echo "no debian/ here: no Debian packages"
fi

(cd dist && sha256sum -- * >SHA256SUMS)
ls -l dist
