#!/bin/sh
# check_windows_zip.sh BUILD|ZIP VERSION NAME TRIPLE SOURCE: the zip that
# cpack makes of the Windows build in BUILD, or the zip ZIP (as the release
# ships it), of the system NAME of cmake/targets.cmake, is
# mocktest-VERSION-NAME.zip and holds, in a folder of that name,
# mocktest.exe, a plain-text read-me, the licence, and the notices of
# mingw-w64, whose start-up code and runtime the program holds (the Zope
# Public License's among them; the read-me points to them), each text with
# Windows line ends, and mocktest.exe, a Windows program for TRIPLE that
# needs no DLL Windows lacks (check_windows_exe.sh); each file is dated by
# the newest entry of the release notes, even with SOURCE_DATE_EPOCH unset.
# An empty BUILD: no cross compiler.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
[ $# -eq 5 ] || { echo "usage: check_windows_zip.sh BUILD|ZIP VERSION NAME TRIPLE SOURCE"; exit 2; }
build=$1 version=$2 name=$3 triple=$4 source=$5
[ -n "$build" ] || skip "no $triple-g++"
need dpkg-parsechangelog dpkg-dev

folder=mocktest-$version-$name
case $build in
*.zip) zip=$build ;;
*)
	(unset SOURCE_DATE_EPOCH && cpack --config "$build/CPackConfig.cmake" -B "$tmp" >/dev/null)
	zip=$tmp/$folder.zip
	;;
esac
[ "$(basename "$zip")" = "$folder.zip" ] || fail "$zip: not called $folder.zip"
[ -f "$zip" ] || { echo "no $zip"; ls "$tmp"; exit 1; }
contents=$(cmake -E tar tf "$zip" | sort)
want="$folder/LICENSE.txt
$folder/README.txt
$folder/mingw-w64.txt
$folder/mocktest.exe"
[ "$contents" = "$want" ] || { printf 'contents:\n%s\n' "$contents"; status=1; }
# The same whoever packs it: no user or group ids.
need zipinfo unzip
! zipinfo -v "$zip" | grep -i 'uid' || fail "the zip records the packer's user or group"
# Dated as the rest of the release, whenever the files were built; a zip's
# times are local, made in UTC, and counted in steps of 2 seconds: an odd
# second is either of its neighbours.
epoch=$(dpkg-parsechangelog -l "$source/doc/changelog" -STimestamp)
dates=$(zipinfo -T "$zip" | awk '/^[-dl][-r]/ { print $7 }' | sort -u)
case $dates in
"$(TZ=UTC date -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S)" | \
	"$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)") ;;
*) fail "the zip's files are dated $dates, not $(TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S)" ;;
esac

mkdir "$tmp/x"
(cd "$tmp/x" && cmake -E tar xf "$zip")
head -n 1 "$tmp/x/$folder/README.txt" | grep -q "^mocktest $version for Windows" ||
	{ echo "read-me title"; status=1; }
tr -d '\r' <"$tmp/x/$folder/LICENSE.txt" >"$tmp/LICENSE"
same "$source/LICENSE" "$tmp/LICENSE" "LICENSE.txt, its CR LF line ends as LF, is not the licence" ||
	status=1
notices=$tmp/x/$folder/mingw-w64.txt
grep -q 'mingw-w64' "$notices" && grep -q 'ZPL' "$notices" ||
	fail "mingw-w64.txt does not hold mingw-w64's notices and the Zope Public License"
tr '\r\n' '  ' <"$tmp/x/$folder/README.txt" | grep -q 'mingw-w64\.txt' ||
	fail "README.txt does not point to mingw-w64.txt"
for text in README.txt LICENSE.txt mingw-w64.txt; do
	lines=$(wc -l <"$tmp/x/$folder/$text")
	crlf=$(grep -c "$(printf '\r')\$" "$tmp/x/$folder/$text" || true)
	[ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] ||
		{ echo "$text: $crlf of $lines lines end in CR LF"; status=1; }
done
sh "$(dirname "$0")/check_windows_exe.sh" "$triple" "$tmp/x/$folder" >/dev/null ||
	fail "mocktest.exe is not a self-contained Windows program for $triple"
exit $status
