#!/bin/sh
# report_skips.sh DIR: after a CTest run, prints each skipped test with what
# it lacked, as it said so in its output, from the log that CTest keeps in
# DIR (Testing/Temporary). A shell check says "skipped: REASON"; GoogleTest
# prints "FILE:LINE: Skipped" and the reason on the lines after it. Under
# CI (CI=true), where everything is installed, a skip fails the run, unless
# it is for an architecture whose C library the archive can't install
# beside this machine's for a while, or for programs that this machine's
# kernel doesn't run (tests/README.md).
dir=$1
# The log of the run that is ending: CTest writes it as LastTest.log.tmp
# (CMake 4: with a suffix of its own, and the newest is this run's) until
# the run has ended.
log=$(ls -t "$dir"/LastTest.log.tmp* 2>/dev/null | head -n 1)
[ -n "$log" ] || log=$dir/LastTest.log
[ -f "$log" ] || exit 0
awk -v ci="${CI:-}" '
	/^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; in_output = 0; gtest = 0; next }
	/^Output:$/ { in_output = 1; getline; next }
	/^<end of output>$/ {
		in_output = 0
		if (reason != "") {
			if (!count++)
				print "\nWhy they were skipped:"
			print "\t" name ": " reason
			if (ci == "true" && reason !~ /^(cannot cross-build for |this kernel doesn.t run )/)
				unexcused++
		}
		next
	}
	!in_output { next }
	/^skipped: / && reason == "" { reason = substr($0, 10); next }
	/: Skipped$/ { gtest = 1; next }
	gtest && /^\[  SKIPPED \]/ { gtest = 0; next }
	gtest && reason == "" && NF { reason = $0; next }
	END {
		if (unexcused) {
			print "CI has everything installed: no test may be skipped for want of a tool."
			exit 1
		}
	}
' "$log"
