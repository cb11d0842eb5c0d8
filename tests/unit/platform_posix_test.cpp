// The POSIX platform: the pause, telling a character device, writes that
// fail or must wait.
#include "child.h"
#include "platform.h"
#include "run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Every poll and every read of the clock of the process is counted on its
// way to the C library's: the platform's, in platform_posix.cpp, come here,
// as this program defines its own (at the end of this file). This file
// leaves <poll.h> out, which may define poll inline.
struct pollfd;
extern "C" int poll(pollfd *fds, unsigned long count, int timeout);

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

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

volatile std::sig_atomic_t alarms;

// However busy the machine, a timer every 30 ms goes off at least once in a
// pause of 200 ms; if the process isn't run meanwhile, its alarms merge
// into one, so no more than one is counted on.
TEST(Sleep, ASignalThatWakesItDoesNotShortenThePause)
{
	struct sigaction action = {};
	action.sa_handler = [](int) { alarms = alarms + 1; };
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0; // no SA_RESTART: the sleep is woken with EINTR
	ASSERT_EQ(sigaction(SIGALRM, &action, nullptr), 0);
	alarms = 0;
	itimerval every_30ms{{0, 30000}, {0, 30000}};
	ASSERT_EQ(setitimer(ITIMER_REAL, &every_30ms, nullptr), 0);

	const auto slept = timed_sleep(200);

	itimerval off{};
	setitimer(ITIMER_REAL, &off, nullptr);
	EXPECT_GE(alarms, 1) << "the signal should have woken the sleep";
	EXPECT_GE(slept.count(), 200);
}

// The polls and the clock reads made since they were last set to 0; see
// poll and clock_gettime below.
std::atomic<int> polls_made{0};
std::atomic<int> clock_reads{0};

// A sandbox may refuse the sleeps, poll, or both. Where a way to wait is
// left, each pause still lasts; where none is, it ends; either way it is
// made of a handful of calls, never a spin. A spin shows in the calls it
// makes over and over (polls that come back at once, such as a wait rounded
// down to 0 ms for the last fraction of a millisecond, or reads of the
// clock until the deadline), which no load on the machine adds to. Tried in
// a child, whose calls are refused for real.
TEST(Sleep, WhereTheSleepOrPollIsRefusedItLastsWhileItCanAndNeverSpins)
{
	enum {
		slept = 0,
		too_short,
		polled_too_often,
		read_the_clock_too_often,
		not_refused,
		no_filter
	};
	constexpr int pauses = 20;
	constexpr int polls_a_pause_at_most = 3;
	// One as the pause starts, one after each poll.
	constexpr int clock_reads_a_pause_at_most = polls_a_pause_at_most + 1;
	const struct {
		const char *what;
		bool sleeps_refused;
		bool polls_refused;
		int error;
		bool lasts; // there is still a way to wait
	} cases[] = {
	    {"the sleeps refused, ENOSYS", true, false, ENOSYS, true},
	    {"the sleeps refused, EPERM", true, false, EPERM, true},
	    {"poll and ppoll refused", false, true, ENOSYS, true},
	    {"the sleeps, poll and ppoll refused", true, true, ENOSYS, false},
	};
	for (const auto &c : cases) {
		const pid_t child = start_child([&c] {
			if ((c.sleeps_refused && !refuse_sleeps(c.error)) ||
			    (c.polls_refused && !refuse_polls(c.error)))
				return int{no_filter};
			const timespec tick{0, 1000000};
			if (c.sleeps_refused &&
			    clock_nanosleep(CLOCK_MONOTONIC, 0, &tick, nullptr) != c.error)
				return int{not_refused};
			if (c.polls_refused && (poll(nullptr, 0, 0) == 0 || errno != c.error))
				return int{not_refused};
			for (int pause = 0; pause < pauses; ++pause) {
				const auto start = steady_clock::now();
				polls_made = 0;
				clock_reads = 0;
				sleep_ms(10);
				const int polls = polls_made;
				const int reads = clock_reads;
				if (c.lasts && steady_clock::now() - start < milliseconds(10))
					return int{too_short};
				if (polls > polls_a_pause_at_most)
					return int{polled_too_often};
				if (reads > clock_reads_a_pause_at_most)
					return int{read_the_clock_too_often};
			}
			return int{slept};
		});
		ASSERT_GE(child, 0);
		// Well after 20 pauses of 10 ms, however slow.
		const int status =
		    exit_status(wait_for_child(child, steady_clock::now() + seconds(10)));
		ASSERT_GE(status, 0) << c.what << ": the pauses never ended";
		if (status == no_filter)
			GTEST_SKIP() << "no seccomp filter here";
		ASSERT_LT(status, no_filter) << c.what;
		const char *what[] = {"slept", "too short", "polled too often",
		                      "read the clock too often", "not refused"};
		EXPECT_EQ(std::string(what[status]), "slept") << c.what;
	}
}

// Makes fd standard output, -1 for none, until put_back_stdout(the result).
int swap_stdout(int fd)
{
	std::fflush(stdout);
	const int saved = dup(STDOUT_FILENO);
	if (fd < 0)
		close(STDOUT_FILENO);
	else
		dup2(fd, STDOUT_FILENO);
	return saved;
}

void put_back_stdout(int saved)
{
	dup2(saved, STDOUT_FILENO);
	close(saved);
}

// Runs stdout_open with fd as standard output, -1 for none.
bool classify(int fd)
{
	const int saved = swap_stdout(fd);
	const bool char_device = stdout_open();
	put_back_stdout(saved);
	return char_device;
}

TEST(StdoutOpen, TellsACharacterDevice)
{
	char file_name[] = "/tmp/mocktest-platform-XXXXXX";
	const int file = mkstemp(file_name);
	ASSERT_GE(file, 0);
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
	// Past 2 GiB, where 32-bit file offsets no longer reach; sparse, appended to.
	char large_name[] = "/tmp/mocktest-platform-XXXXXX";
	const int large = mkstemp(large_name);
	ASSERT_GE(large, 0);
	ASSERT_EQ(ftruncate(large, 3LL << 30), 0);
	const int large_appended = open(large_name, O_WRONLY | O_APPEND);
	unlink(large_name);
	ASSERT_GE(large_appended, 0);

	const struct {
		const char *what;
		int fd;
		bool char_device;
	} cases[] = {
	    {"a regular file", file, false},
	    {"a pipe", pipe_ends[1], false},
	    {"a socket", sockets[0], false},
	    {"a terminal", slave, true},
	    {"/dev/null", null, true},
	    {"no standard output", -1, true},
	    {"a file past 2 GiB, appended to", large_appended, false},
	};
	for (const auto &c : cases)
		EXPECT_EQ(classify(c.fd), c.char_device) << c.what;

	for (const int fd : {file, pipe_ends[0], pipe_ends[1], sockets[0], sockets[1], master,
	                     slave, null, large, large_appended})
		close(fd);
}

TEST(StdoutOpen, AWriteIntoABrokenPipeFailsInsteadOfEndingTheProcess)
{
	std::signal(SIGPIPE, SIG_DFL);
	int pipe_ends[2];
	ASSERT_EQ(pipe(pipe_ends), 0);
	close(pipe_ends[0]);

	const int saved = swap_stdout(pipe_ends[1]);
	stdout_open();
	const long written = stdout_write("x", 1);
	const int error = errno;
	put_back_stdout(saved);
	close(pipe_ends[1]);

	EXPECT_EQ(written, -1);
	EXPECT_EQ(error, EPIPE);
}

// A file-size limit is a write failure like a full disk, not the end of the
// process. Tried in a child, whose limit it is.
TEST(StdoutOpen, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
	char file_name[] = "/tmp/mocktest-platform-XXXXXX";
	const int file = mkstemp(file_name);
	ASSERT_GE(file, 0);
	unlink(file_name);
	const pid_t child = start_child([file] {
		std::signal(SIGXFSZ, SIG_DFL);
		const rlimit limit{4, 4};
		setrlimit(RLIMIT_FSIZE, &limit);
		dup2(file, STDOUT_FILENO);
		stdout_open();
		const bool cut_short = stdout_write("abcdef", 6) == 4;
		const bool failed = stdout_write("ef", 2) == -1 && errno == EFBIG;
		return cut_short && failed ? 0 : 1;
	});
	ASSERT_GE(child, 0);
	const child_end end = wait_for_child(child, steady_clock::now() + seconds(10));
	close(file);
	ASSERT_TRUE(end.ended) << "the writes never ended";
	EXPECT_TRUE(WIFEXITED(end.status)) << "ended by signal " << WTERMSIG(end.status);
	EXPECT_EQ(exit_status(end), 0) << "the write should take 4 bytes, then fail with EFBIG";
}

volatile std::sig_atomic_t wait_alarms;

// A full non-blocking pipe is busy, not failing; the wait for it lasts until
// the reader takes something, however often a signal interrupts it, and is
// one poll a signal.
TEST(StdoutWrite, AFullNonBlockingPipeIsBusyUntilItIsRead)
{
	int pipe_ends[2];
	ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK), 0);
	const std::string filler(4096, '#');
	while (write(pipe_ends[1], filler.data(), filler.size()) > 0) {
	}
	const int saved = swap_stdout(pipe_ends[1]);

	const long busy = stdout_write("x", 1);
	struct sigaction action = {};
	action.sa_handler = [](int) { wait_alarms = wait_alarms + 1; };
	sigemptyset(&action.sa_mask);
	sigaction(SIGALRM, &action, nullptr);
	itimerval every_30ms{{0, 30000}, {0, 30000}};
	setitimer(ITIMER_REAL, &every_30ms, nullptr);
	const auto start = steady_clock::now();
	wait_alarms = 0;
	polls_made = 0;
	std::thread reader([&] {
		std::this_thread::sleep_for(milliseconds(300));
		std::string drained(65536, '\0');
		while (read(pipe_ends[0], drained.data(), drained.size()) > 0) {
		}
	});
	const bool waited = stdout_wait();
	const int polls = polls_made;
	const auto waited_for =
	    std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
	itimerval off{};
	setitimer(ITIMER_REAL, &off, nullptr);
	reader.join();
	const long written = stdout_write("x", 1);
	put_back_stdout(saved);
	close(pipe_ends[0]);
	close(pipe_ends[1]);

	EXPECT_EQ(busy, stdout_busy);
	EXPECT_TRUE(waited);
	EXPECT_GE(waited_for, 300) << "the wait must last until the pipe is read";
	EXPECT_GE(wait_alarms, 1) << "the signal should have interrupted the wait";
	// One poll, and one more for each time a signal interrupts it; polls
	// that come back at once, over and over, are a spin.
	EXPECT_LE(polls, wait_alarms + 1) << "polls in the wait";
	EXPECT_EQ(written, 1);
}

} // namespace

extern "C" int poll(pollfd *fds, unsigned long count, int timeout)
{
	using poll_function = int (*)(pollfd *, unsigned long, int);
	static const auto real = reinterpret_cast<poll_function>(dlsym(RTLD_NEXT, "poll"));
	++polls_made;
	return real(fds, count, timeout);
}

extern "C" int clock_gettime(clockid_t clock, timespec *time) noexcept
{
	using clock_function = int (*)(clockid_t, timespec *);
	static const auto real =
	    reinterpret_cast<clock_function>(dlsym(RTLD_NEXT, "clock_gettime"));
	++clock_reads;
	return real(clock, time);
}
