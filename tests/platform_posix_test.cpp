// The POSIX platform: the pause, telling a character device, a broken pipe.
#include "platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Times one pause on the steady clock, which a change of the wall time can't move. The cast drops
// the fraction, so a pause of 199.9 ms counts as 199 and fails a floor of 200.
milliseconds timed_sleep(unsigned ms)
{
	const auto start = steady_clock::now();
	sleep_ms(ms);
	return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
}

TEST(Sleep, LastsAtLeastTheTimeAsked)
{
	for (const unsigned ms : {1U, 200U, 1000U}) {
		const auto slept = timed_sleep(ms);
		EXPECT_GE(slept.count(), ms);
		EXPECT_LT(slept.count(), ms + 1000) << "far too long";
	}
}

// The handler writes this while the test may be anywhere in its code, so it has the one plain type
// the standard lets a signal handler set.
volatile std::sig_atomic_t alarms;

TEST(Sleep, ASignalThatWakesItDoesNotShortenThePause)
{
	struct sigaction action {};
	action.sa_handler = [](int) { alarms = alarms + 1; };
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0; // no SA_RESTART: the sleep is woken with EINTR
	ASSERT_EQ(sigaction(SIGALRM, &action, nullptr), 0);
	// First after 30 ms, then every 30 ms: about six signals fall within a pause of 200 ms, so
	// asking for three leaves room for late ones.
	itimerval every_30ms{{0, 30000}, {0, 30000}};
	ASSERT_EQ(setitimer(ITIMER_REAL, &every_30ms, nullptr), 0);

	const auto slept = timed_sleep(200);

	// A zero timer disarms it, before later tests can be interrupted.
	itimerval off{};
	setitimer(ITIMER_REAL, &off, nullptr);
	EXPECT_GE(alarms, 3) << "the signal should have woken the sleep";
	EXPECT_GE(slept.count(), 200);
}

// Runs stdout_open with fd as standard output, -1 for none.
bool classify(int fd)
{
	// Text still buffered here would otherwise be written to the descriptor under test.
	std::fflush(stdout);
	const int saved = dup(STDOUT_FILENO);
	if (fd < 0)
		close(STDOUT_FILENO);
	else
		dup2(fd, STDOUT_FILENO);
	const bool char_device = stdout_open();
	// Back in place before the caller's expectation can print a failure.
	dup2(saved, STDOUT_FILENO);
	close(saved);
	return char_device;
}

TEST(StdoutOpen, TellsACharacterDevice)
{
	char file_name[] = "/tmp/mocktest-platform-XXXXXX";
	const int file = mkstemp(file_name);
	ASSERT_GE(file, 0);
	// The open descriptor keeps the nameless file alive until it is closed.
	unlink(file_name);
	int pipe_ends[2];
	ASSERT_EQ(pipe(pipe_ends), 0);
	int sockets[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
	int master = -1;
	int slave = -1;
	ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
	const int null = open("/dev/null", O_WRONLY);
	ASSERT_GE(null, 0);

	const struct {
		const char *what;
		int fd;
		bool char_device;
	} cases[] = {
	    {"a regular file", file, false}, {"a pipe", pipe_ends[1], false},
	    {"a socket", sockets[0], false}, {"a terminal", slave, true},
	    {"/dev/null", null, true},       {"no standard output", -1, true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(classify(c.fd), c.char_device) << c.what;

	for (const int fd :
	     {file, pipe_ends[0], pipe_ends[1], sockets[0], sockets[1], master, slave, null})
		close(fd);
}

TEST(StdoutOpen, AWriteIntoABrokenPipeFailsInsteadOfEndingTheProcess)
{
	// By default this signal ends the process, so the test gets past the write only if the
	// platform code prevents that.
	std::signal(SIGPIPE, SIG_DFL);
	int pipe_ends[2];
	ASSERT_EQ(pipe(pipe_ends), 0);
	// With no read end left, a write gives EPIPE.
	close(pipe_ends[0]);

	std::fflush(stdout);
	const int saved = dup(STDOUT_FILENO);
	dup2(pipe_ends[1], STDOUT_FILENO);
	stdout_open();
	const long written = stdout_write("x", 1);
	// Kept at once, as the calls that restore standard output may change errno.
	const int error = errno;
	dup2(saved, STDOUT_FILENO);
	close(saved);
	close(pipe_ends[1]);

	EXPECT_EQ(written, -1);
	EXPECT_EQ(error, EPIPE);
}

} // namespace
