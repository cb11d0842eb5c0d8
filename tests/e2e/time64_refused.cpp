// Runs a 32-bit x86 program with its system calls of 64-bit times refused
// (ENOSYS), as on a kernel that lacks them; with no program, prints the
// monotonic clock's seconds, for a time namespace to be set from.
// Usage: time64_refused [PROGRAM [ARGS...]]
#include "run.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <unistd.h>

int main(int argc, char **argv)
{
	if (argc < 2) {
		timespec now{};
		clock_gettime(CLOCK_MONOTONIC, &now);
		std::printf("%lld\n", static_cast<long long>(now.tv_sec));
		return 0;
	}
	if (!refuse_32bit_time64_calls(ENOSYS)) {
		std::fprintf(stderr, "no seccomp filter here\n");
		return 77;
	}
	execv(argv[1], argv + 1);
	std::perror(argv[1]);
	return 127;
}
