#include "console_writer.h"

#include "platform.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::size_t print_buffer_size = 4096;
// A standard output that the wait calls ready may still be busy (a FUSE file;
// a Windows pipe in no-wait mode or waiting for its reader, with nothing to
// wait on), and the wait may fail (a sandbox that refuses poll): between
// such tries a pause that doubles up to a cap keeps the waiting cheap.
constexpr unsigned busy_pause_first_ms = 1;
constexpr unsigned busy_pause_most_ms = 32;

char print_buffer[print_buffer_size];
std::size_t buffered;
bool on_char_device;

// Writes out and empties the buffer; a short write is followed by the rest,
// a busy standard output waited for, by the wait where it works and by the
// pauses where it doesn't. Returns false when a write fails, the bytes not
// yet written being lost.
bool flush_buffer()
{
	const char *next = print_buffer;
	std::size_t left = buffered;
	buffered = 0;
	// Before the next try at a busy output; none while the wait alone may do.
	unsigned pause_ms = 0;
	while (left > 0) {
		const long written = stdout_write(next, left);
		if (written == stdout_busy) {
			if (pause_ms == 0) {
				pause_ms = busy_pause_first_ms;
			} else {
				sleep_ms(pause_ms);
				pause_ms = std::min(pause_ms * 2, busy_pause_most_ms);
			}
			static_cast<void>(stdout_wait());
			continue;
		}
		// No progress counts as a failure, so a stuck device can't hang the run.
		if (written <= 0)
			return false;
		next += written;
		left -= static_cast<std::size_t>(written);
		pause_ms = 0;
	}
	return true;
}

bool put(char byte)
{
	if (buffered == print_buffer_size && !flush_buffer())
		return false;
	print_buffer[buffered++] = byte;
	return true;
}

bool put_line_end()
{
	for (const char *byte = text_line_end(); *byte != '\0'; ++byte) {
		if (!put(*byte))
			return false;
	}
	return true;
}

} // namespace

void console_open()
{
	on_char_device = stdout_open();
	buffered = 0;
}

int console_print(const char *message)
{
	int count = 0;
	for (const char *c = message; *c != '\0'; ++c, ++count) {
		if (!(*c == '\n' ? put_line_end() : put(*c)))
			return -1;
	}
	if (on_char_device)
		flush_buffer();
	return count;
}

void console_close()
{
	flush_buffer();
}
