// Built for Windows and run under Wine: the pause as the platform makes it,
// timed by the performance counter. It lasts at least its pause, and never
// much more unless the machine is busy: a pause made too long is too long
// every time, the shortest too. Wine's Sleep doesn't end early, as Windows's
// may, by up to a timer tick; the platform's calls of Sleep come here and
// can be made to, and the pause must still last.
#include "platform.h"
#include "texts.h"

#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

bool sleep_ends_early;

// Sleep as on Windows with its 15.625 ms tick, at its earliest: a tick
// before the time asked, but never at once.
void WINAPI early_sleep(DWORD ms)
{
	constexpr DWORD tick_ms = 16;
	SleepEx(sleep_ends_early ? (ms > tick_ms ? ms - tick_ms : 1) : ms, FALSE);
}

} // namespace

// Where platform_windows.cpp finds Sleep, in place of kernel32's.
extern "C" {
void(WINAPI *__imp_Sleep)(DWORD) = early_sleep; // NOLINT
}

int main()
{
	constexpr int pauses = 10;
	constexpr long long ms = pause_ms;
	// A pause made a timer tick (16 ms) too long is so every time, the
	// shortest too; a busy machine alone makes even the shortest of ten
	// late by less (10 ms seen on two cores running the whole suite).
	constexpr long long shortest_at_most_ms = ms + 15;
	LARGE_INTEGER frequency;
	QueryPerformanceFrequency(&frequency);
	const long long per_s = frequency.QuadPart;
	const auto in_ms = [per_s](long long ticks) {
		return static_cast<double>(ticks) * 1000 / static_cast<double>(per_s);
	};
	for (const bool early : {false, true}) {
		sleep_ends_early = early;
		const char *what = early ? "where Sleep ends a tick early" : "with Wine's Sleep";
		long long shortest = -1;
		for (int pause = 1; pause <= pauses; ++pause) {
			LARGE_INTEGER start;
			LARGE_INTEGER end;
			QueryPerformanceCounter(&start);
			sleep_ms(static_cast<unsigned>(ms));
			QueryPerformanceCounter(&end);
			const long long ticks = end.QuadPart - start.QuadPart;
			if (ticks * 1000 < ms * per_s) {
				std::fprintf(stderr, "%s, pause %d lasted %.3f ms by the counter\n",
				             what, pause, in_ms(ticks));
				return 1;
			}
			if (shortest < 0 || ticks < shortest)
				shortest = ticks;
		}
		if (shortest * 1000 >= shortest_at_most_ms * per_s) {
			std::fprintf(stderr,
			             "%s, the shortest of %d pauses lasted %.3f ms: too long\n",
			             what, pauses, in_ms(shortest));
			return 1;
		}
		std::printf("%s, the shortest of %d pauses lasted %.3f ms\n", what, pauses,
		            in_ms(shortest));
	}
	return 0;
}
