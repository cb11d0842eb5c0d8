// What each signal does to a run, as the end-to-end tests send it
// (e2e/edges_test.cpp: EndedBy, StopAndContinue; the gone reader and the
// file-size limit of Unwritable and FileSizeLimit) and as the docs must
// state it (package/docs_test.cpp).
#ifndef SIGNALS_H
#define SIGNALS_H

#include <csignal>
#include <string>
#include <vector>

enum class fate { ends, stops, ignored };

struct signal_fate {
	int number;
	const char *name;
	fate what;
};

inline const std::vector<signal_fate> signal_fates{
    {SIGINT, "SIGINT", fate::ends},      {SIGTERM, "SIGTERM", fate::ends},
    {SIGHUP, "SIGHUP", fate::ends},      {SIGSTOP, "SIGSTOP", fate::stops},
    {SIGTSTP, "SIGTSTP", fate::stops},   {SIGPIPE, "SIGPIPE", fate::ignored},
    {SIGXFSZ, "SIGXFSZ", fate::ignored},
};

// The numbers of the signals of that fate.
inline std::vector<int> signals_that(fate what)
{
	std::vector<int> numbers;
	for (const signal_fate &s : signal_fates)
		if (s.what == what)
			numbers.push_back(s.number);
	return numbers;
}

inline std::string signal_name(int number)
{
	for (const signal_fate &s : signal_fates)
		if (s.number == number)
			return s.name;
	return std::to_string(number);
}

#endif
