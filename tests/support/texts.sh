# shellcheck shell=sh disable=SC2034 # the texts are for the scripts that source this
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
# Sourced by the shell checks, the autopkgtests among them, and the
# benchmark: what a run prints and how it ends, as texts.h gives them to the
# tests.
# number_in TEXTS_H NAME: the value of the int NAME of TEXTS_H.
number_in() {
	sed -n "s/^inline constexpr int $2 = \([0-9][0-9]*\);\$/\1/p" "$1" | grep . || {
		echo "$1: no \"inline constexpr int $2 = NUMBER;\"" >&2
		return 1
	}
}
# text_in TEXTS_H NAME: the text NAME of TEXTS_H, its string literals
# joined, \n and \a as written (for printf's %b).
text_in() {
	awk -v name="$2" '
		index($0, "inline constexpr char " name "[] =") == 1 { on = 1 }
		on { text = text $0; if ($0 ~ /;[ \t]*$/) exit }
		END {
			if (!on) exit 1
			sub(/^[^=]*=[ \t]*"/, "", text)
			sub(/"[ \t]*;[ \t]*$/, "", text)
			gsub(/"[ \t]*"/, "", text)
			rest = text
			gsub(/\\[na]/, "", rest)
			if (rest ~ /["\\]/) exit 1
			print text
		}' "$1" || {
		printf '%s\n' "$1: no \"inline constexpr char $2[] = \"TEXT\";\", its escapes \\n and \\a alone" >&2
		return 1
	}
}
# read_texts TEXTS_H: sets dot_count, pause_ms and run_exit_status, and
# run_banner, run_verdict, run_sign_off and run_credit (banner and so on),
# as TEXTS_H has them; fails where it can't.
read_texts() {
	dot_count=$(number_in "$1" dot_count) && pause_ms=$(number_in "$1" pause_ms) &&
		run_exit_status=$(number_in "$1" run_exit_status) &&
		run_banner=$(text_in "$1" banner) && run_verdict=$(text_in "$1" verdict) &&
		run_sign_off=$(text_in "$1" sign_off) && run_credit=$(text_in "$1" credit)
}
# whole_run [crlf]: what a run of mocktest prints, its line ends CR LF where
# crlf is given, as a terminal has them.
whole_run() {
	{
		printf '%b' "$run_banner"
		printf "%${dot_count}s" '' | tr ' ' .
		printf '%b' "$run_verdict$run_sign_off$run_credit"
	} | if [ "${1:-}" = crlf ]; then sed 's/$/\r/'; else cat; fi
}
