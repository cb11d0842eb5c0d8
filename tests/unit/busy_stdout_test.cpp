// The writer on the POSIX platform, where standard output refuses writes as
// busy (EAGAIN) while poll calls it ready, as a FUSE file may: the writer
// waits for it as long as that lasts, without burning the processor.
#include "console_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Makes each write to standard output fail with error from now on, for this
// process. Returns false where that can't be done.
bool refuse_writes_to_stdout(int error)
{
#if defined(__x86_64__)
	constexpr std::uint32_t arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
	constexpr std::uint32_t arch = AUDIT_ARCH_AARCH64;
#else
	constexpr std::uint32_t arch = 0;
#endif
	if (arch == 0)
		return false;
	const auto refusal =
	    SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA);
	sock_filter program[] = {
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    // The low half of the first argument, the descriptor, on these
	    // little-endian machines.
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    BPF_STMT(BPF_RET | BPF_K, refusal),
	};
	sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
	return prctl(PR_SET_NO_NEW_PRIVS, 1UL, 0UL, 0UL, 0UL) == 0 &&
	       prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0UL, 0UL) == 0;
}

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
