#!/bin/sh
# Builds every release artefact into dist/: the source tarball, the Debian
# packages and their .buildinfo files, a statically linked program for each
# Linux target in a tarball with its man page and licence, the Windows zips,
# and SHA256SUMS; signed where MOCKTEST_SIGNING_KEY names an OpenPGP key.
# The systems are those of cmake/targets.cmake.
#
# What ships is built from the source that ships: in a git checkout of
# mocktest, the source tarball is made from the last commit, and only from
# a tree with no modified, staged or untracked file (ignored ones aside);
# then every program and package is built from that tarball, unpacked, the
# packages with the commit's debian/ beside it (debian/ is kept out of the
# tarball). Elsewhere, as in an unpacked source tarball, there is no source
# tarball to make, and everything is built from a copy of the tree; the
# Debian packages only where a debian/ is there.
#
# The Debian packages are built as a distribution builds them: a source
# package (3.0 (quilt)) from the source tarball and debian/, then the
# binary packages from that source package, unpacked.
#
# Every time stamp is SOURCE_DATE_EPOCH, by default the date of the newest
# entry of doc/changelog, so that the same source gives the same files, bit
# for bit, wherever, whenever and by whomever it is built. debian/changelog
# is signed off on that date too.
#
# Usage: tools/dist.sh          every artefact
#        tools/dist.sh source   the source tarball alone, and its SHA256SUMS
# Needs CMake, Ninja, dpkg-dev, debhelper, GNU tar, Info-ZIP's zip, the
# cross compilers of the table (see README.md), and gpg to sign.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd -P)
# The version and the date of the newest entry of the release notes.
read -r version timestamp <<EOF
$(cmake -P cmake/changelog.cmake 2>&1)
EOF
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$timestamp}
# A zip stores local times.
TZ=UTC
export SOURCE_DATE_EPOCH TZ

git=
[ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$top" ] && git=yes
# Nothing is made from a tree that is not its commit.
if [ -n "$git" ]; then
	dirty=$(git status --porcelain=v1 --untracked-files=all)
	if [ -n "$dirty" ]; then
		echo "tools/dist.sh: the tree is not its last commit; commit, stash or remove:" >&2
		echo "$dirty" >&2
		exit 1
	fi
fi
if [ -d debian ] && [ "${1:-}" != source ]; then
	debian_version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
	if [ "${debian_version%-*}" != "$version" ]; then
		echo "tools/dist.sh: debian/changelog packages $debian_version, not $version" >&2
		exit 1
	fi
	# A distribution's build of the packages takes its date from there.
	if [ "$(dpkg-parsechangelog -l debian/changelog -STimestamp)" != "$timestamp" ]; then
		echo "tools/dist.sh: debian/changelog is not signed off when doc/changelog is" >&2
		exit 1
	fi
fi
if [ -n "${MOCKTEST_SIGNING_KEY:-}" ]; then
	gpg --batch --list-secret-keys -- "$MOCKTEST_SIGNING_KEY" >/dev/null 2>&1 || {
		echo "tools/dist.sh: no secret key $MOCKTEST_SIGNING_KEY in gpg's keyring" >&2
		exit 1
	}
fi

build=$top/build/dist
rm -rf dist "$build"
mkdir -p dist "$build"

# pack FOLDER NAME OUT: the folder NAME inside FOLDER as OUT, a .tar.gz,
# its entries in the order of their names, owned by root, dated
# SOURCE_DATE_EPOCH, with modes that don't follow the builder's umask.
pack() {
	tar --create --format=gnu --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
		--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX -C "$1" "$2" |
		gzip -9n >"$3"
}

# The source, unpacked in $build/mocktest-VERSION, and as a tarball in
# $build/mocktest_VERSION.orig.tar.gz, as a Debian source package needs it.
# The commit is fetched into an empty repository, with no configuration
# but git's defaults: the tarball holds the files as they are committed,
# whatever this clone's core.autocrlf, core.eol, info/attributes or the
# releaser's own settings say.
src=$build/mocktest-$version
orig=$build/mocktest_$version.orig.tar.gz
if [ -n "$git" ]; then
	commit=$(git rev-parse HEAD)
	(
		GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_DIR=$build/git
		export GIT_CONFIG_NOSYSTEM GIT_CONFIG_GLOBAL GIT_DIR
		git init -q --bare
		git fetch -q "$top" HEAD
		[ "$(git rev-parse FETCH_HEAD)" = "$commit" ]
		git -c core.attributesFile=/dev/null archive --format=tar \
			--prefix="mocktest-$version/" "$commit" | tar -x -C "$build"
		# The project's packaging, from the same commit.
		if git cat-file -e "$commit:debian" 2>/dev/null; then
			mkdir "$build/debian"
			git -c core.attributesFile=/dev/null archive --format=tar "$commit:debian" |
				tar -x -C "$build/debian"
		fi
	)
	pack "$build" "mocktest-$version" "dist/mocktest-$version.tar.gz"
	cp "dist/mocktest-$version.tar.gz" "$orig"
else
	echo "not a git checkout of mocktest: no source tarball"
	[ "${1:-}" = source ] && exit 0
	mkdir "$src"
	tar -c --exclude=./.git --exclude=./build --exclude=./dist --exclude=./debian . |
		tar -x -C "$src"
	pack "$build" "mocktest-$version" "$orig"
	[ ! -d debian ] || cp -R debian "$build/debian"
fi

# sums: SHA256SUMS of every file in dist/, signatures aside; then, with a
# key, SHA256SUMS and the source tarball signed.
sums() {
	(cd dist && find . -maxdepth 1 -type f ! -name SHA256SUMS ! -name '*.asc' | sed 's|^\./||' |
		LC_ALL=C sort | xargs -r sha256sum -- >SHA256SUMS)
	if [ -z "${MOCKTEST_SIGNING_KEY:-}" ]; then
		echo "MOCKTEST_SIGNING_KEY is not set: nothing is signed"
		return
	fi
	for file in SHA256SUMS "mocktest-$version.tar.gz"; do
		[ -f "dist/$file" ] || continue
		gpg --batch --yes --armor --local-user "$MOCKTEST_SIGNING_KEY" \
			--output "dist/$file.asc" --detach-sign "dist/$file"
	done
}
if [ "${1:-}" = source ]; then
	sums
	exit 0
fi

# Of each Windows line of the table, its program in a zip; of each Linux
# line, its static program in a tarball; each built in the folder of the
# build that the table says the release ships. A table that CMake can't
# read stops the release here.
targets=$(cmake -P cmake/targets.cmake)
echo "$targets" | while read -r name system _ triple _ _ _ _ shipped _; do
	b=$build/$shipped
	if [ "$system" = windows ]; then
		cmake -S "$src" --preset cross -DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
		cmake --build "$b" >/dev/null
		(cd "$b" && cpack -B "$build/zips" >/dev/null)
		cp "$build/zips/mocktest-$version-$name.zip" dist/
		continue
	fi
	cmake -S "$src" --preset static -DCMAKE_TOOLCHAIN_FILE="$src/cmake/cross.cmake" \
		-DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
	cmake --build "$b" >/dev/null
	folder=mocktest-$version-linux-$name
	mkdir -p "$build/static/$folder"
	"$triple-strip" -o "$build/static/$folder/mocktest" "$b/mocktest"
	cp "$b/mocktest.1" "$build/static/$folder/mocktest.1"
	cp "$src/LICENSE" "$build/static/$folder/LICENSE.txt"
	pack "$build/static" "$folder" "dist/$folder.tar.gz"
done

if [ -d "$build/debian" ]; then
	# dpkg-buildpackage builds in the source tree and leaves the packages
	# beside it: the source package in $build/source, the binary packages
	# in $build/binary.
	mkdir "$build/source" "$build/binary"
	ln -s "$orig" "$build/source/"
	tar -x -C "$build/source" -f "$orig"
	cp -R "$build/debian" "$build/source/mocktest-$version/debian"
	(cd "$build/source/mocktest-$version" && dpkg-buildpackage -S -us -uc \
		>"$build/source.log" 2>&1) || { cat "$build/source.log"; exit 1; }
	dpkg-source -x "$build/source/mocktest_$debian_version.dsc" "$build/binary/mocktest" \
		>"$build/source.log" 2>&1 || { cat "$build/source.log"; exit 1; }
	echo "$targets" | while read -r _ _ _ _ _ debian _; do
		[ "$debian" = - ] && continue
		cross=
		[ "$debian" = "$(dpkg --print-architecture)" ] || cross="-a $debian"
		# shellcheck disable=SC2086
		(cd "$build/binary/mocktest" && dpkg-buildpackage $cross -b -us -uc \
			>"$build/$debian.log" 2>&1) || { cat "$build/$debian.log"; exit 1; }
		cp "$build/binary/mocktest_${debian_version}_$debian.deb" \
			"$build/binary/mocktest_${debian_version}_$debian.buildinfo" dist/
	done
else
	echo "no debian/ here: no Debian packages"
fi

sums
ls -l dist
