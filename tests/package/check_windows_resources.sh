#!/bin/sh
# check_windows_resources.sh TRIPLE BUILD VERSION: the mocktest.exe of the
# build in BUILD (empty: no cross compiler) carries the version
# information that Windows shows in its Properties and the manifest that
# Windows reads when it starts the program, made for the exe's own
# processor. windres reads them back from the exe, as the resource script
# that would make them.
. "$(dirname "$0")/../support/check.sh"
triple=$1 build=$2 version=$3
[ -n "$build" ] || skip "no $triple-g++"
need "$triple-windres" "binutils-mingw-w64-$(echo "${triple%%-*}" | tr _ -)"
need xmllint libxml2-utils
exe=$build/mocktest.exe
fail() { echo "$exe: $*"; status=1; }

"$triple-windres" -i "$exe" -O rc >"$tmp/rc" || exit 1
# windres heads each resource with a comment, "/* Type: TYPE", then
# "   Name: NAME.  */", and names a language only where it changes. Each
# resource's script goes to the file resourceN, and a line "N TYPE NAME
# LANGUAGE" to the file resources.
awk -v folder="$tmp" '
function listed() { if (n) print n, type, name, language >(folder "/resources") }
/^\/\* Type: / { listed(); n++; type = substr($0, 10); name = ""; next }
/^   Name: / { name = substr($0, 10); sub(/\.  \*\/$/, "", name); next }
/^LANGUAGE / { language = substr($0, 10); next }
n { print >(folder "/resource" n) }
END { listed() }' "$tmp/rc"
[ -s "$tmp/resources" ] || { fail "no resources at all"; exit 1; }

# extract TYPE FILE: the script of the one resource of TYPE into FILE. It
# must have number 1, as Windows looks it up, and be in US English, so that
# the linker lets it replace a language-neutral default of the toolchain's.
extract() {
	found=$(awk -v type="$1" '$2 == type' "$tmp/resources")
	if [ -z "$found" ]; then
		fail "no resource of type $1"
		return 1
	fi
	if [ "$(echo "$found" | wc -l)" -ne 1 ]; then
		fail "more than one resource of type $1:"
		echo "$found"
		return 1
	fi
	# shellcheck disable=SC2086
	set -- "$2" $found
	file=$1 n=$2 type=$3 name=$4
	shift 4
	[ "$name" = 1 ] || fail "resource of type $type has number $name, not 1"
	[ "$*" = "9, 1" ] || fail "resource of type $type is in language '$*', not US English (9, 1)"
	cp "$tmp/resource$n" "$file"
}

# The version information: the fixed part, then its strings.
if extract version "$tmp/version"; then
	IFS=. read -r major minor patch <<EOF
$version
EOF
	# fixed KEY: the value of KEY in the fixed part; windres leaves out a 0.
	fixed() {
		value=$(sed -n "s/^ $1 //p" "$tmp/version")
		echo "${value:-0}"
	}
	while IFS='|' read -r key what want; do
		got=$(fixed "$key" | tr -d ' ')
		case $want:$got in
		0x*:*[!0-9a-fA-Fx]*) false ;;
		0x*) [ $((got)) -eq $((want)) ] ;;
		*) [ "$got" = "$want" ] ;;
		esac || fail "$key ($what) is $got, not $want"
	done <<EOF
FILEVERSION|the file's version|$major,$minor,$patch,0
PRODUCTVERSION|the product's version|$major,$minor,$patch,0
FILEFLAGS|flags|0x0
FILEOS|32-bit Windows NT|0x40004
FILETYPE|a program|0x1
EOF
	# Each value of the blocks, as BLOCK/.../KEY|VALUE, a string's quotes
	# dropped.
	awk '
	/^ *BLOCK "/ { split($0, q, "\""); block = q[2]; next }
	/^ *BEGIN/ { path[++depth] = block; block = ""; next }
	/^ *END/ { depth--; next }
	/^ *VALUE "/ {
		value = $0
		sub(/^ *VALUE "/, "", value)
		key = substr(value, 1, index(value, "\"") - 1)
		value = substr(value, index(value, "\"") + 3)
		if (value ~ /^".*"$/) {
			value = substr(value, 2, length(value) - 2)
			gsub(/""/, "\"", value)
		}
		line = ""
		for (i = 2; i <= depth; i++) line = line path[i] "/"
		print line key "|" value
	}' "$tmp/version" >"$tmp/values"
	while IFS='|' read -r key want; do
		got=$(awk -F'|' -v key="$key" '$1 == key { print $2 }' "$tmp/values")
		[ "$got" = "$want" ] || fail "$key is '$got', not '$want'"
	done <<EOF
StringFileInfo/040904b0/CompanyName|the mocktest developers
StringFileInfo/040904b0/FileDescription|Stages a mock test of the machine
StringFileInfo/040904b0/FileVersion|$version
StringFileInfo/040904b0/InternalName|mocktest
StringFileInfo/040904b0/LegalCopyright|Copyright (c) 2026 the mocktest developers. ISC licence.
StringFileInfo/040904b0/OriginalFilename|mocktest.exe
StringFileInfo/040904b0/ProductName|mocktest
StringFileInfo/040904b0/ProductVersion|$version
VarFileInfo/Translation|0x409, 1200
EOF
fi

# The exe's processor, as the manifest names it, from the Machine field of
# the PE header, which the DOS header's last field points to.
pe=$(od -An -tu1 -j60 -N4 "$exe" | awk '{ print $1 + 256 * ($2 + 256 * ($3 + 256 * $4)) }')
machine=$(od -An -tx1 -j$((pe + 4)) -N2 "$exe" | awk '{ print $2 $1 }')
case $machine in
8664) processor=amd64 ;;
014c) processor=x86 ;;
aa64) processor=arm64 ;;
*)
	fail "a PE machine of its own: $machine"
	processor=unknown
	;;
esac

# The manifest's bytes, which windres writes as strings where they are text,
# and otherwise as numbers, little-endian, of 4 bytes (with an L) or of 2.
# Written out as octal escapes, for printf to make them bytes again.
decode() {
	LC_ALL=C awk '
	BEGIN {
		for (i = 1; i < 256; i++) code[sprintf("%c", i)] = i
		split("n 10 r 13 t 9 a 7 b 8 f 12 v 11", pairs, " ")
		for (i = 1; i < 14; i += 2) escaped[pairs[i]] = pairs[i + 1]
	}
	function byte(b) { printf "\\%03o", b }
	function base(digits, radix,   value, i) {
		digits = tolower(digits)
		for (i = 1; i <= length(digits); i++)
			value = value * radix + index("0123456789abcdef", substr(digits, i, 1)) - 1
		return value
	}
	function number(text,   value, bytes, i) {
		bytes = sub(/[lL]$/, "", text) ? 4 : 2
		value = text ~ /^0[xX]/ ? base(substr(text, 3), 16) : text + 0
		for (i = 0; i < bytes; i++) {
			byte(value % 256)
			value = int(value / 256)
		}
	}
	# An RC string: "" for a quote, and C escapes.
	function string(text,   i, c, digits) {
		for (i = 1; i <= length(text); i++) {
			c = substr(text, i, 1)
			if (c == "\"") {
				byte(code[c])
				i++
			} else if (c != "\\") {
				byte(code[c])
			} else if (match(substr(text, i + 1), /^[0-7]+/)) {
				# Up to three digits; mawk gets /[0-7]?[0-7]?/ wrong.
				digits = RLENGTH > 3 ? 3 : RLENGTH
				byte(base(substr(text, i + 1, digits), 8))
				i += digits
			} else if (match(substr(text, i + 1), /^x[0-9a-fA-F]+/)) {
				digits = RLENGTH > 3 ? 3 : RLENGTH
				byte(base(substr(text, i + 2, digits - 1), 16))
				i += digits
			} else {
				c = substr(text, ++i, 1)
				byte((c in escaped) ? escaped[c] : code[c])
			}
		}
	}
	/^BEGIN/ { inside = 1; next }
	/^END/ { inside = 0 }
	inside {
		line = $0
		while (line != "") {
			# string() matches too, which sets RLENGTH anew.
			if (match(line, /^[ \t,]+/)) {
				taken = RLENGTH
			} else if (match(line, /^"([^"]|"")*"/)) {
				taken = RLENGTH
				string(substr(line, 2, taken - 2))
			} else if (match(line, /^[0-9][0-9a-fA-FxXlL]*/)) {
				taken = RLENGTH
				number(substr(line, 1, taken))
			} else {
				print "can not read: " line >"/dev/stderr"
				exit 1
			}
			line = substr(line, taken + 1)
		}
	}' "$1"
}

# The manifest: well-formed XML whose elements are in the namespaces that
# Windows reads them from.
if extract 24 "$tmp/manifest.rc"; then
	if decode "$tmp/manifest.rc" >"$tmp/manifest.escaped"; then
		# shellcheck disable=SC2059
		printf "$(cat "$tmp/manifest.escaped")" >"$tmp/manifest"
	else
		fail "can't read the manifest's bytes"
	fi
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
		# Any processor, or the exe's own: Windows won't start a program whose
		# manifest names another.
		got=$(xmllint --xpath "string($(element assemblyIdentity $v1)/@processorArchitecture)" \
			"$tmp/manifest" 2>/dev/null)
		case $got in
		'*' | "$processor") ;;
		*) fail "manifest: processor is '$got', not '*' or the exe's, $processor" ;;
		esac
	else
		fail "the manifest is not well-formed XML"
	fi
fi
exit $status
