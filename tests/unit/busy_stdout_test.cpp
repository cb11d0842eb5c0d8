// The writer on the POSIX platform, where standard output refuses writes as
// busy (EAGAIN) while poll calls it ready, as a FUSE file may: the writer
// waits for it as long as that lasts, without burning the processor.
#include "console_writer.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A spin takes the whole of that second and a half; a writer that waits
// takes next to none of it, however busy the machine.
TEST(StdoutBusy, WhilePollCallsItReadyTheWriterWaitsWithoutSpinning)
{
	enum { no_filter = 1, gave_up };
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// A character device, so that the print is written before it returns.
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		if (!refuse_writes_to_stdout(EAGAIN))
			_exit(no_filter);
		console_open();
		console_print("Running tests...");
		_exit(gave_up);
	}
	usleep(1500000);
	kill(child, SIGKILL);
	int status = 0;
	rusage usage{};
	ASSERT_EQ(wait4(child, &status, 0, &usage), child);
	if (WIFEXITED(status) && WEXITSTATUS(status) == no_filter)
		GTEST_SKIP() << "no seccomp filter here";
	EXPECT_TRUE(WIFSIGNALED(status)) << "the writer should still be waiting";
	const long long cpu_us =
	    (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
	    usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
	EXPECT_LT(cpu_us, 100000) << "µs of processor time in 1.5 s of waiting: a spin";
}

} // namespace
