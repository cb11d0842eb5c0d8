#!/usr/bin/env bash
# Measures what a run of mocktest costs beside what no run can avoid: sleep 20
# (the floor for memory), a bare loop of 100 pauses that makes the same writes
# (the floor for wall and CPU time, on each output) and a shell loop of printf
# and sleep. mocktest and the pause loop run redirected to a file, on
# /dev/null and on a pseudo-terminal, where each piece of text is written at
# once (104 writes) and a run costs the most. Every run of every subject
# starts at the same moment, so that all share the machine's noise.
# Beside them, one run of each under valgrind's callgrind counts the
# instructions it executes in user space, which the noise can't blur (with
# the shell loop's sleep and printf processes); valgrind gives a program no
# vDSO, so the clock reads that the vDSO does in a plain run aren't counted.
# Then counts mocktest's system calls once its run has begun.
#
# Usage: bench/run.sh [RUNS [OTHER]]   (RUNS of each subject, 5 by default;
# OTHER, another build of mocktest to measure beside this one)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
other=${2:-}
out=build/bench
rm -rf "$out"
mkdir -p "$out"
# What a run prints and how it ends, for the shell loop too.
# shellcheck source=../tests/support/texts.sh
. tests/support/texts.sh
read_texts tests/support/texts.h
export run_banner run_verdict run_sign_off run_credit dot_count pause_ms run_exit_status
# The floor for memory: one sleep as long as a run.
sleep_run="sleep $((dot_count * pause_ms / 1000))"

# A release build of its own, whatever the other build folders hold.
cmake --preset release -B "$out/release" >/dev/null
cmake --build "$out/release" >/dev/null
mocktest=$out/release/mocktest
for tool in measure pause_loop; do
	c++ -std=c++17 -O2 -Wall -Wextra -Wl,--as-needed -I tests/support -o "$out/$tool" \
		"bench/$tool.cpp" -lutil
done

# Where each subject writes: a file, a pseudo-terminal (whose screen goes to a
# file) or the file named.
names=("mocktest > file" "mocktest > /dev/null" "mocktest on a pty" "$sleep_run"
	"pause loop > file" "pause loop > /dev/null" "pause loop on a pty" "shell loop > file")
outputs=(file /dev/null terminal /dev/null file /dev/null terminal file)
loop=$out/pause_loop
commands=("$mocktest" "$mocktest" "$mocktest" "$sleep_run" "$loop" "$loop" "$loop"
	"sh bench/shell_loop.sh")
if [ -n "$other" ]; then
	names+=("$(basename "$other") > file")
	outputs+=(file)
	commands+=("$other")
fi

# output_of SUBJECT FILE: measure's arguments that put the subject's standard
# output where it writes, FILE for a file or a terminal's screen.
output_of() {
	case ${outputs[$1]} in
	file) echo "$2" ;;
	terminal) echo "-t $2" ;;
	*) echo "${outputs[$1]}" ;;
	esac
}

# floor SUBJECT: the index of the pause loop on the same output.
floor() {
	local i
	for ((i = 0; i < ${#names[@]}; i++)); do
		if [ "${commands[i]}" = "$loop" ] && [ "${outputs[i]}" = "${outputs[$1]}" ]; then
			echo "$i"
		fi
	done
}

# subject NAME: the index of the subject called NAME.
subject() {
	local i
	for ((i = 0; i < ${#names[@]}; i++)); do
		if [ "${names[i]}" = "$1" ]; then
			echo "$i"
		fi
	done
}

echo "running ${#names[@]} subjects $runs times each, side by side, with one run of each" \
	"under callgrind and two under strace..."
# mocktest's system calls: redirected, and on a pseudo-terminal.
"$out/measure" "$out/strace.out" strace -o "$out/trace.file" "$mocktest" >/dev/null &
"$out/measure" -t "$out/strace.screen" strace -o "$out/trace.terminal" "$mocktest" >/dev/null &
for ((s = 0; s < ${#names[@]}; s++)); do
	# shellcheck disable=SC2046,SC2086
	"$out/measure" $(output_of "$s" "$out/callgrind.$s.out") valgrind --tool=callgrind \
		--trace-children=yes --log-file="$out/valgrind.$s.%p" \
		--callgrind-out-file="$out/callgrind.$s.%p" ${commands[s]} >/dev/null &
	for ((r = 0; r < runs; r++)); do
		# shellcheck disable=SC2046,SC2086
		"$out/measure" $(output_of "$s" "$out/output.$s.$r") ${commands[s]} >"$out/result.$s.$r" &
	done
done
wait

# The run's text, and on a terminal with CR LF line ends: its line
# discipline writes each line feed so; and, but for sleep 20, the run's
# status.
whole_run >"$out/expected.file"
whole_run crlf >"$out/expected.terminal"
for ((s = 0; s < ${#names[@]}; s++)); do
	for ((r = 0; r < runs; r++)); do
		case ${outputs[s]} in
		file | terminal)
			cmp -s "$out/expected.${outputs[s]}" "$out/output.$s.$r" ||
				echo "warning: ${names[s]} wrote $(wc -c <"$out/output.$s.$r") bytes, not the run's" \
					"$(wc -c <"$out/expected.${outputs[s]}") of tests/support/texts.h"
			;;
		esac
		code=$(awk '{ print $4 }' "$out/result.$s.$r")
		[ "${names[s]}" = "$sleep_run" ] || [ "$code" = "$run_exit_status" ] ||
			echo "warning: ${names[s]} ended with $code, not $run_exit_status"
	done
done

# median COLUMN SUBJECT
median() {
	cat "$out"/result."$2".* | awk -v c="$1" '{ print $c }' | sort -g |
		awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "Medians of $runs runs each, on $(nproc) cores ($(uname -sr))."
echo
# The ratios and the differences are to the pause loop on the same output
# (for sleep 20, /dev/null), and the memory's to sleep 20. Lined up by hand:
# printf counts the bytes of ÷ and −, not the characters.
printf '%s%s\n' "| run                    |    wall s | ÷ pause loop |   CPU ms |  − pause loop |" \
	" instructions | peak KiB | $(printf '%-10s' "÷ $sleep_run") |" \
	"|------------------------|----------:|-------------:|---------:|--------------:|" \
	"-------------:|---------:|-----------:|"
sleep_rss=$(median 3 "$(subject "$sleep_run")")
for ((s = 0; s < ${#names[@]}; s++)); do
	wall=$(median 1 "$s")
	cpu=$(median 2 "$s")
	rss=$(median 3 "$s")
	loop_wall=$(median 1 "$(floor "$s")")
	loop_cpu=$(median 2 "$(floor "$s")")
	# Every process of the run, the shell loop's children too.
	instructions=$(awk '/^totals:/ { n += $2 } END { print n }' "$out"/callgrind."$s".[0-9]*)
	awk -v n="${names[s]}" -v w="$wall" -v c="$cpu" -v i="$instructions" -v m="$rss" \
		-v lw="$loop_wall" -v lc="$loop_cpu" -v sm="$sleep_rss" 'BEGIN {
		printf "| %-22s | %9.4f | %12.5f | %8.3f | %+13.3f | %12d | %8d | %10.3f |\n",
			n, w, w / lw, c * 1000, (c - lc) * 1000, i, m, m / sm }'
done

# System calls once the run has begun: after standard output is classified,
# the last thing mocktest does before its banner.
echo
echo "mocktest's system calls after start-up:"
for where in file terminal; do
	awk '/^(newfstatat|fstat)\(1,/ { run = 1; next } run' "$out/trace.$where" >"$out/run.$where"
	writes=$(grep -c '^write(1,' "$out/run.$where" || true)
	bytes=$(awk '/^write\(1,/ { n += $NF } END { print n + 0 }' "$out/run.$where")
	sleeps=$(grep -c '^clock_nanosleep' "$out/run.$where" || true)
	opens=$(grep -cE '^(open|openat|creat)\(' "$out/run.$where" || true)
	reads=$(grep -cE '^(read|pread64|readv)\(' "$out/run.$where" || true)
	others=$({ grep -vE '^(write\(1,|clock_nanosleep|exit_group|\+\+\+)' "$out/run.$where" || true; } |
		sed 's/(.*//' | sort | uniq -c | awk '{ printf "%s %s; ", $2, $1 }')
	[ "$where" = file ] && label="redirected to a file" || label="on a pseudo-terminal"
	printf '  %-22s %3d writes (%s bytes), %3d sleeps, %d opens, %d reads; other: %s\n' \
		"$label:" "$writes" "$bytes" "$sleeps" "$opens" "$reads" "${others:-none}"
done
