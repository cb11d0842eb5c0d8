# shellcheck shell=sh disable=SC2034,SC2154 # tmp comes from check.sh; version, tarball and repo are for the checks that source this
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the release's checks, after check.sh, with SOURCE as $1: a
# repository in $tmp/repo of SOURCE's files as they are now, committed, as
# the working folder; none of this user's git or gpg settings, and a
# scratch GNUPGHOME where no passphrase can be asked for.
source=$(cd "$1" && pwd -P)
need git
need gpg gnupg
need gpgv gpgv
need dpkg-parsechangelog dpkg-dev
# shellcheck source=../../tools/version.sh
. "$source/tools/version.sh"
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
tarball=$(source_tarball "$version")
HOME=$tmp/home GNUPGHOME=$tmp/gnupg GIT_CONFIG_NOSYSTEM=1
export HOME GNUPGHOME GIT_CONFIG_NOSYSTEM
unset MOCKTEST_SIGNING_KEY SOURCE_DATE_EPOCH
trap 'gpgconf --kill gpg-agent 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$HOME"
mkdir -m 0700 "$GNUPGHOME"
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
cd "$repo" || exit 1

# commit MESSAGE: what is changed, committed.
commit() {
	git add -A
	git -c user.name=someone -c user.email=someone@example.invalid commit -q -m "$1"
}
# new_key NAME: a throwaway signing key for NAME@mocktest.invalid, no
# passphrase; prints its address.
new_key() {
	gpg --batch --quiet --passphrase '' --quick-gen-key "$1 <$1@mocktest.invalid>" ed25519 sign never \
		2>/dev/null
	echo "$1@mocktest.invalid"
}
