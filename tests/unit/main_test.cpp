// The program's own sequence, src/main.cpp, run against a scripted standard
// output with pauses that take no time: its texts, its pace and its exit
// status, as tests/support/texts.h has them, in milliseconds.
#include "fake_platform.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// src/main.cpp's main, renamed for this test (unit/CMakeLists.txt).
int mocktest_main();

namespace {

// Where the expected texts, pace and counts live, for each failure to name.
constexpr char texts_h[] = "tests/support/texts.h";

const struct output_case {
	const char *name;
	bool char_device;
	const char *line_end;
} outputs[] = {
    {"OnATerminal", true, "\n"},
    {"IntoAFile", false, "\n"},
    {"OnAWindowsConsole", true, "\r\n"},
    {"IntoAWindowsFile", false, "\r\n"},
};

class TheRun : public testing::TestWithParam<output_case> {};

TEST_P(TheRun, PrintsItsTextsAtItsPaceAndEndsWith52)
{
	const output_case &c = GetParam();
	fake = fake_stdout{};
	fake.char_device = c.char_device;
	fake.line_end = c.line_end;
	const int status = mocktest_main();

	EXPECT_EQ(fake_output(), whole_run(c.line_end))
	    << "src/main.cpp prints another text than " << texts_h << " has";
	EXPECT_EQ(fake.sleeps, std::vector<unsigned>(dot_count, pause_ms))
	    << "src/main.cpp pauses otherwise than the " << dot_count << " pauses of " << pause_ms
	    << " ms that " << texts_h << " has";
	EXPECT_EQ(status, run_exit_status) << "the exit status, run_exit_status of " << texts_h;
	// Each dot follows its pause on a terminal; into a file, all comes after
	// the last pause.
	std::vector<std::size_t> expected(fake.sleeps.size(), 0);
	if (c.char_device)
		for (std::size_t pause = 0; pause < expected.size(); ++pause)
			expected[pause] = sizeof banner - 1 + pause;
	EXPECT_EQ(fake.written_before_sleep, expected)
	    << "the bytes written before each pause, from the banner and dots of " << texts_h;
}
INSTANTIATE_TEST_SUITE_P(, TheRun, testing::ValuesIn(outputs),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
