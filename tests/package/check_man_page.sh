#!/bin/sh
# check_man_page.sh PAGE: the man page renders with no warning from groff or man.
# shellcheck source=../support/check.sh
. "$(dirname "$0")/../support/check.sh"
page=$1
need groff groff-base
warnings=$(groff -man -ww -z "$page" 2>&1)
if command -v man >/dev/null; then
	warnings=$warnings$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
fi
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
