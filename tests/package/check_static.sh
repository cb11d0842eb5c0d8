#!/bin/sh
# check_static.sh BUILD KIND TRIPLE: the statically linked mocktest of the
# build in BUILD (empty: no cross compiler) is for TRIPLE and loads nothing:
# no interpreter, no library. KIND says how it is linked: static-pie,
# position-independent, or static.
# shellcheck source-path=SCRIPTDIR source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 kind=$2 triple=$3
[ -n "$build" ] || skip "no $triple-g++"
need readelf binutils
program=$build/mocktest
readelf -h -l -d "$program" >"$tmp/headers" || { echo "$program: not an ELF file"; exit 1; }
# The machine that TRIPLE's compiler builds for, as readelf names it.
need "$triple-g++" "g++-$triple"
echo 'int main() {}' | "$triple-g++" -x c++ -c -o "$tmp/empty.o" -
machine=$(readelf -h "$tmp/empty.o" | sed -n 's/^ *Machine: *//p')
grep -q "Machine: *$machine\$" "$tmp/headers" || fail "not for $triple: $(grep Machine: "$tmp/headers")"
! grep -q 'INTERP' "$tmp/headers" || fail "it has an interpreter"
! grep -q '(NEEDED)' "$tmp/headers" || fail "it needs libraries: $(grep '(NEEDED)' "$tmp/headers")"
type=$(sed -n 's/^ *Type: *\([A-Z]*\) .*/\1/p' "$tmp/headers")
case $kind in
static-pie) [ "$type" = DYN ] || fail "not position-independent: type $type" ;;
static) [ "$type" = EXEC ] || fail "type $type, not EXEC" ;;
*) echo "unknown kind $kind"; exit 2 ;;
esac
exit $status
