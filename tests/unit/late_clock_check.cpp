// Built for 32-bit Linux with the build's defines and run where the
// monotonic clock is past 2^31 s: each pause must still last its time.
// Timed by the boot-time clock, which stays small there.
#include "platform.h"
#include "texts.h"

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
		sleep_ms(pause_ms);
		const long long slept = boot_time_ms() - start;
		if (slept < pause_ms) {
			std::fprintf(stderr, "pause %d lasted %lld ms, not %d\n", pause, slept,
			             pause_ms);
			return 1;
		}
	}
	return 0;
}
