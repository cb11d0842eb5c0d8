#!/usr/bin/env bash
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# fresh_debian.sh RELEASE COMMAND: makes a fresh minimal Debian of RELEASE
# (bookworm, trixie, ...) with debootstrap, from the mirror this machine's
# apt sources name, with that release's updates and security suites; puts a
# clone of this tree's last commit in /root/mocktest there and runs COMMAND
# from it with bash, as root with a clean environment; then removes the
# system and exits with COMMAND's status. As root. The packages it and
# COMMAND download are kept in /var/cache/mocktest/RELEASE-ARCH, so that
# the next run fetches only what has changed in the archive.
set -euo pipefail

if (($# != 2)); then
	echo "usage: tools/fresh_debian.sh RELEASE COMMAND" >&2
	exit 2
fi
release=$1
command=$2
((EUID == 0)) || {
	echo "fresh_debian.sh: run it as root" >&2
	exit 1
}
command -v debootstrap >/dev/null || {
	echo "fresh_debian.sh: needs debootstrap (tools/setup.sh ci installs it)" >&2
	exit 1
}
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
arch=$(dpkg --print-architecture)

# The mirrors: the one that serves this machine's release, and the one that
# serves its security suite, read from apt's sources in either format.
# sources: each suite that apt's sources name, as "MIRROR SUITE".
sources() {
	shopt -s nullglob
	local f
	for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
		[[ ! -f $f ]] || awk '$1 == "deb" { sub(/^[ \t]*deb[ \t]+(\[[^]]*\][ \t]+)?/, ""); print $1, $2 }' "$f"
	done
	for f in /etc/apt/sources.list.d/*.sources; do
		awk 'function flush() {
				if (types ~ /(^| )deb( |$)/ && enabled != "no")
					for (i = 1; i <= nuris; i++) for (j = 1; j <= nsuites; j++) print uris[i], suites[j]
				types = ""; enabled = ""; nuris = nsuites = 0
			}
			/^#/ { next }
			/^[[:space:]]*$/ { flush(); next }
			{ field = tolower($1); $1 = "" }
			field == "types:" { types = $0 }
			field == "enabled:" { enabled = tolower($2) }
			field == "uris:" { nuris = split($0, uris, " ") }
			field == "suites:" { nsuites = split($0, suites, " ") }
			END { flush() }' "$f"
	done
}
codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
# pick PATTERN: the first mirror that serves a suite PATTERN matches.
pick() { sources | awk -v p="$1" '$2 ~ p && !n++ { print $1 }'; }
mirror=$(pick "^$codename\$")
[[ -n $mirror ]] || mirror=$(pick '^[a-z]+$')
security=$(pick "^$codename-security\$")
[[ -n $security ]] || security=$(pick '-security$')
[[ -n $mirror ]] || {
	echo "fresh_debian.sh: apt's sources name no Debian mirror" >&2
	exit 1
}
mirror=${mirror%/}
security=${security%/}

cache=/var/cache/mocktest/$release-$arch
mkdir -p "$cache/archives" "$cache/lists"
exec {lock}>"$cache/lock"
target=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian-$release.XXXXXX")
chmod 755 "$target"

# installed: the packages the system has installed, as "PACKAGE_ARCH FILE",
# FILE named as apt names a package it downloads.
installed() {
	dpkg-query --admindir="$target/var/lib/dpkg" -W \
		-f '${db:Status-Status} ${Package}_${Architecture} ${Package}_${Version}_${Architecture}.deb\n' |
		awk '$1 == "installed" { gsub(/:/, "%3a", $3); print $2, $3 }'
}
base=
# keep: adds to the cache the packages the system has fetched, and makes
# its package lists the cache's. A package is out of date where the system
# has installed a newer version of it, by debootstrap or by the command.
keep() {
	flock -x "$lock"
	local deb
	for deb in "$target"/var/cache/apt/archives/*.deb; do
		[[ -f $deb && ! -e $cache/archives/${deb##*/} ]] || continue
		ln "$deb" "$cache/archives/" 2>/dev/null || cp "$deb" "$cache/archives/"
	done
	{
		{
			[[ -z $base ]] || echo "$base"
			installed
		} | sed 's/^/i /'
		find "$cache/archives" -maxdepth 1 -name '*.deb' -printf 'f %p\n'
	} | awk 'function version(file) { split(file, part, "_"); gsub(/%3a/, ":", part[2]); return part[2] }
		$1 == "i" { used[$3] = 1; versions[$2] = versions[$2] " " version($3) }
		$1 == "f" { file = $2; sub(/.*\//, "", file); key = file; sub(/_[^_]*_/, "_", key); sub(/\.deb$/, "", key)
			if (key in versions && !(file in used)) {
				n = split(versions[key], v, " ")
				for (i = 1; i <= n; i++) print $2, version(file), v[i]
			} }' |
		while read -r deb old new; do
			dpkg --compare-versions "$old" lt "$new" && rm -f "$deb"
		done
	find "$cache/lists" -maxdepth 1 -type f -delete
	find "$target/var/lib/apt/lists" -maxdepth 1 -type f -name '*_*' \
		-exec sh -c 'ln "$@" "$0" 2>/dev/null || cp "$@" "$0"' "$cache/lists" {} +
	flock -u "$lock"
}
# Every mount below the system, the deepest first: those made here, and any
# that debootstrap left.
unmount_all() {
	awk -v t="$target" '$5 == t || index($5, t "/") == 1 { print $5 }' /proc/self/mountinfo |
		sort -r | while read -r m; do umount -l "$m"; done
}
status=1
child=
finish() {
	trap - EXIT INT TERM HUP
	if [[ -n $child ]]; then
		kill -TERM -- "-$child" 2>/dev/null || true
		wait "$child" || true
	fi
	[[ -d $target/var/lib/dpkg ]] && keep
	unmount_all
	rm -rf --one-file-system "$target" "$target.log"
	exit "$status"
}
trap finish EXIT
trap 'status=130; finish' INT
trap 'status=143; finish' TERM HUP

# What the cache holds goes in first, as hard links where it can: debootstrap
# takes a package or a list it finds valid in place, and apt as well.
flock -s "$lock"
mkdir -p "$target/var/cache/apt/archives/partial" "$target/var/lib/apt/lists/partial"
cp -l "$cache"/archives/*.deb "$target/var/cache/apt/archives/" 2>/dev/null ||
	cp "$cache"/archives/*.deb "$target/var/cache/apt/archives/" 2>/dev/null || true
cp -lp "$cache"/lists/* "$target/var/lib/apt/lists/" 2>/dev/null ||
	cp -p "$cache"/lists/* "$target/var/lib/apt/lists/" 2>/dev/null || true
flock -u "$lock"
echo "fresh_debian.sh: $(find "$target/var/cache/apt/archives" -name '*.deb' | wc -l) packages from $cache"

# This debootstrap may be older than the release: every release since
# Debian 9 is made as sid is.
script=/usr/share/debootstrap/scripts/$release
[[ -e $script ]] || script=/usr/share/debootstrap/scripts/sid
start=$SECONDS
debootstrap --variant=minbase --components=main --arch="$arch" \
	"$release" "$target" "$mirror" "$script" >"$target.log" 2>&1 || {
	tail -n 20 "$target.log"
	rm -f "$target.log"
	echo "fresh_debian.sh: debootstrap failed" >&2
	exit 1
}
echo "fresh_debian.sh: Debian $release made in $((SECONDS - start)) s," \
	"$(grep -c '^I: Retrieving [^ ]* [0-9]' "$target.log" || true) packages fetched"
rm -f "$target.log"
base=$(installed)

rm -f "$target/etc/apt/sources.list"
{
	printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$mirror" "$release" "$release"
	printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
	if [[ -n $security ]]; then
		printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$release"
		printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
	fi
} >"$target/etc/apt/sources.list.d/debian.sources"
# The mirror may be a snapshot, whose release files are past their date;
# apt-get keeps what it downloads, for keep to take, and the lists of
# the architectures that are yet to be added.
cat >"$target/etc/apt/apt.conf.d/90fresh-debian" <<'EOF'
Acquire::Check-Valid-Until "false";
APT::Get::List-Cleanup "false";
APT::Keep-Downloaded-Packages "true";
Binary::apt::APT::Keep-Downloaded-Packages "true";
EOF
# No service starts in a chroot.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
cp /etc/resolv.conf /etc/hosts "$target/etc/" 2>/dev/null || true

git clone -q --no-hardlinks "$source" "$target/root/mocktest"
head=$(git -C "$source" rev-parse HEAD)
[[ $(git -C "$target/root/mocktest" rev-parse HEAD) == "$head" ]] ||
	git -C "$target/root/mocktest" checkout -q --detach "$head"

mount -t proc proc "$target/proc"
mount -t sysfs -o ro sysfs "$target/sys"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$target/dev/pts"
rm -f "$target/dev/ptmx"
ln -s pts/ptmx "$target/dev/ptmx"
mkdir -p "$target/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
mount -t tmpfs -o mode=755 tmpfs "$target/run"

echo "fresh_debian.sh: running in Debian $release: $command"
start=$SECONDS
status=0
# In a process group of its own, for a signal here to end it at once.
setsid env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 \
	PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
	chroot "$target" /usr/bin/env -C /root/mocktest /bin/bash -c "$command" </dev/null {lock}>&- &
child=$!
wait "$child" || status=$?
child=
echo "fresh_debian.sh: the command took $((SECONDS - start)) s and exited with $status"
