#!/bin/sh
# check_windows_exe.sh TARGET EXE: EXE is a Windows console program for TARGET
# (x86_64 or i686) that needs no DLL beyond those Windows itself has.
target=$1 exe=$2
if [ -z "$exe" ]; then
	echo "skipped: no mingw-w64 cross compiler for $target"
	exit 77
fi
case $target in
x86_64) format=pei-x86-64 ;;
i686) format=pei-i386 ;;
*) echo "unknown target $target"; exit 2 ;;
esac
dump=$("$target-w64-mingw32-objdump" -p "$exe") || exit 1
status=0
echo "$dump" | grep -q "file format $format\$" || { echo "$exe: not $format"; status=1; }
echo "$dump" | grep -q 'Subsystem.*(Windows CUI)' || { echo "$exe: not a console program"; status=1; }
echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | while read -r dll; do
	case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
	kernel32.dll | msvcrt.dll) echo "imports $dll" ;;
	*) echo "$exe: needs $dll, which Windows does not have"; exit 1 ;;
	esac
done || status=1
exit $status
