// What the documents show of a run, against the texts that the run must
// print: the README's sample as a terminal shows it, the man page's numbered
// lines as groff and man render them, and the byte count that the Windows
// read-me gives.
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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
	EXPECT_EQ(shown[0], banner + " and 100 dots, on the same line");
	EXPECT_EQ(want[0], banner + std::string(100, '.'));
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

} // namespace
