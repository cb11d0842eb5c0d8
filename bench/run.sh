#!/usr/bin/env bash
# Measures what a run of mocktest costs beside what no run can avoid: a bare
# loop of 100 pauses that makes the same writes (the floor for wall time, CPU
# time and memory, on each output), sleep 20 (one wake-up, not 100) and a
# shell loop of printf and sleep. mocktest and the pause loop run redirected
# to a file, on /dev/null and on a pseudo-terminal, where each piece of text
# is written at once (104 writes) and a run costs the most; there it also
# times the first byte and each dot as the terminal shows them. Every run of
# every subject starts at the same moment, so that all share the machine's
# noise. Fails, before any table, where a run wrote another text than the
# tests' texts.h or ended with another status. Then, with the timed runs
# over, one run of each under valgrind's callgrind counts the instructions
# it executes in user space, which the noise can't blur (with the shell
# loop's sleep and printf processes); valgrind gives a program no vDSO, so
# the clock reads that the vDSO does in a plain run aren't counted. And
# strace counts mocktest's system calls once its run has begun.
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

# A release build of its own, whatever the other build folders hold.
cmake --preset release -B "$out/release" >/dev/null
cmake --build "$out/release" >/dev/null
mocktest=$out/release/mocktest
for tool in measure pause_loop; do
	c++ -std=c++17 -O2 -Wall -Wextra -Wl,--as-needed -I tests/support -o "$out/$tool" \
		"bench/$tool.cpp" -lutil
done
# What a run prints and how it ends, for the shell loop too; and what it
# must write into a file and show on a terminal, each line feed as CR LF.
# shellcheck source=../tests/support/texts.sh
. tests/support/texts.sh
read_texts tests/support/texts.h
export run_banner run_verdict run_sign_off run_credit dot_count pause_ms run_exit_status
whole_run >"$out/expected.file"
whole_run crlf >"$out/expected.terminal"
# One sleep as long as a run: one wake-up, not 100.
sleep_run="sleep $((dot_count * pause_ms / 1000))"
first_line=$(head -n 1 "$out/expected.file")
banner_size=$((${#first_line} - dot_count))

# Where each subject writes: a file, a pseudo-terminal (whose screen goes to a
# file) or the file named.
names=("mocktest > file" "mocktest > /dev/null" "mocktest on a pty" "$sleep_run"
	"pause loop > file" "pause loop > /dev/null" "pause loop on a pty" "shell loop > file")
outputs=(file /dev/null terminal /dev/null file /dev/null terminal file)
loop=$out/pause_loop
commands=("$mocktest" "$mocktest" "$mocktest" "$sleep_run" "$loop" "$loop" "$loop"
	"sh bench/shell_loop.sh")
run=$run_exit_status
statuses=("$run" "$run" "$run" 0 "$run" "$run" "$run" "$run")
if [ -n "$other" ]; then
	names+=("$(basename "$other") > file")
	outputs+=(file)
	commands+=("$other")
	statuses+=("$run_exit_status")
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

echo "running ${#names[@]} subjects $runs times each, side by side..."
jobs=()
for ((s = 0; s < ${#names[@]}; s++)); do
	for ((r = 0; r < runs; r++)); do
		# shellcheck disable=SC2046,SC2086
		"$out/measure" $(output_of "$s" "$out/output.$s.$r") ${commands[s]} >"$out/result.$s.$r" &
		jobs+=($!)
	done
done
failed=0
for job in "${jobs[@]}"; do
	wait "$job" || failed=1
done
[ $failed -eq 0 ] || { echo "measure failed"; exit 1; }

# Each run's text and status; on a terminal, when it showed its first byte
# and how late its last dot came, a pause's share of it (lateness.S.R: ms).
for ((s = 0; s < ${#names[@]}; s++)); do
	for ((r = 0; r < runs; r++)); do
		read -r _ _ _ code <"$out/result.$s.$r"
		if [ "$code" != "${statuses[s]}" ]; then
			echo "${names[s]}, run $r: exit status $code, not ${statuses[s]}"
			failed=1
		fi
		case ${outputs[s]} in
		file | terminal) ;;
		*) continue ;;
		esac
		if ! cmp -s "$out/expected.${outputs[s]}" "$out/output.$s.$r"; then
			echo "${names[s]}, run $r: not the text of tests/support/texts.h:"
			# Control characters shown: the bell, and CR on a terminal.
			{ diff -u "$out/expected.${outputs[s]}" "$out/output.$s.$r" || true; } |
				cat -A | head -n 20 || true
			failed=1
		fi
		[ "${outputs[s]}" = terminal ] || continue
		awk -v last=$((banner_size + dot_count)) -v dots="$dot_count" -v pause="$pause_ms" '
			{ for (i = 0; i < $2; i++) if (++seen == 1) first = $1; else if (seen == last) at = $1 }
			END { printf "%.3f %.4f\n", first * 1000, (at * 1000 - dots * pause) / dots }' \
			"$out/output.$s.$r.times" >"$out/lateness.$s.$r"
	done
done
[ $failed -eq 0 ] || exit 1

echo "with the timed runs over, one run of each under callgrind and two under strace..."
jobs=()
# mocktest's system calls: redirected, and on a pseudo-terminal.
"$out/measure" "$out/strace.out" strace -o "$out/trace.file" "$mocktest" >/dev/null &
jobs+=($!)
"$out/measure" -t "$out/strace.screen" strace -o "$out/trace.terminal" "$mocktest" >/dev/null &
jobs+=($!)
for ((s = 0; s < ${#names[@]}; s++)); do
	# shellcheck disable=SC2046,SC2086
	"$out/measure" $(output_of "$s" "$out/callgrind.$s.out") valgrind --tool=callgrind \
		--trace-children=yes --log-file="$out/valgrind.$s.%p" \
		--callgrind-out-file="$out/callgrind.$s.%p" ${commands[s]} >/dev/null &
	jobs+=($!)
done
for job in "${jobs[@]}"; do
	wait "$job" || { echo "measure failed under callgrind or strace"; exit 1; }
done

# median COLUMN SUBJECT [KIND]: of the files KIND.SUBJECT.* (result by default).
median() {
	cat "$out/${3:-result}.$2".* | awk -v c="$1" '{ print $c }' | sort -g |
		awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo
echo "Medians of $runs runs each, on $(nproc) cores ($(uname -sr))."
echo
# The ratios and the differences are to the pause loop on the same output
# (for sleep 20, /dev/null). Lined up by hand: printf counts the bytes of ÷
# and −, not the characters.
printf '%s%s\n' "| run                    |    wall s | ÷ pause loop |   CPU ms |  − pause loop |" \
	" instructions | peak KiB | ÷ pause loop |" \
	"|------------------------|----------:|-------------:|---------:|--------------:|" \
	"-------------:|---------:|-------------:|"
for ((s = 0; s < ${#names[@]}; s++)); do
	wall=$(median 1 "$s")
	cpu=$(median 2 "$s")
	rss=$(median 3 "$s")
	loop_wall=$(median 1 "$(floor "$s")")
	loop_cpu=$(median 2 "$(floor "$s")")
	loop_rss=$(median 3 "$(floor "$s")")
	# Every process of the run, the shell loop's children too.
	instructions=$(awk '/^totals:/ { n += $2 } END { print n }' "$out"/callgrind."$s".[0-9]*)
	awk -v n="${names[s]}" -v w="$wall" -v c="$cpu" -v i="$instructions" -v m="$rss" \
		-v lw="$loop_wall" -v lc="$loop_cpu" -v lm="$loop_rss" 'BEGIN {
		printf "| %-22s | %9.4f | %12.5f | %8.3f | %+13.3f | %12d | %8d | %12.3f |\n",
			n, w, w / lw, c * 1000, (c - lc) * 1000, i, m, m / lm }'
done

# The pace a user sees, on the terminal: when the first byte showed, and
# how late the last dot came, divided among the pauses.
echo
printf '%s\n' "| on a pseudo-terminal   | first byte ms | late per dot ms |" \
	"|------------------------|--------------:|----------------:|"
for ((s = 0; s < ${#names[@]}; s++)); do
	[ "${outputs[s]}" = terminal ] || continue
	awk -v n="${names[s]}" -v f="$(median 1 "$s" lateness)" -v l="$(median 2 "$s" lateness)" \
		'BEGIN { printf "| %-22s | %13.3f | %15.4f |\n", n, f, l }'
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
