/*
 * Plays standard output and the pause from one shared script, fake: calls answer from its settings
 * and record themselves there, so each run needs a fresh fake_stdout.
 */
#include "fake_platform.h"

#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

fake_stdout fake;

std::string fake_output()
{
	std::string all;
	for (const auto &w : fake.writes)
		all += w;
	return all;
}

bool stdout_open()
{
	fake.busy_left = fake.busy_spells;
	return fake.char_device;
}

long stdout_write(const char *data, std::size_t size)
{
	if (fake.attempts.size() >= fake_attempts_at_most) {
		std::fprintf(stderr, "the writer made more than %zu writes: a runaway loop\n",
		             fake_attempts_at_most);
		std::abort();
	}
	fake.attempts.push_back(size);
	// Tested before this write's own answer replaces was_busy, so it counts a retry made without
	// stdout_wait.
	if (fake.was_busy)
		++fake.writes_while_busy;
	if (fake.busy_left > 0) {
		--fake.busy_left;
		++fake.busy_answers;
		fake.was_busy = true;
		return stdout_busy;
	}
	fake.was_busy = false;
	if (fake.accept < 0)
		return -1;
	const auto taken = std::min(size, static_cast<std::size_t>(fake.accept));
	if (taken > 0) {
		fake.writes.emplace_back(data, taken);
		// With busy_spells 2 the answers run busy, busy, taken, busy, busy, taken; a write taking
		// nothing starts no new spell.
		fake.busy_left = fake.busy_spells;
	}
	return static_cast<long>(taken);
}

bool stdout_wait()
{
	++fake.waits;
	fake.was_busy = false;
	return fake.wait_works;
}

const char *text_line_end()
{
	return fake.line_end.c_str();
}

void sleep_ms(unsigned ms)
{
	fake.sleeps.push_back(ms);
	// A running total, not the bytes since the last sleep.
	fake.written_before_sleep.push_back(fake_output().size());
}
