#!/bin/sh
# Builds the writer and the Windows platform, with the stack protector and
# its guard as the program has them, with a checker of tests/unit/,
# CHECK.cpp, and runs it under Wine: by default the one that makes standard
# output a full pipe in no-wait mode, read only later, where nothing printed
# may be lost. WINEPREFIX names the prefix.
# Usage: check_nowait_pipe_windows.sh SOURCE_DIR WINE64 [CHECK]
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
src=$1
wine64=${2:-}
check=${3:-nowait_pipe_check}
need x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
[ -n "$wine64" ] || skip "no wine64 (wine64)"
checker=$tmp/$check.exe
x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -fstack-protector-strong \
	-static -I "$src/src" -I "$src/tests/support" -o "$checker" "$src/tests/unit/$check.cpp" \
	"$src/src/console_writer.cpp" "$src/src/platform_windows.cpp" \
	"$src/src/stack_guard_windows.cpp"
code=0
timeout 60 "$wine64" "$checker" || code=$?
[ $code -ne 124 ] || fail "the checker never ended"
[ $code -eq 0 ] || fail "the checker failed (status $code)"
[ $status -ne 0 ] || echo "$check passed"
exit $status
