// mocktest.exe end to end under Wine: the same run, with Windows line ends.
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

// WINE_PREFIX has to be a string literal, since it is joined to the text before it at compile
// time; WINEDEBUG=-all turns off Wine's own debug messages.
const std::vector<std::string> wine_environment = {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all"};

// Each exe runs under the Wine loader of its own word size.
struct windows_exe {
	const char *name;
	std::string exe;
	std::string wine;
	const char *wine_missing;
};

const windows_exe exes[] = {
    {"64Bit", MOCKTEST_EXE_X86_64_PATH, WINE64_PATH, "Wine (wine64) not installed"},
    {"32Bit", MOCKTEST_EXE_I686_PATH, WINE32_PATH,
     "32-bit Wine (wine32 beside wine64) not installed"},
};

class Windows : public testing::TestWithParam<windows_exe> {
      protected:
	// A skip here keeps the test's body from running, so run_exe can count on both paths. The exe
	// need only be readable, as Wine loads it; the loader itself is executed.
	void SetUp() override
	{
		const windows_exe &w = GetParam();
		if (w.exe.empty() || access(w.exe.c_str(), R_OK) != 0)
			GTEST_SKIP() << "mocktest.exe not built: no mingw-w64 cross compiler";
		if (w.wine.empty() || access(w.wine.c_str(), X_OK) != 0)
			GTEST_SKIP() << w.wine_missing;
	}

	static run run_exe(output_to to, const std::vector<std::string> &arguments = {})
	{
		std::vector<std::string> argv{GetParam().wine, GetParam().exe};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		run r = start(argv, to, wine_environment);
		finish(r);
		return r;
	}
};

std::string word_size(const testing::TestParamInfo<windows_exe> &info)
{
	return info.param.name;
}

// With the prefix left empty, a test's name ends in its word size alone, as in
// Windows.ArgumentsAreIgnored/64Bit.
INSTANTIATE_TEST_SUITE_P(, Windows, testing::ValuesIn(exes), word_size);

TEST_P(Windows, ToAFileEveryLineEndIsCrLf)
{
	const run r = run_exe(output_to::file);
	expect_written_in_one_go_at_exit(r, whole_run("\r\n"));
	// Counts the carriage returns too, and pins the length apart from whole_run, which would
	// change along with the texts.
	EXPECT_EQ(r.output().size(), 321U);
}

TEST_P(Windows, IntoAPipeEverythingArrivesAtOnceAtExit)
{
	const run r = run_exe(output_to::pipe);
	expect_written_in_one_go_at_exit(r, whole_run("\r\n"));
}

TEST_P(Windows, ArgumentsAreIgnored)
{
	const run r = run_exe(output_to::file, {"/?", "--help", "-", "", "two words", "%s%n"});
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), 52);
}

TEST_P(Windows, WithStdoutClosedTheRunStillEndsWith52)
{
	const run r = run_exe(output_to::closed);
	EXPECT_EQ(exit_code(r), 52);
	// The exit code alone would not show that the run kept its length with nowhere to write.
	EXPECT_GE(r.ended, whole_run_at_least);
}

// Wine's console draws on the terminal with escape sequences of its own and
// keeps the bell to itself; what it shows is the text between them.
std::string shown_text(const std::string &bytes)
{
	std::string text;
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		// Skips from the escape to its final byte, in the range @ to ~, which the outer loop's
		// step then passes: in "\x1b[25lHi", i goes from 0 to 2, stops at the l at 4, and "Hi" is
		// kept.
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

TEST_P(Windows, OnAConsoleEachPrintIsSeenAsItIsMade)
{
	const run r = run_exe(output_to::terminal);
	std::vector<chunk> shown;
	for (const chunk &c : r.chunks) {
		const std::string text = shown_text(c.bytes);
		// A chunk that only draws would otherwise count as a print with a time of its own.
		if (!text.empty())
			shown.push_back({c.at, text});
	}
	std::string expected = whole_run();
	// shown_text drops the bells, so the expected text must lose them too.
	expected.erase(std::remove(expected.begin(), expected.end(), '\x07'), expected.end());
	EXPECT_EQ(joined(shown), expected);
	EXPECT_EQ(exit_code(r), 52);
	expect_seen_as_printed(shown, r.ended, timed_from::banner);
}

} // namespace
