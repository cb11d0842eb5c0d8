// mocktest end to end at the edges of what the system allows: writes that
// fail, a file-size limit, a busy output, a refused sleep, a stop, and an
// interrupt. The plain runs are in every_system_test.cpp.
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const std::string mocktest = MOCKTEST_PATH;

// With writes that fail or go nowhere, the run is the same to the end.
class Unwritable : public testing::TestWithParam<output_to> {};

TEST_P(Unwritable, TheRunStillTakesItsTimeAndEndsWith52)
{
	run r = start({mocktest}, GetParam());
	finish(r);

	EXPECT_EQ(exit_code(r), 52) << "negative: ended by that signal";
	EXPECT_GE(r.ended, whole_run_at_least);
}

INSTANTIATE_TEST_SUITE_P(Mocktest, Unwritable,
                         testing::Values(output_to::dev_full, output_to::broken_pipe,
                                         output_to::dev_null),
                         [](const testing::TestParamInfo<output_to> &info) {
	                         switch (info.param) {
	                         case output_to::dev_full:
		                         return "DevFull";
	                         case output_to::broken_pipe:
		                         return "PipeWhoseReaderHasGone";
	                         default:
		                         return "DevNull";
	                         }
                         });

// A file-size limit is a write failure like a full disk: what fits is
// written, the rest is dropped silently, and the run ends as ever.
class FileSizeLimit : public testing::TestWithParam<rlim_t> {};

TEST_P(FileSizeLimit, CutsTheTextShortAndTheRunEndsWith52)
{
	const rlim_t limit = GetParam();
	run r = start({mocktest}, output_to::file, {}, [limit] {
		const rlimit l{limit, limit};
		setrlimit(RLIMIT_FSIZE, &l);
	});
	finish(r);

	EXPECT_EQ(exit_code(r), 52) << "negative: ended by that signal";
	EXPECT_EQ(r.output(), whole_run().substr(0, limit));
	EXPECT_GE(r.ended.count(), whole_run_at_least.count()) << "ms";
}

INSTANTIATE_TEST_SUITE_P(Mocktest, FileSizeLimit, testing::Values(0, 100),
                         [](const testing::TestParamInfo<rlim_t> &info) {
	                         return "Of" + std::to_string(info.param) + "Bytes";
                         });

// Another program may leave standard output non-blocking: a full pipe or a
// terminal held by Ctrl-S is then only busy, and must lose nothing.
TEST(Mocktest, IntoAFullNonBlockingPipeNothingIsLost)
{
	run r = start({mocktest}, output_to::pipe, {}, [] {
		fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
		const std::string filler(4096, '#');
		while (write(STDOUT_FILENO, filler.data(), filler.size()) > 0) {
		}
	});
	// Drained only well after the run would have written its text.
	r.read_from = whole_run_at_least + milliseconds(1500);
	finish(r);

	EXPECT_EQ(exit_code(r), 52);
	const std::string out = r.output();
	const auto text = out.find_first_not_of('#');
	ASSERT_NE(text, std::string::npos) << "nothing but the filler";
	EXPECT_GT(text, 0U) << "the pipe should have been full";
	EXPECT_EQ(out.substr(text), whole_run());
	EXPECT_GE(r.ended.count(), r.read_from.count())
	    << "ms: the run can only end once its text is written";
}

TEST(Mocktest, OnANonBlockingTerminalHeldByCtrlSNothingIsLost)
{
	// Held for 2 s mid-run, then from before the last dot to after the end.
	const struct {
		milliseconds at;
		char key;
	} keys[] = {{milliseconds(1000), '\x13'},
	            {milliseconds(3000), '\x11'},
	            {milliseconds(19000), '\x13'},
	            {milliseconds(22500), '\x11'}};
	std::size_t next = 0;
	std::size_t shown_while_held = 0;
	run r = start({mocktest}, output_to::terminal, {}, [] {
		fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
	});
	finish(r, [&](run &running) {
		if (next < std::size(keys) && running.now() >= keys[next].at) {
			EXPECT_EQ(write(running.reader, &keys[next].key, 1), 1);
			if (next == 3)
				shown_while_held = running.output().size();
			++next;
		}
	});

	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), 52);
	EXPECT_LT(shown_while_held, whole_run("\r\n").size()) << "the end should have been held";
	EXPECT_GE(r.ended.count(), 22500) << "ms: the run can only end once its text is shown";
}

// A sandbox that refuses the sleep must not shorten the pauses.
TEST(Mocktest, WhereTheSleepIsRefusedTheRunStillTakesItsTime)
{
	run r = start({mocktest}, output_to::file, {}, [] {
		if (!refuse_sleeps(ENOSYS))
			_exit(77);
	});
	finish(r);

	if (exit_code(r) == 77)
		GTEST_SKIP() << "no seccomp filter here";
	EXPECT_EQ(r.output(), whole_run());
	EXPECT_EQ(exit_code(r), 52);
	EXPECT_GE(r.ended.count(), whole_run_at_least.count()) << "ms";
}

TEST(Mocktest, AStopAndContinueMidRunChangeNothing)
{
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
	const std::string three_dots = banner + "...";
	bool interrupted = false;
	run r = start({mocktest}, output_to::terminal);
	finish(r, [&](run &running) {
		if (!interrupted && running.output().size() >= three_dots.size()) {
			// Ctrl-C, as typed at the terminal.
			EXPECT_EQ(write(running.reader, "\x03", 1), 1);
			interrupted = true;
		}
	});

	EXPECT_EQ(exit_code(r), -SIGINT);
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
	EXPECT_EQ(r.output(), "");
}

} // namespace
