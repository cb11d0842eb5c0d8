#!/bin/sh
# Builds the POSIX platform for a 32-bit Linux with the build's defines,
# and checks that a standard output past 2 GiB is a file there.
# TRIPLE is its compiler's target triple, RUNNER the qemu that runs its
# programs where this kernel doesn't (cmake/targets.cmake).
# Usage: CPPFLAGS=DEFINES check_large_file_32bit.sh SOURCE_DIR TRIPLE RUNNER
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
triple=$2
runner=$3
need "$triple-g++" "g++-$triple"
checker=$tmp/large_file_check_$triple
# shellcheck disable=SC2086
"$triple-g++" $CPPFLAGS -std=c++17 -O2 -Wall -Wextra -static -I "$src/src" -o "$checker" \
	"$src/tests/unit/large_file_check.cpp" "$src/src/platform_posix.cpp"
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
