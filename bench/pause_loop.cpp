// The floor for a run's CPU time: the run's pauses and the same writes as a
// run, with nothing else, and the run's status at the end: on a character
// device each piece is written at once, 104 writes; elsewhere the whole text
// in one write at the end. The texts are the tests' (tests/support/texts.h),
// whose C strings load nothing but the C library, as mocktest does.
#include "texts.h"

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char held[512];
std::size_t held_size = 0;
bool at_once = false;

void print(const char *text)
{
	const std::size_t size = std::strlen(text);
	if (at_once) {
		if (write(STDOUT_FILENO, text, size) < 0)
			return;
	} else if (held_size + size <= sizeof held) {
		std::memcpy(held + held_size, text, size);
		held_size += size;
	}
}

} // namespace

int main()
{
	struct stat st = {};
	at_once = fstat(STDOUT_FILENO, &st) == 0 && S_ISCHR(st.st_mode);
	print(banner);
	for (int i = 0; i < dot_count; ++i) {
		timespec pause{pause_ms / 1000, pause_ms % 1000 * 1000000L};
		nanosleep(&pause, nullptr);
		print(".");
	}
	for (const char *piece : {verdict, sign_off, credit})
		print(piece);
	if (held_size > 0 && write(STDOUT_FILENO, held, held_size) < 0)
		return 1;
	return run_exit_status;
}
