// Built for 32-bit Linux with the build's defines and run with standard
// output appended to a file past 2 GiB: that file must be told a file, and
// taken the text written to it.
#include "platform.h"

#include <cstdio>

int main()
{
	const bool char_device = stdout_open();
	const long written = stdout_write("large\n", 6);
	if (char_device)
		std::fputs("a file past 2 GiB was taken for a character device\n", stderr);
	if (written != 6)
		std::fprintf(stderr, "the write returned %ld, not 6\n", written);
	return !char_device && written == 6 ? 0 : 1;
}
