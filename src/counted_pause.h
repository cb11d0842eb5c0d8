// The pause where the sleep may end early: Windows's Sleep waits in whole
// timer ticks (15.625 ms by default) and may return up to a tick before the
// time asked. The pause is timed by a counter instead, and what it shows is
// still left is slept again.
#ifndef COUNTED_PAUSE_H
#define COUNTED_PAUSE_H

// Blocks for at least ms milliseconds by counter, which counts ticks_per_s
// ticks a second: sleeps ms with sleep, then, as long as the counter shows
// time left, that time again, rounded up to whole milliseconds.
inline void counted_pause(unsigned ms, long long ticks_per_s, long long (*counter)(),
                          void (*sleep)(unsigned))
{
	const long long start = counter();
	// The ticks of the whole pause, rounded up.
	const long long ticks =
	    (ms / 1000 * ticks_per_s) + (((ms % 1000 * ticks_per_s) + 999) / 1000);
	unsigned left = ms;
	for (;;) {
		sleep(left);
		const long long gone = counter() - start;
		if (gone >= ticks)
			return;
		// Never more than the whole pause, whatever the counter says.
		const long long more = (((ticks - gone) * 1000) + ticks_per_s - 1) / ticks_per_s;
		left = more < ms ? static_cast<unsigned>(more) : ms;
	}
}

#endif
