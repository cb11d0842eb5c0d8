#!/bin/sh
# check_reproducible.sh: the release made twice is the same, bit for bit,
# and its SHA256SUMS holds. First from a clone of the last commit, as root
# (or whoever runs this), under umask 022, in UTC. Then from the source
# tarball that the first made, with no git of its own and inside an
# unrelated repository whose commit is dated 2001-02-03, with the clone's
# debian/ brought beside it as a distribution brings its own, as a user
# other than root (where this runs as root), under umask 077, in
# Asia/Tokyo, a little later, on another filesystem where it can be
# (/dev/shm). The source tarball is made again from a second clone. Names
# each file that differs. Takes a few minutes: run by CI, not by the suite.
. "$(dirname "$0")/../support/check.sh"
need dpkg-parsechangelog dpkg-dev
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
other=$(mktemp -d /dev/shm/mocktest-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$tmp" "$other"' EXIT
chmod 0755 "$tmp" "$other"
unset SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)

one=$tmp/one
git clone -q "$source" "$one"
(cd "$one" && umask 022 && TZ=UTC tools/dist.sh >/dev/null)
(cd "$one/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"

# The second build: the tarball unpacked in a repository of someone else's.
sleep 2
two=$other/elsewhere
mkdir -p "$two"
git -C "$two" init -q
GIT_AUTHOR_DATE=2001-02-03T04:05:06Z GIT_COMMITTER_DATE=2001-02-03T04:05:06Z git -C "$two" \
	-c user.name=someone -c user.email=someone@example.invalid commit -q --allow-empty -m other
tar -x -C "$two" -f "$one/dist/mocktest-$version.tar.gz"
tree=$two/mocktest-$version
[ ! -e "$tree/debian" ] || fail "the source tarball holds debian/"
cp -R "$one/debian" "$tree/debian"
as_other=""
if [ "$(id -u)" = 0 ]; then
	chown -R nobody "$other"
	as_other="setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=$other"
fi
# shellcheck disable=SC2086
(cd "$tree" && umask 077 && TZ=Asia/Tokyo $as_other tools/dist.sh >/dev/null) ||
	{ echo "the build from the source tarball failed"; exit 1; }
[ ! -e "$tree/dist/mocktest-$version.tar.gz" ] || fail "a source tarball made outside git"

# The source tarball again, from another clone.
three=$other/three
git clone -q "$source" "$three"
(cd "$three" && umask 077 && TZ=Asia/Tokyo tools/dist.sh source >/dev/null)

for file in $(cd "$one/dist" && ls); do
	case $file in
	SHA256SUMS) continue ;;
	mocktest-$version.tar.gz) again=$three/dist/$file ;;
	*) again=$tree/dist/$file ;;
	esac
	if cmp -s "$one/dist/$file" "$again"; then
		echo "same: $file"
	else
		fail "DIFFERS: $file"
	fi
done
exit $status
