#!/usr/bin/env bash
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# setup.sh [build|native|suite|ci]: installs, from Debian's archive, what
# the machine lacks to build mocktest (build), to run the suite on this
# system alone (native: the native preset), to run the whole suite (suite,
# the default), or to make the release and run CI's further checks too
# (ci). As root, or through sudo. Adds the architectures the suite cross-builds for, then
# updates the package lists once, and installs only what is missing.
# Where the archive lacks a package, or can't install it here, the rest is
# installed all the same; it names those, and the tests that skip for want
# of them, and ends well, unless it is one that the build itself needs.
# Where apt can't work at all (another apt holds its lock, no source is
# reached), it stops with apt's reason.
# setup.sh undo: removes what the runs before installed and added, as they
# recorded it, and nothing that was there before them.
# setup.sh ci also gives the user subordinate ids, which sbuild's and
# mmdebstrap's unshare mode map, where /etc/subuid or /etc/subgid has none.
set -euo pipefail
cd "$(dirname "$0")/.."

build=(cmake ninja-build g++)
native=(libgtest-dev dpkg-dev blhc groff-base man-db strace)
# The other systems' compilers, Debian architectures and C libraries come
# from the table of targets below.
# Wine's loaders are wine64 and wine32; the wine command is in wine.
suite=(build-essential debhelper lintian devscripts git qemu-user wine64 wine32:i386 wine
	libxml2-utils icoutils zip unzip gnupg gpgv osslsigncode openssl
	rpm rpmlint makepkg pacman-package-manager libarchive-tools curl python3 python3-yaml)
ci=(clang clang-format clang-tidy cppcheck shellcheck sbuild mmdebstrap uidmap iproute2 autopkgtest
	reprotest disorderfs diffoscope-minimal)

level=${1:-suite}
case $level in
build) wanted=("${build[@]}") ;;
native) wanted=("${build[@]}" "${native[@]}") ;;
suite | ci) wanted=("${build[@]}" "${native[@]}" "${suite[@]}") ;;
undo) wanted=() ;;
*)
	echo "usage: tools/setup.sh [build|native|suite|ci|undo]" >&2
	exit 2
	;;
esac
[[ $level == ci ]] && wanted+=("${ci[@]}")

as_root=()
if ((EUID != 0)); then
	command -v sudo >/dev/null || {
		echo "setup.sh: run it as root, or install sudo" >&2
		exit 1
	}
	as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# What the runs installed and added, a package or an architecture a line,
# for setup.sh undo (MOCKTEST_SETUP_RECORD moves it, for the suite's made-up apt).
record=${MOCKTEST_SETUP_RECORD:-/var/lib/mocktest-setup}
# installed_now: every installed package, by its name and architecture.
installed_now() {
	dpkg-query -W -f='${binary:Package} ${Status}\n' | sed -n 's/ install ok installed$//p' | sort
}
foreign_now() { dpkg --print-foreign-architectures | sort; }
# record_changes: adds to the record what this run installed and added,
# once it ends, however it ends.
record_changes() {
	local packages architectures
	packages=$(comm -13 <(echo "$packages_before") <(installed_now))
	architectures=$(comm -13 <(echo "$foreign_before") <(foreign_now))
	[[ -n $packages$architectures ]] || return 0
	"${as_root[@]}" mkdir -p "$record"
	[[ -z $packages ]] || echo "$packages" | "${as_root[@]}" tee -a "$record/packages" >/dev/null
	[[ -z $architectures ]] ||
		echo "$architectures" | "${as_root[@]}" tee -a "$record/architectures" >/dev/null
	echo "setup.sh: installed $(echo "$packages" | grep -c .) packages; tools/setup.sh undo removes them" >&2
}
# undo_setup: purges the recorded packages that are still installed, then
# removes the recorded architectures that no package uses; refuses where
# that would remove a package that the record doesn't name.
undo_setup() {
	local host arch packages=() others
	if [[ ! -d $record ]]; then
		echo "setup.sh: nothing to undo: no record in $record"
		return 0
	fi
	host=$(dpkg --print-architecture)
	mapfile -t packages < <(comm -12 <(sort -u "$record/packages" 2>/dev/null) <(installed_now))
	if ((${#packages[@]} > 0)); then
		# What apt would remove, against the record; native names either way.
		others=$(comm -13 <(printf '%s\n' "${packages[@]}" | sed "s/:$host\$//" | sort -u) \
			<("${as_root[@]}" apt-get -s purge "${packages[@]}" |
				sed -n "s/^\(Purg\|Remv\) \([^ ]*\).*/\2/p" | sed "s/:$host\$//" | sort -u))
		if [[ -n $others ]]; then
			echo "setup.sh: undo would remove packages that setup.sh didn't install:" \
				"$(echo "$others" | tr '\n' ' ')" >&2
			return 1
		fi
		# The other architectures' C libraries count as essential; they are
		# the record's, as the check above shows.
		"${as_root[@]}" apt-get purge -y --allow-remove-essential "${packages[@]}"
	fi
	while read -r arch; do
		if dpkg-query -W -f='${Architecture}\n' | grep -qx "$arch"; then
			echo "setup.sh: keeping the architecture $arch: packages of it are installed" >&2
			continue
		fi
		"${as_root[@]}" dpkg --remove-architecture "$arch"
	done < <(cat "$record/architectures" 2>/dev/null || true)
	local file line
	while read -r file line; do
		grep -vxF "$line" "$file" | "${as_root[@]}" tee "$file.mocktest" >/dev/null || true
		"${as_root[@]}" chmod 644 "$file.mocktest"
		"${as_root[@]}" mv "$file.mocktest" "$file"
	done < <(cat "$record/subids" 2>/dev/null || true)
	"${as_root[@]}" rm -rf "$record"
	"${as_root[@]}" apt-get update
	echo "setup.sh: removed what it installed; the packages it upgraded stay upgraded"
}
if [[ $level == undo ]]; then
	undo_setup
	exit
fi
packages_before=$(installed_now)
foreign_before=$(foreign_now)
trap record_changes EXIT

installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q ' installed$'; }
# missing PACKAGE...: prints those that are not installed.
missing() {
	for p in "$@"; do
		installed "$p" || echo "$p"
	done
}
# apt_works WHAT COMMAND...: runs the apt command COMMAND; where it fails,
# apt can't work here (another apt holding its lock, no source reached, a
# broken install) and no package can be judged missing: stops, with apt's
# own reason.
apt_works() {
	local what=$1 errors status=0
	shift
	errors=$(mktemp)
	"${as_root[@]}" "$@" 2>"$errors" || status=$?
	if ((status != 0)); then
		echo "setup.sh: $what failed: apt can't work here, so nothing is installed or judged missing:" >&2
		cat "$errors" >&2
		rm -f "$errors"
		exit 1
	fi
	cat "$errors" >&2
	rm -f "$errors"
}
updated=
update() {
	[[ -n $updated ]] && return 0
	# A source that can't be reached fails the update, rather than leave
	# lists that lack every package.
	apt_works "apt-get update" apt-get update --error-on=any
	updated=yes
}
# can_install: apt can take dpkg's lock, which another apt may hold; with
# no package named it installs nothing.
can_install() {
	apt_works "apt-get install" apt-get install -y --no-install-recommends
}
# available PACKAGE: the archive has a version of it for this machine.
available() {
	local candidate
	candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')
	[[ -n $candidate && $candidate != "(none)" ]]
}
# install PACKAGE...: those that are missing. Fails where one can't be
# installed, and adds it to uninstalled; the others are installed all the
# same, together, or one by one where together they can't be.
uninstalled=()
install() {
	local list p ready=() failed=()
	mapfile -t list < <(missing "$@")
	((${#list[@]} == 0)) && return 0
	update
	for p in "${list[@]}"; do
		if available "$p"; then ready+=("$p"); else failed+=("$p"); fi
	done
	((${#failed[@]} == 0)) || echo "setup.sh: the archive has no ${failed[*]}" >&2
	if ((${#ready[@]} > 0)); then
		can_install
		echo "setup.sh: installing ${ready[*]}"
		if ! "${as_root[@]}" apt-get install -y --no-install-recommends "${ready[@]}"; then
			for p in "${ready[@]}"; do
				installed "$p" && continue
				can_install
				"${as_root[@]}" apt-get install -y --no-install-recommends "$p" || failed+=("$p")
			done
		fi
	fi
	((${#failed[@]} == 0)) && return 0
	uninstalled+=("${failed[@]}")
	return 1
}
# Says what couldn't be installed and what the suite then skips; fails
# where that is the build's own tools.
report() {
	((${#uninstalled[@]} == 0)) && return 0
	local p
	echo "setup.sh: not installed: ${uninstalled[*]}" >&2
	for p in "${uninstalled[@]}"; do
		case $p in
		cmake | ninja-build | g++)
			echo "setup.sh: $p is needed to build mocktest at all" >&2
			exit 1
			;;
		wine64) echo "  $p: the suite skips every run under Wine (the Windows programs' e2e tests and the Platform.*OnWindows checks)" ;;
		wine32:i386) echo "  $p: the suite skips the runs of the 32-bit Windows program" ;;
		wine) echo "  $p: no test needs it; it is the wine command of README.md" ;;
		*) echo "  $p: the suite skips the tests that need it" ;;
		esac
	done >&2
	echo "setup.sh: the suite names each test it skips, and why, at the end of its run" >&2
}

if [[ $level == build || $level == native ]]; then
	install "${wanted[@]}" || true
	report
	exit 0
fi

# The table of targets is read by CMake; a table that CMake can't read
# stops this here.
install cmake || report
targets=$(cmake -P cmake/targets.cmake system triple debian)
# 32-bit Wine comes from the i386 architecture.
architectures=(i386)
# Each other Debian architecture's cross toolchain and C library, as
# dpkg-buildpackage needs them to cross-build its package.
cross=()
host=$(dpkg --print-architecture)
while read -r system triple debian; do
	# Debian's compilers: mingw-w64's are named by the processor.
	case $system in
	windows)
		machine=${triple%%-*}
		wanted+=("g++-mingw-w64-${machine//_/-}")
		;;
	*) [[ $debian == "$host" ]] || wanted+=("g++-$triple") ;;
	esac
	if [[ $debian != - && $debian != "$host" ]]; then
		architectures+=("$debian")
		cross+=("$debian")
	fi
done <<<"$targets"

added=
for arch in "${architectures[@]}"; do
	if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
		"${as_root[@]}" dpkg --add-architecture "$arch"
		added=yes
	fi
done
# Lists fetched before an architecture was added know no package of it.
[[ -n $added ]] && updated=
install "${wanted[@]}" || true
report
# Debian's archive may for a while hold another libc6 for an architecture
# than for this machine's: then they can't be installed side by side, and
# the suite says which package tests it skips for that.
for arch in "${cross[@]}"; do
	install "crossbuild-essential-$arch" "libc6:$arch" "libgcc-s1:$arch" ||
		echo "setup.sh: can't install $arch's C library beside this machine's;" \
			"the $arch package test will be skipped" >&2
done

# subordinate_ids: a range of 65536 ids for the user in /etc/subuid and
# /etc/subgid where one has none, past every range there, and recorded.
subordinate_ids() {
	local user start file line
	user=$(id -un)
	start=$(cat /etc/subuid /etc/subgid 2>/dev/null |
		awk -F: 'BEGIN { end = 100000 } $2 + $3 > end { end = $2 + $3 } END { print end }')
	for file in /etc/subuid /etc/subgid; do
		grep -q "^$user:" "$file" 2>/dev/null && continue
		line=$user:$start:65536
		# First: util-linux's unshare --map-auto reads only the first line.
		{
			echo "$line"
			cat "$file" 2>/dev/null || true
		} | "${as_root[@]}" tee "$file.mocktest" >/dev/null
		"${as_root[@]}" chmod 644 "$file.mocktest"
		"${as_root[@]}" mv "$file.mocktest" "$file"
		"${as_root[@]}" mkdir -p "$record"
		echo "$file $line" | "${as_root[@]}" tee -a "$record/subids" >/dev/null
		echo "setup.sh: $user has the subordinate ids $start-$((start + 65535)) in $file"
	done
}
[[ $level != ci ]] || subordinate_ids
