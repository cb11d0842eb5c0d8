#!/bin/sh
# check_reproducible.sh [PUBLISHED]: the release is what the table and the
# README promise, and made again from its source tarball it is the same,
# bit for bit.
#
# Without PUBLISHED, the release is made first from a shallow clone of the
# last commit (as CI systems clone), as root (or whoever runs this), under
# umask 022, in UTC, with CXXFLAGS, CFLAGS, CPPFLAGS, LDFLAGS, CC, CXX and
# Debian's DEB_* variables set to what would change every program built
# with them, signed with a throwaway key and tagged as a release to publish
# is. With PUBLISHED, a folder of the release's files as they were
# published (downloaded), that release is judged and made again: run this
# from a clone of the release's tag, whose debian/ the packages are made
# with.
#
# The release: each signature made by a key of the clone's
# debian/upstream/signing-key.asc, named as gpgv reports it, checked first;
# every file the table calls for (and the glibc source that the static
# programs' notices name) and nothing else, each listed in SHA256SUMS,
# which holds; each .buildinfo names its package as it is and a build in
# sbuild's /build; each package, static tarball and zip passes the
# suite's checks (check_deb.sh, check_static_tarball.sh,
# check_windows_zip.sh), the static programs run; so do the RPMs
# (check_rpm.sh: signed by the release's key, they install and run) and the
# winget and Scoop manifests (check_windows_manifests.py).
#
# Then reprotest makes the release again from its source tarball, with no
# git of its own and inside an unrelated repository whose commit is dated
# 2001-02-03, with debian/ brought beside it as a distribution brings its
# own, a little later, on another filesystem where it can be (/dev/shm),
# with the variations that reach a build through dist.sh: another build
# path, directory order (disorderfs), processor count, home folder and
# ASLR; and under umask 077 and in Asia/Tokyo, which dist.sh must set back.
# The source tarball is made again from a second, full clone. Every file
# but SHA256SUMS, the signatures, the key, BUILDINFO and the .buildinfo
# files (which record when and on what they were built) must be the same
# (an RPM but for its signature, a zip's programs without their
# Authenticode signatures: tools/sign_windows.sh); diffoscope shows what
# differs. Takes several minutes: a tool of the release and of CI, not a
# test of the suite. Needs what tools/sbuild.sh needs, a user namespace
# (none is made in a chroot), reprotest, disorderfs and diffoscope.
top=$(cd "$(dirname "$0")/.." && pwd -P)
support=$top/tests/support
# shellcheck source=../tests/support/check.sh
. "$support/check.sh"
# shellcheck source=../tests/support/packages.sh
. "$support/packages.sh"
# comparable FROM TO: into the folder TO, the release's files in FROM as
# an unsigned rebuild of them compares: an RPM without its signature, a
# zip's programs without theirs, a manifest naming such zips' hashes;
# neither SHA256SUMS, the signatures, the key, BUILDINFO nor the .buildinfo
# files.
comparable() {
	mkdir -p "$2"
	for file in "$1"/*; do
		name=$(basename "$file")
		case $name in
		SHA256SUMS | *.asc | mocktest-signing-key.gpg | BUILDINFO | *.buildinfo) ;;
		*.rpm) rpm_content "$file" >"$2/$name" || { echo "$name is not an RPM"; return 1; } ;;
		*.zip) sh "$top/tools/sign_windows.sh" unsigned "$file" "$2/$name" >/dev/null ;;
		*) cp "$file" "$2/" ;;
		esac
	done
	for manifest in "$2"/*.json "$2"/*.yaml; do
		[ -f "$manifest" ] || continue
		for zip in "$1"/*.zip; do
			signed=$(sha256sum <"$zip" | cut -d ' ' -f 1)
			unsigned=$(sha256sum <"$2/$(basename "$zip")" | cut -d ' ' -f 1)
			sed -i -e "s/$signed/$unsigned/g" \
				-e "s/$(echo "$signed" | tr a-f A-F)/$(echo "$unsigned" | tr a-f A-F)/g" "$manifest"
		done
	done
}
# Run so, it is the rebuild's last step, inside reprotest.
if [ "${1:-}" = --comparable ]; then
	comparable "$2" "$3"
	exit
fi

need dpkg-parsechangelog dpkg-dev
need gpg gnupg
need gpgv gpgv
need osslsigncode osslsigncode
# can_build: the release's packages are built by sbuild in unshare mode,
# which needs a user namespace (none is made in a chroot).
can_build() {
	said=$(unshare --user true 2>&1) ||
		skip "the release's packages are built by sbuild in unshare mode, which needs a user namespace, and here: $said"
}
# shellcheck source=version.sh
. "$top/tools/version.sh"
here=$top/tests/package
source=$(git -C "$top" rev-parse --show-toplevel)
other=$(mktemp -d /dev/shm/mocktest-XXXXXX 2>/dev/null || mktemp -d)
GNUPGHOME=$tmp/gnupg
export GNUPGHOME
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$tmp" "$other"' EXIT
chmod 0755 "$tmp" "$other"
# shellcheck disable=SC2046 # the names of the Windows signing's variables
unset SOURCE_DATE_EPOCH MOCKTEST_SIGNING_KEY $(sh "$top/tools/sign_windows.sh" variables)
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
package_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)
tarball=$(source_tarball "$version")
# A new packaging of a version already released: its release's tag is
# needed, whose source tarball it ships again.
upstream_tag=$(upstream_tag "$version") || exit 1
release_tag=$(release_tag "$source/debian/changelog") || exit 1
# A new packaging is made from its release's tag: asked for here, before
# minutes of building.
if [ "$release_tag" != "$upstream_tag" ] &&
	! git -C "$source" rev-parse -q --verify "refs/tags/$upstream_tag" >/dev/null; then
	echo "$release_tag packages again the release $upstream_tag, which this clone lacks:" \
		"git fetch origin tag $upstream_tag"
	exit 1
fi
# as_project_key CLONE: the throwaway key committed as the project's, the
# same commit in every clone; and no remote whose tags it would meet (a
# rehearsal, not a publication).
as_project_key() {
	git -C "$1" remote remove origin
	mkdir -p "$1/debian/upstream"
	gpg --batch --armor --export "$key" >"$1/debian/upstream/signing-key.asc"
	git -C "$1" add debian/upstream/signing-key.asc
	when=$(git -C "$1" log -1 --format=%cI)
	GIT_AUTHOR_DATE=$when GIT_COMMITTER_DATE=$when git -C "$1" -c user.name=someone \
		-c user.email=someone@example.invalid commit -q -m "a throwaway key as the project's"
}
# clone SOURCE DIR [OPTION]: a clone of SOURCE's last commit with no tags
# (CI's release of a commit is no release of a version already tagged), but
# that of the release where the packaging is new.
clone() {
	# shellcheck disable=SC2086
	git clone -q --no-tags ${3:-} "$1" "$2"
	if [ "$release_tag" != "$upstream_tag" ]; then
		git -C "$2" fetch -q --depth=1 origin "refs/tags/$upstream_tag:refs/tags/$upstream_tag"
	fi
}
mkdir -m 0700 "$GNUPGHOME"
project_key=$source/debian/upstream/signing-key.asc
# check_signatures FOLDER: each signature of FOLDER is made by a key of the
# tree's project_key, which it names, or the check ends here.
check_signatures() {
	[ -f "$project_key" ] || { echo "no $project_key, the project's key, in this clone"; exit 1; }
	gpg --batch --dearmor <"$project_key" >"$tmp/project-key.gpg"
	for file in SHA256SUMS "$tarball"; do
		signer=$(gpgv --status-fd 1 --keyring "$tmp/project-key.gpg" "$1/$file.asc" "$1/$file" \
			2>/dev/null | awk '$1 == "[GNUPG:]" && $2 == "VALIDSIG" { print $NF }') || signer=
		if [ -n "$signer" ] && project_keys "$project_key" | grep -qx "$signer"; then
			echo "$file.asc: signed by $signer, a key of $project_key"
		else
			echo "$file.asc: not signed by a key of $project_key"
			exit 1
		fi
	done
}

if [ $# -eq 1 ]; then
	published=$(cd "$1" && pwd -P)
	mode=published
	check_signatures "$published"
else
	can_build
	key=release-check@mocktest.invalid
	gpg --batch --quiet --passphrase '' --quick-gen-key "mocktest release check <$key>" \
		ed25519 sign never 2>/dev/null
	clone "file://$source" "$tmp/one" --depth=1
	[ "$(git -C "$tmp/one" rev-parse --is-shallow-repository)" = true ] || fail "the clone is not shallow"
	as_project_key "$tmp/one"
	project_key=$tmp/one/debian/upstream/signing-key.asc
	git -C "$tmp/one" -c user.name=someone -c user.email=someone@example.invalid \
		-c user.signingkey="$key" tag -s -m "mocktest $package_version" "$release_tag"
	(cd "$tmp/one" && umask 022 && TZ=UTC MOCKTEST_SIGNING_KEY=$key CXXFLAGS='-O0 -g' \
		CFLAGS='-O0 -g' CPPFLAGS=-DNDEBUG=0 LDFLAGS=-Wl,--build-id=none CC=clang CXX=clang++ \
		DEB_BUILD_OPTIONS='nostrip noopt nocheck' DEB_CXXFLAGS_MAINT_APPEND=-O0 \
		DEB_LDFLAGS_MAINT_APPEND=-Wl,--build-id=none DEB_BUILD_MAINT_OPTIONS=hardening=-all \
		CMAKE_GENERATOR='Unix Makefiles' CMAKE_BUILD_TYPE=Debug LANG=C LC_ALL=C \
		tools/dist.sh >/dev/null) || { echo "the release failed"; exit 1; }
	published=$tmp/one/dist
	mode=made
	check_signatures "$published"
fi

# What the release holds: the source tarball, SHA256SUMS, each target's
# static tarball, zip or package and its .buildinfo, and the signatures.
targets=$(cmake -P "$source/cmake/targets.cmake" release) || exit 1
want=$(
	echo "$tarball"
	echo "$tarball.asc"
	echo SHA256SUMS
	echo SHA256SUMS.asc
	echo BUILDINFO
	echo mocktest-signing-key.gpg
	echo "$targets" | tr , '\n'
	# An RPM of each Linux target; where doc/home gives a download address,
	# the PKGBUILD and the winget and Scoop manifests, which name it.
	for name in $(cmake -P "$source/cmake/targets.cmake" name system | awk '$2 == "linux" { print $1 }'); do
		echo "mocktest-$version-1.$(sh "$top/tools/package_rpm.sh" --arch "$name").rpm"
	done
	if [ -n "$(sed -n 's/^download=//p' "$source/doc/home")" ]; then
		printf '%s\n' PKGBUILD .SRCINFO mocktest.json mocktest.mocktest.yaml \
			mocktest.mocktest.installer.yaml mocktest.mocktest.locale.en-US.yaml
	fi
)
# Beside the static programs, the glibc source that each NOTICE.txt
# names, as the LGPL asks: each .dsc and the files it lists.
for static in "$published"/mocktest-*-linux-*.tar.gz; do
	glibc=$(tar -xzOf "$static" --wildcards '*/NOTICE.txt' | tr '\n' ' ' |
		sed -n 's/.*source package glibc, version \([^ ,]*\),.*/\1/p')
	[ -f "$published/glibc_$glibc.dsc" ] ||
		{ echo "no glibc_$glibc.dsc beside $(basename "$static"), whose notice names it"; exit 1; }
	want=$(echo "$want"
		echo "glibc_$glibc.dsc"
		sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* //p' "$published/glibc_$glibc.dsc")
done
want=$(echo "$want" | LC_ALL=C sort -u)
got=$(cd "$published" && find . -maxdepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort)
# A release that lacks a file is not made again.
[ "$got" = "$want" ] || { printf 'the release holds:\n%s\nnot:\n%s\n' "$got" "$want"; exit 1; }
# The signatures were judged first, by the tree's key.
# SHA256SUMS: every file but itself, the signatures and the key, and it
# holds.
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$published/SHA256SUMS" | LC_ALL=C sort)
files=$(echo "$got" | grep -v -e '^SHA256SUMS$' -e '\.asc$' -e '^mocktest-signing-key\.gpg$')
[ "$listed" = "$files" ] || { printf 'SHA256SUMS lists:\n%s\nnot:\n%s\n' "$listed" "$files"; status=1; }
(cd "$published" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
echo "the source tarball names its commit: $(tar -xzOf "$published/$tarball" "mocktest-$version/doc/commit")"
# Each .buildinfo gives its package's SHA-256, and sbuild's build path.
for buildinfo in "$published"/*.buildinfo; do
	deb=$(basename "$buildinfo" .buildinfo).deb
	[ -f "$published/$deb" ] || continue
	sum=$(sha256sum "$published/$deb" | cut -d ' ' -f 1)
	grep -qx " $sum [0-9]* $deb" "$buildinfo" || fail "$(basename "$buildinfo") does not name $deb as it is"
	# Built by sbuild, in its chroot's /build, not on the machine itself.
	grep -q '^Build-Path: /build/' "$buildinfo" || fail "$(basename "$buildinfo") names no build in sbuild's /build"
done

# The suite's checks on the very files of the release, side by side; each
# leaves its output in logs/NAME and its exit status in logs/NAME.status.
mkdir "$tmp/logs"
# judge NAME CHECK ARG...: runs the check CHECK.sh, or CHECK.py, in the
# background.
judge() {
	log=$tmp/logs/$1
	check=$here/$2.sh
	run='sh'
	[ -f "$check" ] || check=$here/$2.py run=python3
	shift 2
	(
		code=0
		"$run" "$check" "$@" >"$log" 2>&1 || code=$?
		echo $code >"$log.status"
	) &
}
cmake -P "$source/cmake/targets.cmake" name system triple runner debian static | {
	while read -r name system triple runner debian static; do
		if [ "$system" = windows ]; then
			judge "mocktest-$version-$name.zip" check_windows_zip \
				"$published/mocktest-$version-$name.zip" "$version" "$name" "$triple" "$source"
		else
			judge "mocktest-$version-linux-$name.tar.gz" check_static_tarball \
				"$published/mocktest-$version-linux-$name.tar.gz" "$name" "$static" "$triple" \
				"$runner" "$source"
			rpm=mocktest-$version-1.$(sh "$top/tools/package_rpm.sh" --arch "$name").rpm
			judge "$rpm" check_rpm "$published/$rpm" "$name" "$runner" \
				"$published/mocktest-signing-key.gpg" "$source"
		fi
		if [ "$debian" != - ]; then
			judge "mocktest_${package_version}_$debian.deb" check_deb "$source" "$debian" \
				"$runner" "$triple" "$published/mocktest_${package_version}_$debian.deb"
		fi
	done
	[ ! -f "$published/mocktest.json" ] || judge "the winget and Scoop manifests" \
		check_windows_manifests "$published"
	wait
}
for result in "$tmp"/logs/*.status; do
	log=${result%.status}
	# A release check skips nothing: a missing tool fails it.
	if [ "$(cat "$result")" = 0 ]; then
		echo "passes its check: $(basename "$log")"
	else
		sed 's/^/  /' "$log"
		fail "fails its check: $(basename "$log")"
	fi
done
# The second build, by reprotest: the tarball unpacked in a repository of
# someone else's.
need reprotest
need disorderfs
need diffoscope diffoscope-minimal
can_build
sleep 2
two=$other/elsewhere
mkdir -p "$two"
git -C "$two" init -q
GIT_AUTHOR_DATE=2001-02-03T04:05:06Z GIT_COMMITTER_DATE=2001-02-03T04:05:06Z git -C "$two" \
	-c user.name=someone -c user.email=someone@example.invalid commit -q --allow-empty -m other
tar -x -C "$two" -f "$published/$tarball"
tree=$two/mocktest-$version
[ ! -e "$tree/debian" ] || fail "the source tarball holds debian/"
mkdir "$tree/debian"
git -C "$source" archive HEAD:debian | tar -x -C "$tree/debian"
# The release's own files are reprotest's control build, as comparable; a
# source tarball made outside git would be one file too many.
comparable "$published" "$other/control/source-root/comparable" || exit 1
rm "$other/control/source-root/comparable/$tarball"
# Not the host's name, whose variation maps one user where sbuild's chroot
# needs the subordinate ids, nor the kernel's version, under which libc6
# won't install in mmdebstrap's chroot; a faked time and the other
# variables don't pass dist.sh's clean environment. The builds' scratch
# stays where it would be: /dev/shm may not run programs, as a chroot's must.
scratch=${TMPDIR:-/var/tmp}
if ! TMPDIR=$other reprotest --vary=-all,+build_path,+fileordering,+num_cpus,+home,+aslr --min-cpus=1 \
	--control-build "$other/control" \
	-c "cd mocktest-$version && umask 077 && TMPDIR=$scratch TZ=Asia/Tokyo tools/dist.sh >/dev/null &&
		sh '$top/tools/check_reproducible.sh' --comparable dist ../comparable" \
	"$two" 'comparable/*' >"$tmp/reprotest.log" 2>&1; then
	grep -v '^WARNING:' "$tmp/reprotest.log"
	fail "made again from its source tarball, the release differs, or could not be made"
elif ! grep -qx 'Reproduction successful' "$tmp/reprotest.log"; then
	cat "$tmp/reprotest.log"
	fail "reprotest did not say the rebuild is the same"
else
	echo "made again from its source tarball by reprotest, the same:" \
		"$(cd "$other/control/source-root/comparable" && ls | tr '\n' ' ')"
fi

# The source tarball again, from another, full clone: of the release's
# tags, where a published release is judged.
three=$other/three
if [ "$mode" = published ]; then
	git clone -q "$source" "$three"
	git -C "$three" checkout -q "$(git -C "$source" rev-parse HEAD)"
else
	clone "$source" "$three"
	as_project_key "$three"
fi
(cd "$three" && umask 077 && TZ=Asia/Tokyo tools/dist.sh source >/dev/null)
if cmp -s "$published/$tarball" "$three/dist/$tarball"; then
	echo "same: $tarball"
else
	fail "DIFFERS: $tarball"
fi
exit $status
