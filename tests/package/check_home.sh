#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_home.sh SOURCE: debian/control, debian/copyright and debian/watch
# follow doc/home (tools/home.sh --check). In a copy whose doc/home names
# addresses of an HTTP server on this machine, the check and the release
# find them not followed until tools/home.sh writes them; then
# debian/control's Homepage serves a page, its Vcs-Git (debian/copyright's
# Source) clones the project, and uscan, through debian/watch, fetches the
# source tarball at the download address and takes it only signed by the
# key of debian/upstream/signing-key.asc.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
source=$(cd "$1" && pwd -P)
need_packaging "$source"
need git
need gpg gnupg
need python3
need curl
need uscan devscripts
need dpkg-parsechangelog dpkg-dev
sh "$source/tools/home.sh" --check || fail "debian/ does not follow doc/home"
HOME=$tmp/home GNUPGHOME=$tmp/gnupg GIT_CONFIG_NOSYSTEM=1
export HOME GNUPGHOME GIT_CONFIG_NOSYSTEM
mkdir -p "$HOME" "$tmp/site/releases"
mkdir -m 0700 "$GNUPGHOME"
server=
trap 'gpgconf --kill gpg-agent 2>/dev/null; [ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT

# The server, on a free port of the loopback address; its log is there
# before the server starts writing it.
: >"$tmp/server.log"
python3 -u -m http.server --bind 127.0.0.1 --directory "$tmp/site" 0 >"$tmp/server.log" 2>&1 &
server=$!
port=
for _ in $(seq 100); do
	port=$(sed -n 's/.* port \([0-9][0-9]*\) .*/\1/p' "$tmp/server.log")
	[ -z "$port" ] || break
	sleep 0.1
done
[ -n "$port" ] || { cat "$tmp/server.log"; echo "the HTTP server did not start"; exit 1; }
base=http://127.0.0.1:$port

tree=$tmp/tree
copy_tree "$source" "$tree"
cd "$tree" || exit 1
version=$(dpkg-parsechangelog -l doc/changelog -SVersion)
printf '# Where mocktest lives; empty until the project has a public home.\nhomepage=%s\nrepository=%s\ndownload=%s\n' \
	"$base/" "$base/mocktest.git" "$base/releases/" >doc/home
if sh tools/home.sh --check >"$tmp/out" 2>&1; then
	fail "debian/ follows a doc/home that names a home it does not"
fi
if sh tools/dist.sh source >"$tmp/out" 2>&1; then
	fail "released with a debian/ that does not follow doc/home"
fi
grep -q "does not follow doc/home" "$tmp/out" || { cat "$tmp/out"; fail "the release does not say debian/ does not follow doc/home"; }
sh tools/home.sh
sh tools/home.sh --check || fail "tools/home.sh does not make debian/ follow doc/home"

# field NAME: the value of NAME in debian/control's source stanza.
field() {
	awk -v name="$1:" '/^$/ { exit } $1 == name { print $2 }' debian/control
}
[ "$(field Homepage)" = "$base/" ] || fail "Homepage is '$(field Homepage)', not $base/"
echo "mocktest" >"$tmp/site/index.html"
curl -fsS "$(field Homepage)" | grep -q mocktest || fail "Homepage serves no page"
git init -q
git add -A
git -c user.name=someone -c user.email=someone@example.invalid commit -q -m home
git clone -q --bare . "$tmp/site/mocktest.git"
git -C "$tmp/site/mocktest.git" update-server-info
git clone -q "$(field Vcs-Git)" "$tmp/cloned" || fail "Vcs-Git does not clone"
[ -f "$tmp/cloned/doc/home" ] || fail "Vcs-Git's clone holds no doc/home"
source_field=$(awk '/^$/ { exit } $1 == "Source:" { print $2 }' debian/copyright)
[ "$source_field" = "$(field Vcs-Git)" ] || fail "debian/copyright's Source is '$source_field', not the repository"

# The release at the download address, signed by the tree's key; then one
# signed by another key.
for name in project other; do
	gpg --batch --quiet --passphrase '' --quick-gen-key "$name <$name@mocktest.invalid>" ed25519 sign never \
		2>/dev/null
done
mkdir -p debian/upstream
gpg --armor --export project@mocktest.invalid >debian/upstream/signing-key.asc
tarball=$tmp/site/releases/mocktest-$version.tar.gz
tar -C "$tmp" -czf "$tarball" tree/doc
# fetched SIGNER: uscan takes the tarball signed by SIGNER, into a folder
# of its own.
fetched() {
	gpg --batch --yes --armor --local-user "$1@mocktest.invalid" --output "$tarball.asc" --detach-sign "$tarball"
	rm -rf "$tmp/got"
	mkdir "$tmp/got"
	uscan --no-conf --download-current-version --destdir "$tmp/got" >"$tmp/uscan.log" 2>&1 &&
		cmp -s "$tmp/got/mocktest-$version.tar.gz" "$tarball"
}
fetched project || { cat "$tmp/uscan.log"; fail "uscan does not fetch the tarball signed by the project's key"; }
if fetched other; then
	fail "uscan takes a tarball signed by another key"
fi
exit $status
