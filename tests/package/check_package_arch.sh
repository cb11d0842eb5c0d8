#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_package_arch.sh SOURCE BUILD: tools/package_arch.sh, in a copy of
# SOURCE whose doc/home gives a download address on this machine, writes a
# PKGBUILD of mocktest-bin whose sums are SHA256SUMS's, from which makepkg,
# run as an unprivileged user, fetches the static tarball from a loopback
# server and builds the package; its .SRCINFO is what makepkg
# --printsrcinfo prints; pacman installs the package into an empty root
# with its checks on, and pacman -Qkk finds nothing altered. A pre-release
# is a version that pacman orders before its release; with no download
# address nothing is written, and it says why. The tarballs hold BUILD's
# static programs.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=../support/packages.sh
. "$(dirname "$0")/../support/packages.sh"
# shellcheck source=../support/loopback_server.sh
. "$(dirname "$0")/../support/loopback_server.sh"
source=$1 build=$2
need makepkg makepkg
need pacman pacman-package-manager
need vercmp pacman-package-manager
need bsdtar libarchive-tools
need fakeroot fakeroot
need curl curl
need dpkg-parsechangelog dpkg-dev
[ "$(uname -m)" = x86_64 ] || skip "the package is built for x86_64 here"
# The builder: a user, never root (makepkg refuses root): nobody, with a
# home of its own in a folder it may enter, where this runs as root. pacman
# installs as root alone: as another user, under fakeroot, into its root.
chmod 0755 "$tmp"
mkdir "$tmp/home" "$tmp/www"
if [ "$(id -u)" = 0 ]; then
	as_user() {
		setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$tmp/home" "$@"
	}
	as_root() { "$@"; }
	chown nobody "$tmp/home"
else
	as_user() { env HOME="$tmp/home" "$@"; }
	as_root() { fakeroot "$@"; }
fi
serve "$tmp/www"
tree=$tmp/tree
copy_tree "$source" "$tree"
version=$(dpkg-parsechangelog -l "$tree/doc/changelog" -SVersion)
dir=$tmp/www/releases/$version
static_tarballs "$version" "$dir" "$build"
printf '# Where mocktest lives.\nhomepage=%s/\nrepository=\ndownload=%s/releases\n' \
	"$served" "$served" >"$tree/doc/home"
"$tree/tools/package_arch.sh" "$dir" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "no PKGBUILD was written"; }

# Its sums are SHA256SUMS's, for the tarball of each architecture.
for name in $linux; do
	sum=$(awk -v f="mocktest-$version-linux-$name.tar.gz" '$2 == f { print $1 }' "$dir/SHA256SUMS")
	grep -q "^sha256sums_[a-z0-9_]*=('$sum')$" "$dir/PKGBUILD" ||
		grep -q "^# No Arch Linux port runs on $name" "$dir/PKGBUILD" || fail "the PKGBUILD lacks the sum of $name: $sum"
done

# makepkg, as nobody, in a folder of its own.
work=$tmp/work
mkdir "$work"
cp "$dir/PKGBUILD" "$work/"
[ "$(id -u)" != 0 ] || chown -R nobody "$work"
(cd "$work" && as_user makepkg --printsrcinfo) >"$tmp/srcinfo" 2>"$tmp/out" ||
	{ cat "$tmp/out"; fail "makepkg --printsrcinfo fails"; }
same "$tmp/srcinfo" "$dir/.SRCINFO" ".SRCINFO, against what makepkg --printsrcinfo prints" || status=1
(cd "$work" && as_user makepkg --nocolor) >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "makepkg fails"; }
pkgver=$(sed -n 's/^pkgver=//p' "$dir/PKGBUILD")
package=$(find "$work" -maxdepth 1 -name "mocktest-bin-$pkgver-1-x86_64.pkg.tar*" | head -n 1)
[ -n "$package" ] || fail "makepkg made no mocktest-bin-$pkgver-1-x86_64 package: $(ls "$work")"

# pacman, with its checks on, into an empty root.
if [ -n "$package" ]; then
	root=$tmp/root
	mkdir -p "$root/var/lib/pacman"
	printf '[options]\nArchitecture = auto\nSigLevel = Required\nLocalFileSigLevel = Optional\n' >"$tmp/pacman.conf"
	pac() {
		as_root pacman --config "$tmp/pacman.conf" --root "$root" --dbpath "$root/var/lib/pacman" \
			--cachedir "$root/var/cache/pacman/pkg" --logfile "$root/var/log/pacman.log" \
			--gpgdir "$root/etc/pacman.d/gnupg" --hookdir "$root/etc/pacman.d/hooks" --noconfirm "$@"
	}
	pac -U "$package" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "pacman does not install $package"; }
	pac -Qkk mocktest-bin >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "pacman -Qkk finds the installed files altered"; }
	tar -xzOf "$dir/mocktest-$version-linux-x86_64.tar.gz" "mocktest-$version-linux-x86_64/mocktest" >"$tmp/program"
	cmp -s "$root/usr/bin/mocktest" "$tmp/program" || fail "the installed program is not the release's"
fi

# Versions as pacman orders them: VERSION, and a version it must come
# before and after.
while read -r version before after; do
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * A version.\n\n' "$version"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 day')"
		cat "$source/doc/changelog"
	} >"$tree/doc/changelog"
	dir=$tmp/www/releases/$version
	static_tarballs "$version" "$dir" "$build"
	"$tree/tools/package_arch.sh" "$dir" >"$tmp/out" 2>&1 || { cat "$tmp/out"; fail "$version: no PKGBUILD"; continue; }
	pkgver=$(sed -n 's/^pkgver=//p' "$dir/PKGBUILD")
	[ "$(vercmp "$pkgver" "$before")" = -1 ] || fail "$version: pacman orders $pkgver after $before"
	[ "$(vercmp "$pkgver" "$after")" = 1 ] || fail "$version: pacman orders $pkgver before $after"
done <<EOF
1.1.0~rc1 1.1.0 1.0.9
1.1.0~rc2 1.1.0 1.1.0rc1
1.1.0 1.1.1 1.1.0rc9
EOF

# No download address: nothing, and why.
sed -i 's/^download=.*/download=/' "$tree/doc/home"
dir=$tmp/www/releases/none
mkdir -p "$dir"
"$tree/tools/package_arch.sh" "$dir" >"$tmp/out" 2>&1 || fail "the tool fails without a download address: $(cat "$tmp/out")"
grep -q "no download address" "$tmp/out" || fail "the tool does not say why it wrote nothing: $(cat "$tmp/out")"
[ ! -e "$dir/PKGBUILD" ] && [ ! -e "$dir/.SRCINFO" ] || fail "a PKGBUILD was written with no download address"
exit $status
