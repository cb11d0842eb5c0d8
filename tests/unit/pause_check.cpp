// Built for Windows and run under Wine: the pause as the program makes it,
// timed by the performance counter, lasts at least its 200 ms, and never
// much more unless the machine is busy; a pause made too long is too long
// every time, the shortest too.
#include "platform.h"

#include <windows.h>

#include <cstdio>

int main()
{
	constexpr int pauses = 10;
	constexpr long long ms = 200;
	// Sleep and the counter's own ticks take less than this beyond the pause.
	constexpr long long shortest_at_most_ms = 204;
	LARGE_INTEGER frequency;
	QueryPerformanceFrequency(&frequency);
	const long long per_s = frequency.QuadPart;
	long long shortest = -1;
	for (int pause = 1; pause <= pauses; ++pause) {
		LARGE_INTEGER start;
		LARGE_INTEGER end;
		QueryPerformanceCounter(&start);
		sleep_ms(static_cast<unsigned>(ms));
		QueryPerformanceCounter(&end);
		const long long ticks = end.QuadPart - start.QuadPart;
		if (ticks * 1000 < ms * per_s) {
			std::fprintf(
			    stderr, "pause %d lasted %.3f ms by the counter, not 200\n", pause,
			    static_cast<double>(ticks) * 1000 / static_cast<double>(per_s));
			return 1;
		}
		if (shortest < 0 || ticks < shortest)
			shortest = ticks;
	}
	const double shortest_ms =
	    static_cast<double>(shortest) * 1000 / static_cast<double>(per_s);
	if (shortest * 1000 >= shortest_at_most_ms * per_s) {
		std::fprintf(stderr, "the shortest of %d pauses lasted %.3f ms: too long\n", pauses,
		             shortest_ms);
		return 1;
	}
	std::printf("the shortest of %d pauses lasted %.3f ms\n", pauses, shortest_ms);
	return 0;
}
