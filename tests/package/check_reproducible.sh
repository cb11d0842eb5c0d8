#!/bin/sh
# check_reproducible.sh: the release artefacts and the programs, built twice
# from the last commit in two clones at different paths, under umasks 022
# and 077, in time zones UTC and Asia/Tokyo, a little apart and with no
# SOURCE_DATE_EPOCH, are the same bit for bit. Names each file that differs.
# The second clone is on another filesystem where it can be (/dev/shm).
set -eu
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
tmp=$(mktemp -d)
other=$(mktemp -d /dev/shm/mocktest-XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$tmp" "$other"' EXIT
unset SOURCE_DATE_EPOCH

build() { # build CLONE UMASK TZ
	git clone -q "$source" "$1"
	(cd "$1" && umask "$2" && TZ=$3 tools/dist.sh >/dev/null)
}
build "$tmp/one" 022 UTC
sleep 2
build "$other/a/second/clone" 077 Asia/Tokyo

status=0
files=$(cd "$tmp/one" && ls dist/* build/dist/release/mocktest build/dist/linux-static/mocktest \
	build/dist/windows-*/mocktest.exe)
for file in $files; do
	if cmp -s "$tmp/one/$file" "$other/a/second/clone/$file"; then
		echo "same: $file"
	else
		echo "DIFFERS: $file"
		status=1
	fi
done
exit $status
