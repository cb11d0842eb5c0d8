// Runs a program as a child process with its standard output where a test
// wants it, and records what it writes, when, and how it ends.
#ifndef RUN_H
#define RUN_H

#include "texts.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

using std::chrono::milliseconds;

enum class output_to { terminal, file, pipe, closed, dev_null, dev_full, broken_pipe };

// A pause, and a whole run: dot_count pauses.
constexpr milliseconds a_pause{pause_ms};
constexpr milliseconds whole_run_at_least = dot_count * a_pause;

struct chunk {
	milliseconds at; // since the child was started
	std::string bytes;
};

struct run {
	pid_t pid = -1;
	int reader = -1; // the terminal's master side, or the pipe's read end
	int file = -1;   // the regular file that holds standard output
	std::vector<chunk> chunks;
	std::chrono::steady_clock::time_point started;
	milliseconds read_from{}; // the output is left unread until then
	int status = 0;           // as waitpid reports it
	milliseconds ended{};     // when the child was seen to end
	rusage usage{};           // the child's, once it has ended

	std::string output() const;
	milliseconds now() const;
};

// All the bytes of chunks, in order.
std::string joined(const std::vector<chunk> &chunks);

// The functions below that check a run name, beside each failure, the file
// and line of the test that called them: GCC's and clang's builtins in
// their last arguments, left out, give the caller's.

// Starts argv[0] with the arguments argv and extra environment entries of
// the form NAME=VALUE. before_exec runs in the child, last before the exec,
// with standard output in place.
run start(const std::vector<std::string> &argv, output_to to,
          const std::vector<std::string> &environment = {},
          const std::function<void()> &before_exec = {}, const char *file = __builtin_FILE(),
          int line = __builtin_LINE());

// Records output until the child has ended and its output has drained.
// on_tick is called often meanwhile, to act on the child mid-run.
void finish(run &r, const std::function<void(run &)> &on_tick = {},
            const char *file = __builtin_FILE(), int line = __builtin_LINE());

// The processor time, user and system, of the child that has ended.
milliseconds cpu_time(const run &r);

// The exit status, or minus the number of the signal that ended the child.
int exit_code(const run &r);

// Where a run's pace may be found too slow from: the child's start, or, where
// the start is blurred (Wine and qemu take their own time to start), the
// banner's arrival. Too fast is judged from the start alone, which the
// program can't precede.
enum class timed_from { start, banner };

// Checks a run whose output was redirected: expected, written all at once at
// the end of the whole run, and the status run_exit_status.
void expect_written_in_one_go_at_exit(const run &r, const std::string &expected,
                                      const char *file = __builtin_FILE(),
                                      int line = __builtin_LINE());

// Checks what a terminal showed, read by read: the banner, then each dot,
// each seen at the time of the read that carried it, never sooner than its
// pauses allow and no later than a slow pace could make it, most of them in
// reads of their own (a reader that looks late may see a few together), the
// rest right after the last dot, and the end right after the credit.
void expect_seen_as_printed(const std::vector<chunk> &shown, milliseconds ended,
                            timed_from from = timed_from::start,
                            const char *file = __builtin_FILE(), int line = __builtin_LINE());

// The suite refuses system calls four ways, one for each need. A seccomp
// filter (these below) where the kernel itself must refuse a call, for
// good, to a process and all it execs, the real program included. strace's
// fault injection (unit/check_busy_stdout_refused.sh) where only the first
// few calls are refused: a filter keeps no count. A function of the test's
// own in place of the C library's (clock_gettime and poll in
// unit/platform_posix_test.cpp and unreadable_clock_test.cpp,
// e2e/old_kernel_clock.cpp) where calls are counted or fail from the nth
// on, or are answered in the vDSO, out of a filter's reach. And on
// Windows, which has neither filters nor strace, the import of Sleep
// replaced (unit/pause_check.cpp).

// Makes clock_nanosleep and nanosleep fail with error from now on, for this
// process and what it execs. Returns false where that can't be done.
bool refuse_sleeps(int error);

// Makes poll and ppoll fail with error from now on, for this process and
// what it execs. Returns false where that can't be done.
bool refuse_polls(int error);

// Makes the system calls with 64-bit times of a 32-bit x86 program fail
// with error from now on, for what this process execs, as on a kernel that
// lacks them. Returns false where that can't be done.
bool refuse_32bit_time64_calls(int error);

// Makes each write to standard output fail with error from now on, for this
// process and what it execs. Returns false where that can't be done.
bool refuse_writes_to_stdout(int error);

#endif
