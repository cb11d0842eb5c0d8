// mocktest end to end: the real binary on a terminal, into a file and a pipe,
// with nowhere to write, and interrupted.
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const std::string mocktest = MOCKTEST_PATH;

TEST(Mocktest, OnATerminalEachPrintIsSeenAsItIsMade)
{
	run r = start({mocktest}, output_to::terminal);
	finish(r);

	// The terminal turns each line feed into CR LF.
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), 52);
	expect_seen_as_printed(r.chunks, r.ended);
	// Stops the test here when nothing arrived, since the next line indexes the first chunk.
	ASSERT_FALSE(r.chunks.empty());
	EXPECT_LT(r.chunks[0].at, milliseconds(1000)) << "the banner must be seen at once";
}

TEST(Mocktest, ToAFileEverythingIsWrittenInOneGoAtExit)
{
	run r = start({mocktest}, output_to::file);
	finish(r);

	EXPECT_EQ(r.output(), whole_run());
	// The literal size also fails when whole_run() itself changes, which the comparison above
	// misses if the program changes with it.
	EXPECT_EQ(r.output().size(), 313U);
	EXPECT_EQ(exit_code(r), 52);
	ASSERT_EQ(r.chunks.size(), 1U) << "the file must stay empty until the end";
	EXPECT_GE(r.chunks[0].at, whole_run_at_least);
}

TEST(Mocktest, IntoAPipeEverythingArrivesAtOnceAtExit)
{
	run r = start({mocktest}, output_to::pipe);
	finish(r);

	EXPECT_EQ(exit_code(r), 52);
	ASSERT_EQ(r.chunks.size(), 1U) << "all 313 bytes must arrive together";
	EXPECT_EQ(r.chunks[0].bytes, whole_run());
	EXPECT_GE(r.chunks[0].at, whole_run_at_least);
}

TEST(Mocktest, ArgumentsAreIgnored)
{
	// Option-like words, an empty string, a printf format, a control byte and paths: parsing or
	// printing one of them would alter the output or the status.
	run r = start({mocktest, "--help", "-h", "--version", "-", "--", "", "two words", "%s%n%d",
	               "\x07", "/nonexistent/file", "-o", "/tmp/x"},
	              output_to::file);
	finish(r);

	EXPECT_EQ(r.output(), whole_run());
	EXPECT_EQ(exit_code(r), 52);
}

// With nowhere to write, or writes that fail, the run is the same to the end.
class Unwritable : public testing::TestWithParam<output_to> {};

TEST_P(Unwritable, TheRunStillTakesItsTimeAndEndsWith52)
{
	run r = start({mocktest}, GetParam());
	finish(r);

	// A run killed by SIGPIPE would show here as -13 on Linux.
	EXPECT_EQ(exit_code(r), 52) << "negative: ended by that signal";
	// A run that gave up at its first failed write would end too soon.
	EXPECT_GE(r.ended, whole_run_at_least);
}

// The default case names dev_null, so another value added to the list needs its own case, or two
// tests would share a name.
INSTANTIATE_TEST_SUITE_P(Mocktest, Unwritable,
                         testing::Values(output_to::closed, output_to::dev_full,
                                         output_to::broken_pipe, output_to::dev_null),
                         [](const testing::TestParamInfo<output_to> &info) {
	                         switch (info.param) {
	                         case output_to::closed:
		                         return "StdoutClosed";
	                         case output_to::dev_full:
		                         return "DevFull";
	                         case output_to::broken_pipe:
		                         return "PipeWhoseReaderHasGone";
	                         default:
		                         return "DevNull";
	                         }
                         });

TEST(Mocktest, AStopAndContinueMidRunChangeNothing)
{
	// The callback runs repeatedly, so the flags send each signal once. Should its first call come
	// after 2500 ms, the stop still goes out before the continue; the other way round, the process
	// would stay stopped.
	bool stopped = false;
	bool continued = false;
	run r = start({mocktest}, output_to::file);
	finish(r, [&](run &running) {
		if (!stopped && running.now() > milliseconds(1000)) {
			kill(running.pid, SIGSTOP);
			stopped = true;
		}
		if (!continued && running.now() > milliseconds(2500)) {
			kill(running.pid, SIGCONT);
			continued = true;
		}
	});

	EXPECT_EQ(r.output(), whole_run());
	EXPECT_EQ(exit_code(r), 52);
	EXPECT_GE(r.ended, whole_run_at_least);
}

TEST(Mocktest, AnInterruptOnATerminalLeavesWhatWasShown)
{
	// The output can be matched against this only while banner has no line feed, which the
	// terminal would turn into CR LF.
	const std::string three_dots = banner + "...";
	bool interrupted = false;
	run r = start({mocktest}, output_to::terminal);
	finish(r, [&](run &running) {
		// Waits for the output rather than a time, so a slow start can't put the interrupt before
		// the third dot.
		if (!interrupted && running.output().size() >= three_dots.size()) {
			// Ctrl-C, as typed at the terminal.
			EXPECT_EQ(write(running.reader, "\x03", 1), 1);
			interrupted = true;
		}
	});

	EXPECT_EQ(exit_code(r), -SIGINT);
	// Only the start is compared, as more dots or the terminal's echo of the key may follow.
	EXPECT_EQ(r.output().rfind(three_dots, 0), 0U) << r.output();
	EXPECT_EQ(r.output().find("Testing"), std::string::npos);
	EXPECT_LT(r.ended, whole_run_at_least);
}

TEST(Mocktest, AnInterruptWhenRedirectedLosesWhatWasHeld)
{
	bool interrupted = false;
	run r = start({mocktest}, output_to::file);
	finish(r, [&](run &running) {
		if (!interrupted && running.now() > milliseconds(1000)) {
			kill(running.pid, SIGINT);
			interrupted = true;
		}
	});

	EXPECT_EQ(exit_code(r), -SIGINT);
	// Death by the signal comes before the single write at exit, so the file stays empty.
	EXPECT_EQ(r.output(), "");
}

} // namespace
