# Sourced by the shell checks: stop at the first unchecked failure, a
# scratch folder that goes at the end, and the ways to skip and to fail.
set -eu
# What a check returns where a tool it needs is missing; CTest reports it
# skipped (tests/CMakeLists.txt says so too).
skipped=77
skip() {
	echo "skipped: $*"
	exit $skipped
}
# need TOOL [PACKAGE]: skips the check where TOOL is missing.
need() {
	command -v "$1" >/dev/null || skip "no $1${2:+ ($2)}"
}
status=0
# fail MESSAGE: the check fails, once it has gone on to its end.
fail() {
	echo "$*"
	status=1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# whole_run: what a run of mocktest prints into a file, as texts.h has it.
whole_run() {
	printf '%s%s\n%s\n\n\n%s\n\n\a%s\n%s\n' "Running tests..." "$(printf '%100s' '' | tr ' ' .)" \
		"Testing complete." "Conclusion: If you can read this, you have a monitor plugged in." \
		"You have been the subject of a useless utility by: ZUBO." \
		"Coded in 5 min at Pylonfest '01, for Pylonfest '01."
}
