#!/bin/sh
# check_windows_exe.sh TRIPLE BUILD: the mocktest.exe of the build in BUILD is
# a Windows console program for TRIPLE (x86_64-w64-mingw32 or
# i686-w64-mingw32) that needs no DLL beyond those Windows itself has, as
# shipped: stripped, and with no link time in its header, so that the same
# source makes the same exe; and hardened: ASLR (relocatable, and on x86-64
# high-entropy) and DEP, and, in a build folder, the stack protector called
# in the program's own objects. An empty BUILD: no cross compiler.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
triple=$1 build=$2
[ -n "$build" ] || skip "no $triple-g++"
exe=$build/mocktest.exe
case $triple in
x86_64-*) format=pei-x86-64 aslr="HIGH_ENTROPY_VA DYNAMIC_BASE" chk_fail=__stack_chk_fail ;;
i686-*) format=pei-i386 aslr=DYNAMIC_BASE chk_fail=___stack_chk_fail ;;
*) echo "unknown target $triple"; exit 2 ;;
esac
dump=$(TZ=UTC "$triple-objdump" -p "$exe") || exit 1
echo "$dump" | grep -q "file format $format\$" || { echo "$exe: not $format"; status=1; }
echo "$dump" | grep -q 'Subsystem.*(Windows CUI)' || { echo "$exe: not a console program"; status=1; }
echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | while read -r dll; do
	case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
	kernel32.dll | msvcrt.dll) echo "imports $dll" ;;
	*) echo "$exe: needs $dll, which Windows does not have"; exit 1 ;;
	esac
done || status=1
# objdump writes the header's time stamp as a date: 0 is the epoch.
echo "$dump" | grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970$' ||
	fail "$exe: a link time in its header: $(echo "$dump" | grep '^Time/Date')"
"$triple-objdump" -t "$exe" | grep -q '^no symbols$' || fail "$exe: not stripped, it has a symbol table"
# The flags that objdump lists under DllCharacteristics, a line each.
flags=$(echo "$dump" | sed -n '/^DllCharacteristics/,/^[^[:space:]]/{/^[[:space:]]/p}')
for flag in $aslr NX_COMPAT; do
	echo "$flags" | grep -qw "$flag" || fail "$exe: not $flag"
done
# ASLR moves only a program that keeps its relocations: directory entry 5.
echo "$dump" | grep -q '^Entry 5 [0-9a-f]* 0*[1-9a-f][0-9a-f]* Base Relocation Directory' ||
	fail "$exe: no base relocations, so it can't be moved"
if [ -d "$build/CMakeFiles" ]; then
	protected=0
	for object in "$build"/CMakeFiles/mocktest.dir/src/*.obj; do
		"$triple-nm" "$object" | grep -q " U $chk_fail\$" && protected=1
	done
	[ $protected -eq 1 ] || fail "no function of its own calls the stack protector"
fi
exit $status
