#!/bin/sh
# check_windows_zip.sh BUILD VERSION: the Windows build's .zip holds, in one
# folder, mocktest.exe and a plain-text read-me with Windows line ends.
set -eu
build=$1 version=$2
[ -n "$build" ] || { echo "skipped: no mingw-w64 cross compiler"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

cpack --config "$build/CPackConfig.cmake" -B "$tmp" >/dev/null
folder=mocktest-$version-windows-x86_64
zip=$tmp/$folder.zip
[ -f "$zip" ] || { echo "no $zip"; ls "$tmp"; exit 1; }
contents=$(cmake -E tar tf "$zip" | sort)
want="$folder/README.txt
$folder/mocktest.exe"
[ "$contents" = "$want" ] || { printf 'contents:\n%s\n' "$contents"; status=1; }

mkdir "$tmp/x"
(cd "$tmp/x" && cmake -E tar xf "$zip")
readme=$tmp/x/$folder/README.txt
head -n 1 "$readme" | grep -q "^mocktest $version for Windows" || { echo "read-me title"; status=1; }
lines=$(wc -l <"$readme")
crlf=$(grep -c "$(printf '\r')\$" "$readme" || true)
[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || { echo "read-me: $crlf of $lines lines end in CR LF"; status=1; }
[ "$(head -c 2 "$tmp/x/$folder/mocktest.exe")" = MZ ] || { echo "mocktest.exe is no program"; status=1; }
exit $status
