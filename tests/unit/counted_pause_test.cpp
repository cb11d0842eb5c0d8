// The pause where the sleep may end early, as Windows's Sleep does: timed
// by a counter, which a fake sleep here moves on as a timer that ticks
// every tick_ns would, and topped up with more sleep until the whole pause
// has passed by it; never a busy loop.
#include "counted_pause.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake clock, in ns, and the counter's ticks a second.
long long now_ns;
long long ticks_per_s;
// The timer tick; a sleep ends on one, and how early it may end.
long long tick_ns;
enum class ends { on_time, a_tick_early, on_the_tick_before };
ends sleep_ends;
std::vector<unsigned> sleeps;

long long counter()
{
	// Whole ticks of the counter, as QueryPerformanceCounter gives them.
	return now_ns * ticks_per_s / 1000000000;
}

void fake_sleep(unsigned ms)
{
	sleeps.push_back(ms);
	const long long asked = now_ns + ms * 1000000LL;
	long long end = asked;
	if (sleep_ends != ends::on_time) {
		// The last tick before the time asked, but never sooner than the
		// next tick after now: no sleep returns at once.
		end = asked / tick_ns * tick_ns;
		if (sleep_ends == ends::a_tick_early && end == asked)
			end -= tick_ns;
		if (end <= now_ns)
			end = (now_ns / tick_ns + 1) * tick_ns;
	}
	now_ns = end;
}

TEST(CountedPause, LastsTheWholePauseByTheCounterWhereTheSleepEndsEarly)
{
	const struct {
		const char *what;
		long long ticks_per_s;
		long long tick_ns;
		ends sleep_ends;
		long long start_ns;
		unsigned ms;
		std::vector<unsigned> sleeps;
	} cases[] = {
	    {"a sleep on time", 10000000, 15625000, ends::on_time, 0, 200, {200}},
	    // Sleep(200) back after 12 ticks, 187.5 ms: 12.5 ms more, rounded up.
	    {"a sleep that ends on the tick before",
	     10000000,
	     15625000,
	     ends::on_the_tick_before,
	     0,
	     200,
	     {200, 13}},
	    {"a sleep that ends a tick early, started mid-tick",
	     10000000,
	     15625000,
	     ends::a_tick_early,
	     7000000,
	     200,
	     {200, 4}},
	    {"a counter of 3579545 ticks a second",
	     3579545,
	     15625000,
	     ends::on_the_tick_before,
	     1000,
	     200,
	     {200, 13}},
	    {"a 1 ms timer", 10000000, 1000000, ends::a_tick_early, 0, 200, {200, 1}},
	    {"a pause of a second and a half",
	     10000000,
	     15625000,
	     ends::a_tick_early,
	     0,
	     1500,
	     {1500, 16}},
	    {"a pause of 1 ms", 10000000, 15625000, ends::on_the_tick_before, 3000000, 1, {1}},
	};
	for (const auto &c : cases) {
		now_ns = c.start_ns;
		ticks_per_s = c.ticks_per_s;
		tick_ns = c.tick_ns;
		sleep_ends = c.sleep_ends;
		sleeps.clear();
		const long long start = counter();

		counted_pause(c.ms, c.ticks_per_s, counter, fake_sleep);

		EXPECT_GE((counter() - start) * 1000, c.ms * c.ticks_per_s)
		    << c.what << ": shorter than the pause by the counter";
		EXPECT_EQ(sleeps, c.sleeps) << c.what;
	}
}

} // namespace
