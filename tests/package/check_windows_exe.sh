#!/bin/sh
# check_windows_exe.sh TRIPLE BUILD: the mocktest.exe of the build in BUILD is
# a Windows console program for TRIPLE (a Windows line of
# cmake/targets.cmake) that needs no DLL beyond those Windows itself has,
# as shipped: stripped, and with no link time in its header, so that the
# same source makes the same exe; and hardened: ASLR (relocatable, and on
# 64 bits high-entropy) and DEP, and, in a build folder, the stack protector
# called in the program's own objects. An empty BUILD: no cross compiler.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
triple=$1 build=$2
[ -n "$build" ] || skip "no $triple-g++"
need "$triple-g++" "g++-mingw-w64"
exe=$build/mocktest.exe
# The processor that TRIPLE's compiler builds for, as objdump names it.
echo 'int main() {}' | "$triple-g++" -x c++ -c -o "$tmp/empty.o" -
architecture() { "$triple-objdump" -f "$1" | sed -n 's/^architecture: \([^,]*\),.*/\1/p'; }
want=$(architecture "$tmp/empty.o")
# High-entropy ASLR where pointers are 64 bits; the C names as TRIPLE's
# compiler decorates them (a leading underscore on 32-bit x86).
aslr=DYNAMIC_BASE
"$triple-g++" -dM -E -x c++ - </dev/null | grep -q '__SIZEOF_POINTER__ 8$' &&
	aslr="HIGH_ENTROPY_VA DYNAMIC_BASE"
chk_fail=$("$triple-nm" "$tmp/empty.o" | sed -n 's/.* T \(_*\)main$/\1/p')__stack_chk_fail
dump=$(TZ=UTC "$triple-objdump" -p "$exe") || exit 1
echo "$dump" | grep -q "file format pei-" || fail "$exe: not a Windows program (PE)"
[ "$(architecture "$exe")" = "$want" ] || fail "$exe: for $(architecture "$exe"), not $want"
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
