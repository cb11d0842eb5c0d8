#!/bin/sh
# check_linux_program.sh BUILD KIND TRIPLE: the mocktest of the build in
# BUILD (empty: no cross compiler; or the folder of a release's tarball) is
# for TRIPLE and hardened as shipped.
# KIND says how it is linked: dynamic, with the C library's loader; or for
# any Linux, loading nothing (no interpreter, no library), as the table's
# static column says (cmake/targets.cmake). Whatever the table says, a
# static program is position-independent wherever TRIPLE-g++ links
# -static-pie: a table that asks less ships a program without ASLR.
#
# Hardened: hardening-check judges a dynamic program (position-independent,
# stack protector, full RELRO, immediate binding and the processor's
# control-flow protection; fortification is not asked of it, see
# doc/BUILDING.md). Of a static one it can't see the stack protector, which it
# looks for among the imports, so readelf reads the rest: read-only
# relocations, immediate binding where it has a dynamic section, and the
# protector's call in the program's own objects (its symbol alone proves
# nothing: the static C library brings its own).
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 kind=$2 triple=$3
[ -n "$build" ] || skip "no $triple-g++"
need readelf binutils
program=$build/mocktest
readelf -h -l -d "$program" >"$tmp/headers" || { echo "$program: not an ELF file"; exit 1; }
# The class and machine that TRIPLE's compiler builds for, as readelf
# names them.
need "$triple-g++" "g++-$triple"
echo 'int main() {}' | "$triple-g++" -x c++ -c -o "$tmp/empty.o" -
for field in Class Machine; do
	want=$(readelf -h "$tmp/empty.o" | sed -n "s/^ *$field: *//p")
	grep -q "$field: *$want\$" "$tmp/headers" || fail "not for $triple: $(grep "$field:" "$tmp/headers")"
done
# interpreter FILE: the loader that the program FILE asks for.
interpreter() { readelf -l "$1" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p'; }

if [ "$kind" = dynamic ]; then
	need hardening-check devscripts
	# The C library's loader, as TRIPLE's compiler links a program.
	"$triple-g++" -o "$tmp/empty" "$tmp/empty.o"
	loader=$(interpreter "$tmp/empty")
	[ -n "$loader" ] || { echo "$triple-g++ links a program with no interpreter"; exit 1; }
	[ "$(interpreter "$program")" = "$loader" ] ||
		fail "its interpreter is '$(interpreter "$program")', not $loader"
	hardening_options "$triple"
	# Its disassembler knows only this machine's code, and says so.
	# shellcheck disable=SC2086
	hardening-check $options "$program" 2>/dev/null >"$tmp/hardening" ||
		fail "not hardened: $(grep -v ': yes' "$tmp/hardening")"
	exit $status
fi
! grep -q 'INTERP' "$tmp/headers" || fail "it has an interpreter"
! grep -q '(NEEDED)' "$tmp/headers" || fail "it needs libraries: $(grep '(NEEDED)' "$tmp/headers")"
type=$(sed -n 's/^ *Type: *\([A-Z]*\) .*/\1/p' "$tmp/headers")
able=static
"$triple-g++" -static-pie -o "$tmp/empty-static-pie" "$tmp/empty.o" 2>/dev/null && able=static-pie
case $kind in
static-pie | static-pie-if-able) ;;
static)
	[ $able = static ] ||
		fail "cmake/targets.cmake links it static, without ASLR, where $triple-g++ links -static-pie"
	;;
*) echo "unknown kind $kind"; exit 2 ;;
esac
if [ $kind = static-pie ] || [ $able = static-pie ]; then
	[ "$type" = DYN ] || fail "not position-independent: type $type"
else
	[ "$type" = EXEC ] || fail "type $type, not EXEC"
fi
grep -q '^ *GNU_RELRO ' "$tmp/headers" || fail "no read-only relocations (GNU_RELRO)"
if grep -q '(DYNAMIC)\|Dynamic section at' "$tmp/headers"; then
	grep -q '(FLAGS) *BIND_NOW' "$tmp/headers" || fail "no immediate binding (BIND_NOW)"
fi
# In a build folder; a program out of one, stripped, shows nothing of it.
if [ -d "$build/CMakeFiles" ]; then
	protected=0
	for object in "$build"/CMakeFiles/mocktest.dir/src/*.o; do
		readelf -sW "$object" | grep -q ' UND __stack_chk_fail' && protected=1
	done
	[ $protected -eq 1 ] || fail "no function of its own calls the stack protector"
fi
exit $status
