#!/bin/sh
# check_windows_resources.sh TRIPLE BUILD VERSION: the mocktest.exe of the
# build in BUILD (empty: no cross compiler) carries the version
# information that Windows shows in its Properties and the manifest that
# Windows reads when it starts the program, both read back from the bytes of
# its resource section.
. "$(dirname "$0")/../support/check.sh"
triple=$1 build=$2 version=$3
[ -n "$build" ] || skip "no $triple-g++"
need xmllint libxml2-utils
exe=$build/mocktest.exe
fail() { echo "$exe: $*"; status=1; }

# The resource tree as objdump prints it, one leaf a line:
# TYPE NAME LANGUAGE RVA SIZE.
"$triple-objdump" -p "$exe" >"$tmp/headers" || exit 1
awk '
/^The .rsrc Resource Directory section:/ { inside = 1; next }
inside && /^ Resources start/ { inside = 0 }
inside && /Entry: ID:/ {
	depth = index($0, "Entry:")
	id = $4; sub(/,$/, "", id)
	if (depth < 8) type = id; else if (depth < 10) name = id; else lang = id
}
inside && /Leaf: Addr:/ {
	addr = $4; sub(/,$/, "", addr); size = $6; sub(/,$/, "", size)
	print type, name, lang, addr, size
}' "$tmp/headers" >"$tmp/leaves"
section_rva=$(sed -n 's/^Entry 2 \([0-9a-f]*\) [0-9a-f]* Resource Directory.*/0x\1/p' "$tmp/headers")
"$triple-objcopy" -O binary --only-section=.rsrc "$exe" "$tmp/rsrc" || exit 1

# extract TYPE FILE: the one resource of TYPE (number 1, as Windows looks it
# up) into FILE.
extract() {
	leaves=$(awk -v type="$1" '$1 == type' "$tmp/leaves")
	if [ -z "$leaves" ]; then
		fail "no resource of type $1"
		return 1
	fi
	if [ "$(echo "$leaves" | wc -l)" -ne 1 ]; then
		fail "more than one resource of type $1:"
		echo "$leaves"
		return 1
	fi
	set -- "$2" $leaves
	[ $(($3)) -eq 1 ] || fail "resource of type $2 has number $3, not 1"
	dd if="$tmp/rsrc" of="$1" bs=1 skip=$(($5 - section_rva)) count=$(($6)) 2>/dev/null
}

# The version information: the fixed part, then its strings in UTF-16.
if extract 0x000010 "$tmp/version"; then
	IFS=. read -r major minor patch <<EOF
$version
EOF
	ms=$(printf '%04x%04x' "$major" "$minor")
	ls=$(printf '%04x0000' "$patch")
	# The fixed part's 32-bit words from its signature on: the file and product
	# versions, the flags, the OS (32-bit Windows NT) and the type (program).
	fixed=$(od -An -v -tx4 "$tmp/version" | tr -s ' ' '\n' | sed '/^$/d' |
		sed -n '/^feef04bd$/,$p' | sed -n '3,6p;9,10p' | tr '\n' ' ')
	[ "$fixed" = "$ms $ls $ms $ls 00040004 00000001 " ] ||
		fail "fixed version information: $fixed, not $ms $ls $ms $ls 00040004 00000001"
	strings -a -el "$tmp/version" >"$tmp/strings"
	while IFS='|' read -r key want; do
		got=$(sed -n "/^$key\$/{n;p;q}" "$tmp/strings")
		[ "$got" = "$want" ] || fail "$key is '$got', not '$want'"
	done <<EOF
StringFileInfo|040904b0
CompanyName|the mocktest developers
FileDescription|Stages a mock test of the machine
FileVersion|$version
InternalName|mocktest
LegalCopyright|Copyright (c) 2026 the mocktest developers. ISC licence.
OriginalFilename|mocktest.exe
ProductName|mocktest
ProductVersion|$version
EOF
fi

# The manifest: well-formed XML whose elements are in the namespaces that
# Windows reads them from.
if extract 0x000018 "$tmp/manifest"; then
	if xmllint --noout "$tmp/manifest"; then
		v1=urn:schemas-microsoft-com:asm.v1
		v3=urn:schemas-microsoft-com:asm.v3
		compatibility=urn:schemas-microsoft-com:compatibility.v1
		element() { echo "//*[local-name()='$1' and namespace-uri()='$2']"; }
		while IFS='|' read -r what xpath want; do
			got=$(xmllint --xpath "$xpath" "$tmp/manifest" 2>/dev/null)
			[ "$got" = "$want" ] || fail "manifest: $what is '$got', not '$want'"
		done <<EOF
root element|name(/*)|assembly
root namespace|namespace-uri(/*)|$v1
program name|string($(element assemblyIdentity $v1)/@name)|mocktest
program version|string($(element assemblyIdentity $v1)/@version)|$version.0
execution level|string($(element requestedExecutionLevel $v3)/@level)|asInvoker
UI access|string($(element requestedExecutionLevel $v3)/@uiAccess)|false
count of supported systems|count($(element supportedOS $compatibility))|5
Windows Vista|count($(element supportedOS $compatibility)[@Id='{e2011457-1546-43c5-a5fe-008deee3d3f0}'])|1
Windows 7|count($(element supportedOS $compatibility)[@Id='{35138b9a-5d96-4fbd-8e2d-a2440225f93a}'])|1
Windows 8|count($(element supportedOS $compatibility)[@Id='{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}'])|1
Windows 8.1|count($(element supportedOS $compatibility)[@Id='{1f676c76-80e1-4239-95bb-83d0f6d0da78}'])|1
Windows 10 and 11|count($(element supportedOS $compatibility)[@Id='{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'])|1
EOF
	else
		fail "the manifest is not well-formed XML"
	fi
fi
exit $status
