// What a run of mocktest must print, written out here on their own so that
// the tests check the program against the texts, not against itself.
#ifndef TEXTS_H
#define TEXTS_H

#include <string>

// The pace: dot_count dots, each after a pause of pause_ms or more. The
// shell checks read these two lines as they stand (support/texts.sh).
inline constexpr int dot_count = 100;
inline constexpr int pause_ms = 200;

inline const std::string banner = "Running tests...";
inline const std::string verdict =
    "\nTesting complete.\n\n\nConclusion: If you can read this, you have a monitor plugged in.\n";
inline const std::string sign_off =
    "\n\x07You have been the subject of a useless utility by: ZUBO.\n";
inline const std::string credit = "Coded in 5 min at Pylonfest '01, for Pylonfest '01.\n";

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
