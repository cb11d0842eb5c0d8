// The same runs of the real program wherever it is built for: here, under
// qemu's user-mode emulation and under Wine. The table of cases below says
// which programs run each case, by their facts (programs.h): into a file,
// into a pipe, with arguments, with standard output closed, on a terminal,
// appended to a file past 2 GiB, and for Windows, with no standard output
// handle, into full pipes in no-wait mode, into a pipe whose reader comes
// late, into files and a pipe opened for overlapped writes, and
// interrupted.
#include "programs.h"
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool every_program(const program &)
{
	return true;
}

// The plain runs, the same on every Linux: judged on this build's programs
// as linked here, and on Windows's own console and pipes.
bool linked_for_here_or_windows(const program &p)
{
	return p.system == "windows" || linked_for_here(p);
}

// Their file offsets are 32 bits wide unless the program asks for 64.
bool linux_of_32_bits(const program &p)
{
	return p.system == "linux" && p.bits == 32;
}

// Started by a launcher of their own.
bool windows(const program &p)
{
	return p.system == "windows";
}

enum class run_case {
	to_a_file,
	into_a_pipe,
	with_arguments,
	stdout_closed,
	on_a_terminal,
	past_2_gib,
	no_stdout_handle,
	write_only_no_wait_pipe,
	no_wait_client_opened_to_write,
	late_pipe_reader,
	overlapped_file,
	overlapped_pipe,
	interrupted,
};

// The cases, and the programs that each applies to.
const struct {
	run_case which;
	bool (*applies)(const program &);
} cases[] = {
    {run_case::to_a_file, every_program},
    {run_case::into_a_pipe, linked_for_here_or_windows},
    {run_case::with_arguments, linked_for_here_or_windows},
    {run_case::stdout_closed, linked_for_here_or_windows},
    {run_case::on_a_terminal, every_program},
    {run_case::past_2_gib, linux_of_32_bits},
    {run_case::no_stdout_handle, windows},
    {run_case::write_only_no_wait_pipe, windows},
    {run_case::no_wait_client_opened_to_write, windows},
    {run_case::late_pipe_reader, windows},
    {run_case::overlapped_file, windows},
    {run_case::overlapped_pipe, windows},
    {run_case::interrupted, windows},
};

// What the program's runs need in their environment.
std::vector<std::string> environment_of(const program &p)
{
	if (!windows(p))
		return {};
	return {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all"};
}

// The Windows program p started by its launcher in mode, whose own standard
// output is a file.
run launched_in(const char *mode, const program &p)
{
	run r = start({p.runner, p.launcher, mode, p.path}, output_to::file, environment_of(p));
	finish(r);
	return r;
}

// Fails, or skips, the test where p can't run.
void expect_runnable(const program &p)
{
	if (!p.missing.empty())
		GTEST_SKIP() << p.missing;
	// Its compiler and runner are here, so the program must be too.
	ASSERT_EQ(access(p.path.c_str(), R_OK), 0) << p.path << " was not built";
}

std::vector<program> with(run_case c)
{
	for (const auto &rule : cases)
		if (rule.which == c)
			return programs_that(rule.applies);
	return {};
}

class Run : public testing::TestWithParam<program> {
      protected:
	void SetUp() override
	{
		expect_runnable(GetParam());
	}

	static std::vector<std::string> command(const std::vector<std::string> &arguments = {})
	{
		return command_of(GetParam(), arguments);
	}

	static run launched(const char *mode)
	{
		return launched_in(mode, GetParam());
	}

	static std::vector<std::string> environment()
	{
		return environment_of(GetParam());
	}

	static run run_to(output_to to, const std::vector<std::string> &arguments = {})
	{
		run r = start(command(arguments), to, environment());
		finish(r);
		return r;
	}

	// What a whole run writes into a file or a pipe.
	static std::string redirected()
	{
		return whole_run(windows(GetParam()) ? "\r\n" : "\n");
	}
};

using ToAFile = Run;
TEST_P(ToAFile, EverythingIsWrittenInOneGoAtExit)
{
	const run r = run_to(output_to::file);
	expect_written_in_one_go_at_exit(r, redirected());
}
INSTANTIATE_TEST_SUITE_P(, ToAFile, testing::ValuesIn(with(run_case::to_a_file)), name_of);

using IntoAPipe = Run;
TEST_P(IntoAPipe, EverythingArrivesAtOnceAtExit)
{
	const run r = run_to(output_to::pipe);
	expect_written_in_one_go_at_exit(r, redirected());
}
INSTANTIATE_TEST_SUITE_P(, IntoAPipe, testing::ValuesIn(with(run_case::into_a_pipe)), name_of);

using WithArguments = Run;
TEST_P(WithArguments, TheRunIsTheSame)
{
	const run r =
	    run_to(output_to::file, {"--help", "-h", "/?", "--version", "-", "--", "", "two words",
	                             "%s%n%d", "\x07", "/nonexistent/file", "-o", "/tmp/x"});
	EXPECT_EQ(r.output(), redirected());
	EXPECT_EQ(exit_code(r), run_exit_status);
}
INSTANTIATE_TEST_SUITE_P(, WithArguments, testing::ValuesIn(with(run_case::with_arguments)),
                         name_of);

using WithStdoutClosed = Run;
TEST_P(WithStdoutClosed, TheRunStillTakesItsTimeAndEndsWith52)
{
	const run r = run_to(output_to::closed);
	EXPECT_EQ(exit_code(r), run_exit_status) << "negative: ended by that signal";
	EXPECT_GE(r.ended, whole_run_at_least);
}
INSTANTIATE_TEST_SUITE_P(, WithStdoutClosed, testing::ValuesIn(with(run_case::stdout_closed)),
                         name_of);

// Under Wine, a standard output closed before the start is a handle to a
// folder; started with no handle at all, the program must still run whole.
using WithNoStdoutHandle = Run;
TEST_P(WithNoStdoutHandle, TheRunStillTakesItsTimeAndEndsWith52)
{
	const run r = launched("no-stdout");
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
	EXPECT_GE(r.ended, whole_run_at_least);
}
INSTANTIATE_TEST_SUITE_P(, WithNoStdoutHandle, testing::ValuesIn(with(run_case::no_stdout_handle)),
                         name_of);

// A pipe in no-wait mode, full from the start and read only after the run,
// through a handle that may write and not ask the pipe its state: the
// server end of a pipe made outbound, or a client end opened to write
// alone. It is busy, not failing: the launcher passes on all that arrives
// after its filler.
using IntoAFullNoWaitPipe = Run;
TEST_P(IntoAFullNoWaitPipe, ThroughItsWriteOnlyServerEndNothingIsLost)
{
	const run r = launched("outbound-server");
	EXPECT_EQ(r.output(), redirected());
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
}
INSTANTIATE_TEST_SUITE_P(, IntoAFullNoWaitPipe,
                         testing::ValuesIn(with(run_case::write_only_no_wait_pipe)), name_of);

using IntoAFullNoWaitPipeOpenedToWrite = Run;
TEST_P(IntoAFullNoWaitPipeOpenedToWrite, ThroughItsWriteOnlyClientEndNothingIsLost)
{
	const run r = launched("write-only-client");
	EXPECT_EQ(r.output(), redirected());
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
}
INSTANTIATE_TEST_SUITE_P(, IntoAFullNoWaitPipeOpenedToWrite,
                         testing::ValuesIn(with(run_case::no_wait_client_opened_to_write)),
                         name_of);

// The server end of a named pipe that no reader opens until the run has
// long tried to write: the pipe is only busy until its reader comes.
using IntoAPipeWhoseReaderComesLate = Run;
TEST_P(IntoAPipeWhoseReaderComesLate, NothingIsLost)
{
	const run r = launched("late-reader");
	EXPECT_EQ(r.output(), redirected());
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
}
INSTANTIATE_TEST_SUITE_P(, IntoAPipeWhoseReaderComesLate,
                         testing::ValuesIn(with(run_case::late_pipe_reader)), name_of);

// A file opened for overlapped writes, as some launchers open one, takes a
// write only with an OVERLAPPED, which says where it goes: at the file's
// end. New; held 64 bytes and opened to append alone; held them and was
// opened to write, its position moved to its end, as a shell's >> does; or
// got them from the launcher through an OVERLAPPED at offset 0, which
// leaves the position at 0 (where the old text would be overwritten). The
// launcher passes on what comes after the 64 bytes, and fails where they
// are no longer first; it then writes at the file's position, which must
// have moved past the program's text, as a plain write moves it. Its
// completion port must hear nothing of the program's writes: another
// thread of the launcher's would take them for its own.
const struct overlapped_file {
	const char *name;
	const char *mode;
} overlapped_files[] = {
    {"New", "overlapped-new"},
    {"OpenedToAppend", "overlapped-append"},
    {"MovedToItsEnd", "overlapped-at-end"},
    {"WrittenAtOffset0", "overlapped-at-0"},
};

// The exit status of a launcher that can't try its case: its completion
// port hears not even its own writes.
constexpr int launcher_cannot_try = 77;

class IntoAnOverlappedFile : public testing::TestWithParam<std::tuple<program, overlapped_file>> {
      protected:
	void SetUp() override
	{
		expect_runnable(std::get<0>(GetParam()));
	}
};

TEST_P(IntoAnOverlappedFile, NothingIsLostAndWhatWasThereStays)
{
	const auto &[p, file] = GetParam();
	const run r = launched_in(file.mode, p);
	if (exit_code(r) == launcher_cannot_try)
		GTEST_SKIP() << "this system's completion port hears no write";
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
}
INSTANTIATE_TEST_SUITE_P(, IntoAnOverlappedFile,
                         testing::Combine(testing::ValuesIn(with(run_case::overlapped_file)),
                                          testing::ValuesIn(overlapped_files)),
                         [](const auto &info) {
	                         return std::get<0>(info.param).name + "_" +
	                                std::get<1>(info.param).name;
                         });

// The server end of a named pipe opened for overlapped I/O, bound to a
// completion port, 64 bytes in it: the program's text follows them, and
// the port hears nothing of its writes. A plain write to such a pipe may
// be reported done before it is (WriteFile's documentation), which Wine
// forgives, and Windows ignores the offset of a pipe's OVERLAPPED, which
// must be 0 for a device that can't seek (OVERLAPPED's documentation): no
// run under Wine shows either, so the program writes every pipe through an
// OVERLAPPED at offset 0 on the word of that documentation alone. So too
// for a socket or a communications device opened for overlapped I/O, which
// Windows, not Wine, refuses a plain write as a bad parameter: it is
// written at offset 0, and its position is never asked or moved, as
// SetFilePointerEx's documentation says that is not for such devices.
using IntoAnOverlappedPipe = Run;
TEST_P(IntoAnOverlappedPipe, NothingIsLostAndItsCompletionPortHearsNothing)
{
	const run r = launched("overlapped-pipe");
	if (exit_code(r) == launcher_cannot_try)
		GTEST_SKIP() << "this system's completion port hears no write";
	EXPECT_EQ(r.output(), redirected());
	EXPECT_EQ(exit_code(r), run_exit_status) << "from 100: the launcher failed";
}
INSTANTIATE_TEST_SUITE_P(, IntoAnOverlappedPipe, testing::ValuesIn(with(run_case::overlapped_pipe)),
                         name_of);

// Whether the process pid has mapped the file path, by its name.
bool has_mapped(pid_t pid, const std::string &path)
{
	const std::string name = path.substr(path.rfind('/') + 1);
	std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
	for (std::string line; std::getline(maps, line);)
		if (line.size() > name.size() &&
		    line.compare(line.size() - name.size(), name.size(), name) == 0)
			return true;
	return false;
}

// Ctrl+C, which Wine passes on from the terminal (SIGINT) as Windows does
// from the console, ends the run at once, as it ends any console program
// that doesn't handle it; a redirected run writes nothing. The exit status
// is the system's: STATUS_CONTROL_C_EXIT on Windows and under Wine 10, 0
// under Wine 8. Sent once Wine has mapped the program, and again until it
// ends: Wine passes it on only once it has set up the process.
using Interrupted = Run;
TEST_P(Interrupted, TheRunEndsAtOnceAndWritesNothing)
{
	const program &p = GetParam();
	constexpr milliseconds again_after{500};
	milliseconds first{-1};
	milliseconds last{};
	run r = start(command(), output_to::file, environment());
	finish(r, [&](run &running) {
		if (first.count() < 0 && !has_mapped(running.pid, p.path))
			return;
		if (first.count() < 0 || running.now() - last >= again_after) {
			kill(running.pid, SIGINT);
			last = running.now();
			if (first.count() < 0)
				first = last;
		}
	});

	ASSERT_GE(first.count(), 0) << "the program was never seen mapped";
	EXPECT_NE(exit_code(r), run_exit_status) << "the run went on to its end";
	EXPECT_EQ(r.output(), "") << "an interrupted run writes nothing";
	EXPECT_LT((r.ended - first).count(), 3000) << "ms from the first Ctrl+C to the end";
}
INSTANTIATE_TEST_SUITE_P(, Interrupted, testing::ValuesIn(with(run_case::interrupted)), name_of);

// Wine's console draws on the terminal with escape sequences of its own and
// keeps the bell to itself; what it shows is the text between them.
std::string shown_by_wine(const std::string &bytes)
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

using OnATerminal = Run;
TEST_P(OnATerminal, EachPrintIsSeenAsItIsMade)
{
	const program &p = GetParam();
	const run r = run_to(output_to::terminal);
	EXPECT_EQ(exit_code(r), run_exit_status);
	std::vector<chunk> shown;
	std::string expected;
	if (windows(p)) {
		for (const chunk &c : r.chunks) {
			const std::string text = shown_by_wine(c.bytes);
			if (!text.empty())
				shown.push_back({c.at, text});
		}
		expected = whole_run();
		expected.erase(std::remove(expected.begin(), expected.end(), '\x07'),
		               expected.end());
	} else {
		// The terminal turns each line feed into CR LF.
		shown = r.chunks;
		expected = whole_run("\r\n");
	}
	EXPECT_EQ(joined(shown), expected);
	expect_seen_as_printed(shown, r.ended,
	                       p.slow_start ? timed_from::banner : timed_from::start);
	ASSERT_FALSE(shown.empty());
	// qemu and Wine take their own time to start on a busy machine, which
	// may also stall for seconds.
	EXPECT_LT(shown[0].at, milliseconds(p.slow_start ? 15000 : 10000))
	    << "the banner must be seen at once";
}
INSTANTIATE_TEST_SUITE_P(, OnATerminal, testing::ValuesIn(with(run_case::on_a_terminal)), name_of);

// A file past 2 GiB is still a file: its size doesn't fit a 32-bit off_t,
// which must not make the program take it for a terminal.
using AppendedPast2GiB = Run;
TEST_P(AppendedPast2GiB, EverythingIsWrittenInOneGoAtExit)
{
	constexpr off_t old_size = (off_t{1} << 31) + 4096;
	char name[] = "/tmp/mocktest-large-XXXXXX";
	const int fd = mkostemp(name, O_CLOEXEC);
	ASSERT_GE(fd, 0);
	// Sparse: it takes no room.
	ASSERT_EQ(ftruncate(fd, old_size), 0);

	// The shell opens it to append, as `>>` does, and becomes the program.
	std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$@\" >>\"$0\"", name};
	for (const auto &a : command())
		argv.push_back(a);
	std::vector<chunk> growth; // when the file grew, and by how much
	off_t size = old_size;
	run r = start(argv, output_to::closed);
	finish(r, [&](run &running) {
		struct stat st = {};
		if (fstat(fd, &st) == 0 && st.st_size != size) {
			growth.push_back({running.now(), std::to_string(st.st_size - size)});
			size = st.st_size;
		}
	});
	struct stat st = {};
	ASSERT_EQ(fstat(fd, &st), 0);
	if (st.st_size != size)
		growth.push_back({r.now(), std::to_string(st.st_size - size)});
	std::string tail(static_cast<std::size_t>(st.st_size - old_size), '\0');
	const ssize_t n = pread(fd, tail.data(), tail.size(), old_size);
	close(fd);
	unlink(name);

	EXPECT_EQ(exit_code(r), run_exit_status);
	ASSERT_EQ(n, static_cast<ssize_t>(tail.size()));
	EXPECT_EQ(tail, whole_run()) << "the whole text, at the old end";
	ASSERT_EQ(growth.size(), 1U) << "the file must not grow until the end";
	EXPECT_EQ(growth[0].bytes, std::to_string(whole_run().size()));
	EXPECT_GE(growth[0].at, whole_run_at_least);
}
INSTANTIATE_TEST_SUITE_P(, AppendedPast2GiB, testing::ValuesIn(with(run_case::past_2_gib)),
                         name_of);

// Not every table has a program for each case.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ToAFile);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAPipe);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WithArguments);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WithStdoutClosed);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OnATerminal);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(AppendedPast2GiB);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WithNoStdoutHandle);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAFullNoWaitPipe);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAFullNoWaitPipeOpenedToWrite);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAPipeWhoseReaderComesLate);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAnOverlappedFile);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(IntoAnOverlappedPipe);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Interrupted);

} // namespace
