#!/bin/sh
# Builds every release artefact into dist/: the source tarball, the Debian
# packages and their .buildinfo files, a statically linked program for each
# Linux target in a tarball with its man page, licence and the C library's
# licence and notice, the C library's source (glibc's), the Windows zips,
# BUILDINFO (what the builds used) and SHA256SUMS; signed where
# MOCKTEST_SIGNING_KEY names an OpenPGP key that the tree's
# debian/upstream/signing-key.asc holds, whose public key goes beside the
# signatures, and the Windows programs signed where MOCKTEST_WINDOWS_CERT
# names a certificate (tools/sign_windows.sh). The systems are those of
# cmake/targets.cmake; doc/RELEASING.md says how a version is cut.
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
# A version is released from one commit, its tag vVERSION: once that tag is
# here, another commit that changes anything but debian/ is refused as
# VERSION, and one that changes debian/ alone is a new packaging of it (a
# new entry of debian/changelog, VERSION-2), whose source tarball is made
# from the tag's commit again, so that it is the one already published.
#
# The Debian packages are built as a distribution builds them: a source
# package (3.0 (quilt)) from the source tarball and debian/, then from it
# the binary packages by sbuild, cross where they are not this machine's, in
# a clean chroot that mmdebstrap makes (tools/sbuild.sh).
#
# Every time stamp is SOURCE_DATE_EPOCH, by default the date of the newest
# entry of doc/changelog, so that the same source gives the same files, bit
# for bit, wherever, whenever and by whomever it is built. debian/changelog
# is signed off on that date too (a later packaging of the same version,
# later), and the packages take theirs from it, as a distribution's do,
# unless SOURCE_DATE_EPOCH is set.
#
# Usage: tools/dist.sh          every artefact
#        tools/dist.sh source   the source tarball alone, and its SHA256SUMS
# Needs CMake, Ninja, dpkg-dev, GNU tar, Info-ZIP's zip, the cross
# compilers of the table (see doc/BUILDING.md), unshare (util-linux), for the
# packages what tools/sbuild.sh needs, and gpg to sign.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd -P)

# The builds see no variable of the releaser's but these (the signing
# key's and those gpg needs to ask for its passphrase): no CXXFLAGS,
# LDFLAGS, DEB_BUILD_OPTIONS, DEB_*_MAINT_*, CC or CMAKE_*, and Debian's
# own tools first on the PATH. The script runs itself again so.
if [ "${MOCKTEST_DIST_ENVIRONMENT:-}" != "$top" ]; then
	# The arguments, then NAME=VALUE of each variable kept, then the
	# command: turned round below so that the arguments come last.
	count=$#
	for name in HOME GNUPGHOME GPG_TTY DISPLAY WAYLAND_DISPLAY TMPDIR SOURCE_DATE_EPOCH \
		MOCKTEST_SIGNING_KEY $(sh tools/sign_windows.sh variables); do
		eval "given=\${$name+yes}"
		[ -z "$given" ] || eval "set -- \"\$@\" \"$name=\$$name\""
	done
	set -- "$@" sh "$top/tools/dist.sh"
	while [ "$count" -gt 0 ]; do
		set -- "$@" "$1"
		shift
		count=$((count - 1))
	done
	exec env -i MOCKTEST_DIST_ENVIRONMENT="$top" PATH=/usr/sbin:/usr/bin:/sbin:/bin \
		LC_ALL=C.UTF-8 TZ=UTC "$@"
fi
umask 022
# A zip stores local times: TZ is UTC.
export TZ

refuse() {
	echo "tools/dist.sh: $*" >&2
	exit 1
}

# shellcheck source=version.sh
. "$top/tools/version.sh"
# The version and the date of the newest entry of the release notes, a
# version that git can tag and Windows can number, or nothing is built.
why=$(release_notes "$top" 2>&1) || refuse "$why"
release_notes "$top"
case $version in
*-*) refuse "doc/changelog is upstream's: its version $version has a Debian revision," \
	"which goes in debian/changelog alone" ;;
esac
given_epoch=${SOURCE_DATE_EPOCH:-}
SOURCE_DATE_EPOCH=${given_epoch:-$timestamp}
export SOURCE_DATE_EPOCH
# later_than_now WHAT EPOCH: refuses a date that this machine's clock has
# not reached: a build would make files newer than their own sources, which
# no build tool sees the end of.
later_than_now() {
	[ "$2" -gt "$(date +%s)" ] || return 0
	refuse "$1 is dated $(date -d "@$2" -R), and this machine's clock says" \
		"$(date -R): a release is made once its date has come (sign it off at" \
		"the time it is made, or wait, or set the clock right)"
}
later_than_now "the release (doc/changelog, or SOURCE_DATE_EPOCH)" "$SOURCE_DATE_EPOCH"

git=
[ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$top" ] && git=yes
# Nothing is made from a tree that is not its commit.
if [ -n "$git" ]; then
	dirty=$(git status --porcelain=v1 --untracked-files=all)
	[ -z "$dirty" ] || refuse "the tree is not its last commit; commit, stash or remove:
$dirty"
fi

# The packaging's version: upstream's with a Debian revision, signed off
# when the release notes are, or later for a new packaging of a version
# already packaged (its entry below is of the same upstream version).
debian_version=
revision=
if [ -d debian ]; then
	# Its home fields and watch file say what doc/home says.
	why=$(sh tools/home.sh --check 2>&1) || refuse "$why"
	debian_version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
	debian_timestamp=$(dpkg-parsechangelog -l debian/changelog -STimestamp)
	package_epoch=${given_epoch:-$debian_timestamp}
	is_packaging_of "$debian_version" "$version" ||
		refuse "debian/changelog packages $debian_version, not $version with a Debian revision"
	why=$(packaging_tag "$debian_version" 2>&1) || refuse "debian/changelog: $why"
	if new_packaging debian/changelog; then
		revision=yes
		[ "$debian_timestamp" -ge "$timestamp" ] ||
			refuse "debian/changelog's $debian_version is signed off before doc/changelog's $version"
		later_than_now "debian/changelog's $debian_version" "$debian_timestamp"
	elif [ "$debian_timestamp" != "$timestamp" ]; then
		refuse "debian/changelog is not signed off when doc/changelog is"
	fi
fi

tag=$(upstream_tag "$version")
# tagged TAG: the commit that TAG names here, or nothing.
tagged() {
	git rev-parse -q --verify "refs/tags/$1^{commit}" 2>/dev/null || true
}

# The signing key: exactly one secret key, which can sign here and now (a
# key whose passphrase can't be asked for fails here, before any build),
# and one of the project's, which the tree holds apart from any download.
project_key=debian/upstream/signing-key.asc
fingerprint=
if [ -n "${MOCKTEST_SIGNING_KEY:-}" ]; then
	[ -f "$project_key" ] ||
		refuse "no $project_key here: a release is signed only by the project's key, whose" \
			"public part a maintainer commits there (doc/RELEASING.md), so that users can check it"
	fingerprint=$(gpg --batch --with-colons --list-secret-keys -- "$MOCKTEST_SIGNING_KEY" 2>/dev/null |
		awk -F: '$1 == "sec" { primary = 1 } $1 == "fpr" && primary { print $10; primary = 0 }')
	case $(echo "$fingerprint" | grep -c .) in
	0) refuse "no secret key $MOCKTEST_SIGNING_KEY in gpg's keyring" ;;
	1) ;;
	*) refuse "MOCKTEST_SIGNING_KEY=$MOCKTEST_SIGNING_KEY names several keys; give its fingerprint" ;;
	esac
	said=$(echo "a test signature" | gpg --batch --armor --local-user "$fingerprint" \
		--detach-sign 2>&1 >/dev/null) || {
		echo "$said" >&2
		refuse "the key $fingerprint can't sign here (a passphrase that can't be asked" \
			"for: unlock it in gpg-agent, or give gpg a terminal, GPG_TTY)"
	}
	project_keys "$project_key" | grep -qx "$fingerprint" ||
		refuse "the key $fingerprint is not the project's: $project_key holds" \
			"$(project_keys "$project_key" | tr '\n' ' ')"
fi

# Which commit the source tarball is made from, and the tag of this
# release.
head=
source_commit=
release_tag=$tag
# against_remote TAG: where a remote is configured (the branch's, or
# origin), a TAG that it publishes is here, naming the same commit: a
# clone without the tags (git clone --no-tags) releases no version twice.
against_remote() {
	remote=$(git config "branch.$(git symbolic-ref -q --short HEAD).remote" 2>/dev/null) ||
		remote=origin
	git remote get-url "$remote" >/dev/null 2>&1 || return 0
	shown=$(git ls-remote --tags "$remote" "refs/tags/$1" "refs/tags/$1^{}" 2>&1) || {
		[ -z "$fingerprint" ] || refuse "can't read the tags of the remote $remote: $shown"
		echo "can't read the tags of the remote $remote; they are not checked: $shown"
		return 0
	}
	published=$(echo "$shown" | awk '$2 ~ /\^\{\}$/ { peeled = $1 } { plain = $1 }
		END { print peeled ? peeled : plain }')
	[ -z "$published" ] || [ "$published" = "$(tagged "$1")" ] ||
		refuse "the remote $remote publishes $1 as commit $published, which this clone's tags" \
			"don't say: git fetch $remote tag $1 (doc/RELEASING.md)"
}
if [ -n "$git" ]; then
	head=$(git rev-parse HEAD)
	source_commit=$head
	against_remote "$tag"
	[ -z "$revision" ] || against_remote "$(packaging_tag "$debian_version")"
	released=$(tagged "$tag")
	if [ -n "$released" ] && [ "$released" != "$head" ]; then
		git diff --quiet "$released" "$head" -- . ':(exclude)debian' ||
			refuse "mocktest $version was released from $released (tag $tag), and this" \
				"commit changes it: add an entry for a new version to doc/changelog and" \
				"debian/changelog (doc/RELEASING.md)"
		if [ -n "$debian_version" ] && git cat-file -e "$released:debian/changelog" 2>/dev/null; then
			released_debian=$(git show "$released:debian/changelog" | dpkg-parsechangelog -l- -SVersion)
			[ "$released_debian" != "$debian_version" ] ||
				refuse "$debian_version was released from $released (tag $tag): add an" \
					"entry for a new packaging to debian/changelog (doc/RELEASING.md)"
		fi
		source_commit=$released
	elif [ -n "$revision" ] && [ -z "$released" ]; then
		refuse "debian/changelog's $debian_version packages $version again, but its release," \
			"the tag $tag, is not here: fetch it (git fetch origin tag $tag)"
	fi
	if [ -n "$revision" ]; then
		release_tag=$(packaging_tag "$debian_version")
		packaged=$(tagged "$release_tag")
		[ -z "$packaged" ] || [ "$packaged" = "$head" ] ||
			refuse "$debian_version was released from $packaged (tag $release_tag): add an" \
				"entry for a new packaging to debian/changelog (doc/RELEASING.md)"
	fi
	# A release that is signed is one to publish: it is made from its tag,
	# signed by the same key.
	if [ -n "$fingerprint" ]; then
		[ "$(tagged "$release_tag")" = "$head" ] ||
			refuse "a signed release is made from its tag, and this commit is not $release_tag:" \
				"git tag -s -u $fingerprint -m 'mocktest ${debian_version:-$version}' $release_tag"
		git verify-tag --raw "$release_tag" 2>&1 | grep -q "^\[GNUPG:\] VALIDSIG .* $fingerprint\$" ||
			refuse "the tag $release_tag is not signed by $fingerprint"
	fi
fi

# replace_dist FOLDER: a copy of FOLDER becomes dist/ in one rename: staged
# beside dist/ (build/ may be on another file system), then swapped in
# (renameat2's exchange, or two renames that no signal parts).
replace_dist() {
	staged=$(mktemp -d "$top/.dist.new.XXXXXX")
	trap 'rm -rf "$staged" "$staged.old"' EXIT
	trap 'exit 129' HUP
	trap 'exit 130' INT
	trap 'exit 143' TERM
	chmod 0755 "$staged"
	cp -R "$1/." "$staged/"
	sync -- "$staged"/* "$staged"
	if [ -d dist ] && mv --exchange --no-target-directory "$staged" dist 2>/dev/null; then
		return
	fi
	trap '' HUP INT TERM
	[ ! -d dist ] || mv -T dist "$staged.old"
	mv -T "$staged" dist
	trap 'exit 129' HUP
	trap 'exit 130' INT
	trap 'exit 143' TERM
}
# recover_dist: the last dist/, where a run killed between the two renames
# of replace_dist left it aside.
recover_dist() {
	[ ! -e dist ] || return 0
	for old in "$top"/.dist.new.*.old; do
		[ -d "$old" ] || continue
		mv -T "$old" dist
		return
	done
}

build=$top/build/dist
# The release is made in $out and replaces dist/ only once it is whole;
# until then the last dist/ stays as it was.
out=$build/out
rm -rf "$build"
mkdir -p "$out"
recover_dist

# isolated COMMAND ARG...: COMMAND, run where /usr/local is empty, so that
# nothing installed there outside Debian's archive reaches a build of the
# static programs or the zips (the compilers look in /usr/local/include; the
# packages are built in a chroot): in a mount namespace of its own
# where an empty /usr/local hides the machine's, or as it is where
# /usr/local holds nothing but folders, as in a fresh chroot or container,
# which can't always make one.
hide_local=yes
isolated() {
	if [ -z "$hide_local" ]; then
		"$@"
		return
	fi
	map=
	[ "$(id -u)" = 0 ] || map=--map-root-user
	unshare $map --mount -- \
		sh -c 'mount -t tmpfs -o ro,mode=0755 tmpfs /usr/local && exec "$@"' sh "$@"
}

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
# The commit is read through an empty repository that borrows this one's
# objects (a shallow clone has the commit's whole tree), with no
# configuration but git's defaults: the tarball holds the files as they
# are committed, whatever this clone's core.autocrlf, core.eol,
# info/attributes or the releaser's own settings say. It names its commit
# in doc/commit (export-subst). Not git deborig: it overrides export-subst
# and export-ignore, by which the tarball names its commit and leaves
# debian/ out.
src=$build/mocktest-$version
orig=$build/$(orig_tarball "$version")
if [ -n "$git" ]; then
	objects=$(git rev-parse --path-format=absolute --git-path objects)
	(
		GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null GIT_DIR=$build/git
		export GIT_CONFIG_NOSYSTEM GIT_CONFIG_GLOBAL GIT_DIR
		git init -q --bare
		echo "$objects" >"$GIT_DIR/objects/info/alternates"
		git -c core.attributesFile=/dev/null archive --format=tar \
			--prefix="mocktest-$version/" "$source_commit" | tar -x -C "$build"
		# The project's packaging, from the last commit.
		if git cat-file -e "$head:debian" 2>/dev/null; then
			mkdir "$build/debian"
			git -c core.attributesFile=/dev/null archive --format=tar "$head:debian" |
				tar -x -C "$build/debian"
		fi
	)
	[ "$(cat "$src/doc/commit")" = "$source_commit" ] ||
		refuse "the source tarball does not name its commit in doc/commit"
	pack "$build" "mocktest-$version" "$out/$(source_tarball "$version")"
	cp "$out/$(source_tarball "$version")" "$orig"
else
	echo "not a git checkout of mocktest: no source tarball"
	[ "${1:-}" = source ] && exit 0
	mkdir "$src"
	tar -c --exclude=./.git --exclude=./build --exclude=./dist --exclude=./debian . |
		tar -x -C "$src"
	pack "$build" "mocktest-$version" "$orig"
	[ ! -d debian ] || cp -R debian "$build/debian"
fi

# finish: SHA256SUMS of every file of the release, signatures and key
# aside; with a key, SHA256SUMS and the source tarball signed, the public
# key beside them, each signature checked against it; then the release
# becomes dist/.
finish() {
	(cd "$out" && find . -maxdepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort | xargs -r sha256sum -- >"$build/sums")
	mv "$build/sums" "$out/SHA256SUMS"
	if [ -z "$fingerprint" ]; then
		echo "MOCKTEST_SIGNING_KEY is not set: nothing is signed"
	else
		gpg --batch --export --export-options export-minimal "$fingerprint" >"$out/mocktest-signing-key.gpg"
		gpg --batch --dearmor <"$project_key" >"$build/project-key.gpg"
		for file in SHA256SUMS "$(source_tarball "$version")"; do
			[ -f "$out/$file" ] || continue
			gpg --batch --yes --armor --local-user "$fingerprint" \
				--output "$out/$file.asc" --detach-sign "$out/$file"
			gpgv --quiet --keyring "$build/project-key.gpg" "$out/$file.asc" "$out/$file" 2>/dev/null ||
				refuse "$file.asc does not verify with $project_key"
		done
		echo "signed by $fingerprint, a key of $project_key"
	fi
	[ -n "$head" ] && [ "$(tagged "$release_tag")" != "$head" ] &&
		echo "this commit is not tagged $release_tag: a release to publish is made from its signed tag"
	replace_dist "$out"
	ls -l dist
}
if [ "${1:-}" = source ]; then
	finish
	exit 0
fi

# Every build runs with /usr/local hidden, or empty; a machine that can do
# neither makes no release.
if ! isolated true 2>/dev/null; then
	found=$(find /usr/local -mindepth 1 ! -xtype d 2>/dev/null | head -n 3)
	[ -z "$found" ] || refuse "can't hide /usr/local from the builds (unshare --mount: as" \
		"root, or with user namespaces), and it holds files that could reach them:" $found
	hide_local=
fi
local_state=hidden
[ -n "$hide_local" ] || local_state="holding no file"

# The table of systems; a table that CMake can't read stops the release
# here.
cmake -P cmake/targets.cmake >/dev/null

# What the builds used, in BUILDINFO: the commits, the date, the
# environment, and the Debian packages of each compiler, its linker, its C
# library and its runtime.
# packages_of FILE...: the Debian packages that hold FILEs, with versions.
packages_of() {
	# dpkg knows some of /usr/bin's programs by their /bin names.
	for file; do
		case $file in /*) readlink -f "$file" ;; *) continue ;; esac
		case $(readlink -f "$file") in /usr/bin/* | /usr/sbin/* | /usr/lib/*) readlink -f "$file" | sed 's|^/usr||' ;; esac
	done | xargs -r dpkg -S 2>/dev/null | sed 's/: .*//; s/, /\n/g' | LC_ALL=C sort -u |
		xargs -r dpkg-query -W -f '${binary:Package} ${Version}\n'
}
# compiler_packages TRIPLE SYSTEM: those of TRIPLE-g++'s toolchain.
compiler_packages() {
	cxx=$1-g++
	case $2 in
	windows) library=crt2.o ;;
	*) library=libc.a ;;
	esac
	packages_of "$(command -v "$cxx")" "$("$cxx" -print-prog-name=cc1plus)" \
		"$("$cxx" -print-prog-name=ld)" "$("$cxx" -print-file-name="$library")" \
		"$("$cxx" -print-file-name=libstdc++.a)" "$("$cxx" -print-libgcc-file-name)"
}
{
	echo "mocktest $version${debian_version:+, packaged as $debian_version}"
	[ -z "$source_commit" ] || echo "Source commit: $source_commit"
	[ -z "$head" ] || echo "Packaging commit: $head"
	echo "Date: $SOURCE_DATE_EPOCH ($(date -d "@$SOURCE_DATE_EPOCH" -R))"
	echo "Built on: $(. /etc/os-release && echo "$PRETTY_NAME"), $(dpkg --print-architecture)," \
		"$(date -R)"
	echo "Environment: PATH=$PATH LC_ALL=$LC_ALL TZ=$TZ SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH" \
		"umask $(umask), nothing else; /usr/local $local_state; the packages by sbuild in a" \
		"chroot that mmdebstrap makes, with DEB_BUILD_OPTIONS=noautodbgsym and" \
		"SOURCE_DATE_EPOCH=${package_epoch:-}, each as its .buildinfo says"
	echo "Tools:"
	packages_of "$(command -v cmake)" "$(command -v ninja)" "$(command -v tar)" \
		"$(command -v gzip)" "$(command -v zip)" "$(command -v dpkg-source)" \
		"$(command -v sbuild)" "$(command -v mmdebstrap)" | sed 's/^/ /'
	cmake -P cmake/targets.cmake name system triple | while read -r name system triple; do
		echo "$name: $("$triple-g++" --version | head -n 1)"
		compiler_packages "$triple" "$system" | sed 's/^/ /'
	done
} >"$out/BUILDINFO"

# glibc_version PACKAGE: the version of glibc's source that the C library
# of PACKAGE was built from: its own source's, or, for a cross C library
# (whose source package, cross-toolchain-base, holds no glibc), the one
# its Built-Using names.
glibc_version() {
	if [ "$(dpkg-query -W -f '${source:Package}' "$1")" = glibc ]; then
		dpkg-query -W -f '${source:Version}' "$1"
	else
		dpkg-query -W -f '${Built-Using}' "$1" | tr ',' '\n' |
			sed -n 's/^ *glibc (= \([^)]*\))$/\1/p'
	fi
}
# glibc_source VERSION: Debian's glibc source package of VERSION, beside
# the program as the LGPL 2.1 (section 6) asks, fetched by apt-get from
# Debian's archive (which keeps what a Built-Using names) through a list
# of its own: the machine's apt sources need no deb-src.
glibc_source() {
	[ -f "$out/glibc_$1.dsc" ] && return
	wanted=$1
	apt_dir=$build/apt
	mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources"
	codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
	for archive in "debian $codename $codename-updates" "debian-security $codename-security"; do
		set -- $archive
		printf 'Types: deb-src\nURIs: http://deb.debian.org/%s\nSuites: %s\nComponents: main\nSigned-By: %s\n\n' \
			"$1" "$2${3:+ $3}" /usr/share/keyrings/debian-archive-keyring.gpg
	done >"$apt_dir/sources/debian.sources"
	set -- -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir/sources" \
		-o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root
	[ -f "$apt_dir/updated" ] || { apt-get -q "$@" update >"$build/apt.log" 2>&1 && touch "$apt_dir/updated"; } ||
		{ cat "$build/apt.log" >&2; refuse "apt-get can't read Debian's source packages for glibc's source"; }
	(cd "$out" && apt-get -q "$@" source --download-only "glibc=$wanted" >"$build/apt.log" 2>&1) ||
		{ cat "$build/apt.log" >&2; refuse "apt-get can't fetch glibc $wanted's source, which the LGPL asks for beside the program"; }
}
# The notice of a static program: the C library it holds, where its
# source is, and how to link the program with another.
static_notice() {
	libc=$(packages_of "$("$1-g++" -print-file-name=libc.a)" | head -n 1)
	package=${libc% *}
	glibc=$(glibc_version "$package")
	[ -n "$glibc" ] || refuse "$package names no glibc source it was built from"
	glibc_source "$glibc"
	sed -e "s|@VERSION@|$version|g" -e "s|@NAME@|$2|g" -e "s|@LIBC_PACKAGE@|${package%:*}|g" \
		-e "s|@LIBC_VERSION@|${libc#* }|g" -e "s|@GLIBC_VERSION@|$glibc|g" \
		"$src/doc/static-notice.txt.in"
}

# Of each Windows line of the table, its program in a zip; of each Linux
# line, its static program in a tarball; each built in the folder of the
# build that the table says the release ships.
cmake -P cmake/targets.cmake name system triple shipped | while read -r name system triple shipped; do
	b=$build/$shipped
	if [ "$system" = windows ]; then
		isolated cmake -S "$src" --preset cross -DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
		isolated cmake --build "$b" >/dev/null
		(cd "$b" && isolated cpack -B "$build/zips" >/dev/null)
		cp "$build/zips/mocktest-$version-$name.zip" "$out/"
		sh "$top/tools/sign_windows.sh" "$out/mocktest-$version-$name.zip"
		continue
	fi
	isolated cmake -S "$src" --preset static -DCMAKE_TOOLCHAIN_FILE="$src/cmake/cross.cmake" \
		-DMOCKTEST_TARGET="$triple" -B "$b" >/dev/null
	isolated cmake --build "$b" >/dev/null
	folder=mocktest-$version-linux-$name
	mkdir -p "$build/static/$folder"
	"$triple-strip" -o "$build/static/$folder/mocktest" "$b/mocktest"
	cp "$b/mocktest.1" "$build/static/$folder/mocktest.1"
	cp "$src/LICENSE" "$build/static/$folder/LICENSE.txt"
	cp /usr/share/common-licenses/LGPL-2.1 "$build/static/$folder/LGPL-2.1.txt"
	static_notice "$triple" "$name" >"$build/static/$folder/NOTICE.txt"
	sed -e "s|@VERSION@|$version|g" -e "s|@NAME@|$name|g" "$src/doc/static-readme.txt.in" \
		>"$build/static/$folder/README.txt"
	pack "$build/static" "$folder" "$out/$folder.tar.gz"
done
tools/package_rpm.sh "$out" "$fingerprint"
tools/package_arch.sh "$out"
tools/package_windows_manifests.sh "$out"

if [ -d "$build/debian" ]; then
	# The source package in $build/source; its binary packages dated
	# debian/changelog's sign-off, as in any distribution's build, and no
	# debug symbols package, which the release does not ship.
	mkdir "$build/source"
	ln -s "$orig" "$build/source/"
	tar -x -C "$build/source" -f "$orig"
	cp -R "$build/debian" "$build/source/mocktest-$version/debian"
	(cd "$build/source" && SOURCE_DATE_EPOCH=$package_epoch dpkg-source -b "mocktest-$version" \
		>"$build/source.log" 2>&1) || { cat "$build/source.log" >&2; exit 1; }
	# shellcheck disable=SC2046 # the table's Debian architectures, a word each
	SOURCE_DATE_EPOCH=$package_epoch DEB_BUILD_OPTIONS=noautodbgsym sh "$top/tools/sbuild.sh" \
		"$build/source/mocktest_$debian_version.dsc" "$out" \
		$(cmake -P cmake/targets.cmake debian | grep -vx -- -) >"$build/sbuild.log" 2>&1 ||
		{ cat "$build/sbuild.log" >&2; exit 1; }
else
	echo "no debian/ here: no Debian packages"
fi

finish
