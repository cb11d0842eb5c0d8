#!/bin/sh
# check_release.sh SOURCE: the release command, in a repository of SOURCE's
# files as they are now, refuses a tree with a modified, staged, deleted or
# untracked file, naming it, before it makes anything; ignored files don't
# count. With MOCKTEST_SIGNING_KEY naming a key (a throwaway one, in a
# scratch GNUPGHOME) it signs SHA256SUMS and the source tarball, and both
# signatures and SHA256SUMS hold; without it, nothing is signed and it says
# so; a key not in the keyring is refused. The source tarball is the same
# whatever the clone's core.autocrlf, core.eol, info/attributes or the
# user's own attributes say, its files with LF line ends. Only the source
# tarball is made (tools/dist.sh source): the whole release is judged by
# check_reproducible.sh.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need git
need gpg gnupg
need dpkg-parsechangelog dpkg-dev
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
tarball=mocktest-$version.tar.gz
# Nothing of this user's git or gpg settings.
HOME=$tmp/home GNUPGHOME=$tmp/gnupg GIT_CONFIG_NOSYSTEM=1
export HOME GNUPGHOME GIT_CONFIG_NOSYSTEM
unset MOCKTEST_SIGNING_KEY SOURCE_DATE_EPOCH
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$HOME"
mkdir -m 0700 "$GNUPGHOME"

repo=$tmp/repo
copy_tree "$source" "$repo"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=someone -c user.email=someone@example.invalid commit -q -m release
cd "$repo"

# refused CHANGE FILE: with the shell command CHANGE done, the release
# fails, names FILE and leaves no dist/ behind; then the change is undone.
refused() {
	sh -c "$1"
	if tools/dist.sh >"$tmp/out" 2>&1; then
		fail "released with $2 changed ($1)"
	else
		grep -q " $2\$" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not name $2 ($1)"; }
	fi
	[ ! -e dist ] || fail "dist/ is there after a refusal ($1)"
	git reset -q --hard
	git clean -q -f -d
}
refused 'echo "// changed" >>src/main.cpp' src/main.cpp
refused 'echo "int extra;" >src/extra.cpp' src/extra.cpp
refused 'echo "changed" >>doc/README.txt && git add doc/README.txt' doc/README.txt
refused 'rm LICENSE' LICENSE
# The source tarball has no debian/.
if [ -d debian ]; then
	refused 'echo "3.0 (native)" >debian/source/format' debian/source/format
fi

# Ignored files are no part of the source.
mkdir -p build
echo "left over" >build/leftover
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "an ignored file stopped the release"; }
grep -q 'nothing is signed' "$tmp/out" || fail "the release does not say that nothing is signed"
[ ! -e "dist/$tarball.asc" ] && [ ! -e dist/SHA256SUMS.asc ] || fail "signed with no key"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(cut -d ' ' -f 3- dist/SHA256SUMS)" = "$tarball" ] || fail "SHA256SUMS lists: $(cat dist/SHA256SUMS)"
cp "dist/$tarball" "$tmp/plain.tar.gz"
if tar -xzOf "dist/$tarball" | grep -q "$(printf '\r')"; then
	fail "the source tarball holds CR LF line ends"
fi

# Signed with a throwaway key.
key=throwaway@mocktest.invalid
gpg --batch --quiet --passphrase '' --quick-gen-key "throwaway <$key>" ed25519 sign never 2>/dev/null
MOCKTEST_SIGNING_KEY=$key tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the signed release failed"; }
for file in SHA256SUMS "$tarball"; do
	gpg --batch --quiet --verify "dist/$file.asc" "dist/$file" 2>/dev/null ||
		fail "gpg --verify $file.asc $file fails"
	head -n 1 "dist/$file.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' || fail "$file.asc is not armoured"
done
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "signed, SHA256SUMS does not verify"
rm -rf dist
if MOCKTEST_SIGNING_KEY=nobody@mocktest.invalid tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released with a key that is not in the keyring"
fi
[ ! -e dist ] || fail "dist/ is there after an unknown key"

# The releaser's git settings, of the clone and their own: line ends, and
# a filter that marks each line of a file checked out.
git config core.autocrlf true
git config core.eol crlf
echo '* text eol=crlf' >.git/info/attributes
mkdir -p "$HOME/.config/git"
echo '* text eol=crlf filter=mark' >"$HOME/.config/git/attributes"
git config --global filter.mark.smudge 'sed s/^/marked:/'
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release with CR LF settings failed"; }
cmp -s "dist/$tarball" "$tmp/plain.tar.gz" ||
	fail "the source tarball follows core.autocrlf, core.eol or the attributes of this clone"
exit $status
