#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# check_package_windows.sh SOURCE: tools/package_windows_manifests.sh, in a
# copy of SOURCE whose doc/home gives a download address on this machine,
# writes manifests that hold what winget and Scoop require and name the
# release's zips as they are (check_windows_manifests.py), and each address
# they give serves its zip from a loopback server, for a release and for a
# pre-release, whose ~ neither takes; with no download address it writes
# nothing and says why. The zips are small fixtures: a folder of the
# release's name holding an exe of the machine type of its system.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# shellcheck source=../support/loopback_server.sh
. "$(dirname "$0")/../support/loopback_server.sh"
source=$1
need zip
need curl
need dpkg-parsechangelog dpkg-dev
mkdir "$tmp/www"
serve "$tmp/www"
tree=$tmp/tree
copy_tree "$source" "$tree"
targets=$(cmake -P "$tree/cmake/targets.cmake" name system triple)

# release VERSION: a release folder of VERSION's Windows zips, with
# SHA256SUMS, published under $served/releases/VERSION/.
release() {
	dir=$tmp/www/releases/$1
	rm -rf "$dir"
	mkdir -p "$dir"
	echo "$targets" | awk '$2 == "windows" { split($3, t, "-"); print $1, t[1] }' |
		while read -r name processor; do
			case $processor in
			x86_64) machine='\144\206' ;;
			i686) machine='\114\001' ;;
			*) machine='\000\000' ;;
			esac
			folder=mocktest-$1-$name
			mkdir -p "$tmp/zip/$folder"
			# A PE header: MZ, the header's offset at 0x3c, PE, the machine.
			{
				printf 'MZ'
				head -c 58 /dev/zero
				printf '\100\000\000\000PE\000\000'
				printf "$machine"
				head -c 64 /dev/zero
			} >"$tmp/zip/$folder/mocktest.exe"
			echo "read me" >"$tmp/zip/$folder/README.txt"
			(cd "$tmp/zip" && zip -q -r "$dir/$folder.zip" "$folder")
			rm -rf "$tmp/zip"
		done
	(cd "$dir" && sha256sum -- *.zip >SHA256SUMS)
}
# entry VERSION: doc/changelog with a newest entry of VERSION.
entry() {
	{
		printf 'mocktest (%s) unstable; urgency=medium\n\n  * A version.\n\n' "$1"
		printf ' -- the mocktest developers <dev@mocktest.invalid>  %s\n\n' "$(date -u -R -d '-1 day')"
		cat "$source/doc/changelog"
	} >"$tree/doc/changelog"
}
printf '# Where mocktest lives.\nhomepage=%s/\nrepository=\ndownload=%s/releases\n' \
	"$served" "$served" >"$tree/doc/home"

# VERSION, and what winget and Scoop are to be given.
while read -r version written; do
	entry "$version"
	release "$version"
	dir=$tmp/www/releases/$version
	"$tree/tools/package_windows_manifests.sh" "$dir" >"$tmp/out" 2>&1 ||
		{ cat "$tmp/out"; fail "$version: the manifests were not written"; continue; }
	python3 "$(dirname "$0")/check_windows_manifests.py" "$dir" || fail "$version: the manifests are not as they must be"
	grep -qx "PackageVersion: '$written'" "$dir/mocktest.mocktest.yaml" ||
		fail "$version: winget is not given $written: $(grep PackageVersion "$dir/mocktest.mocktest.yaml")"
	grep -q "\"version\": \"$written\"" "$dir/mocktest.json" ||
		fail "$version: Scoop is not given $written: $(grep '"version"' "$dir/mocktest.json")"
	# Each address serves its zip, as SHA256SUMS has it.
	urls=$(sed -n "s/^  InstallerUrl: '\(.*\)'$/\1/p" "$dir/mocktest.mocktest.installer.yaml"
		sed -n 's/^ *"url": "\(.*\)",$/\1/p' "$dir/mocktest.json")
	[ -n "$urls" ] || fail "$version: no address in the manifests"
	for url in $urls; do
		name=${url##*/}
		got=$(curl -fsS "$url" | sha256sum | cut -d ' ' -f 1)
		grep -qx "$got  $name" "$dir/SHA256SUMS" || fail "$version: $url does not serve $name as SHA256SUMS has it"
	done
done <<EOF
1.2.3 1.2.3
1.1.0~rc1 1.1.0-rc1
EOF

# No download address: nothing, and why.
sed -i 's/^download=.*/download=/' "$tree/doc/home"
release 1.2.4
entry 1.2.4
"$tree/tools/package_windows_manifests.sh" "$tmp/www/releases/1.2.4" >"$tmp/out" 2>&1 ||
	fail "the tool fails without a download address: $(cat "$tmp/out")"
grep -q "no download address" "$tmp/out" || fail "the tool does not say why it wrote nothing: $(cat "$tmp/out")"
[ -z "$(find "$tmp/www/releases/1.2.4" -name '*.yaml' -o -name '*.json')" ] ||
	fail "manifests were written with no download address"
exit $status
