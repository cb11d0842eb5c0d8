// What the documents show of a run, against the texts that the run must
// print: the README's sample as a terminal shows it, the man page's numbered
// lines as groff and man render them, the byte count that the Windows
// read-me gives, and every number that the prose of each states about the
// run.
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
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
	EXPECT_EQ(end[1], "52");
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
	EXPECT_EQ(shown[0],
	          banner + " and " + std::to_string(dot_count) + " dots, on the same line");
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

// Every count of characters or bytes that the Windows read-me gives is
// that of the whole run: characters as printed, bytes with CR LF.
TEST(Docs, TheWindowsReadmeCountsTheRunsCharactersAndBytes)
{
	const std::string readme = read_file(SOURCE_DIR "/doc/README.txt");
	std::istringstream words(readme);
	int counts = 0;
	for (std::string word, last; words >> word; last = word) {
		const bool bytes = word.rfind("bytes", 0) == 0;
		if ((!bytes && word.rfind("characters", 0) != 0) || last.empty() ||
		    last.find_first_not_of("0123456789") != std::string::npos)
			continue;
		const size_t want = bytes ? whole_run("\r\n").size() : whole_run().size();
		EXPECT_EQ(std::stoul(last), want) << last << " " << word;
		++counts;
	}
	EXPECT_GE(counts, 2) << "doc/README.txt gives no count of characters and bytes";
}

// A number that the prose may state about the run: each match of pattern
// gives it in group 1 (in digits or, for a few, in words) and, where the
// pattern has a group 2, its unit of time; it must be one of right, in ms
// where it is a time.
struct stated_number {
	const char *what;
	const char *pattern;
	std::vector<long long> right;
};

std::vector<stated_number> numbers_about_the_run()
{
	const std::string text = whole_run();
	const long long first_line = static_cast<long long>(text.find('\n'));
	const long long lines = std::count(text.begin(), text.end(), '\n');
	const long long run_ms = std::llround(dot_count * pause_ms / 1000.0) * 1000;
	// As a shell reports a process that a signal ended.
	const long long ended_by = 128;
	const std::vector<long long> status{static_cast<long long>(credit.size())};
	return {
	    {"the pause",
	     R"(\b[Ee]very (\d+) (ms|milliseconds?|s|seconds?|minutes?)\b)",
	     {pause_ms}},
	    {"the pause", R"(\bat least (\d+) (ms|milliseconds)\b)", {pause_ms}},
	    {"the pause", R"(\b(\d+) (ms|milliseconds) pauses?\b)", {pause_ms}},
	    {"the run's time", R"(\b(\d+) (seconds) in all\b)", {run_ms}},
	    {"the run's time", R"(\bits (\d+) (seconds)\b)", {run_ms}},
	    {"the run's time", R"(\bat least (\d+) (seconds)\b)", {run_ms}},
	    {"the run's time", R"(\b[Aa] run takes (?:about )?(\d+) (seconds)\b)", {run_ms}},
	    {"the run's time", R"(\babout (\d+) (seconds) after the start\b)", {run_ms}},
	    {"the dots", R"(\b(\d+) dots\b)", {dot_count}},
	    {"the first line's characters", R"(\b(\d+) characters long\b)", {first_line}},
	    {"the run's characters",
	     R"(\b(\d+) characters\b(?! long))",
	     {static_cast<long long>(text.size())}},
	    {"the run's bytes, with LF or CR LF line ends",
	     R"(\b(\d+) bytes\b)",
	     {static_cast<long long>(text.size()),
	      static_cast<long long>(whole_run("\r\n").size())}},
	    {"the run's lines",
	     R"(\b(\d+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve) lines\b)",
	     {lines}},
	    {"the exit status", R"(\b(?:status|exits with|ERRORLEVEL)(?: is)?(?: still)? (\d+)\b)",
	     status},
	    {"the status of a run ended by SIGINT",
	     R"(\b(\d+) for (?:SIGINT|Ctrl-C|Control-C)\b)",
	     {ended_by + SIGINT}},
	    {"the status of a run ended by SIGTERM",
	     R"(\b(\d+) for (?:SIGTERM|kill)\b)",
	     {ended_by + SIGTERM}},
	};
}

long long value_of(const std::string &number)
{
	static const std::vector<std::string> words{"zero", "one",    "two",   "three", "four",
	                                            "five", "six",    "seven", "eight", "nine",
	                                            "ten",  "eleven", "twelve"};
	const auto word = std::find(words.begin(), words.end(), number);
	return word != words.end() ? word - words.begin() : std::stoll(number);
}

long long in_ms(long long value, const std::string &unit)
{
	if (unit.empty() || unit == "ms" || unit.rfind("millisecond", 0) == 0)
		return value;
	if (unit.rfind("minute", 0) == 0)
		return value * 60000;
	return value * 1000;
}

enum class markup { markdown, roff, plain };

// The prose of a document, its markup taken out, on one line with single
// spaces: what a reader reads.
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
				line.erase(std::remove(line.begin(), line.end(), '"'), line.end());
			}
			line = std::regex_replace(line, std::regex(R"(\\f[BIRP]|\\\||\\&)"), "");
			line = std::regex_replace(line, std::regex(R"(\\\((lq|rq))"), "\"");
			line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
		} else if (kind == markup::markdown) {
			line.erase(std::remove(line.begin(), line.end(), '`'), line.end());
		}
		prose += line + " ";
	}
	return std::regex_replace(prose, std::regex(R"(\s+)"), " ");
}

struct document {
	const char *name;
	const char *path; // in the source tree
	markup kind;
};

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
	const std::string prose = prose_of(read_file(path), d.kind);
	ASSERT_FALSE(prose.empty()) << "can't read " << path;
	int paces = 0;
	for (const stated_number &n : numbers_about_the_run()) {
		const std::regex pattern(n.pattern);
		for (auto m = std::sregex_iterator(prose.begin(), prose.end(), pattern);
		     m != std::sregex_iterator(); ++m) {
			const std::string unit = m->size() > 2 ? (*m)[2].str() : "";
			const long long stated = in_ms(value_of((*m)[1].str()), unit);
			if (std::string(n.what) == "the pause")
				++paces;
			std::string right;
			for (const long long r : n.right)
				right += (right.empty() ? "" : " or ") + std::to_string(r);
			EXPECT_NE(std::find(n.right.begin(), n.right.end(), stated), n.right.end())
			    << d.path << ": \"" << m->str() << "\" states " << n.what << " as "
			    << stated << (unit.empty() ? "" : " ms") << ", which is " << right
			    << (unit.empty() ? "" : " ms");
		}
	}
	EXPECT_GT(paces, 0) << d.path << " states no pace that this check can read";
}

INSTANTIATE_TEST_SUITE_P(, EachDocument,
                         testing::Values(document{"Readme", "README.md", markup::markdown},
                                         document{"ManPage", "doc/mocktest.1.in", markup::roff},
                                         document{"WindowsReadme", "doc/README.txt", markup::plain},
                                         document{"DebianControl", "debian/control", markup::plain},
                                         document{"ReleaseNotes", "doc/changelog", markup::plain}),
                         [](const testing::TestParamInfo<document> &info) {
	                         return std::string(info.param.name);
                         });

} // namespace
