// The writer's rules, checked against a scripted standard output.
#include "console_writer.h"
#include "fake_platform.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void open_as(bool char_device, const std::string &line_end = "\n", int busy_spells = 0)
{
	fake = fake_stdout{};
	fake.char_device = char_device;
	fake.line_end = line_end;
	fake.busy_spells = busy_spells;
	console_open();
}

// The run's 104 prints, in order.
std::vector<std::string> run_prints()
{
	std::vector<std::string> prints{banner};
	prints.insert(prints.end(), dot_count, ".");
	prints.insert(prints.end(), {verdict, sign_off, credit});
	return prints;
}

TEST(ConsoleWriter, PrintResultCountsCharactersWithALineFeedAsOne)
{
	const struct {
		std::string message;
		int result;
	} cases[] = {{"", 0},
	             {".", 1},
	             {"\n", 1},
	             {banner, 16},
	             {verdict, 86},
	             {sign_off, 59},
	             {credit, run_exit_status},
	             {std::string(5000, 'x'), 5000}};
	for (const bool char_device : {true, false}) {
		for (const char *line_end : {"\n", "\r\n"}) {
			open_as(char_device, line_end);
			for (const auto &c : cases) {
				EXPECT_EQ(console_print(c.message.c_str()), c.result)
				    << "char device " << char_device << ", line end size "
				    << std::string(line_end).size() << ", message size "
				    << c.message.size();
			}
		}
	}
}

TEST(ConsoleWriter, OnACharDeviceEachPrintIsWrittenWholeBeforeItReturns)
{
	open_as(true);
	const auto prints = run_prints();
	for (std::size_t i = 0; i < prints.size(); ++i) {
		console_print(prints[i].c_str());
		ASSERT_EQ(fake.writes.size(), i + 1) << "print " << i;
		EXPECT_EQ(fake.writes.back(), prints[i]) << "print " << i;
	}
	console_close();
	EXPECT_EQ(fake.writes.size(), prints.size()) << "nothing may be held between prints";
	EXPECT_EQ(fake_output(), whole_run());
}

TEST(ConsoleWriter, RedirectedOutputIsWrittenInOneGoAtClose)
{
	open_as(false);
	for (const auto &p : run_prints())
		console_print(p.c_str());
	EXPECT_TRUE(fake.attempts.empty()) << "nothing may be written before close";
	console_close();
	ASSERT_EQ(fake.writes.size(), 1U);
	EXPECT_EQ(fake.writes[0], whole_run());
	EXPECT_EQ(fake.writes[0].size(), 313U);
}

TEST(ConsoleWriter, LineFeedsGoOutAsTheTextLineEnd)
{
	for (const bool char_device : {true, false}) {
		open_as(char_device, "\r\n");
		int verdict_result = 0;
		int credit_result = 0;
		for (const auto &p : run_prints()) {
			const int result = console_print(p.c_str());
			if (p == verdict)
				verdict_result = result;
			if (p == credit)
				credit_result = result;
		}
		console_close();
		EXPECT_EQ(fake_output(), whole_run("\r\n")) << "char device " << char_device;
		EXPECT_EQ(fake_output().size(), 321U);
		EXPECT_EQ(verdict_result, 86);
		EXPECT_EQ(credit_result, run_exit_status);
	}
}

TEST(ConsoleWriter, OnACharDeviceALongMessageGoesOutInPiecesOf4096)
{
	const struct {
		std::size_t size;
		std::vector<std::size_t> pieces;
	} cases[] = {
	    {4095, {4095}}, {4096, {4096}}, {4097, {4096, 1}}, {10000, {4096, 4096, 1808}}};
	for (const auto &c : cases) {
		open_as(true);
		std::string message;
		for (std::size_t i = 0; i < c.size; ++i)
			message += static_cast<char>('a' + i % 26);
		EXPECT_EQ(console_print(message.c_str()), static_cast<int>(c.size));
		EXPECT_EQ(fake.attempts, c.pieces) << "message of " << c.size;
		EXPECT_EQ(fake_output(), message);
	}
}

TEST(ConsoleWriter, RedirectedOutputIsWrittenWhenTheBufferIsFull)
{
	open_as(false);
	console_print(std::string(4000, 'a').c_str());
	EXPECT_TRUE(fake.attempts.empty());
	console_print(std::string(200, 'b').c_str());
	ASSERT_EQ(fake.writes.size(), 1U);
	EXPECT_EQ(fake.writes[0], std::string(4000, 'a') + std::string(96, 'b'));
	console_close();
	ASSERT_EQ(fake.writes.size(), 2U);
	EXPECT_EQ(fake.writes[1], std::string(104, 'b'));
}

TEST(ConsoleWriter, AShortWriteIsFollowedByTheRest)
{
	for (const bool char_device : {true, false}) {
		open_as(char_device);
		fake.accept = 7;
		for (const auto &p : run_prints())
			EXPECT_EQ(console_print(p.c_str()), static_cast<int>(p.size()));
		console_close();
		EXPECT_EQ(fake_output(), whole_run()) << "char device " << char_device;
	}
}

// A failing write is silent: the print result changes only when the write
// was made while the message was still going in, and the next print writes
// its own text as if nothing had happened.
TEST(ConsoleWriter, WriteFailures)
{
	const std::string long_message(5000, 'x');
	const struct {
		const char *what;
		bool char_device;
		long accept;
		std::string message;
		int result;
	} cases[] = {
	    {"the end-of-print write on a char device", true, -1, credit, run_exit_status},
	    {"a piece of a long message on a char device", true, -1, long_message, -1},
	    {"a write that takes nothing", true, 0, long_message, -1},
	    {"the write of a full buffer when redirected", false, -1, long_message, -1},
	    {"the write at close when redirected", false, -1, credit, run_exit_status},
	};
	for (const auto &c : cases) {
		open_as(c.char_device);
		fake.accept = c.accept;
		EXPECT_EQ(console_print(c.message.c_str()), c.result) << c.what;
		console_close();
		EXPECT_TRUE(fake.writes.empty()) << c.what;
		EXPECT_FALSE(fake.attempts.empty()) << c.what;

		fake.accept = 1L << 30;
		EXPECT_EQ(console_print("ok\n"), 3) << c.what;
		console_close();
		EXPECT_EQ(fake_output(), "ok\n") << c.what;
	}
}

// The pauses of one spell of a standard output busy n times in a row: none
// before the first try again, then one before each further try, longer
// and longer up to a cap that stops their growth well before a human
// would notice the wait. Returns what went wrong, or "".
std::string judge_spell(const std::vector<unsigned> &pauses, int busy)
{
	if (static_cast<int>(pauses.size()) != std::max(busy - 1, 0))
		return std::to_string(pauses.size()) + " pauses for " + std::to_string(busy) +
		       " tries";
	for (size_t i = 0; i < pauses.size(); ++i) {
		if (pauses[i] == 0 || pauses[i] > 100)
			return "a pause of " + std::to_string(pauses[i]) + " ms";
		if (i > 0 && pauses[i] < pauses[i - 1])
			return "a pause shorter than the one before it";
	}
	if (pauses.size() >= 2 && pauses[1] <= pauses[0])
		return "the pauses don't grow";
	// Capped: a long spell ends in pauses that all equal the longest.
	if (pauses.size() >= 100 &&
	    std::count(pauses.end() - 50, pauses.end(), pauses.back()) != 50)
		return "the pauses grow without a cap";
	return "";
}

// A standard output left non-blocking answers "busy" when it can take
// nothing yet: the writer waits until it can take more and writes the rest,
// so that nothing is lost and no print result changes. One that the wait
// calls ready may still be busy when tried again. Tried again at once it
// would be tried without end at full speed; instead the writer pauses
// before each such try, longer each time up to a cap, and starts over once
// a write takes something. Busy only once, it is tried again without a
// pause. Where the wait itself fails (a sandbox that refuses poll), the
// same pauses stand in for it, and nothing is lost.
TEST(ConsoleWriter, ABusyStandardOutputIsWaitedForAndTriedAgainAfterGrowingPauses)
{
	// Writes of 7 bytes: 45 of the 313 bytes of a file, 133 of the 104
	// prints on a terminal, each print written by itself.
	const struct {
		bool char_device;
		int busy_spells;
		long accept;
		int writes; // each after a spell of busy_spells
		bool wait_works;
	} cases[] = {{false, 1, 1L << 30, 1, true},    {false, 2, 1L << 30, 1, true},
	             {false, 3, 1L << 30, 1, true},    {false, 9, 1L << 30, 1, true},
	             {false, 500, 1L << 30, 1, true},  {false, 3, 100, 4, true},
	             {false, 1, 7, 45, true},          {false, 3, 7, 45, true},
	             {true, 1, 1L << 30, 104, true},   {true, 3, 1L << 30, 104, true},
	             {true, 1, 7, 133, true},          {true, 3, 7, 133, true},
	             {false, 1, 1L << 30, 1, false},   {false, 3, 1L << 30, 1, false},
	             {false, 500, 1L << 30, 1, false}, {false, 3, 100, 4, false},
	             {true, 3, 1L << 30, 104, false}};
	for (const auto &c : cases) {
		open_as(c.char_device, "\n", c.busy_spells);
		fake.accept = c.accept;
		fake.wait_works = c.wait_works;
		for (const auto &p : run_prints())
			EXPECT_EQ(console_print(p.c_str()), static_cast<int>(p.size()));
		console_close();
		const std::string what = "char device " + std::to_string(c.char_device) +
		                         ", busy " + std::to_string(c.busy_spells) +
		                         " times, writes of " + std::to_string(c.accept) +
		                         (c.wait_works ? "" : ", the wait failing");
		// Each write starts over, after its own spell.
		const size_t spell = std::max(c.busy_spells - 1, 0);
		ASSERT_EQ(fake.sleeps.size(), spell * c.writes) << what;
		for (int w = 0; w < c.writes; ++w) {
			const std::vector<unsigned> pauses(fake.sleeps.begin() + w * spell,
			                                   fake.sleeps.begin() + (w + 1) * spell);
			EXPECT_EQ(judge_spell(pauses, c.busy_spells), "")
			    << what << ", write " << w;
		}
		EXPECT_EQ(fake_output(), whole_run()) << what;
		EXPECT_EQ(static_cast<int>(fake.writes.size()), c.writes) << what;
		EXPECT_EQ(fake.busy_answers, c.busy_spells * c.writes) << what;
		EXPECT_EQ(fake.waits, fake.busy_answers) << what << ": one wait for each busy";
		EXPECT_EQ(fake.writes_while_busy, 0) << what << ": a write must wait first";
	}
}

} // namespace
