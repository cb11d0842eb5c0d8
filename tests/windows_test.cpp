// mocktest.exe end to end under Wine: the same run, with Windows line ends.
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

const std::string wine = WINE64_PATH;
const std::string mocktest_exe = MOCKTEST_EXE_PATH;
const std::vector<std::string> wine_environment = {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all"};

class Windows : public testing::Test {
      protected:
	void SetUp() override
	{
		if (mocktest_exe.empty() || access(mocktest_exe.c_str(), R_OK) != 0)
			GTEST_SKIP() << "mocktest.exe not built: no mingw-w64 cross compiler";
		if (wine.empty() || access(wine.c_str(), X_OK) != 0)
			GTEST_SKIP() << "Wine (wine64) not installed";
	}

	static run run_exe(output_to to, const std::vector<std::string> &arguments = {})
	{
		std::vector<std::string> argv{wine, mocktest_exe};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		run r = start(argv, to, wine_environment);
		finish(r);
		return r;
	}
};

TEST_F(Windows, ToAFileEveryLineEndIsCrLf)
{
	const run r = run_exe(output_to::file);
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(r.output().size(), 321U);
	EXPECT_EQ(exit_code(r), 52);
	ASSERT_EQ(r.chunks.size(), 1U) << "the file must stay empty until the end";
	EXPECT_GE(r.chunks[0].at, whole_run_at_least);
}

TEST_F(Windows, IntoAPipeEverythingArrivesAtOnceAtExit)
{
	const run r = run_exe(output_to::pipe);
	EXPECT_EQ(exit_code(r), 52);
	ASSERT_EQ(r.chunks.size(), 1U) << "all 321 bytes must arrive together";
	EXPECT_EQ(r.chunks[0].bytes, whole_run("\r\n"));
	EXPECT_GE(r.chunks[0].at, whole_run_at_least);
}

TEST_F(Windows, ArgumentsAreIgnored)
{
	const run r = run_exe(output_to::file, {"/?", "--help", "-", "", "two words", "%s%n"});
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), 52);
}

TEST_F(Windows, WithStdoutClosedTheRunStillEndsWith52)
{
	const run r = run_exe(output_to::closed);
	EXPECT_EQ(exit_code(r), 52);
	EXPECT_GE(r.ended, whole_run_at_least);
}

// Wine's console draws on the terminal with escape sequences of its own and
// keeps the bell to itself; what it shows is the text between them.
std::string shown_text(const std::string &bytes)
{
	std::string text;
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
			i += 2;
			while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~'))
				++i;
		} else if (bytes[i] != '\r' && bytes[i] != '\x07') {
			text += bytes[i];
		}
	}
	return text;
}

TEST_F(Windows, OnAConsoleEachPrintIsSeenAsItIsMade)
{
	const run r = run_exe(output_to::terminal);
	std::vector<chunk> shown;
	for (const chunk &c : r.chunks) {
		const std::string text = shown_text(c.bytes);
		if (!text.empty())
			shown.push_back({c.at, text});
	}
	std::string expected = whole_run();
	expected.erase(std::remove(expected.begin(), expected.end(), '\x07'), expected.end());
	EXPECT_EQ(joined(shown), expected);
	EXPECT_EQ(exit_code(r), 52);
	expect_seen_as_printed(shown, r.ended, timed_from::banner);
}

} // namespace
