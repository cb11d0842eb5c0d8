// The writer on the POSIX platform, where standard output refuses writes as
// busy (EAGAIN) while poll calls it ready, as a FUSE file may: the writer
// waits for it as long as that lasts, without burning the processor.
#include "child.h"
#include "console_writer.h"
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A spin takes the whole of that second and a half; a writer that waits
// takes next to none of it, however busy the machine.
TEST(StdoutBusy, WhilePollCallsItReadyTheWriterWaitsWithoutSpinning)
{
	enum { no_filter = 1, gave_up };
	const pid_t child = start_child([] {
		// A character device, so that the print is written before it returns.
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		if (!refuse_writes_to_stdout(EAGAIN))
			return int{no_filter};
		console_open();
		console_print(banner);
		return int{gave_up};
	});
	ASSERT_GE(child, 0);
	const child_end end = wait_for_child(child, std::chrono::steady_clock::now() +
	                                                std::chrono::milliseconds(1500));
	if (exit_status(end) == no_filter)
		GTEST_SKIP() << "no seccomp filter here";
	EXPECT_FALSE(end.ended) << "the writer should still be waiting";
	const rusage &usage = end.usage;
	const long long cpu_us =
	    (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000 +
	    usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
	EXPECT_LT(cpu_us, 100000) << "µs of processor time in 1.5 s of waiting: a spin";
}

} // namespace
