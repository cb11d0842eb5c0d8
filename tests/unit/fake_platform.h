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
	// How many times in a row a write finds standard output busy, each time
	// after it has taken something (and at first); 0 never.
	int busy_spells = 0;
	// Whether stdout_wait can tell when standard output takes more.
	bool wait_works = true;
	std::vector<std::size_t> attempts; // the size offered to each write
	std::vector<std::string> writes;   // what each write took
	int busy_answers = 0;              // writes answered with stdout_busy
	int waits = 0;                     // calls of stdout_wait
	int writes_while_busy = 0;         // writes made after busy without a wait
	std::vector<unsigned> sleeps;      // the ms of each sleep_ms
	// The bytes that the writes had taken at each sleep_ms.
	std::vector<std::size_t> written_before_sleep;

	int busy_left = 0;     // of the current spell
	bool was_busy = false; // the last write was answered busy, and no wait since
};

extern fake_stdout fake;

// A writer that loops on a write taking nothing must fail its test at once
// rather than record attempts until the machine runs out of memory.
constexpr std::size_t fake_attempts_at_most = 100000;

// All that the writes took, in order.
std::string fake_output();

#endif
