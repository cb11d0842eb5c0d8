// The floor for a run's CPU time: 100 pauses of 200 ms and the same writes
// as a run, with nothing else: on a character device each piece is written
// at once, 104 writes; elsewhere the whole text in one write at the end. The
// texts are spelled out again here, not taken from the tests' C++ strings,
// so that the floor loads nothing but the C library, as mocktest does.
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *pieces[] = {
    "\nTesting complete.\n\n\nConclusion: If you can read this, you have a monitor plugged in.\n",
    "\n\aYou have been the subject of a useless utility by: ZUBO.\n",
    "Coded in 5 min at Pylonfest '01, for Pylonfest '01.\n"};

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
	print("Running tests...");
	for (int i = 0; i < 100; ++i) {
		timespec pause{0, 200000000};
		nanosleep(&pause, nullptr);
		print(".");
	}
	for (const char *piece : pieces)
		print(piece);
	if (held_size > 0 && write(STDOUT_FILENO, held, held_size) < 0)
		return 1;
	return 0;
}
