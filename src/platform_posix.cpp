// Large files are files even on 32-bit systems: without 64-bit offsets,
// fstat fails on a standard output past 2 GiB. And without a 64-bit time_t
// the monotonic clock can't be read once it is past 2^31 s (in a time
// namespace, say). CMakeLists.txt asks for both, in every build.

#include "platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long long ns_per_s = 1000000000;
constexpr long long ns_per_ms = 1000000;

int poll_ms(long long ms)
{
	return poll(nullptr, 0, ms > INT_MAX ? INT_MAX : static_cast<int>(ms));
}

// Waits ms from now, where the clock can't be read. A signal that wakes
// nanosleep leaves the time still to sleep; one that wakes poll leaves
// nothing to tell it by, so that poll starts over. Where even poll is
// refused the pause ends, rather than spin.
void sleep_without_clock(long long ms)
{
	timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000 * ns_per_ms)};
	int result = 0;
	do
		result = nanosleep(&left, &left);
	while (result != 0 && errno == EINTR);
	if (result == 0)
		return;
	while (poll_ms(ms) < 0 && errno == EINTR) {
	}
}

// Waits for the deadline in poll's whole milliseconds, rounded up, until it
// has passed; pause_ms is the whole pause. What was left at the last reading
// of the clock is waited without it where poll is refused, where the clock
// fails on the way, and where it shows more left than the whole pause: a
// clock that went back, as a 32-bit one does when it wraps past 2^31 s,
// would otherwise hold the pause for as long as it had gone back.
void poll_until(const timespec &deadline, long long pause_ms)
{
	long long ms = pause_ms;
	timespec now{};
	while (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
		const long long left =
		    ((static_cast<long long>(deadline.tv_sec) - now.tv_sec) * ns_per_s) +
		    (deadline.tv_nsec - now.tv_nsec);
		if (left <= 0)
			return;
		if (left > pause_ms * ns_per_ms)
			break;
		ms = (left + ns_per_ms - 1) / ns_per_ms;
		if (poll_ms(ms) < 0 && errno != EINTR)
			break;
	}
	sleep_without_clock(ms);
}

} // namespace

bool stdout_open()
{
	// A reader that has gone, or a file-size limit, must not end the run; the
	// write fails instead.
	static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
	static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
	struct stat status;
	return fstat(STDOUT_FILENO, &status) != 0 || S_ISCHR(status.st_mode);
}

long stdout_write(const char *data, std::size_t size)
{
	ssize_t written = 0;
	do
		written = write(STDOUT_FILENO, data, size);
	while (written < 0 && errno == EINTR);
	// A standard output left non-blocking by another program is only busy.
	if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
		return stdout_busy;
	return written;
}

bool stdout_wait()
{
	pollfd out{STDOUT_FILENO, POLLOUT, 0};
	int ready = 0;
	do
		ready = poll(&out, 1, -1);
	while (ready < 0 && errno == EINTR);
	return ready > 0;
}

const char *text_line_end()
{
	return "\n";
}

void sleep_ms(unsigned ms)
{
	// Sleeping to a deadline: a signal that wakes the sleep early can't
	// shorten the pause.
	timespec deadline{};
	if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) {
		sleep_without_clock(ms);
		return;
	}
	deadline.tv_sec += static_cast<time_t>(ms / 1000);
	deadline.tv_nsec += static_cast<long>(ms % 1000) * ns_per_ms;
	if (deadline.tv_nsec >= ns_per_s) {
		deadline.tv_sec += 1;
		deadline.tv_nsec -= ns_per_s;
	}
#ifndef NO_CLOCK_NANOSLEEP
	int error = 0;
	do
		error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
	while (error == EINTR);
	if (error == 0)
		return;
#endif
	// Where clock_nanosleep is missing or refused (a sandbox may do that).
	poll_until(deadline, ms);
}
