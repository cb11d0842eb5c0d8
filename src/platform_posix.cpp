#include "platform.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
namespace {

// Wake-ups at the deadline itself rather than up to 50 us after it, Linux's
// default slack: a run has 100 of them, and the slack adds to its drift.
[[maybe_unused]] const bool exact_wakeups = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;

} // namespace
#endif

bool stdout_open()
{
	// A reader that has gone must not end the run; the write fails instead.
	static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
	struct stat status;
	return fstat(STDOUT_FILENO, &status) != 0 || S_ISCHR(status.st_mode);
}

long stdout_write(const char *data, std::size_t size)
{
	ssize_t written = 0;
	do
		written = write(STDOUT_FILENO, data, size);
	while (written < 0 && errno == EINTR);
	return written;
}

const char *text_line_end()
{
	return "\n";
}

void sleep_ms(unsigned ms)
{
	// Sleeping to a deadline: a signal that wakes the sleep early can't
	// shorten the pause.
	constexpr long ns_per_s = 1000000000;
	timespec deadline{};
	clock_gettime(CLOCK_MONOTONIC, &deadline);
	deadline.tv_sec += static_cast<time_t>(ms / 1000);
	deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000;
	if (deadline.tv_nsec >= ns_per_s) {
		deadline.tv_sec += 1;
		deadline.tv_nsec -= ns_per_s;
	}
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
	}
}
