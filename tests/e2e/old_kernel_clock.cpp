// Linked into a 32-bit x86 build in place of the C library's clock reading:
// the clock is read as the C library reads it on a kernel whose vDSO has no
// 64-bit clock, by the system call clock_gettime64, and where that is
// missing (ENOSYS), by the 32-bit clock_gettime, whose seconds wrap past
// 2^31. A seccomp filter can then refuse the 64-bit call, as an old kernel
// or a sandbox does, which it can't do to a read in the vDSO.
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int __clock_gettime64(clockid_t clock, timespec *time) // NOLINT
{
	if (syscall(SYS_clock_gettime64, clock, time) == 0)
		return 0;
	if (errno != ENOSYS)
		return -1;
	std::int32_t old[2];
	if (syscall(SYS_clock_gettime, clock, old) != 0)
		return -1;
	time->tv_sec = old[0];
	time->tv_nsec = old[1];
	return 0;
}
