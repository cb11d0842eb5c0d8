// What the documents show of a run, against the texts that the run must
// print: the README's sample as a terminal shows it, the man page's numbered
// lines as groff and man render them, the byte count that the Windows
// read-me gives, every number that the prose of each states about the run,
// and what each says a signal does to it.
#include "signals.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// The run's lines as a terminal shows them: the bell rings, and takes no
// place on the screen.
std::vector<std::string> lines_on_a_terminal()
{
	std::string text = whole_run();
	text.erase(std::remove(text.begin(), text.end(), '\a'), text.end());
	return lines_of(text);
}

bool have(const std::string &tool)
{
	return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0;
}

// What command prints on its standard output.
std::string output_of(const std::string &command)
{
	std::string out;
	FILE *pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return out;
	char buffer[4096];
	for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
		out.append(buffer, n);
	pclose(pipe);
	return out;
}

TEST(Docs, TheReadmeShowsTheRunAsATerminalDoes)
{
	const std::vector<std::string> readme = lines_of(read_file(SOURCE_DIR "/README.md"));
	const auto start = std::find(readme.begin(), readme.end(), "$ mocktest");
	ASSERT_NE(start, readme.end()) << "no \"$ mocktest\" in README.md";
	const auto end = std::find(start, readme.end(), "$ echo $?");
	ASSERT_NE(end, readme.end()) << "no \"$ echo $?\" after it";
	EXPECT_EQ(std::vector<std::string>(start + 1, end), lines_on_a_terminal());
	ASSERT_NE(end + 1, readme.end());
	EXPECT_EQ(end[1], std::to_string(run_exit_status));
}

// The man page numbers the lines of its sample, so that man-db, which
// folds blank lines together, keeps the empty ones; the first line says
// in words what follows the banner.
void expect_numbered_run(const std::string &rendered)
{
	std::vector<std::string> shown;
	for (const std::string &line : lines_of(rendered)) {
		// Indented "N", alone or before three spaces and the line's text.
		const size_t at = line.find_first_not_of(' ');
		if (at == 0 || at == std::string::npos ||
		    line[at] != static_cast<char>('1' + shown.size()) || shown.size() == 8)
			continue;
		if (line.size() == at + 1)
			shown.emplace_back();
		else if (line.compare(at + 1, 3, "   ") == 0)
			shown.push_back(line.substr(at + 4));
	}
	std::vector<std::string> want = lines_on_a_terminal();
	ASSERT_EQ(shown.size(), want.size()) << rendered;
	EXPECT_EQ(shown[0], std::string(banner) + " and " + std::to_string(dot_count) +
	                        " dots, on the same line");
	EXPECT_EQ(want[0], banner + std::string(dot_count, '.'));
	for (size_t i = 1; i < want.size(); ++i)
		EXPECT_EQ(shown[i], want[i]) << "line " << i + 1;
}

TEST(Docs, TheManPageShowsTheRunsLinesUnderGroff)
{
	if (!have("groff"))
		GTEST_SKIP() << "no groff (groff-base)";
	expect_numbered_run(output_of("groff -man -Tascii -P-cbou " MAN_PAGE " 2>&1"));
}

TEST(Docs, TheManPageShowsTheRunsLinesUnderManDb)
{
	if (!have("man"))
		GTEST_SKIP() << "no man (man-db)";
	expect_numbered_run(
	    output_of("MANWIDTH=100 MAN_KEEP_FORMATTING= man -l " MAN_PAGE " 2>&1"));
}

// The bytes of the whole run with CR LF, as Windows PowerShell 5.1's >
// stores them: in UTF-16, after a byte-order mark.
std::size_t bytes_in_utf16()
{
	return 2 + 2 * whole_run("\r\n").size();
}

// Every count of characters or bytes that the Windows read-me gives is
// that of the whole run: characters as printed, bytes with CR LF, or "in
// UTF-16" as PowerShell 5.1 stores them.
TEST(Docs, TheWindowsReadmeCountsTheRunsCharactersAndBytes)
{
	const std::string readme = read_file(SOURCE_DIR "/doc/README.txt");
	std::istringstream in(readme);
	std::vector<std::string> words;
	for (std::string word; in >> word;)
		words.push_back(word);
	int counts = 0;
	for (std::size_t i = 1; i < words.size(); ++i) {
		const std::string &word = words[i];
		const std::string &last = words[i - 1];
		const bool bytes = word.rfind("bytes", 0) == 0;
		if ((!bytes && word.rfind("characters", 0) != 0) ||
		    last.find_first_not_of("0123456789") != std::string::npos)
			continue;
		const bool utf16 = bytes && i + 2 < words.size() && words[i + 1] == "in" &&
		                   words[i + 2].rfind("UTF-16", 0) == 0;
		const size_t want = utf16   ? bytes_in_utf16()
		                    : bytes ? whole_run("\r\n").size()
		                            : whole_run().size();
		EXPECT_EQ(std::stoul(last), want) << last << " " << word;
		++counts;
	}
	EXPECT_GE(counts, 2) << "doc/README.txt gives no count of characters and bytes";
}

// A number that the prose may state about the run, where its words read
// as pattern: words apart, each word one of the alternatives that "|"
// divides, "#" the number (in digits, or in words up to twelve) and "@"
// any unit of time; never followed by the words unless_next. The number
// must be one of right, in ms where a unit of time follows it, or where
// the pattern gives it no unit but its words imply unit_ms.
struct stated_number {
	const char *what;
	const char *pattern;
	std::vector<long long> right;
	const char *unless_next = "";
	long long unit_ms = 1;
};

std::vector<stated_number> numbers_about_the_run()
{
	const std::string text = whole_run();
	const long long first_line = static_cast<long long>(text.find('\n'));
	const long long lines = std::count(text.begin(), text.end(), '\n');
	const long long run_ms = std::llround(dot_count * pause_ms / 1000.0) * 1000;
	const long long characters = static_cast<long long>(text.size());
	const long long bytes_with_cr_lf = static_cast<long long>(whole_run("\r\n").size());
	// As a shell reports a process that a signal ended.
	const long long ended_by = 128;
	const std::vector<long long> status{run_exit_status};
	return {
	    {"the pause in ms", "every|Every # @", {pause_ms}},
	    {"the pause in ms", "at least # ms|millisecond|milliseconds", {pause_ms}},
	    {"the pause in ms", "# ms|milliseconds pause|pauses", {pause_ms}},
	    {"the pause in ms", "pause|pauses of # @", {pause_ms}},
	    {"a pause or the run's time, as sleep's seconds",
	     "sleep #",
	     {pause_ms, run_ms},
	     "",
	     1000},
	    {"the run's time in ms", "# seconds|minutes in all", {run_ms}},
	    {"the run's time in ms", "its # seconds|minutes", {run_ms}},
	    {"the run's time in ms", "at least # s|second|seconds|minute|minutes", {run_ms}},
	    {"the run's time in ms", "run takes # seconds|minutes", {run_ms}},
	    {"the run's time in ms", "run takes about # seconds|minutes", {run_ms}},
	    {"the run's time in ms", "about # seconds|minutes after the start", {run_ms}},
	    {"the dots", "# dots", {dot_count}},
	    {"the first line's characters", "# characters long", {first_line}},
	    {"the run's characters", "# characters", {characters}, "long"},
	    {"the run's bytes, with LF or CR LF line ends",
	     "# bytes",
	     {characters, bytes_with_cr_lf},
	     "in UTF-16"},
	    {"the run's bytes as Windows PowerShell 5.1 stores them",
	     "# bytes in UTF-16",
	     {static_cast<long long>(bytes_in_utf16())}},
	    {"the run's lines", "# lines", {lines}},
	    {"the exit status", "status #", status},
	    {"the exit status", "status is #", status},
	    {"the exit status", "status is still #", status},
	    {"the exit status", "exits with #", status},
	    {"the exit status", "ERRORLEVEL #", status},
	    {"the status of a run ended by SIGINT",
	     "# for SIGINT|Ctrl-C|Control-C",
	     {ended_by + SIGINT}},
	    {"the status of a run ended by SIGTERM", "# for SIGTERM|kill", {ended_by + SIGTERM}},
	};
}

std::vector<std::string> split(const std::string &text, char at)
{
	std::vector<std::string> parts;
	std::istringstream in(text);
	for (std::string part; std::getline(in, part, at);)
		parts.push_back(part);
	return parts;
}

// The value of a number in digits (a decimal fraction too) or in words;
// -1 for a word that is none.
double value_of(const std::string &word)
{
	static const std::vector<std::string> words{"zero", "one",    "two",   "three", "four",
	                                            "five", "six",    "seven", "eight", "nine",
	                                            "ten",  "eleven", "twelve"};
	const auto in_words = std::find(words.begin(), words.end(), word);
	if (in_words != words.end())
		return in_words - words.begin();
	const std::size_t point = word.find('.');
	if (word.empty() || word.size() > 9 ||
	    word.find_first_not_of("0123456789.") != std::string::npos ||
	    (point != std::string::npos && (point == 0 || point + 1 == word.size() ||
	                                    word.find('.', point + 1) != std::string::npos)))
		return -1;
	return std::stod(word);
}

// A unit of time in ms; 0 for a word that is none.
long long ms_in(const std::string &unit)
{
	if (unit == "ms" || unit == "millisecond" || unit == "milliseconds")
		return 1;
	if (unit == "s" || unit == "second" || unit == "seconds")
		return 1000;
	if (unit == "minute" || unit == "minutes")
		return 60000;
	return 0;
}

// Where the words at from read as pattern: the number they state, in ms
// where it has a unit; -1 where they don't.
long long stated_at(const std::vector<std::string> &words, std::size_t from, const stated_number &n)
{
	const std::vector<std::string> pattern = split(n.pattern, ' ');
	const std::vector<std::string> unless = split(n.unless_next, ' ');
	if (from + pattern.size() > words.size() ||
	    (!unless.empty() && from + pattern.size() + unless.size() <= words.size() &&
	     std::equal(unless.begin(), unless.end(), words.begin() + from + pattern.size())))
		return -1;
	double number = -1;
	long long unit = n.unit_ms;
	for (std::size_t i = 0; i < pattern.size(); ++i) {
		const std::string &word = words[from + i];
		if (pattern[i] == "#") {
			number = value_of(word);
			if (number < 0)
				return -1;
		} else if (pattern[i] == "@") {
			unit = ms_in(word);
			if (unit == 0)
				return -1;
		} else {
			const std::vector<std::string> either = split(pattern[i], '|');
			if (std::find(either.begin(), either.end(), word) == either.end())
				return -1;
			// A unit of time right after the number is its unit.
			if (i > 0 && pattern[i - 1] == "#" && ms_in(word) > 0)
				unit = ms_in(word);
		}
	}
	return std::llround(number * unit);
}

enum class markup { markdown, roff, plain };

void erase_all(std::string &text, const std::string &what)
{
	for (std::size_t at; (at = text.find(what)) != std::string::npos;)
		text.erase(at, what.size());
}

// A document's prose, its markup taken out: what a reader reads.
std::string prose_of(const std::string &text, markup kind)
{
	std::string prose;
	for (std::string line : lines_of(text)) {
		if (kind == markup::roff) {
			// A request's line is prose only where it sets its words in a font.
			if (line.rfind('.', 0) == 0) {
				const std::size_t space = line.find(' ');
				static const std::vector<std::string> fonts{
				    ".B", ".I", ".BR", ".RB", ".IR", ".RI", ".BI", ".IB"};
				if (space == std::string::npos ||
				    std::find(fonts.begin(), fonts.end(), line.substr(0, space)) ==
				        fonts.end())
					continue;
				line = line.substr(space + 1);
			}
			for (const char *escape :
			     {"\\fB", "\\fI", "\\fR", "\\fP", "\\(lq", "\\(rq", "\\|", "\\&"})
				erase_all(line, escape);
			for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
				line.erase(at, 1);
			// A man page's section, as in "sleep (1)", is no number of the run.
			for (std::size_t at = 0; (at = line.find('(', at)) != std::string::npos;) {
				if (at + 2 < line.size() &&
				    std::isdigit(static_cast<unsigned char>(line[at + 1])) &&
				    line[at + 2] == ')')
					line.erase(at, 3);
				else
					++at;
			}
		}
		prose += line + " ";
	}
	return prose;
}

// The sentences of a document's prose, each as its words, the punctuation
// around each word taken out.
std::vector<std::vector<std::string>> sentences_of(const std::string &text, markup kind)
{
	const std::string around = kind == markup::markdown ? "\"'`()[],.;:!?*" : "\"'()[],.;:!?";
	std::vector<std::vector<std::string>> sentences(1);
	std::istringstream in(prose_of(text, kind));
	for (std::string word; in >> word;) {
		const std::size_t first = word.find_first_not_of(around);
		if (first != std::string::npos)
			sentences.back().push_back(
			    word.substr(first, word.find_last_not_of(around) - first + 1));
		const std::size_t last = word.find_last_not_of("\"'`)]*");
		if (last != std::string::npos &&
		    std::string(".!?").find(word[last]) != std::string::npos &&
		    !sentences.back().empty())
			sentences.emplace_back();
	}
	return sentences;
}

// The words of a document's prose, one sentence after another.
std::vector<std::string> words_of(const std::string &text, markup kind)
{
	std::vector<std::string> words;
	for (const std::vector<std::string> &sentence : sentences_of(text, kind))
		words.insert(words.end(), sentence.begin(), sentence.end());
	return words;
}

// What of a document is judged: all of it, or of release notes in Debian's
// changelog format the newest entry alone, as the older ones are history.
enum class judged { whole, newest_entry };

struct document {
	const char *name;
	const char *path; // in the source tree
	markup kind;
	bool states_the_pace = true;
	bool states_signals = false;
	judged part = judged::whole;
};

// The newest entry of a changelog: up to its first sign-off line.
std::string newest_entry(const std::string &changelog)
{
	const std::size_t sign_off = changelog.find("\n -- ");
	return changelog.substr(0, sign_off);
}

void PrintTo(const document &d, std::ostream *out)
{
	*out << d.path;
}

class EachDocument : public testing::TestWithParam<document> {};

TEST_P(EachDocument, StatesOnlyTheRunsOwnNumbers)
{
	const document &d = GetParam();
	const std::string path = std::string(SOURCE_DIR "/") + d.path;
	if (access(path.c_str(), R_OK) != 0 && std::string(d.path).rfind("debian/", 0) == 0)
		GTEST_SKIP() << "no " << d.path << " (the source tarball has no debian/)";
	std::string text = read_file(path);
	if (d.part == judged::newest_entry)
		text = newest_entry(text);
	const std::vector<std::string> words = words_of(text, d.kind);
	ASSERT_FALSE(words.empty()) << "can't read " << path;
	int paces = 0;
	for (const stated_number &n : numbers_about_the_run()) {
		std::string right;
		for (const long long r : n.right)
			right += (right.empty() ? "" : " or ") + std::to_string(r);
		for (std::size_t at = 0; at < words.size(); ++at) {
			const long long stated = stated_at(words, at, n);
			if (stated < 0)
				continue;
			if (std::string(n.what) == "the pause in ms")
				++paces;
			std::string said;
			for (std::size_t i = at; i < at + split(n.pattern, ' ').size(); ++i)
				said += (said.empty() ? "" : " ") + words[i];
			EXPECT_TRUE(std::find(n.right.begin(), n.right.end(), stated) !=
			            n.right.end())
			    << d.path << ": \"" << said << "\" states " << n.what << " as "
			    << stated << ", which is " << right
			    << (d.part == judged::newest_entry ? " (a change of the run goes in a "
			                                         "new entry: the released ones are "
			                                         "history)"
			                                       : "");
		}
	}
	if (d.states_the_pace) {
		EXPECT_GT(paces, 0) << d.path << " states no pace that this check can read";
	}
}

// A signal as the prose names it: its name, or the key that sends it; 0
// for a word that is none.
int signal_named(const std::string &word)
{
	for (const signal_fate &s : signal_fates)
		if (word == s.name)
			return s.number;
	if (word == "Ctrl-C" || word == "Ctrl+C" || word == "Control-C")
		return SIGINT;
	if (word == "Ctrl-Z" || word == "Control-Z")
		return SIGTSTP;
	return 0;
}

// What the prose may say a signal does, where its words read as pattern:
// "$" one signal or more, joined by "and" or "or"; "|" divides the
// alternatives of a word.
struct stated_fate {
	const char *pattern;
	fate what;
};

const std::vector<stated_fate> fates_stated{
    {"$ end|ends", fate::ends},          {"ended by $", fate::ends},
    {"$ stop|stops", fate::stops},       {"stopped by $", fate::stops},
    {"stopped $", fate::stops},          {"$ is|are ignored", fate::ignored},
    {"ignores|ignore $", fate::ignored},
};

// Where the words at from read as pattern, the signals they name; none
// where they don't.
std::vector<int> signals_stated_at(const std::vector<std::string> &words, std::size_t at,
                                   const std::string &pattern)
{
	std::vector<int> named;
	for (const std::string &part : split(pattern, ' ')) {
		if (part == "$") {
			const std::size_t before = named.size();
			for (; at < words.size(); ++at) {
				const int number = signal_named(words[at]);
				if (number != 0)
					named.push_back(number);
				else if (named.size() == before ||
				         (words[at] != "and" && words[at] != "or"))
					break;
			}
			if (named.size() == before)
				return {};
			continue;
		}
		const std::vector<std::string> either = split(part, '|');
		if (at >= words.size() ||
		    std::find(either.begin(), either.end(), words[at]) == either.end())
			return {};
		++at;
	}
	return named;
}

bool in(const std::vector<std::string> &words, const std::vector<std::string> &any)
{
	return std::find_first_of(words.begin(), words.end(), any.begin(), any.end()) !=
	       words.end();
}

// What the docs say a signal does is what the suite sends it to prove
// (signals.h); and a redirected run that a signal ends writes nothing, as
// EndedBy and Interrupted show.
TEST_P(EachDocument, StatesWhatEachSignalDoesAsTheSuiteRunsIt)
{
	const document &d = GetParam();
	const std::string path = std::string(SOURCE_DIR "/") + d.path;
	if (access(path.c_str(), R_OK) != 0 && std::string(d.path).rfind("debian/", 0) == 0)
		GTEST_SKIP() << "no " << d.path << " (the source tarball has no debian/)";
	const std::vector<std::vector<std::string>> sentences =
	    sentences_of(read_file(path), d.kind);
	ASSERT_GT(sentences.size(), 1U) << "can't read " << path;
	static const std::vector<std::string> fate_names{"ends", "stops", "is ignored"};
	int stated = 0;
	for (const std::vector<std::string> &words : sentences)
		for (const stated_fate &f : fates_stated)
			for (std::size_t at = 0; at < words.size(); ++at)
				for (const int number : signals_stated_at(words, at, f.pattern)) {
					++stated;
					const auto is =
					    std::find_if(signal_fates.begin(), signal_fates.end(),
					                 [number](const signal_fate &s) {
						                 return s.number == number;
					                 });
					EXPECT_TRUE(is->what == f.what)
					    << d.path << ": \"" << f.pattern << "\" says "
					    << is->name << " "
					    << fate_names[static_cast<int>(f.what)] << ", where it "
					    << fate_names[static_cast<int>(is->what)]
					    << " (tests/support/signals.h)";
				}
	if (d.states_signals) {
		EXPECT_GT(stated, 0)
		    << d.path << " says of no signal what it does, as this check reads it";
	}

	for (const std::vector<std::string> &sentence : sentences) {
		if (!in(sentence, {"redirected"}) || in(sentence, {"continued"}) ||
		    !in(sentence, {"interrupt", "interrupted", "stopped", "stops", "ended", "ends",
		                   "Ctrl+C", "Ctrl-C", "Control-C", "SIGINT"}))
			continue;
		const auto redirected = std::find(sentence.begin(), sentence.end(), "redirected");
		const std::vector<std::string> writes{"write", "writes"};
		const auto verb =
		    std::find_first_of(redirected, sentence.end(), writes.begin(), writes.end());
		std::string said;
		for (const std::string &word : sentence)
			said += (said.empty() ? "" : " ") + word;
		EXPECT_TRUE(verb == sentence.end() ||
		            (verb + 1 != sentence.end() && verb[1] == "nothing"))
		    << d.path << ": \"" << said
		    << "\": a redirected run that a signal ends writes nothing";
	}
}

INSTANTIATE_TEST_SUITE_P(
    , EachDocument,
    testing::Values(document{"Readme", "README.md", markup::markdown, true, true},
                    document{"ManPage", "doc/mocktest.1.in", markup::roff, true, true},
                    document{"WindowsReadme", "doc/README.txt", markup::plain, true, true},
                    document{"StaticReadme", "doc/static-readme.txt.in", markup::plain},
                    document{"DebianControl", "debian/control", markup::plain},
                    document{"ReleaseNotes", "doc/changelog", markup::plain, true, false,
                             judged::newest_entry},
                    document{"Building", "doc/BUILDING.md", markup::markdown, false},
                    document{"Releasing", "doc/RELEASING.md", markup::markdown, false},
                    document{"DebianReadme", "debian/README.source", markup::plain},
                    document{"TestsReadme", "tests/README.md", markup::markdown},
                    document{"BenchReadme", "bench/README.md", markup::markdown, false},
                    document{"BenchRun", "bench/run.sh", markup::plain, false},
                    document{"BenchPauseLoop", "bench/pause_loop.cpp", markup::plain, false},
                    document{"BenchShellLoop", "bench/shell_loop.sh", markup::plain, false},
                    document{"BenchMeasure", "bench/measure.cpp", markup::plain, false}),
    [](const testing::TestParamInfo<document> &info) { return std::string(info.param.name); });

} // namespace
