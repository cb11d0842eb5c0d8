#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# package_arch.sh RELEASE: writes into RELEASE, the folder tools/dist.sh
# makes, the PKGBUILD of the AUR's mocktest-bin and its .SRCINFO (as
# makepkg --printsrcinfo prints it), from the release's static tarballs:
# their addresses under doc/home's download address, and their SHA-256.
# Where doc/home gives no download address, it writes nothing and says why,
# rather than a PKGBUILD whose sources can't be fetched.
. "$(dirname "$0")/release_inputs.sh"
if [ -z "$download" ]; then
	echo "doc/home gives no download address: no PKGBUILD (its sources need one)"
	exit 0
fi
command -v makepkg >/dev/null || {
	echo "package_arch.sh: needs makepkg (tools/setup.sh installs it)" >&2
	exit 1
}
# The home page; where there is none yet, the repository, or the downloads.
page=${homepage:-${repository:-$download}}
# pacman orders 1.1.0rc1 before 1.1.0, and takes no ~ (nor -) in a version.
pkgver=$(echo "$version" | tr -d '~')
# arch_name NAME: the Arch Linux port's name for the processor of the
# table's NAME; nothing where no port runs on it.
arch_name() {
	case $1 in
	armhf) echo armv7h ;;
	ppc64le) echo powerpc64le ;;
	x86_64 | aarch64 | i686 | riscv64) echo "$1" ;;
	esac
}
linux=$(echo "$targets" | awk '$2 == "linux" { print $1 }')
arches=
for name in $linux; do
	arch=$(arch_name "$name")
	[ -n "$arch" ] || continue
	arches="$arches${arches:+ }$arch"
	[ -f "$release/mocktest-$version-linux-$name.tar.gz" ] || {
		echo "package_arch.sh: no mocktest-$version-linux-$name.tar.gz in $release" >&2
		exit 1
	}
done
# quoted STRING: STRING in single quotes, for bash.
quoted() {
	printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"
}
{
	cat <<EOF
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE.txt).
# Written by tools/package_arch.sh from the release's static tarballs.
pkgname=mocktest-bin
pkgver=$pkgver
pkgrel=1
pkgdesc=$(quoted "$description")
arch=($arches)
url=$(quoted "$page")
license=(ISC)
provides=(mocktest)
conflicts=(mocktest)
# The program is the release's, stripped already.
options=(!strip !debug)
EOF
	for name in $linux; do
		arch=$(arch_name "$name")
		[ -n "$arch" ] || {
			echo "# No Arch Linux port runs on $name."
			continue
		}
		tarball=mocktest-$version-linux-$name.tar.gz
		echo "source_$arch=($(quoted "$(release_url "$tarball")"))"
		echo "sha256sums_$arch=('$(sum "$tarball")')"
	done
	cat <<EOF

package() {
	cd "\$srcdir"/mocktest-$version-linux-*/
	install -D -m 0755 mocktest "\$pkgdir/usr/bin/mocktest"
	install -D -m 0644 mocktest.1 "\$pkgdir/usr/share/man/man1/mocktest.1"
	install -D -m 0644 -t "\$pkgdir/usr/share/licenses/\$pkgname" LICENSE.txt LGPL-2.1.txt NOTICE.txt
}
EOF
} >"$release/PKGBUILD"
# makepkg refuses to run as root, even to print.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$release/PKGBUILD" "$work/"
if [ "$(id -u)" = 0 ]; then
	chown -R nobody "$work"
	(cd "$work" && setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work" \
		makepkg --printsrcinfo) >"$release/.SRCINFO"
else
	(cd "$work" && HOME=$work makepkg --printsrcinfo) >"$release/.SRCINFO"
fi
