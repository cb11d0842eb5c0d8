#!/bin/sh
# check_release.sh SOURCE: the release command, in a repository of SOURCE's
# files as they are now, refuses a tree with a modified, staged, deleted or
# untracked file, naming it, before it makes anything; ignored files don't
# count. With MOCKTEST_SIGNING_KEY naming a key (a throwaway one, in a
# scratch GNUPGHOME) it signs SHA256SUMS and the source tarball, once the
# commit carries the release's tag signed by that key, and puts the public
# key beside them; the verify recipe of doc/RELEASING.md passes on it, for
# a user with a key of their own, and fails on a SHA256SUMS that the user's
# key signed. Without a key nothing is signed and it says so; a key not in
# the keyring, or one that can't sign (a passphrase and no terminal), is
# refused before anything is made. The source tarball names its commit and
# is the same whatever the clone's core.autocrlf, core.eol, info/attributes
# or the user's own attributes say, its files with LF line ends; the
# releaser's CXXFLAGS and the like don't reach it. A version released from
# a tagged commit is refused from another that changes it; a new
# packaging (a new entry of debian/changelog) of it is made from the tag's
# source; a pre-release version is released under its own name; a release
# dated ahead of the clock is refused; a release whose build fails part-way
# leaves no dist/. Only the source tarball is made (tools/dist.sh source),
# or a build that fails at once: the whole release is judged by
# tools/check_reproducible.sh.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need git
need gpg gnupg
need gpgv gpgv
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
# No way to ask for a passphrase, whatever terminal runs this.
unset GPG_TTY DISPLAY WAYLAND_DISPLAY
echo "pinentry-program /bin/false" >"$GNUPGHOME/gpg-agent.conf"

repo=$tmp/repo
copy_tree "$source" "$repo"
# From the source tarball, doc/commit names the commit it came from; in a
# repository it holds git's placeholder, as it is committed.
if grep -qx '[0-9a-f]\{40\}' "$repo/doc/commit"; then
	# shellcheck disable=SC2016 # git's placeholder, not the shell's
	printf '%s\n' '$Format:%H$' >"$repo/doc/commit"
fi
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

# The tarball names its commit; the releaser's compiler and packaging
# variables don't reach it.
[ "$(tar -xzOf "dist/$tarball" "mocktest-$version/doc/commit")" = "$(git rev-parse HEAD)" ] ||
	fail "the source tarball does not name its commit in doc/commit"
CXXFLAGS='-O0 -g' LDFLAGS=-Wl,--build-id=none DEB_BUILD_OPTIONS=nostrip CMAKE_GENERATOR=Ninja \
	tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the release with CXXFLAGS set failed"; }
cmp -s "dist/$tarball" "$tmp/plain.tar.gz" || fail "the source tarball follows CXXFLAGS and the like"

# refused_key KEY WHY: the release signed by KEY fails, before it makes
# anything.
refused_key() {
	rm -rf dist build/dist
	if MOCKTEST_SIGNING_KEY=$1 tools/dist.sh source >"$tmp/out" 2>&1; then
		fail "released with $2"
	fi
	[ ! -e dist ] && [ ! -e build/dist ] || fail "something was made with $2: $(ls dist build/dist 2>&1)"
}
key=throwaway@mocktest.invalid
gpg --batch --quiet --passphrase '' --quick-gen-key "throwaway <$key>" ed25519 sign never 2>/dev/null
refused_key nobody@mocktest.invalid "a key that is not in the keyring"
# A passphrase, and no terminal to ask for it on.
locked=locked@mocktest.invalid
gpg --batch --quiet --pinentry-mode loopback --passphrase secret \
	--quick-gen-key "locked <$locked>" ed25519 sign never 2>/dev/null
gpgconf --reload gpg-agent
refused_key "$locked" "a key that can't sign"
grep -q "can't sign here" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say that the key can't sign"; }
# Signed only from its tag, signed by the release's key.
refused_key "$key" "an untagged commit"
grep -q "git tag -s" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say how to tag"; }
user=user@mocktest.invalid
gpg --batch --quiet --passphrase '' --quick-gen-key "a user <$user>" ed25519 sign never 2>/dev/null
tag=v$(echo "$version" | tr '~' _)
git -c user.name=someone -c user.email=$user -c user.signingkey=$user tag -s -m other "$tag"
refused_key "$key" "a tag signed by another key"
git tag -d "$tag" >/dev/null
git -c user.name=someone -c user.email=$key -c user.signingkey=$key tag -s -m "mocktest $version" "$tag"
MOCKTEST_SIGNING_KEY=$key tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the signed release failed"; }
for file in SHA256SUMS "$tarball"; do
	head -n 1 "dist/$file.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' || fail "$file.asc is not armoured"
done
[ "$(gpg --with-colons --show-keys dist/mocktest-signing-key.gpg | awk -F: '$1 == "fpr" { print $10; exit }')" = \
	"$(gpg --with-colons --list-keys "$key" | awk -F: '$1 == "fpr" { print $10; exit }')" ] ||
	fail "mocktest-signing-key.gpg is not the signing key"
# The verify recipe, as doc/RELEASING.md gives it, run by a user who has
# imported the project's key and has a key of their own.
recipe='gpgv --keyring ./mocktest-signing-key.gpg SHA256SUMS.asc SHA256SUMS
sha256sum --ignore-missing -c SHA256SUMS'
if [ -f "$source/doc/RELEASING.md" ]; then
	while read -r line; do
		grep -qxF -- "$line" "$source/doc/RELEASING.md" || fail "doc/RELEASING.md gives no line: $line"
	done <<EOF
$recipe
EOF
fi
(cd dist && sh -ec "$recipe" >/dev/null 2>&1) || fail "the verify recipe fails on the release"
cp -R dist "$tmp/forged"
echo "0000000000000000000000000000000000000000000000000000000000000000  evil.tar.gz" >>"$tmp/forged/SHA256SUMS"
gpg --batch --yes --armor --local-user "$user" --output "$tmp/forged/SHA256SUMS.asc" \
	--detach-sign "$tmp/forged/SHA256SUMS"
# gpg --verify alone takes it, signed by a key of the user's keyring.
gpg --batch --quiet --verify "$tmp/forged/SHA256SUMS.asc" "$tmp/forged/SHA256SUMS" 2>/dev/null ||
	fail "the forged SHA256SUMS is not signed as a keyring's key signs"
if (cd "$tmp/forged" && sh -ec "$recipe" >/dev/null 2>&1); then
	fail "the verify recipe passes a SHA256SUMS signed by another key"
fi
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "signed, SHA256SUMS does not verify"
git tag -d "$tag" >/dev/null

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
git config --unset core.autocrlf
git config --unset core.eol
rm .git/info/attributes "$HOME/.config/git/attributes"

# commit MESSAGE: what is changed, committed.
commit() {
	git add -A
	git -c user.name=someone -c user.email=someone@example.invalid commit -q -m "$1"
}
# debian_entry VERSION: a new entry on top of debian/changelog, signed off
# a minute after doc/changelog's, or now where that minute is to come (a
# version cut a moment ago).
debian_entry() {
	at=$(($(dpkg-parsechangelog -l doc/changelog -STimestamp) + 60))
	[ "$at" -le "$(date +%s)" ] || at=$(date +%s)
	when=$(date -u -R -d "@$at")
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * Packaged again.\n\n' "$1"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$when"
		cat debian/changelog
	} >"$tmp/changelog"
	mv "$tmp/changelog" debian/changelog
}
# A version released from its tag's commit is not released from another.
git -c user.name=someone -c user.email=someone@example.invalid tag -a -m "mocktest $version" "$tag"
echo "// changed" >>src/main.cpp
commit "a change after the release"
rm -rf dist
if tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released $version again from a commit that changes it"
fi
grep -q "was released from $(git rev-parse "$tag^{commit}")" "$tmp/out" && grep -q doc/changelog "$tmp/out" ||
	{ cat "$tmp/out"; fail "the refusal does not name the release's commit and what to do"; }
[ ! -e dist ] || fail "dist/ is there after a refused release"
git reset -q --hard "$tag"
if [ -d debian ]; then
	# A new packaging of it: debian/ alone changes, with a new entry; its
	# source tarball is the tag's, the one released.
	git clean -q -f -d
	tools/dist.sh source >/dev/null 2>&1
	mv "dist/$tarball" "$tmp/released.tar.gz"
	echo "# changed" >>debian/rules
	commit "packaging changed, no new entry"
	if tools/dist.sh source >"$tmp/out" 2>&1; then
		fail "released a changed packaging under the released packaging's version"
	fi
	package_version=$(dpkg-parsechangelog -l debian/changelog -SVersion)
	revision=${package_version%-*}-$((${package_version##*-} + 1))
	debian_entry "$revision"
	commit "a new packaging"
	tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the new packaging $revision failed"; }
	cmp -s "dist/$tarball" "$tmp/released.tar.gz" ||
		fail "the new packaging $revision ships another $tarball than its release"
	grep -q "not tagged debian/$revision" "$tmp/out" || { cat "$tmp/out"; fail "no word of the tag debian/$revision"; }
	git reset -q --hard "$tag"
fi
git tag -d "$tag" >/dev/null

# A pre-release: Debian's ~, which sorts before the release; a file name
# holds it as it is, a tag as _ (DEP-14).
{
	printf 'mocktest (9.8.7~rc1) unstable; urgency=medium\n\n  * A pre-release.\n\n'
	printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 day')"
	cat doc/changelog
} >"$tmp/changelog"
mv "$tmp/changelog" doc/changelog
if [ -d debian ]; then
	when=$(dpkg-parsechangelog -l doc/changelog -SDate)
	{
		printf 'mocktest (9.8.7~rc1-1) unstable; urgency=medium\n\n  * Packaged.\n\n'
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$when"
		cat debian/changelog
	} >"$tmp/changelog"
	mv "$tmp/changelog" debian/changelog
fi
commit "a pre-release"
tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the pre-release failed"; }
[ -f "dist/mocktest-9.8.7~rc1.tar.gz" ] || fail "no mocktest-9.8.7~rc1.tar.gz: $(ls dist)"
grep -q "not tagged v9.8.7_rc1" "$tmp/out" || { cat "$tmp/out"; fail "no word of the tag v9.8.7_rc1"; }

# Dated ahead of this machine's clock: refused, and said so.
rm -rf dist
if SOURCE_DATE_EPOCH=$(($(date +%s) + 86400)) tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released with a date ahead of the clock"
fi
grep -q "clock" "$tmp/out" || { cat "$tmp/out"; fail "the refusal of a future date does not say why"; }
[ ! -e dist ] || fail "dist/ is there after a future date"

# A build that fails part-way, once the source tarball is made: no
# dist/, and no artefact anywhere of it.
sed -i 's/^\(\t"x86_64 *linux *64 *\)x86_64-linux-gnu /\1nonesuch-linux-gnu /' cmake/targets.cmake
grep -q nonesuch cmake/targets.cmake || fail "no target made to fail"
commit "a target whose compiler is missing"
if tools/dist.sh >"$tmp/out" 2>&1; then
	fail "released with a build that fails"
fi
[ -f "build/dist/out/mocktest-9.8.7~rc1.tar.gz" ] || fail "the release failed before it made the source tarball"
[ ! -e dist ] || fail "dist/ is there after a failed build: $(ls dist)"
exit $status
