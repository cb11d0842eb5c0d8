// What a run of mocktest must print, and how it ends, written out here on
// their own so that the tests check the program against the texts, not
// against itself. The shell checks and the benchmark read this file too
// (support/texts.sh): keep each constant on its own declaration, in the
// form it has here, its text with no escapes but \n and \a.
#ifndef TEXTS_H
#define TEXTS_H

#include <string>

// The pace: dot_count dots, each after a pause of pause_ms or more.
inline constexpr int dot_count = 100;
inline constexpr int pause_ms = 200;

inline constexpr char banner[] = "Running tests...";
inline constexpr char verdict[] =
    "\nTesting complete.\n\n\nConclusion: If you can read this, you have a monitor plugged in.\n";
inline constexpr char sign_off[] = "\n\aYou have been the subject of a useless utility by: ZUBO.\n";
inline constexpr char credit[] = "Coded in 5 min at Pylonfest '01, for Pylonfest '01.\n";

// A run that reaches its end exits with this: the credit's characters.
inline constexpr int run_exit_status = 52;
static_assert(run_exit_status == sizeof credit - 1, "the status is the credit's characters");

// The whole run's output, each line feed written as line_end.
inline std::string whole_run(const std::string &line_end = "\n")
{
	const std::string text = banner + std::string(dot_count, '.') + verdict + sign_off + credit;
	std::string out;
	for (const char c : text)
		out += c == '\n' ? line_end : std::string(1, c);
	return out;
}

#endif
