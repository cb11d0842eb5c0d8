#!/usr/bin/env bash
# Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#
# check_fresh_debian.sh [RELEASE]: runs tools/fresh_debian.sh RELEASE
# (trixie unless told) several times with trivial commands, and checks that
# it returns the command's status with the clone at this tree's last commit,
# and leaves no folder, mount or process behind: with TMPDIR ending with a
# slash, relative or through a link; on a full disk; killed by SIGKILL
# mid-run (where the next run removes what is left), by SIGINT or SIGTERM
# while mmdebstrap works, by SIGTERM on a shared mount; and two runs side
# by side. As root; a few minutes. Exits 77 where it can't try.
set -euo pipefail

release=${1:-trixie}
fresh=$(cd "$(dirname "$0")" && pwd)/fresh_debian.sh
skip() {
	echo "check_fresh_debian.sh: skipped: $*"
	exit 77
}
((EUID == 0)) || skip "needs root"
command -v mmdebstrap >/dev/null || skip "needs mmdebstrap"
unshare --mount --propagation unchanged true 2>/dev/null || skip "can't make a mount namespace here"
head=$(git -C "$(dirname "$0")" rev-parse HEAD)

work=$(mktemp -d "${TMPDIR:-/tmp}/check-fresh-debian.XXXXXX")
work=$(realpath "$work")
# The runs started in the background, and not yet waited for.
pids=()
cleanup() {
	trap - EXIT INT TERM
	if ((${#pids[@]})); then
		kill -TERM "${pids[@]}" 2>/dev/null || true
		wait "${pids[@]}" 2>/dev/null || true
	fi
	rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM
failed=0
fail() {
	echo "FAIL: $*"
	failed=1
}

# state TMP: what a run may leave behind: the mounts that name this check's
# folder or the runs' folders, the entries of TMP, and the processes whose
# command line names this check's folder.
state() {
	awk -v w="$work" 'index($5, w) == 1 || index($5, "/mocktest-fresh-debian.") { print "mount", $5 }' /proc/self/mountinfo
	find "$1" -mindepth 1 -maxdepth 1 -printf 'file %p\n' 2>/dev/null | sort
	local p line
	for p in /proc/[0-9]*; do
		line=$(tr '\0' ' ' 2>/dev/null <"$p/cmdline") || continue
		[[ $line != *"$work"* ]] || echo "process ${p#/proc/}: $line"
	done
}
# compare NAME BEFORE TMP: fails where the state differs from BEFORE.
compare() {
	local after
	after=$(state "$3")
	[[ $after == "$2" ]] || fail "$1 left: $(diff <(echo "$2") <(echo "$after") || true)"
}
# new_tmp NAME: a folder of the check for a TMPDIR.
new_tmp() {
	mkdir "$work/$1"
	echo "$work/$1"
}

# What COMMAND finds, for the check to judge: the clone's commit, its
# folder, the environment, the input (/dev/null, device 1:3, whose path
# a nested chroot names otherwise), a pty and a /dev/shm of its own.
# shellcheck disable=SC2016
probe='h=$(cat .git/HEAD); case $h in "ref: "*) h=$(cat ".git/${h#ref: }");; esac
echo "head=$h pwd=$PWD home=$HOME lang=$LANG stdin=$(stat -L -c %t:%T /proc/self/fd/0) vars=$(env | wc -l)"
script -qc true /dev/null && echo pty=ok
awk '\''$5 == "/proc" || $5 == "/proc/sys" { print "mount", $5, substr($6, 1, 2) }'\'' /proc/self/mountinfo
: >/dev/shm/check-fresh-debian-$$ && ls /dev/shm | tr "\n" " " && echo'
# judge NAME LOG: the probe's facts in LOG are those expected.
judge() {
	local want="head=$head pwd=/root/mocktest home=/root lang=C.UTF-8 stdin=1:3"
	grep -q "^$want vars=[0-9]" "$2" || fail "$1: the command found $(grep '^head=' "$2" || echo nothing), not $want"
	grep -q '^pty=ok$' "$2" || fail "$1: no pty"
	# A time namespace's offsets are written in /proc; the kernel's settings stay out of reach.
	[[ $(grep '^mount /proc' "$2" | tail -n 2) == $'mount /proc rw\nmount /proc/sys ro' ]] ||
		fail "$1: the command's /proc and /proc/sys are mounted $(grep '^mount /proc' "$2" | tr '\n' ' '), not rw and ro"
	grep -q '^check-fresh-debian-[0-9]* $' "$2" || fail "$1: /dev/shm holds $(grep '^check-fresh-debian-' "$2" || echo nothing)"
	local vars
	vars=$(sed -n 's/^head=.* vars=//p' "$2")
	((${vars:-99} <= 10)) || fail "$1: $vars variables in the command's environment"
}

echo "== TMPDIR ending with a slash, relative, through a link; the command's status"
mkdir "$work/real"
ln -s real "$work/link"
# TMPDIR, as the run is given it; the status COMMAND ends with.
cases=(
	"$work/real/ 0"
	"real 3"
	"$work/link 3"
)
for c in "${cases[@]}"; do
	read -r tmpdir want <<<"$c"
	before=$(state "$work/real")
	status=0
	(cd "$work" && TMPDIR=$tmpdir "$fresh" "$release" "$probe; exit $want") >"$work/log" 2>&1 || status=$?
	if ((status != want)); then
		fail "TMPDIR=$tmpdir: status $status, not $want"
		tail -n 20 "$work/log"
	fi
	judge "TMPDIR=$tmpdir" "$work/log"
	compare "TMPDIR=$tmpdir" "$before" "$work/real"
	echo "tried TMPDIR=$tmpdir: status $status"
done

echo "== full disk: TMPDIR on a small tmpfs"
# The tmpfs is in a mount namespace of the check's own, and what the run
# left on it is listed before it goes. A tmpfs too small for the system,
# and one that the command fills: its status comes back all the same.
cases=(
	"100m 1 exit 3"
	"600m 3 head -c 1G /dev/zero >/root/fill; exit 3"
)
for c in "${cases[@]}"; do
	read -r size want command <<<"$c"
	tmp=$(new_tmp "small-$size")
	before=$(state "$tmp")
	# shellcheck disable=SC2016
	unshare --mount --propagation unchanged bash -c '
		mount --make-rprivate "$(findmnt -n -o TARGET -T "$1")" && mount -t tmpfs -o size="$2" tmpfs "$1"
		status=0
		TMPDIR=$1 "$3" "$4" "$5" >"$1.log" 2>&1 || status=$?
		echo "status $status"
		find "$1" -mindepth 1 -maxdepth 1 -printf "file %p\n"
		awk -v t="$1" "index(\$5, t \"/\") == 1 { print \"mount\", \$5 }" /proc/self/mountinfo
	' bash "$tmp" "$size" "$fresh" "$release" "$command" >"$work/inside" 2>&1 || true
	status=$(sed -n 's/^status //p' "$work/inside")
	if [[ $status != "$want" ]]; then
		fail "full disk ($size, $command): status ${status:-none}, not $want"
		cat "$work/inside"
		tail -n 20 "$tmp.log"
	fi
	message=$(grep -m 1 -E '^fresh_debian.sh: .*(MiB free|failed)|No space' "$tmp.log" || true)
	[[ -n $message ]] || fail "full disk ($size, $command): no message"
	! grep -E '^(file|mount) ' "$work/inside" || fail "full disk ($size, $command): left these on the full disk"
	compare "full disk ($size, $command)" "$before" "$tmp"
	echo "tried a $size TMPDIR and $command: status $status: $message"
	rm -f "$tmp.log"
done

echo "== SIGTERM with TMPDIR on a shared mount, as systemd has /"
# On a mount of the check's own namespace, shared: a mount of the run's that
# came through would stay here once the run's namespace has gone.
tmp=$(new_tmp shared)
before=$(state "$tmp")
# shellcheck disable=SC2016
unshare --mount --propagation unchanged bash -c '
	mount --make-rprivate "$(findmnt -n -o TARGET -T "$1")" && mount -t tmpfs -o size=2g tmpfs "$1" &&
		mount --make-shared "$1"
	TMPDIR=$1 env --default-signal "$2" "$3" "sleep 600" >"$1.log" 2>&1 &
	run=$!
	for ((i = 0; i < 600; i++)); do
		! grep -q "^fresh_debian.sh: Debian .* made in" "$1.log" || break
		sleep 0.2
	done
	kill -TERM "$run"
	status=0
	wait "$run" || status=$?
	echo "status $status"
	find "$1" -mindepth 1 -maxdepth 1 -printf "file %p\n"
	awk -v t="$1" "index(\$5, t \"/\") == 1 { print \"mount\", \$5 }" /proc/self/mountinfo
' bash "$tmp" "$fresh" "$release" >"$work/inside" 2>&1 || true
status=$(sed -n 's/^status //p' "$work/inside")
[[ $status == 143 ]] || {
	fail "shared mount: status ${status:-none}, not 143"
	cat "$work/inside"
	tail -n 20 "$tmp.log"
}
! grep -E '^(file|mount) ' "$work/inside" || fail "shared mount: left these on it"
compare "shared mount" "$before" "$tmp"
echo "tried SIGTERM on a shared mount, in the command: status $status"
rm -f "$tmp.log"

# pid_ns_of TEXT: the PID namespace of the process whose command line is
# TEXT, where there is one.
pid_ns_of() {
	local p
	for p in /proc/[0-9]*; do
		[[ $(tr '\0' ' ' 2>/dev/null <"$p/cmdline") == "$1 " ]] && readlink "$p/ns/pid" && return
	done
	return 0
}
# in_ns NS: the processes of PID namespace NS.
in_ns() {
	local p
	for p in /proc/[0-9]*; do
		[[ $(readlink "$p/ns/pid" 2>/dev/null) != "$1" ]] || echo "${p#/proc/}"
	done
}

echo "== SIGKILL mid-run; the next run removes what it left"
tmp=$(new_tmp killed)
before=$(state "$tmp")
mark="sleep 6$RANDOM$RANDOM"
# Not a job of this shell's, which has a job ignore SIGINT; as the next
# case needs too.
TMPDIR=$tmp env --default-signal "$fresh" "$release" "$mark" >"$work/log" 2>&1 &
run=$!
pids=("$run")
ns=
for ((i = 0; i < 600 && ${#ns} == 0; i++)); do
	sleep 0.5
	ns=$(pid_ns_of "$mark")
done
if [[ -z $ns ]]; then
	fail "SIGKILL: the command never started"
	tail -n 20 "$work/log"
	kill -KILL "$run" 2>/dev/null || true
fi
kill -KILL "$run"
wait "$run" 2>/dev/null || true
pids=()
for ((i = 0; i < 20; i++)); do
	[[ -n $(in_ns "$ns") ]] || break
	sleep 0.5
done
left=$(in_ns "$ns")
[[ -z $left ]] || fail "SIGKILL: these processes of the run live on: $left"
compgen -G "$tmp/mocktest-fresh-debian.*" >/dev/null || fail "SIGKILL: no folder left, where one was expected"
status=0
TMPDIR=$tmp "$fresh" "$release" "exit 0" >"$work/log" 2>&1 || status=$?
((status == 0)) || fail "SIGKILL: the next run's status is $status"
compare "SIGKILL and the next run" "$before" "$tmp"
echo "tried SIGKILL: no process of the run lived on; the next run ended with $status"

echo "== SIGINT and SIGTERM while mmdebstrap works"
for c in "INT 130" "TERM 143"; do
	read -r signal want <<<"$c"
	tmp=$(new_tmp "$signal")
	before=$(state "$tmp")
	TMPDIR=$tmp env --default-signal "$fresh" "$release" "exit 3" >"$work/log" 2>&1 &
	run=$!
	pids=("$run")
	for ((i = 0; i < 600; i++)); do
		! grep -q '^I: downloading packages' "$work/log" || break
		sleep 0.2
	done
	sleep 1
	kill "-$signal" "$run"
	start=$SECONDS
	status=0
	wait "$run" || status=$?
	pids=()
	took=$((SECONDS - start))
	((status == want)) || fail "SIG$signal: status $status, not $want"
	((took <= 10)) || fail "SIG$signal: it ended after $took s"
	! grep -q 'running --customize-hook' "$work/log" || fail "SIG$signal: came after mmdebstrap had made the system"
	compare "SIG$signal" "$before" "$tmp"
	echo "tried SIG$signal after \"$(grep '^I: ' "$work/log" | tail -n 1)\": status $status after $took s"
done

echo "== two runs side by side"
tmp=$(new_tmp side)
before=$(state "$tmp")
: >"/dev/shm/check-fresh-debian-host-$$"
declare -A side
for n in 3 4; do
	TMPDIR=$tmp "$fresh" "$release" "$probe; sleep 10; exit $n" >"$work/log$n" 2>&1 &
	side[$n]=$!
	pids+=("$!")
done
for n in 3 4; do
	status=0
	wait "${side[$n]}" || status=$?
	((status == n)) || {
		fail "side by side: status $status, not $n"
		tail -n 20 "$work/log$n"
	}
	judge "side by side ($n)" "$work/log$n"
done
pids=()
rm -f "/dev/shm/check-fresh-debian-host-$$"
compare "side by side" "$before" "$tmp"
echo "tried two runs at once"

((failed == 0)) || exit 1
echo "check_fresh_debian.sh: all passed"
