#!/bin/sh
# run_autopkgtest.sh TEST BIN: the autopkgtest TEST (of debian/tests) as
# autopkgtest runs it, in a scratch AUTOPKGTEST_TMP, with the mocktest of
# the folder BIN as the installed one, from the top of the source tree as
# autopkgtest runs it.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
# The source tarball leaves the project's packaging out.
[ -f "$1" ] || skip "no $1 (the source tarball has no debian/)"
AUTOPKGTEST_TMP=$tmp PATH=$2:$PATH
export AUTOPKGTEST_TMP PATH
[ -x "$2/mocktest" ] || { echo "no $2/mocktest"; exit 1; }
cd "$(dirname "$1")/../.."
sh "$1"
