#!/bin/sh
# check_release_signing.sh SOURCE: in a repository of SOURCE's files, a
# signed release (tools/dist.sh source, with MOCKTEST_SIGNING_KEY naming a
# throwaway key in a scratch GNUPGHOME) is refused, saying why, until the
# tree holds the project's key in debian/upstream/signing-key.asc; then a
# key not in the keyring, one that can't sign (a passphrase and no
# terminal), one that is not the project's, an untagged commit and a tag
# signed by another key are refused before anything is made. Signed, the
# release carries armoured signatures that the verify recipe of
# doc/RELEASING.md, read from there and run as typed by a user who keeps a
# clone in ~/mocktest and a key of their own, takes; on copies forged by
# another key (SHA256SUMS changed; the key file replaced and every
# signature remade; the key file holding the genuine key and the forger's)
# the recipe fails, and so does tools/check_reproducible.sh, naming the key.
# A version whose tag the remote publishes is not signed again from a
# clone without tags.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=release_fixture.sh
. "$(dirname "$0")/release_fixture.sh"
need_packaging "$source"
project_key=debian/upstream/signing-key.asc

# refused_key KEY WHY: the release signed by KEY fails, before it makes
# anything.
refused_key() {
	rm -rf dist build/dist
	if MOCKTEST_SIGNING_KEY=$1 tools/dist.sh source >"$tmp/out" 2>&1; then
		fail "released with $2"
	fi
	[ ! -e dist ] && [ ! -e build/dist ] || fail "something was made with $2: $(ls dist build/dist 2>&1)"
}
key=$(new_key throwaway)
fingerprint=$(gpg --with-colons --list-keys "$key" | awk -F: '$1 == "fpr" { print $10; exit }')
user=$(new_key user)
rm -f "$project_key"
commit "no project key" >/dev/null 2>&1 || true
refused_key "$key" "no project key in the tree"
grep -q "$project_key" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not name $project_key"; }
mkdir -p debian/upstream
gpg --armor --export "$key" >"$project_key"
commit "the project's key"
refused_key nobody@mocktest.invalid "a key that is not in the keyring"
# A passphrase, and no terminal to ask for it on.
locked=locked@mocktest.invalid
gpg --batch --quiet --pinentry-mode loopback --passphrase secret \
	--quick-gen-key "locked <$locked>" ed25519 sign never 2>/dev/null
gpgconf --reload gpg-agent
refused_key "$locked" "a key that can't sign"
grep -q "can't sign here" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say that the key can't sign"; }
refused_key "$user" "a key that is not the project's"
grep -q "not the project's" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say the key is not the project's"; }
# Signed only from its tag, signed by the release's key.
refused_key "$key" "an untagged commit"
grep -q "git tag -s" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say how to tag"; }
tag=$(upstream_tag "$version")
git -c user.name=someone -c user.email="$user" -c user.signingkey="$user" tag -s -m other "$tag"
refused_key "$key" "a tag signed by another key"
git tag -d "$tag" >/dev/null
git -c user.name=someone -c user.email="$key" -c user.signingkey="$key" tag -s -m "mocktest $version" "$tag"
MOCKTEST_SIGNING_KEY=$key tools/dist.sh source >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "the signed release failed"; }
for file in SHA256SUMS "$tarball"; do
	head -n 1 "dist/$file.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' || fail "$file.asc is not armoured"
done
[ "$(gpg --with-colons --show-keys dist/mocktest-signing-key.gpg | awk -F: '$1 == "fpr" { print $10; exit }')" = \
	"$fingerprint" ] || fail "mocktest-signing-key.gpg is not the signing key"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "signed, SHA256SUMS does not verify"

# The verify recipe: the first block of commands under "Verifying a
# download", run as typed with the clone in ~/mocktest.
recipe=$(sed -n '/^## Verifying a download/,/^## /p' "$source/doc/RELEASING.md" |
	awk '/^```/ { if (inside) exit; inside = 1; next } inside')
[ -n "$recipe" ] || fail "doc/RELEASING.md gives no verify recipe"
ln -s "$repo" "$HOME/mocktest"
(cd dist && sh -ec "$recipe" >"$tmp/recipe.out" 2>&1) ||
	{ cat "$tmp/recipe.out"; fail "the verify recipe fails on the release"; }
# forge NAME: a copy of the release, in $tmp/NAME, signed anew by the
# user's key.
forge() {
	rm -rf "${tmp:?}/$1"
	cp -R dist "$tmp/$1"
	rm -f "$tmp/$1/mocktest-key.gpg"
	for file in SHA256SUMS "$tarball"; do
		gpg --batch --yes --armor --local-user "$user" --output "$tmp/$1/$file.asc" \
			--detach-sign "$tmp/$1/$file"
	done
}
forge changed
echo "0000000000000000000000000000000000000000000000000000000000000000  evil.tar.gz" >>"$tmp/changed/SHA256SUMS"
gpg --batch --yes --armor --local-user "$user" --output "$tmp/changed/SHA256SUMS.asc" \
	--detach-sign "$tmp/changed/SHA256SUMS"
forge replaced
gpg --batch --export "$user" >"$tmp/replaced/mocktest-signing-key.gpg"
forge both
gpg --batch --export "$key" "$user" >"$tmp/both/mocktest-signing-key.gpg"
for forged in changed replaced both; do
	# gpg --verify alone takes it, signed by a key of the user's keyring.
	gpg --batch --quiet --verify "$tmp/$forged/SHA256SUMS.asc" "$tmp/$forged/SHA256SUMS" 2>/dev/null ||
		fail "the forged SHA256SUMS ($forged) is not signed as a keyring's key signs"
	if (cd "$tmp/$forged" && sh -ec "$recipe" >/dev/null 2>&1); then
		fail "the verify recipe passes a release forged by another key ($forged)"
	fi
	if sh tools/check_reproducible.sh "$tmp/$forged" >"$tmp/out" 2>&1; then
		fail "tools/check_reproducible.sh passes a release forged by another key ($forged)"
	fi
	grep -q "not signed by a key of" "$tmp/out" ||
		{ cat "$tmp/out"; fail "tools/check_reproducible.sh does not say the signature is not the project's ($forged)"; }
done
# On the genuine release it names the project's key as the signer, before
# it goes on (to fail, as this release is the source tarball alone).
sh tools/check_reproducible.sh dist >"$tmp/out" 2>&1 || true
[ "$(grep -c "signed by $fingerprint, a key of" "$tmp/out")" = 2 ] ||
	{ cat "$tmp/out"; fail "tools/check_reproducible.sh does not name the signer of both signatures"; }

# A version whose tag the remote publishes is not signed again from a
# clone without tags, after a change.
git clone -q --bare . "$tmp/published.git"
git clone -q --no-tags "$tmp/published.git" "$tmp/notags"
cd "$tmp/notags" || exit 1
echo "// changed" >>src/main.cpp
commit "a change after the release"
git -c user.name=someone -c user.email="$key" -c user.signingkey="$key" tag -s -m "mocktest $version" "$tag"
if MOCKTEST_SIGNING_KEY=$key tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "signed $version again from a clone without tags"
fi
grep -q "git fetch origin tag $tag" "$tmp/out" || { cat "$tmp/out"; fail "the refusal does not say to fetch $tag"; }
[ ! -e dist ] || fail "dist/ was made for $version again"
exit $status
