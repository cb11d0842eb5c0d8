// expected [-t]: prints what a run of mocktest must write into a file, as the
// tests' texts.h has it; with -t, what a pseudo-terminal shows of it, each
// line feed as CR LF.
#include "texts.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
	const bool on_terminal = argc > 1 && std::strcmp(argv[1], "-t") == 0;
	const std::string text = whole_run(on_terminal ? "\r\n" : "\n");
	return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
