#!/bin/sh
# Builds the writer and the Windows platform with a checker that makes its
# standard output a full pipe in no-wait mode, read only later, and runs it
# under Wine: nothing printed may be lost. WINEPREFIX names the prefix.
# Usage: check_nowait_pipe_windows.sh SOURCE_DIR WINE64
. "$(dirname "$0")/../support/check.sh"
src=$1
wine64=${2:-}
need x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
[ -n "$wine64" ] || skip "no wine64 (wine64)"
checker=$tmp/nowait_pipe_check.exe
x86_64-w64-mingw32-g++ -std=c++17 -O2 -Wall -Wextra -Wpedantic -Werror -static -I "$src/src" \
	-I "$src/tests/support" -o "$checker" "$src/tests/unit/nowait_pipe_check.cpp" \
	"$src/src/console_writer.cpp" "$src/src/platform_windows.cpp"
code=0
timeout 60 "$wine64" "$checker" || code=$?
[ $code -ne 124 ] || fail "the checker never ended"
[ $code -eq 0 ] || fail "the checker failed (status $code)"
[ $status -ne 0 ] || echo "a full pipe in no-wait mode gets all that is printed"
exit $status
