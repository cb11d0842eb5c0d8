# shellcheck shell=sh disable=SC2034 # dot_count and pause_ms are for the scripts that source this
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the shell checks, the autopkgtests among them, for the pace
# that texts.h gives the tests.
# read_pace TEXTS_H: sets dot_count and pause_ms as TEXTS_H has them; fails
# where it can't find them.
read_pace() {
	dot_count=$(sed -n 's/^inline constexpr int dot_count = \([0-9][0-9]*\);$/\1/p' "$1")
	pause_ms=$(sed -n 's/^inline constexpr int pause_ms = \([0-9][0-9]*\);$/\1/p' "$1")
	[ -n "$dot_count" ] && [ -n "$pause_ms" ] || {
		echo "no dot_count and pause_ms in $1"
		return 1
	}
}
