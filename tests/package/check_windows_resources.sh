#!/bin/sh
# check_windows_resources.sh TRIPLE BUILD SOURCE DESCRIPTION: the
# mocktest.exe of the build in BUILD (empty: no cross compiler) carries what
# Windows shows in its Properties (the version of the newest entry of
# SOURCE's doc/changelog, the name, DESCRIPTION, and the copyright and
# licence of SOURCE's LICENSE, in US English) and the manifest that Windows
# reads when it starts the program: the rights of whoever starts it, made
# for the exe's own processor, for Windows Vista to Windows 11. wrestool
# lists and extracts the resources, windres writes out the version
# information as a resource script, xmllint reads the manifest.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
triple=$1 build=$2 source=$3 description=$4
[ -n "$build" ] || skip "no $triple-g++"
need wrestool icoutils
need "$triple-windres" "binutils-mingw-w64-$(echo "${triple%%-*}" | tr _ -)"
need xmllint libxml2-utils
need dpkg-parsechangelog dpkg-dev
exe=$build/mocktest.exe
version=$(dpkg-parsechangelog -l "$source/doc/changelog" -SVersion)
copyright=$(sed -n '/^Copyright /{p;q}' "$source/LICENSE")

# Windows looks each up as number 1; in US English (1033), so that the
# linker lets the manifest replace a language-neutral default of the
# toolchain's, and only one of each, so that Windows has no other to pick.
wrestool -l "$exe" >"$tmp/resources" || exit 1
for type in 16 24; do
	found=$(grep -- "^--type=$type " "$tmp/resources") || true
	[ "$found" = "$(grep -- "^--type=$type --name=1 --language=1033 " "$tmp/resources")" ] &&
		[ "$(echo "$found" | grep -c .)" -eq 1 ] ||
		fail "not one resource of type $type, number 1, in US English: ${found:-none}"
done

# The version information, as Properties shows it: the file's version from
# the fixed part, its product's version, and the strings of US English,
# Unicode (040904b0).
"$triple-windres" -i "$exe" -O rc >"$tmp/rc" || exit 1
sed -n '/^1 VERSIONINFO$/,/^END$/p' "$tmp/rc" >"$tmp/version"
# The fixed part takes the numbers alone: a pre-release's are its release's.
numbers=${version%%~*}
fixed=$(echo "$numbers" | tr . ,),0
for key in FILEVERSION PRODUCTVERSION; do
	got=$(sed -n "s/^ *$key //p" "$tmp/version" | tr -d ' ')
	[ "$got" = "$fixed" ] || fail "$key is '$got', not $fixed, the changelog's $version"
done
sed -n '/BLOCK "040904b0"/,/END/s/^ *VALUE "\([^"]*\)", "\(.*\)"$/\1|\2/p' \
	"$tmp/version" >"$tmp/strings"
while IFS='|' read -r key want; do
	got=$(sed -n "s/^$key|//p" "$tmp/strings")
	[ "$got" = "$want" ] || fail "$key is '$got', not '$want'"
done <<EOF
ProductName|mocktest
FileDescription|$description
FileVersion|$version
ProductVersion|$version
LegalCopyright|$copyright. ISC licence.
CompanyName|the mocktest developers
OriginalFilename|mocktest.exe
EOF
grep -q '^ *VALUE "Translation", 0x409, 1200$' "$tmp/version" ||
	fail "its language is not US English, Unicode: $(grep Translation "$tmp/version")"

# The manifest: well-formed XML, read in the namespaces Windows reads it
# in. It names the exe's processor, or any: Windows won't start a program
# whose manifest names another.
case $("$triple-objdump" -f "$exe" | sed -n 's/^architecture: \([^,]*\),.*/\1/p') in
i386:x86-64) processor=amd64 ;;
i386) processor=x86 ;;
*) processor=unknown ;;
esac
wrestool -x --raw --type=24 --name=1 "$exe" >"$tmp/manifest" || exit 1
xmllint --noout "$tmp/manifest" || { fail "the manifest is not well-formed XML"; exit 1; }
v1=urn:schemas-microsoft-com:asm.v1
v3=urn:schemas-microsoft-com:asm.v3
compatibility=urn:schemas-microsoft-com:compatibility.v1
element() { echo "//*[local-name()='$1' and namespace-uri()='$2']"; }
identity=$(element assemblyIdentity $v1)
level=$(element requestedExecutionLevel $v3)
os=$(element supportedOS $compatibility)
while IFS='|' read -r what xpath want; do
	got=$(xmllint --xpath "$xpath" "$tmp/manifest" 2>/dev/null) || true
	[ "$got" = "$want" ] || fail "manifest: $what is '$got', not '$want'"
done <<EOF
root|concat(namespace-uri(/*), ' ', local-name(/*))|$v1 assembly
program|string($identity/@name)|mocktest
version, the changelog's|string($identity/@version)|$numbers.0
execution level|string($level/@level)|asInvoker
UI access|string($level/@uiAccess)|false
systems|count($os)|5
Windows Vista|count(${os}[@Id='{e2011457-1546-43c5-a5fe-008deee3d3f0}'])|1
Windows 7|count(${os}[@Id='{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'])|1
Windows 8|count(${os}[@Id='{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}'])|1
Windows 8.1|count(${os}[@Id='{1f676c76-80e1-4239-95bb-83d0f6d0da78}'])|1
Windows 10 and 11|count(${os}[@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'])|1
EOF
got=$(xmllint --xpath "string($identity/@processorArchitecture)" "$tmp/manifest" 2>/dev/null) || true
case $got in
'*' | "$processor") ;;
*) fail "manifest: processor is '$got', not '*' or the exe's, $processor" ;;
esac
exit $status
