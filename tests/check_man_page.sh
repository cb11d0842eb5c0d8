#!/bin/sh
# check_man_page.sh PAGE: the man page renders with no warning from groff or man.
set -eu
page=$1
command -v groff >/dev/null || { echo "skipped: no groff (groff-base)"; exit 77; }
warnings=$(groff -man -ww -z "$page" 2>&1)
if command -v man >/dev/null; then
	warnings=$warnings$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
fi
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
