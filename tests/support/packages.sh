# shellcheck shell=sh disable=SC2034,SC2154 # linux is for the checks; tmp is check.sh's
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the checks of the release's RPMs.
# rpm_content RPM: RPM without its lead and signature header, the part that
# its signature signs; the same for an RPM signed or not (rpmsign
# --delsign leaves another reserved space than rpmbuild does). Fails on a
# file that is not an RPM.
rpm_content() {
	# The signature header starts at 96: 8 bytes, its entries' count and its
	# data's size, then 16 bytes an entry and the data, padded to 8.
	# shellcheck disable=SC2046 # the 8 numbers, a word each
	set -- "$1" $(od -An -tu1 -j 104 -N 8 "$1")
	[ $# -eq 9 ] || return 1
	start=$((96 + 16 + 16 * ((($2 * 256 + $3) * 256 + $4) * 256 + $5) + ((($6 * 256 + $7) * 256 + $8) * 256 + $9)))
	start=$(((start + 7) / 8 * 8))
	# There the main header starts, with its magic number; else no RPM.
	[ "$(od -An -tx1 -j "$start" -N 4 "$1" | tr -d ' ')" = 8eade801 ] || return 1
	tail -c +$((start + 1)) "$1"
}
# static_tarballs VERSION DIR BUILD: in DIR, a static tarball of each Linux
# target of the table, as the release names them for VERSION, holding
# BUILD's static program of it, stripped as the release's is, and its man
# page; the licences are stand-ins. Needs check.sh sourced first; sets
# linux to the targets' names.
static_tarballs() {
	systems=$(cmake -P "$(dirname "$0")/../../cmake/targets.cmake" name system triple | awk '$2 == "linux" { print $1, $3 }')
	linux=$(echo "$systems" | cut -d ' ' -f 1)
	mkdir -p "$2"
	while read -r name triple; do
		[ -x "$3/static-$name/mocktest" ] || skip "no static program for $name in $3"
		need "$triple-strip" "binutils-$triple"
		folder=mocktest-$1-linux-$name
		mkdir -p "$tmp/pack/$folder"
		"$triple-strip" -o "$tmp/pack/$folder/mocktest" "$3/static-$name/mocktest"
		cp "$3/static-$name/mocktest.1" "$tmp/pack/$folder/"
		echo "the licence" >"$tmp/pack/$folder/LICENSE.txt"
		echo "the C library's licence" >"$tmp/pack/$folder/LGPL-2.1.txt"
		echo "the C library's notice" >"$tmp/pack/$folder/NOTICE.txt"
		tar -c -C "$tmp/pack" "$folder" | gzip -n >"$2/$folder.tar.gz"
		rm -rf "$tmp/pack"
	done <<EOF
$systems
EOF
	(cd "$2" && sha256sum -- *.tar.gz >SHA256SUMS)
}
