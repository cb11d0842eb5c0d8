// Built for 32-bit Linux with the build's defines and run where the
// monotonic clock is past 2^31 s: each pause must still last its 200 ms.
// Timed by the boot-time clock, which stays small there.
#include "platform.h"

#include <cstdio>
#include <ctime>

namespace {

long long boot_time_ms()
{
	timespec t{};
	clock_gettime(CLOCK_BOOTTIME, &t);
	return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

} // namespace

int main()
{
	for (int pause = 1; pause <= 3; ++pause) {
		const long long start = boot_time_ms();
		sleep_ms(200);
		const long long slept = boot_time_ms() - start;
		if (slept < 200) {
			std::fprintf(stderr, "pause %d lasted %lld ms, not 200\n", pause, slept);
			return 1;
		}
	}
	return 0;
}
