// mocktest end to end at the edges of what the system allows: writes that
// fail, a file-size limit, a busy output, a refused sleep or poll, a stop,
// and signals that end it; for each program linked for here (this build,
// and as built without clock_nanosleep). The plain runs are in
// every_system_test.cpp.
#include "programs.h"
#include "run.h"
#include "signals.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

// The edges are the system's: the programs that run on it as linked for it
// (linked_for_here, programs.h).

// A case of a test run by each of those programs, of a value of its own.
template <typename value>
class EachProgram : public testing::TestWithParam<std::tuple<program, value>> {
      protected:
	static std::string mocktest()
	{
		return std::get<0>(EachProgram::GetParam()).path;
	}
	static value variant()
	{
		return std::get<1>(EachProgram::GetParam());
	}
};

template <typename generator> auto for_each_program(generator values)
{
	return testing::Combine(testing::ValuesIn(programs_that(linked_for_here)), values);
}

// The program's name and the case's.
template <typename value>
std::string program_and(const testing::TestParamInfo<std::tuple<program, value>> &info,
                        const std::string &variant)
{
	return std::get<0>(info.param).name + "_" + variant;
}

// With writes that fail or go nowhere, the run is the same to the end.
class Unwritable : public EachProgram<output_to> {};

TEST_P(Unwritable, TheRunStillTakesItsTimeAndEndsWith52)
{
	run r = start({mocktest()}, variant());
	finish(r);

	EXPECT_EQ(exit_code(r), run_exit_status) << "negative: ended by that signal";
	EXPECT_GE(r.ended, whole_run_at_least);
}

INSTANTIATE_TEST_SUITE_P(, Unwritable,
                         for_each_program(testing::Values(output_to::dev_full,
                                                          output_to::broken_pipe,
                                                          output_to::dev_null)),
                         [](const auto &info) {
	                         switch (std::get<1>(info.param)) {
	                         case output_to::dev_full:
		                         return program_and(info, "DevFull");
	                         case output_to::broken_pipe:
		                         return program_and(info, "PipeWhoseReaderHasGone");
	                         default:
		                         return program_and(info, "DevNull");
	                         }
                         });

// A file-size limit is a write failure like a full disk: what fits is
// written, the rest is dropped silently, and the run ends as ever.
class FileSizeLimit : public EachProgram<rlim_t> {};

TEST_P(FileSizeLimit, CutsTheTextShortAndTheRunEndsWith52)
{
	const rlim_t limit = variant();
	run r = start({mocktest()}, output_to::file, {}, [limit] {
		const rlimit l{limit, limit};
		setrlimit(RLIMIT_FSIZE, &l);
	});
	finish(r);

	EXPECT_EQ(exit_code(r), run_exit_status) << "negative: ended by that signal";
	EXPECT_EQ(r.output(), whole_run().substr(0, limit));
	EXPECT_GE(r.ended.count(), whole_run_at_least.count()) << "ms";
}

INSTANTIATE_TEST_SUITE_P(
    , FileSizeLimit, for_each_program(testing::Values(0, 100)), [](const auto &info) {
	    return program_and(info, "Of" + std::to_string(std::get<1>(info.param)) + "Bytes");
    });

// Another program may leave standard output non-blocking: a full pipe or a
// terminal held by Ctrl-S is then only busy, and must lose nothing. The
// wait for it is a sleep, not a spin: the 1.5 s it lasts cost next to no
// processor time. Where a sandbox refuses poll, the writer's own pauses
// stand in for the wait.
class FullNonBlockingPipe : public EachProgram<bool> {};

TEST_P(FullNonBlockingPipe, NothingIsLostAndTheWaitIsNoSpin)
{
	const bool poll_refused = variant();
	run r = start({mocktest()}, output_to::pipe, {}, [poll_refused] {
		fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
		const std::string filler(4096, '#');
		while (write(STDOUT_FILENO, filler.data(), filler.size()) > 0) {
		}
		if (poll_refused && !refuse_polls(ENOSYS))
			_exit(77);
	});
	// Drained only well after the run would have written its text.
	r.read_from = whole_run_at_least + milliseconds(1500);
	finish(r);

	if (exit_code(r) == 77)
		GTEST_SKIP() << "no seccomp filter here";
	EXPECT_EQ(exit_code(r), run_exit_status);
	const std::string out = r.output();
	const auto text = out.find_first_not_of('#');
	ASSERT_NE(text, std::string::npos) << "nothing but the filler";
	EXPECT_GT(text, 0U) << "the pipe should have been full";
	EXPECT_EQ(out.substr(text), whole_run());
	EXPECT_GE(r.ended.count(), r.read_from.count())
	    << "ms: the run can only end once its text is written";
	// A run takes a few ms of processor time, under the sanitizers some
	// tens; a wait that spins, most of the 1.5 s.
	EXPECT_LT(cpu_time(r).count(), 300) << "ms of processor time: the wait spins";
}

INSTANTIATE_TEST_SUITE_P(, FullNonBlockingPipe, for_each_program(testing::Bool()),
                         [](const auto &info) {
	                         return program_and(info, std::get<1>(info.param) ? "PollRefused"
	                                                                          : "Waited");
                         });

// The cases of a program alone.
class Mocktest : public testing::TestWithParam<program> {
      protected:
	static std::string mocktest()
	{
		return GetParam().path;
	}
};

TEST_P(Mocktest, OnANonBlockingTerminalHeldByCtrlSNothingIsLost)
{
	// Held for ten pauses mid-run, which the dots come that much later for,
	// then from before the last dot to after the end.
	constexpr milliseconds held_for = 10 * a_pause;
	constexpr milliseconds last_dot_by = whole_run_at_least + held_for;
	const struct {
		milliseconds at;
		char key;
	} keys[] = {{5 * a_pause, '\x13'},
	            {5 * a_pause + held_for, '\x11'},
	            {last_dot_by - 15 * a_pause, '\x13'},
	            {last_dot_by + milliseconds(500), '\x11'}};
	std::size_t next = 0;
	std::size_t shown_while_held = 0;
	run r = start({mocktest()}, output_to::terminal, {}, [] {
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
	EXPECT_EQ(exit_code(r), run_exit_status);
	EXPECT_LT(shown_while_held, whole_run("\r\n").size()) << "the end should have been held";
	EXPECT_GE(r.ended.count(), keys[3].at.count())
	    << "ms: the run can only end once its text is shown";
}

// A sandbox may refuse the sleeps, poll, or both. Where a way to wait is
// left, the pauses are as long as ever; where none is, they end rather
// than spin, and the run is still whole, if quick, and cheap.
struct refusal {
	const char *name;
	bool sleeps;
	bool polls;
	bool lasts;
};

void PrintTo(const refusal &r, std::ostream *out)
{
	*out << r.name;
}

class Refused : public EachProgram<refusal> {};

TEST_P(Refused, TheRunIsWholeAndWaitsAsLongAsItCan)
{
	const refusal c = variant();
	run r = start({mocktest()}, output_to::file, {}, [c] {
		if ((c.sleeps && !refuse_sleeps(ENOSYS)) || (c.polls && !refuse_polls(ENOSYS)))
			_exit(77);
	});
	finish(r);

	if (exit_code(r) == 77)
		GTEST_SKIP() << "no seccomp filter here";
	EXPECT_EQ(r.output(), whole_run());
	EXPECT_EQ(exit_code(r), run_exit_status);
	if (c.lasts) {
		EXPECT_GE(r.ended.count(), whole_run_at_least.count()) << "ms";
	}
	// A spin through the pauses takes most of the run's time.
	EXPECT_LT(cpu_time(r).count(), 2000) << "ms of processor time: the pauses spin";
}

INSTANTIATE_TEST_SUITE_P(
    , Refused,
    for_each_program(testing::Values(refusal{"TheSleeps", true, false, true},
                                     refusal{"Poll", false, true, true},
                                     refusal{"TheSleepsAndPoll", true, true, false})),
    [](const auto &info) { return program_and(info, std::get<1>(info.param).name); });

// A signal stops the run as it stops any process, and the continued run
// is whole, later by the time it was stopped. In a process group of its
// own, as a shell starts a job: a group without a parent outside it in
// the session would be orphaned, and the kernel discards SIGTSTP there.
class StopAndContinue : public EachProgram<int> {};

TEST_P(StopAndContinue, StopsTheRunAndChangesNothingElse)
{
	const int sig = variant();
	constexpr milliseconds stop_at{1000};
	constexpr milliseconds stopped_for{1500};
	// Should the stop never be seen, the run is continued all the same.
	constexpr milliseconds give_up_at = stop_at + stopped_for + milliseconds(5000);
	milliseconds seen_stopped{-1};
	milliseconds continued_at{-1};
	bool sent = false;
	run r = start({mocktest()}, output_to::file, {}, [] { setpgid(0, 0); });
	finish(r, [&](run &running) {
		if (!sent && running.now() > stop_at) {
			kill(running.pid, sig);
			sent = true;
		}
		siginfo_t info{};
		if (sent && seen_stopped.count() < 0 &&
		    waitid(P_PID, static_cast<id_t>(running.pid), &info, WSTOPPED | WNOHANG) == 0 &&
		    info.si_pid == running.pid && info.si_code == CLD_STOPPED)
			seen_stopped = running.now();
		const milliseconds now = running.now();
		const bool due =
		    seen_stopped.count() >= 0 ? now > seen_stopped + stopped_for : now > give_up_at;
		if (continued_at.count() < 0 && due) {
			continued_at = now;
			kill(running.pid, SIGCONT);
		}
	});

	ASSERT_GE(seen_stopped.count(), 0) << "the run was not stopped";
	EXPECT_EQ(r.output(), whole_run());
	EXPECT_EQ(exit_code(r), run_exit_status);
	// It was stopped by the time the stop was seen and went on only once
	// continued, however late a loaded machine let either be seen; stopped
	// mid-pause, the rest of that pause passes while it is stopped.
	EXPECT_GE(r.ended, whole_run_at_least + (continued_at - seen_stopped) - a_pause);
}

INSTANTIATE_TEST_SUITE_P(, StopAndContinue,
                         for_each_program(testing::ValuesIn(signals_that(fate::stops))),
                         [](const auto &info) {
	                         return program_and(info, signal_name(std::get<1>(info.param)));
                         });

TEST_P(Mocktest, AnInterruptOnATerminalLeavesWhatWasShown)
{
	const std::string three_dots = std::string(banner) + "...";
	bool interrupted = false;
	run r = start({mocktest()}, output_to::terminal);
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

// A signal that ends a process ends the run at once, as it ends any
// process; what a redirected run held is lost.
INSTANTIATE_TEST_SUITE_P(, Mocktest, testing::ValuesIn(programs_that(linked_for_here)), name_of);

class EndedBy : public EachProgram<int> {};

TEST_P(EndedBy, ASignalMidRunWhenRedirectedLosesWhatWasHeld)
{
	const int sig = variant();
	bool sent = false;
	run r = start({mocktest()}, output_to::file);
	finish(r, [&](run &running) {
		if (!sent && running.now() > milliseconds(1000)) {
			kill(running.pid, sig);
			sent = true;
		}
	});

	EXPECT_EQ(exit_code(r), -sig);
	EXPECT_EQ(r.output(), "");
	EXPECT_LT(r.ended, whole_run_at_least) << "the run went on";
}

INSTANTIATE_TEST_SUITE_P(, EndedBy, for_each_program(testing::ValuesIn(signals_that(fate::ends))),
                         [](const auto &info) {
	                         return program_and(info, signal_name(std::get<1>(info.param)));
                         });

} // namespace
