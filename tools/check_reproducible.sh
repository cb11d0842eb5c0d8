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
# The release: every file the table calls for and nothing else, each
# listed in SHA256SUMS, which holds; the signatures hold, checked with
# gpgv against the key the release ships alone; each .buildinfo names its
# package as it is; each package, static tarball and zip passes the
# suite's checks (check_deb.sh, check_static_tarball.sh,
# check_windows_zip.sh), the static programs run.
#
# Then the release is made again from its source tarball, with no git of
# its own and inside an unrelated repository whose commit is dated
# 2001-02-03, with debian/ brought beside it as a distribution brings its
# own, as a user other than root (where this runs as root), under umask
# 077, in Asia/Tokyo, a little later, on another filesystem where it can be
# (/dev/shm); the source tarball is made again from a second, full clone.
# Every file but SHA256SUMS, the signatures, the key, BUILDINFO and the
# .buildinfo files (which record when and on what they were built) must be
# the same, a zip's programs without their Authenticode signatures
# (tools/sign_windows.sh). Names each file that differs. Takes a few minutes: a tool of
# the release and of CI, not a test of the suite.
top=$(cd "$(dirname "$0")/.." && pwd -P)
support=$top/tests/support
# shellcheck source=../tests/support/check.sh
. "$support/check.sh"
need dpkg-parsechangelog dpkg-dev
need gpg gnupg
need gpgv gpgv
need osslsigncode osslsigncode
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
tarball=mocktest-$version.tar.gz
# A new packaging of a version already released: its release's tag is
# needed, whose source tarball it ships again.
upstream_tag=v$(echo "$version" | tr '~' _)
release_tag=$upstream_tag
previous=$(dpkg-parsechangelog -l "$source/debian/changelog" -o1 -c1 -SVersion)
[ "${previous%-*}" != "$version" ] || release_tag=debian/$(echo "$package_version" | tr '~:' '_%')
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

if [ $# -eq 1 ]; then
	published=$(cd "$1" && pwd -P)
	mode=published
else
	key=release-check@mocktest.invalid
	gpg --batch --quiet --passphrase '' --quick-gen-key "mocktest release check <$key>" \
		ed25519 sign never 2>/dev/null
	clone "file://$source" "$tmp/one" --depth=1
	[ "$(git -C "$tmp/one" rev-parse --is-shallow-repository)" = true ] || fail "the clone is not shallow"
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
fi

# What the release holds: the source tarball, SHA256SUMS, each target's
# static tarball, zip or package and its .buildinfo, and the signatures.
targets=$(cmake -P "$source/cmake/targets.cmake") || exit 1
want=$(
	echo "$tarball"
	echo "$tarball.asc"
	echo SHA256SUMS
	echo SHA256SUMS.asc
	echo BUILDINFO
	echo mocktest-signing-key.gpg
	echo "$targets" | awk '{ print $10 }' | tr , '\n'
)
want=$(echo "$want" | LC_ALL=C sort)
got=$(cd "$published" && find . -maxdepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$want" ] || { printf 'the release holds:\n%s\nnot:\n%s\n' "$got" "$want"; status=1; }
# The signatures, by the key that the release ships and by no other.
for file in SHA256SUMS "$tarball"; do
	gpgv --quiet --keyring "$published/mocktest-signing-key.gpg" "$published/$file.asc" \
		"$published/$file" 2>/dev/null || fail "$file.asc does not verify $file with the release's key"
done
echo "signed by: $(gpg --batch --with-colons --show-keys "$published/mocktest-signing-key.gpg" |
	awk -F: '$1 == "fpr" { print $10; exit }') (compare it with the fingerprint published apart)"
# SHA256SUMS: every file but itself, the signatures and the key, and it
# holds.
listed=$(sed 's/^[0-9a-f]\{64\}  //' "$published/SHA256SUMS" | LC_ALL=C sort)
files=$(echo "$got" | grep -v -e '^SHA256SUMS$' -e '\.asc$' -e '^mocktest-signing-key\.gpg$')
[ "$listed" = "$files" ] || { printf 'SHA256SUMS lists:\n%s\nnot:\n%s\n' "$listed" "$files"; status=1; }
(cd "$published" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
echo "the source tarball names its commit: $(tar -xzOf "$published/$tarball" "mocktest-$version/doc/commit")"
# Each .buildinfo gives its package's SHA-256.
for buildinfo in "$published"/*.buildinfo; do
	deb=$(basename "$buildinfo" .buildinfo).deb
	[ -f "$published/$deb" ] || continue
	sum=$(sha256sum "$published/$deb" | cut -d ' ' -f 1)
	grep -qx " $sum [0-9]* $deb" "$buildinfo" || fail "$(basename "$buildinfo") does not name $deb as it is"
done

# The suite's checks on the very files of the release, side by side; each
# leaves its output in logs/NAME and its exit status in logs/NAME.status.
mkdir "$tmp/logs"
# judge NAME CHECK ARG...: runs the check CHECK.sh in the background.
judge() {
	log=$tmp/logs/$1
	check=$here/$2.sh
	shift 2
	(
		code=0
		sh "$check" "$@" >"$log" 2>&1 || code=$?
		echo $code >"$log.status"
	) &
}
echo "$targets" | {
	while read -r name system _ triple runner debian static _; do
		if [ "$system" = windows ]; then
			judge "mocktest-$version-$name.zip" check_windows_zip \
				"$published/mocktest-$version-$name.zip" "$version" "$name" "$triple" "$source"
		else
			judge "mocktest-$version-linux-$name.tar.gz" check_static_tarball \
				"$published/mocktest-$version-linux-$name.tar.gz" "$name" "$static" "$triple" \
				"$runner" "$source"
		fi
		if [ "$debian" != - ]; then
			judge "mocktest_${package_version}_$debian.deb" check_deb "$source" "$debian" \
				"$runner" "$triple" "$published/mocktest_${package_version}_$debian.deb"
		fi
	done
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
# The second build: the tarball unpacked in a repository of someone else's.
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
as_other=""
if [ "$(id -u)" = 0 ]; then
	chown -R nobody "$other"
	as_other="setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=$other"
fi
# shellcheck disable=SC2086
(cd "$tree" && umask 077 && TZ=Asia/Tokyo $as_other tools/dist.sh >/dev/null) ||
	{ echo "the build from the source tarball failed"; exit 1; }
[ ! -e "$tree/dist/$tarball" ] || fail "a source tarball made outside git"

# The source tarball again, from another, full clone: of the release's
# tags, where a published release is judged.
three=$other/three
if [ "$mode" = published ]; then
	git clone -q "$source" "$three"
	git -C "$three" checkout -q "$(git -C "$source" rev-parse HEAD)"
else
	clone "$source" "$three"
fi
(cd "$three" && umask 077 && TZ=Asia/Tokyo tools/dist.sh source >/dev/null)

for file in $files; do
	case $file in
	*.buildinfo | BUILDINFO) continue ;;
	"$tarball") again=$three/dist/$file ;;
	*) again=$tree/dist/$file ;;
	esac
	mine=$published/$file
	# A zip of signed programs is the rebuilt zip once their signatures go.
	case $file in *.zip)
		sh "$top/tools/sign_windows.sh" unsigned "$mine" "$tmp/unsigned.zip"
		mine=$tmp/unsigned.zip
		;;
	esac
	if cmp -s "$mine" "$again"; then
		echo "same: $file"
	else
		fail "DIFFERS: $file"
	fi
done
exit $status
