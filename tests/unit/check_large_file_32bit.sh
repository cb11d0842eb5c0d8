#!/bin/sh
# Builds the POSIX platform for 32-bit Linux with the build's defines, and
# checks that a standard output past 2 GiB is a file there.
# Usage: CPPFLAGS=DEFINES check_large_file_32bit.sh SOURCE_DIR
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
need i686-linux-gnu-g++ g++-i686-linux-gnu
checker=$tmp/large_file_check_i686
# shellcheck disable=SC2086
i686-linux-gnu-g++ $CPPFLAGS -std=c++17 -O2 -Wall -Wextra -static -I "$src/src" -o "$checker" \
	"$src/tests/unit/large_file_check.cpp" "$src/src/platform_posix.cpp"
# On /dev/null the checker runs and ends with 1; any other status means that
# this kernel doesn't run 32-bit programs, and qemu may.
run=""
status=0
"$checker" >/dev/null 2>&1 || status=$?
if [ $status -ne 1 ]; then
	command -v qemu-i386 >/dev/null || skip "can't run 32-bit programs"
	run=qemu-i386
fi
file=$tmp/large
truncate -s 3G "$file"
# Appended to, as by a shell's >>.
$run "$checker" >>"$file"
size=$(stat -c %s "$file")
[ "$size" -eq $((3 * 1024 * 1024 * 1024 + 6)) ] || { echo "file is $size bytes"; exit 1; }
[ "$(tail -c 6 "$file")" = large ] || { echo "the text is not at the end"; exit 1; }
echo "a file past 2 GiB is a file in a 32-bit build"
