// The pause where the monotonic clock can't be read, as in a sandbox that
// refuses clock_gettime or a 32-bit time_t past 2^31 s: it still lasts its
// time, and still ends. clock_gettime, defined here, takes the place of the
// C library's in this program and fails on demand.
#include "child.h"
#include "platform.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <ctime>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// How many more reads of the clock work; -1 for all of them.
int clock_reads_left = -1;

long long real_ns(clockid_t clock)
{
	timespec t{};
	syscall(SYS_clock_gettime, clock, &t);
	return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *time) noexcept
{
	if (clock_reads_left == 0) {
		errno = EPERM;
		return -1;
	}
	if (clock_reads_left > 0)
		--clock_reads_left;
	return static_cast<int>(syscall(SYS_clock_gettime, clock, time));
}

namespace {

enum outcome { slept, too_short, spun, no_filter, never_ended, other };

void wake(int) {}

// How the child ended, by deadline: past it, it waits forever.
outcome outcome_of(pid_t child, std::chrono::steady_clock::time_point deadline)
{
	const child_end end = wait_for_child(child, deadline);
	if (!end.ended)
		return never_ended;
	const int status = exit_status(end);
	if (status < 0 || status > never_ended)
		return other;
	return static_cast<outcome>(status);
}

TEST(SleepWithoutClock, StillLastsTheTimeAskedAndEnds)
{
	const struct {
		const char *what;
		int clock_reads; // that work, from the start of the pause
		bool refuse_sleeps;
		bool signals;
	} cases[] = {
	    {"the clock refused", 0, false, false},
	    {"the clock refused, signals waking the sleep", 0, false, true},
	    {"the clock and the sleeps refused", 0, true, false},
	    {"the clock lost during the pause, the sleeps refused", 1, true, false},
	};
	// Each in a child, whose sleeps may be refused for real; side by side.
	pid_t children[std::size(cases)];
	for (std::size_t i = 0; i < std::size(cases); ++i) {
		const auto &c = cases[i];
		const pid_t child = start_child([&c] {
			if (c.refuse_sleeps && !refuse_sleeps(ENOSYS))
				return int{no_filter};
			if (c.signals) {
				struct sigaction action = {};
				action.sa_handler = wake;
				sigemptyset(&action.sa_mask);
				sigaction(SIGALRM, &action, nullptr);
				itimerval every_30ms{{0, 30000}, {0, 30000}};
				setitimer(ITIMER_REAL, &every_30ms, nullptr);
			}
			const long long cpu_before = real_ns(CLOCK_PROCESS_CPUTIME_ID);
			const long long start = real_ns(CLOCK_MONOTONIC);
			clock_reads_left = c.clock_reads;
			sleep_ms(200);
			clock_reads_left = -1;
			if (real_ns(CLOCK_MONOTONIC) - start < 200000000)
				return int{too_short};
			return int{real_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_before > 50000000
			               ? spun
			               : slept};
		});
		ASSERT_GE(child, 0);
		children[i] = child;
	}
	// Well after any slow pause would have ended.
	const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	std::size_t unfiltered = 0;
	for (std::size_t i = 0; i < std::size(cases); ++i) {
		const outcome o = outcome_of(children[i], give_up);
		const char *said[] = {"slept", "too short", "spun", "", "never ended", "failed"};
		if (o == no_filter)
			++unfiltered;
		else
			EXPECT_EQ(std::string(said[o]), "slept") << cases[i].what;
	}
	// Where the system takes no seccomp filter, the cases that refuse the
	// sleeps can't be made.
	if (unfiltered > 0)
		GTEST_SKIP() << "no seccomp filter here, for " << unfiltered << " of the cases";
}

} // namespace
