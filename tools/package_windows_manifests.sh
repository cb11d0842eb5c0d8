#!/bin/sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# package_windows_manifests.sh RELEASE: writes into RELEASE, the folder
# tools/dist.sh makes, the winget manifests of mocktest (the three files of
# a multi-file manifest: mocktest.mocktest.yaml, .installer.yaml and
# .locale.en-US.yaml) and its Scoop manifest (mocktest.json), from the
# release's Windows zips, each holding a portable mocktest.exe, and from
# doc/changelog and doc/home. No tool of either ecosystem runs here, so
# this writes them itself.
#
# Both need the address of each zip: where doc/home gives no download
# address, it writes nothing and says why, rather than a manifest that
# can't install or an address made up.
. "$(dirname "$0")/release_inputs.sh"
if [ -z "$download" ]; then
	echo "doc/home gives no download address: no winget or Scoop manifest" \
		"(each must name the address of the zips)"
	exit 0
fi
# The home page; where there is none yet, the repository, or the downloads.
page=${homepage:-${repository:-$download}}
id=mocktest.mocktest
# Both order 1.1.0-rc1 before 1.1.0; Scoop refuses the ~ of Debian's 1.1.0~rc1.
windows_version=$(echo "$version" | tr '~' -)
manifest_version=1.6.0
day=$(date -u -d "@$epoch" +%Y-%m-%d)

# The Windows lines of the table: name and processor.
windows=$(echo "$targets" | awk '$2 == "windows" { split($3, t, "-"); print $1, t[1] }')
# winget_arch, scoop_arch PROCESSOR: each ecosystem's name for it.
winget_arch() {
	case $1 in
	x86_64) echo x64 ;;
	i686) echo x86 ;;
	aarch64) echo arm64 ;;
	*) echo "no winget architecture for $1" >&2 && return 1 ;;
	esac
}
scoop_arch() {
	case $1 in
	x86_64) echo 64bit ;;
	i686) echo 32bit ;;
	aarch64) echo arm64 ;;
	*) echo "no Scoop architecture for $1" >&2 && return 1 ;;
	esac
}
for name in $(echo "$windows" | cut -d ' ' -f 1); do
	[ -f "$release/mocktest-$version-$name.zip" ] || {
		echo "$0: no mocktest-$version-$name.zip in $release" >&2
		exit 1
	}
done

# json STRING: STRING as a JSON string.
json() {
	printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"]/\\&/g')"
}
# yaml STRING: STRING as a YAML single-quoted scalar.
yaml() {
	printf "'%s'" "$(printf '%s' "$1" | sed "s/'/''/g")"
}

header() {
	echo "# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE.txt)."
	echo "# Written by tools/package_windows_manifests.sh."
	echo "PackageIdentifier: $id"
	echo "PackageVersion: $(yaml "$windows_version")"
}
{
	header
	echo "InstallerType: zip"
	echo "NestedInstallerType: portable"
	echo "ReleaseDate: $day"
	echo "Installers:"
	echo "$windows" | while read -r name processor; do
		zip=mocktest-$version-$name.zip
		echo "- Architecture: $(winget_arch "$processor")"
		echo "  InstallerUrl: $(yaml "$(release_url "$zip")")"
		echo "  InstallerSha256: $(sum "$zip" | tr a-f A-F)"
		echo "  NestedInstallerFiles:"
		echo "  - RelativeFilePath: $(yaml "mocktest-$version-$name\\mocktest.exe")"
		echo "    PortableCommandAlias: mocktest"
	done
	echo "ManifestType: installer"
	echo "ManifestVersion: $manifest_version"
} >"$release/$id.installer.yaml"
{
	header
	echo "PackageLocale: en-US"
	echo "Publisher: the mocktest developers"
	echo "PackageName: mocktest"
	echo "PackageUrl: $(yaml "$page")"
	echo "License: ISC"
	echo "Copyright: $(yaml "Copyright (c) 2026 the mocktest developers")"
	echo "ShortDescription: $(yaml "$description")"
	echo "Moniker: mocktest"
	echo "ReleaseNotes: |-"
	dpkg-parsechangelog -l "$top/doc/changelog" -SChanges | tail -n +4 | sed "s/^  //; s/^/  /"
	echo "ManifestType: defaultLocale"
	echo "ManifestVersion: $manifest_version"
} >"$release/$id.locale.en-US.yaml"
{
	header
	echo "DefaultLocale: en-US"
	echo "ManifestType: version"
	echo "ManifestVersion: $manifest_version"
} >"$release/$id.yaml"

{
	echo "{"
	echo "    \"version\": $(json "$windows_version"),"
	echo "    \"description\": $(json "$description"),"
	echo "    \"homepage\": $(json "$page"),"
	echo "    \"license\": \"ISC\","
	echo "    \"bin\": \"mocktest.exe\","
	echo "    \"architecture\": {"
	echo "$windows" | while read -r name processor; do
		zip=mocktest-$version-$name.zip
		[ "$name" = "$(echo "$windows" | head -n 1 | cut -d ' ' -f 1)" ] || echo "        },"
		echo "        $(json "$(scoop_arch "$processor")"): {"
		echo "            \"url\": $(json "$(release_url "$zip")"),"
		echo "            \"hash\": $(json "$(sum "$zip")"),"
		echo "            \"extract_dir\": $(json "mocktest-$version-$name")"
	done
	echo "        }"
	echo "    }"
	echo "}"
} >"$release/mocktest.json"
