# shellcheck shell=sh disable=SC2034,SC2154 # served is for the scripts that source this; tmp and need come from check.sh
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the checks that fetch what a release names: an HTTP server on
# 127.0.0.1, on a port of its own, that serves a folder until the check
# ends. Needs check.sh sourced first, and python3.
# serve FOLDER: serves FOLDER; sets served to its address (no / at the end)
# and ends the server when the check exits.
serve() {
	need python3
	: >"$tmp/server.log"
	python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$tmp/server.log" 2>&1 &
	server=$!
	trap 'code=$?; kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$tmp"; exit $code' EXIT
	trap 'exit 1' HUP INT TERM
	tries=0
	until port=$(sed -n 's/^Serving HTTP on [0-9.]* port \([0-9]*\) .*/\1/p' "$tmp/server.log") &&
		[ -n "$port" ]; do
		tries=$((tries + 1))
		[ "$tries" -lt 100 ] && kill -0 "$server" 2>/dev/null || {
			cat "$tmp/server.log"
			echo "the loopback server did not start"
			exit 1
		}
		sleep 0.1
	done
	served=http://127.0.0.1:$port
}
