/*
 * Stands in for the platform's standard output: each write's offered size is recorded, even when
 * the write fails, but only the accepted bytes are kept.
 */
#include "fake_platform.h"

#include "platform.h"

#include <algorithm>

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
	return fake.char_device;
}

long stdout_write(const char *data, std::size_t size)
{
	fake.attempts.push_back(size);
	if (fake.accept < 0)
		return -1;
	// With accept at 3, a write of 5 bytes keeps 3.
	const auto taken = std::min(size, static_cast<std::size_t>(fake.accept));
	if (taken > 0)
		fake.writes.emplace_back(data, taken);
	return static_cast<long>(taken);
}

const char *text_line_end()
{
	return fake.line_end.c_str();
}
