#!/usr/bin/env bash
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# fresh_debian.sh RELEASE COMMAND: makes a fresh minimal Debian of RELEASE
# (bookworm, trixie, ...) with mmdebstrap (minbase and ca-certificates),
# from this machine's apt sources with RELEASE for this machine's release
# in their suites; puts a clone of this tree's last commit at /root/mocktest
# there and runs COMMAND from it with bash, as root with a clean
# environment and no input; then removes the system and exits with
# COMMAND's status. As root. Every process and mount of the run is in a
# PID and mount namespace of its own, which ends with this script however
# it ends; its files are in a folder of TMPDIR, which a later run removes
# where a killed one left it. Nothing is kept between runs: each fetches
# every package again.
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
for tool in mmdebstrap unshare setpriv findmnt flock git; do
	command -v "$tool" >/dev/null || {
		echo "fresh_debian.sh: needs $tool (tools/setup.sh ci installs mmdebstrap)" >&2
		exit 1
	}
done
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
head=$(git -C "$source" rev-parse HEAD)
codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)

# The folder's name is absolute and without links, as the mount table
# names what is under it.
tmp=$(realpath -e -- "${TMPDIR:-/tmp}")
prefix=mocktest-fresh-debian
# A run holds its folder's lock as long as a process of it lives; a folder
# that no one holds is what a killed run left.
for stale in "$tmp/$prefix".*; do
	[[ -d $stale && ! -L $stale ]] || continue
	(exec 9<"$stale" && flock -n 9 && rm -rf --one-file-system "$stale") 2>/dev/null || true
done
# A run that is removing stale folders may take this one before it is
# locked: then it is gone once the lock is had, and another is made.
while :; do
	dir=$(mktemp -d "$tmp/$prefix.XXXXXX")
	if { exec {lock}<"$dir"; } 2>/dev/null && flock -n "$lock" && [[ -d $dir ]]; then
		break
	fi
	exec {lock}<&-
done

pid=
status=1
finish() {
	trap - EXIT INT TERM HUP
	if [[ -n $pid ]]; then
		kill -KILL "$pid" 2>/dev/null || true
		wait "$pid" 2>/dev/null || true
	fi
	# The lock comes free once the namespace's last process has ended.
	exec {lock}<&-
	flock -w 30 "$dir" true 2>/dev/null || true
	rm -rf --one-file-system "$dir"
	exit "$status"
}
trap finish EXIT
trap 'status=130; finish' INT
trap 'status=143; finish' TERM
trap 'status=129; finish' HUP
# apt's downloads run as _apt, below this folder.
chmod 755 "$dir"
# A minimal system takes 300 MB at its peak; mmdebstrap 1.3.5 can hang
# where the disk fills while apt-get update works.
read -r free block < <(stat -f -c '%a %S' "$dir")
((free * block >= 512 << 20)) || {
	echo "fresh_debian.sh: $((free * block >> 20)) MiB free in $tmp; a system needs 512" >&2
	exit 1
}

# This machine's sources of Debian's own suites, those that name its
# release, with RELEASE there instead; in one-line and in deb822 files.
mkdir "$dir/sources"
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
	[[ -f $file ]] || continue
	awk -v from="$codename" -v to="$release" '
		function swap(i) {
			if ($i == from || index($i, from "-") == 1) { $i = to substr($i, length(from) + 1); found = 1 }
		}
		/^[[:space:]]*#/ { print; next }
		tolower($1) == "suites:" { for (i = 2; i <= NF; i++) swap(i) }
		$1 == "deb" || $1 == "deb-src" {
			i = 1
			if ($2 ~ /^\[/) for (i = 2; i < NF && $i !~ /\]$/; i++);
			swap(i + 2)
		}
		{ print }
		END { exit !found }' "$file" >"$dir/sources/${file##*/}" &&
		sources+=("$dir/sources/${file##*/}")
done
((${#sources[@]})) || {
	echo "fresh_debian.sh: apt's sources name no suite of $codename" >&2
	exit 1
}

# The hook that mmdebstrap runs with the system's folder once it is made:
# the clone, a /dev/shm of the run's own and the hosts file (mmdebstrap
# bind-mounts the machine's /dev/shm and leaves /etc/hosts out), then
# COMMAND, with this script's standard output. COMMAND's status goes to a
# file, for mmdebstrap takes any failure of a hook for its own. mmdebstrap
# has put a policy-rc.d in place that refuses every service, and mounted
# /proc and /sys read-only, for no package to set the kernel's; the command
# gets a /proc it can write, as a time namespace's offsets ask, but for
# /proc/sys.
cat >"$dir/customize" <<'EOF'
#!/bin/bash
set -euo pipefail
git clone -q --no-hardlinks "$FRESH_SOURCE" "$1/root/mocktest"
[[ $(git -C "$1/root/mocktest" rev-parse HEAD) == "$FRESH_HEAD" ]] ||
	git -C "$1/root/mocktest" checkout -q --detach "$FRESH_HEAD"
cp /etc/hosts "$1/etc/hosts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$1/dev/shm"
mount -t proc -o nosuid,nodev,noexec proc "$1/proc"
mount --bind "$1/proc/sys" "$1/proc/sys"
mount -o remount,bind,ro "$1/proc/sys"
echo "fresh_debian.sh: Debian $FRESH_RELEASE made in $(($(date +%s) - FRESH_START)) s; running: $FRESH_COMMAND"
# COMMAND, with the signals' default actions (bash has its jobs ignore
# SIGINT) and no descriptor open but the three.
# shellcheck disable=SC2016
run='for fd in /proc/self/fd/*; do
	fd=${fd##*/}
	((fd <= 2)) || eval "exec $fd>&-"
done
cd /root/mocktest && exec /bin/bash -c "$0"'
status=0
env -i --default-signal HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 \
	PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
	chroot "$1" /bin/bash -c "$run" "$FRESH_COMMAND" </dev/null >&"$FRESH_OUTPUT" || status=$?
echo "fresh_debian.sh: the command took $SECONDS s and exited with $status"
umount "$1/proc/sys" "$1/proc" "$1/dev/shm"
# Over the file's first bytes, which need no more room on a full disk.
printf '%-3s\n' "$status" 1<>"$FRESH_STATUS"
EOF
chmod 755 "$dir/customize"
echo --- >"$dir/status"

# The command's output, on a descriptor above 9 as the lock's is: apt's
# hooks in mmdebstrap 1.5 are run by dash, which takes none above 9, on the
# lowest descriptors free.
exec {output}>&1
# The new mount namespace starts as a peer of this one: the mount that holds
# the folder is made private there, for no mount below it to show here.
# shellcheck disable=SC2016
FRESH_OUTPUT=$output FRESH_SOURCE=$source FRESH_HEAD=$head FRESH_COMMAND=$command FRESH_RELEASE=$release \
	FRESH_STATUS=$dir/status FRESH_START=$(date +%s) TMPDIR=$dir \
	setpriv --pdeathsig KILL unshare --pid --fork --kill-child --mount --propagation unchanged \
	sh -c 'mount --make-rprivate "$(findmnt -n -o TARGET -T "$TMPDIR")" && exec "$@"' sh \
	mmdebstrap --mode=root --variant=minbase --include=ca-certificates \
	--aptopt='Acquire::Check-Valid-Until "false"' --customize-hook="$dir/customize" \
	"$release" /dev/null "${sources[@]}" </dev/null &
pid=$!
mmdebstrap=0
wait "$pid" || mmdebstrap=$?
pid=
read -r ran <"$dir/status" || true
if [[ $ran =~ ^[0-9]+$ ]]; then
	status=$ran
	((mmdebstrap == 0)) || echo "fresh_debian.sh: mmdebstrap failed after the command (exit status $mmdebstrap)" >&2
else
	echo "fresh_debian.sh: mmdebstrap failed (exit status $mmdebstrap)" >&2
fi
