#!/bin/sh
# Checks that a standard output past 2 GiB is a file for the POSIX platform
# of a 32-bit Linux, as the build in BUILD made it with the program's
# defines (large_file_check, target_programs.cmake). TRIPLE is its
# compiler's target triple, RUNNER the qemu that runs its programs where
# this kernel doesn't (cmake/targets.cmake). An empty BUILD: no cross
# compiler.
# Usage: check_large_file_32bit.sh BUILD TRIPLE RUNNER
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
build=$1 triple=$2 runner=$3
[ -n "$build" ] || skip "no $triple-g++"
checker=$build/large_file_check
[ -f "$checker" ] || { echo "no $checker"; exit 1; }
# On /dev/null the checker runs and ends with 1; any other status means that
# this kernel doesn't run its programs, and qemu may.
run=""
code=0
"$checker" >/dev/null 2>&1 || code=$?
if [ $code -ne 1 ]; then
	command -v "$runner" >/dev/null || skip "can't run $triple programs: no $runner"
	run=$runner
fi
file=$tmp/large
truncate -s 3G "$file"
# Appended to, as by a shell's >>.
$run "$checker" >>"$file"
size=$(stat -c %s "$file")
[ "$size" -eq $((3 * 1024 * 1024 * 1024 + 6)) ] || { echo "file is $size bytes"; exit 1; }
[ "$(tail -c 6 "$file")" = large ] || { echo "the text is not at the end"; exit 1; }
echo "a file past 2 GiB is a file in a 32-bit build for $triple"
