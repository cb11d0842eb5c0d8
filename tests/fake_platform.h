// A standard output that the writer's tests script and watch, linked in place
// of the real platform.
#ifndef FAKE_PLATFORM_H
#define FAKE_PLATFORM_H

#include <cstddef>
#include <string>
#include <vector>

struct fake_stdout {
	bool char_device = true;
	std::string line_end = "\n";
	// How much one write takes: -1 fails it, 0 takes nothing, n at most n bytes.
	long accept = 1L << 30;
	std::vector<std::size_t> attempts; // the size offered to each write
	std::vector<std::string> writes;   // what each write took
};

extern fake_stdout fake;

// All that the writes took, in order.
std::string fake_output();

#endif
