#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# sbuild.sh [--autopkgtest] [--release=NAME] DSC OUT ARCH...: builds the
# binary packages of the Debian source package DSC for each ARCH as Debian's
# buildds do: by sbuild in unshare mode, cross (--host) where ARCH is not
# this machine's, in a clean chroot of this machine's release (or of Debian
# NAME: bookworm, trixie...) that mmdebstrap makes (the buildd variant, with
# the other ARCHs' cross toolchains; sbuild adds the Build-Depends), side by
# side. It leaves each package and its .buildinfo in OUT; SOURCE_DATE_EPOCH
# and DEB_BUILD_OPTIONS, where set, reach the builds. With --autopkgtest,
# the autopkgtests of debian/tests then run on the package of this
# machine's architecture, installed in a second, minimal chroot.
#
# Needs sbuild, mmdebstrap, uidmap, iproute2 (sbuild 0.88 brings up the
# builds' loopback with ip), subordinate ids for the user in
# /etc/subuid and /etc/subgid (tools/setup.sh ci gives root some) and, for
# --autopkgtest, autopkgtest; reaches Debian's archive. Its chroots are made
# anew each run, in a folder of its own in TMPDIR (else /var/tmp) that
# goes at the end; nothing is cached, as on a buildd whose chroot is fresh.
set -eu
autopkgtest=
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
while :; do
	case ${1:-} in
	--autopkgtest) autopkgtest=yes ;;
	--release=*) codename=${1#*=} ;;
	*) break ;;
	esac
	shift
done
[ $# -ge 3 ] || {
	echo "usage: tools/sbuild.sh [--autopkgtest] [--release=NAME] DSC OUT ARCH..." >&2
	exit 2
}
dsc=$(realpath "$1")
out=$(realpath "$2")
shift 2
# A few GB: on disk, where /tmp may be in memory (Debian 13 has it so).
work=$(mktemp -d "${TMPDIR:-/var/tmp}/mocktest-sbuild.XXXXXX")
# The chroots' own users, mapped to subordinate ids, go through it.
chmod 0755 "$work"
# mmdebstrap and autopkgtest unpack their chroots in TMPDIR, sbuild in its own.
TMPDIR=$work
export TMPDIR
builds=
# sbuild and mmdebstrap remove their own unpacked chroots as they end; a
# signal ends the builds under way, and their chroots with them.
trap 'rm -rf "$work"' EXIT
stop() {
	trap - INT TERM HUP
	[ -z "$builds" ] || kill $builds 2>/dev/null || true
	wait
	exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM HUP

native=$(dpkg --print-architecture)
# The release, its updates and its security fixes, as a buildd has them.
mirrors="deb http://deb.debian.org/debian $codename main
deb http://deb.debian.org/debian $codename-updates main
deb http://deb.debian.org/debian-security $codename-security main"
# make_chroot TARBALL MMDEBSTRAP-OPTION...: a chroot of the release in TARBALL.
make_chroot() {
	chroot_tarball=$1
	shift
	echo "$mirrors" | mmdebstrap --quiet --mode=unshare "$@" "$codename" "$chroot_tarball" - \
		>"$work/mmdebstrap.log" 2>&1 || {
		cat "$work/mmdebstrap.log" >&2
		echo "sbuild.sh: mmdebstrap could not make a chroot of Debian $codename" >&2
		exit 1
	}
}

architectures=$native
cross=
for arch; do
	[ "$arch" = "$native" ] && continue
	architectures=$architectures,$arch
	cross=$cross${cross:+,}crossbuild-essential-$arch
done
make_chroot "$work/buildd.tar" --variant=buildd --architectures="$architectures" ${cross:+--include="$cross"}

# The autopkgtests' chroot: apt, and the package lists whence it installs
# the tests' dependencies.
testing=
if [ -n "$autopkgtest" ]; then
	make_chroot "$work/test.tar" --variant=apt --include=apt-utils --skip=cleanup/apt/lists
	testing="--run-autopkgtest --autopkgtest-root-arg="
	for word in -- unshare --release %r --arch %a --tarball "$work/test.tar"; do
		testing="$testing --autopkgtest-opt=$word"
	done
fi

# No user's ~/.sbuildrc reaches the builds; the release's date and options do.
{
	echo '$build_environment = {'
	[ -z "${SOURCE_DATE_EPOCH:-}" ] || echo "  'SOURCE_DATE_EPOCH' => '$SOURCE_DATE_EPOCH',"
	[ -z "${DEB_BUILD_OPTIONS:-}" ] || echo "  'DEB_BUILD_OPTIONS' => '$DEB_BUILD_OPTIONS',"
	echo '};'
	echo "\$unshare_tmpdir_template = '$work/unpacked.XXXXXXXXXX';"
	echo '1;'
} >"$work/sbuild.conf"
SBUILD_CONFIG=$work/sbuild.conf
export SBUILD_CONFIG
for arch; do
	mkdir "$work/$arch"
	tests=
	[ "$arch" != "$native" ] || tests=$testing
	# shellcheck disable=SC2086 # words, where TMPDIR has no space
	sbuild $tests --chroot-mode=unshare --chroot="$work/buildd.tar" --dist="$codename" \
		--host="$arch" --no-run-lintian --no-clean-source --nolog \
		--build-dir="$work/$arch" "$dsc" >"$work/$arch.log" 2>&1 &
	builds="$builds $!"
done
for build in $builds; do
	wait "$build" || true
done
builds=
for arch; do
	# sbuild's summary tells, as its exit status does not of the
	# autopkgtests.
	passed=yes
	grep -qx 'Status: successful' "$work/$arch.log" || passed=
	if [ -n "$autopkgtest" ] && [ "$arch" = "$native" ]; then
		grep -qx 'Autopkgtest: pass' "$work/$arch.log" || passed=
	fi
	if [ -z "$passed" ]; then
		tail -n 60 "$work/$arch.log" >&2
		echo "sbuild.sh: the build for $arch failed" >&2
		exit 1
	fi
	cp "$work/$arch"/*_"$arch".deb "$work/$arch"/*_"$arch".buildinfo "$out/"
	rm -f "$out"/*-dbgsym_*_"$arch".deb
	echo "sbuild.sh: mocktest for $arch, built by sbuild in Debian $codename"
done

[ -z "$autopkgtest" ] || sed -n '/@@@@* summary/,/^$/p' "$work/$native.log"
