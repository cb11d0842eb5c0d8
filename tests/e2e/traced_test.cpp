// mocktest on a terminal as strace sees it: the banner's write, then for
// each dot one pause and one write, then the rest's writes with no pause
// between them; and redirected, the pauses and then one write. What a reader of the terminal can
// only time, the trace shows call by call: a pause too many, a sleep that fails and is made good
// another way, a wait that spins, a print held back.
#include "programs.h"
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How the program waits out a pause.
enum class pause_with { clock_nanosleep, poll };

pause_with pause_of(const program &p)
{
	return p.waits == "poll" ? pause_with::poll : pause_with::clock_nanosleep;
}

// The calls that write, and every call that can wait; on a system that lacks
// one ("?"), strace leaves it out.
const char traced_calls[] =
    "trace=write,?writev,?pwrite64,clock_nanosleep,?clock_nanosleep_time64,?nanosleep,?poll,"
    "ppoll,?ppoll_time64,?select,pselect6,?pselect6_time64,?epoll_wait,epoll_pwait,?epoll_pwait2";

// A line of strace's output: NAME(ARGS) = RESULT.
struct call {
	std::string name;
	std::string args;
	std::string result;
	std::string line;
};

// The calls of the trace at path, and the line that tells how the process
// ended.
std::vector<call> read_trace(const std::string &path, std::string &end)
{
	std::vector<call> calls;
	std::ifstream in(path);
	for (std::string line; std::getline(in, line);) {
		if (line.rfind("+++ ", 0) == 0) {
			end = line;
			continue;
		}
		// strace pads the line out to a column before " = ". The strings are
		// all written as \x escapes (-xx), with no parenthesis or "=" in them.
		const auto open = line.find('(');
		const auto equals = line.rfind(" = ");
		const auto close =
		    equals == std::string::npos ? equals : line.find_last_not_of(' ', equals);
		if (open == std::string::npos || close == std::string::npos || close <= open ||
		    line[close] != ')') {
			ADD_FAILURE() << "can't read the trace line: " << line;
			continue;
		}
		calls.push_back({line.substr(0, open), line.substr(open + 1, close - open - 1),
		                 line.substr(equals + 3), line});
	}
	return calls;
}

// Whether text is all of what format describes, with the values it reads.
template <typename... value>
bool scan(const std::string &text, const char *format, value *...values)
{
	int used = -1;
	const std::string whole = std::string(format) + "%n";
	return std::sscanf(text.c_str(), whole.c_str(), values..., &used) ==
	           static_cast<int>(sizeof...(values)) &&
	       used == static_cast<int>(text.size());
}

// The bytes that a whole write of one call put on standard output; empty,
// with why, for any other call.
std::string written(const call &c, std::string &why)
{
	const std::string start = "1, \"";
	const auto quote = c.args.find('"', start.size());
	long long size = -1;
	if (c.name != "write" || c.args.rfind(start, 0) != 0 || quote == std::string::npos ||
	    !scan(c.args.substr(quote), "\", %lld", &size)) {
		why = "not a write to standard output";
		return {};
	}
	std::string bytes;
	for (std::size_t i = start.size(); i + 4 <= quote; i += 4)
		bytes += static_cast<char>(std::stoi(c.args.substr(i + 2, 2), nullptr, 16));
	if (c.result != std::to_string(size) || bytes.size() != static_cast<std::size_t>(size)) {
		why = "not written whole";
		return {};
	}
	return bytes;
}

// Why waits, the calls made between two writes, are not one pause as the
// program makes it; empty where they are. deadline holds the last deadline
// slept to, in ns, and gaps gets the ns from the one before to it.
std::string pause_problem(const std::vector<call> &waits, pause_with how, long long &deadline,
                          std::vector<long long> &gaps)
{
	constexpr long long ns_per_s = 1000000000;
	constexpr long long ns_per_ms = 1000000;
	if (waits.empty())
		return "no pause at all";
	if (how == pause_with::clock_nanosleep) {
		// One sleep to a deadline on the monotonic clock, which succeeds; each
		// deadline a pause or more after the one before, as the pause starts
		// no sooner than the last ended.
		if (waits.size() != 1)
			return std::to_string(waits.size()) + " calls, not one clock_nanosleep";
		const call &c = waits[0];
		long long s = 0;
		long long ns = 0;
		if (c.name.rfind("clock_nanosleep", 0) != 0 ||
		    !scan(c.args,
		          "CLOCK_MONOTONIC, TIMER_ABSTIME, {tv_sec=%lld, tv_nsec=%lld}, NULL", &s,
		          &ns))
			return "not a clock_nanosleep to a monotonic deadline";
		if (c.result != "0")
			return "the sleep failed";
		const long long after = s * ns_per_s + ns - deadline;
		if (deadline != 0)
			gaps.push_back(after);
		deadline = s * ns_per_s + ns;
		if (after < pause_ms * ns_per_ms)
			return "a deadline only " + std::to_string(after) + " ns after the last";
		return {};
	}
	// A few polls for no file, each for whole milliseconds of what is left
	// of the pause, rounded up: a wait rounded down to 0 ms comes back at
	// once, and the pause spins.
	constexpr std::size_t a_handful = 3;
	if (waits.size() > a_handful)
		return std::to_string(waits.size()) + " calls, more than " +
		       std::to_string(a_handful) + " polls";
	for (const call &c : waits) {
		long long ms = -1;
		long long s = 0;
		long long ns = 0;
		int mask_size = 0;
		if (c.name == "poll" && scan(c.args, "NULL, 0, %lld", &ms)) {
		} else if (c.name.rfind("ppoll", 0) == 0 &&
		           scan(c.args, "NULL, 0, {tv_sec=%lld, tv_nsec=%lld}, NULL, %d", &s, &ns,
		                &mask_size)) {
			if (ns % ns_per_ms != 0)
				return "a wait of " + std::to_string(s * ns_per_s + ns) +
				       " ns, not of whole ms";
			ms = (s * ns_per_s + ns) / ns_per_ms;
		} else {
			return "not a poll for no file";
		}
		if (ms < 1 || ms > pause_ms)
			return "a wait of " + std::to_string(ms) + " ms, not of 1 to " +
			       std::to_string(pause_ms);
	}
	return {};
}

// What strace saw of a run of program with its output where to puts it.
struct traced_run {
	run r;
	std::vector<call> calls;
	std::string end;        // how the process ended, as strace says
	std::string complaints; // strace's own
	bool untraceable = false;
};

traced_run run_traced(const std::string &program, output_to to)
{
	traced_run t;
	const std::string strace = STRACE_PATH;
	char folder[] = "/tmp/mocktest-trace-XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		ADD_FAILURE() << "no folder for the trace";
		return t;
	}
	const std::string trace = std::string(folder) + "/trace";
	const std::string errors = std::string(folder) + "/errors";

	// strace's own complaints go to a file, not to the output; a leak check
	// can't run under ptrace, so a sanitized build makes none.
	t.r = start({strace, "-o", trace, "-q", "-xx", "-s", "4096", "-e", "signal=none", "-e",
	             traced_calls, program},
	            to, {"ASAN_OPTIONS=detect_leaks=0"}, [&errors] {
		            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		            dup2(fd, STDERR_FILENO);
	            });
	finish(t.r);
	t.calls = read_trace(trace, t.end);
	{
		std::ifstream in(errors);
		std::getline(in, t.complaints, '\0');
	}
	std::remove(trace.c_str());
	std::remove(errors.c_str());
	rmdir(folder);
	t.untraceable = exit_code(t.r) != run_exit_status && t.calls.empty() &&
	                t.complaints.find("ptrace") != std::string::npos;
	return t;
}

bool have_strace()
{
	const std::string strace = STRACE_PATH;
	return !strace.empty() && access(strace.c_str(), X_OK) == 0;
}

class OnATerminalUnderStrace : public testing::TestWithParam<program> {};

TEST_P(OnATerminalUnderStrace, EachDotIsOnePauseThenOneWriteAndTheRestFollowsAtOnce)
{
	if (!have_strace())
		GTEST_SKIP() << "no strace";
	const traced_run t = run_traced(GetParam().path, output_to::terminal);
	if (t.untraceable)
		GTEST_SKIP() << "strace may not trace here: " << t.complaints;
	const run &r = t.r;
	const std::vector<call> &calls = t.calls;
	const std::string &complaints = t.complaints;

	EXPECT_EQ(exit_code(r), run_exit_status) << complaints;
	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(t.end, "+++ exited with " + std::to_string(run_exit_status) + " +++");
	ASSERT_FALSE(calls.empty()) << complaints;

	std::size_t next = 0;
	std::string why;
	ASSERT_EQ(written(calls[next++], why), banner)
	    << "first of all, the banner's write: " << calls[0].line;

	std::size_t bad_pauses = 0;
	std::string first_bad;
	long long deadline = 0;
	std::vector<long long> gaps;
	for (int dot = 1; dot <= dot_count; ++dot) {
		std::vector<call> waits;
		while (next < calls.size() && calls[next].name.rfind("write", 0) != 0)
			waits.push_back(calls[next++]);
		ASSERT_LT(next, calls.size()) << "the trace ends before dot " << dot;
		const std::string problem =
		    pause_problem(waits, pause_of(GetParam()), deadline, gaps);
		if (!problem.empty() && bad_pauses++ == 0) {
			constexpr std::size_t shown = 6;
			first_bad = "before dot " + std::to_string(dot) + ": " + problem;
			for (std::size_t i = 0; i < waits.size() && i < shown; ++i)
				first_bad += "\n  " + waits[i].line;
			if (waits.size() > shown)
				first_bad +=
				    "\n  and " + std::to_string(waits.size() - shown) + " more";
		}
		const call &dot_write = calls[next++];
		ASSERT_EQ(written(dot_write, why), ".")
		    << "dot " << dot << " should be one write of its own: " << dot_write.line
		    << "\n"
		    << why;
	}
	EXPECT_EQ(bad_pauses, 0U) << "pauses not made as they should be; the first " << first_bad;
	// Each deadline is a pause after the clock was read, which is a wake-up
	// and a write after the deadline before: a little more than a pause, and
	// much more only for a wake-up that a busy machine delays. A pause
	// longer than it should be shows in every gap, the shortest too.
	if (!gaps.empty()) {
		constexpr long long ns_per_ms = 1000000;
		const long long shortest = *std::min_element(gaps.begin(), gaps.end());
		EXPECT_LT(shortest, (pause_ms + 4) * ns_per_ms)
		    << "ns: the shortest time from a deadline to the next; a pause is too long";
	}

	// The rest: the verdict, the sign-off and the credit, a write each, with
	// no pause before them, between them or after them.
	std::vector<std::string> rest;
	std::string waits;
	for (; next < calls.size(); ++next) {
		const std::string bytes = written(calls[next], why);
		if (bytes.empty())
			waits += "\n  " + calls[next].line;
		else
			rest.push_back(bytes);
	}
	EXPECT_TRUE(waits.empty()) << "after the last dot, the rest follows at once, yet:" << waits;
	EXPECT_EQ(rest, (std::vector<std::string>{verdict, sign_off, credit}))
	    << "after the last dot, a write for each print";
}

// Redirected, the run is its pauses and then one write of all its text:
// a reader of a file or a pipe can't tell one write from two made at once,
// the trace can.
class IntoAFileUnderStrace : public testing::TestWithParam<program> {};

TEST_P(IntoAFileUnderStrace, ThePausesThenOneWriteOfAllTheText)
{
	if (!have_strace())
		GTEST_SKIP() << "no strace";
	const traced_run t = run_traced(GetParam().path, output_to::file);
	if (t.untraceable)
		GTEST_SKIP() << "strace may not trace here: " << t.complaints;

	EXPECT_EQ(exit_code(t.r), run_exit_status) << t.complaints;
	EXPECT_EQ(t.r.output(), whole_run());
	EXPECT_EQ(t.end, "+++ exited with " + std::to_string(run_exit_status) + " +++");
	std::vector<std::string> writes;
	std::size_t waits = 0;
	std::string after_the_write;
	for (const call &c : t.calls) {
		if (c.name.rfind("write", 0) == 0 || c.name.rfind("pwrite", 0) == 0) {
			std::string why;
			writes.push_back(written(c, why) + why);
		} else if (writes.empty()) {
			++waits;
		} else {
			after_the_write += "\n  " + c.line;
		}
	}
	EXPECT_EQ(writes, std::vector<std::string>{whole_run()}) << "one write of the whole text";
	EXPECT_GE(waits, static_cast<std::size_t>(dot_count))
	    << "calls that wait, before the write";
	EXPECT_TRUE(after_the_write.empty()) << "after the write, yet:" << after_the_write;
}

// Traced, the programs that run here as linked here: strace traces their
// own calls, not those of qemu.
INSTANTIATE_TEST_SUITE_P(, IntoAFileUnderStrace, testing::ValuesIn(programs_that(linked_for_here)),
                         name_of);

INSTANTIATE_TEST_SUITE_P(, OnATerminalUnderStrace,
                         testing::ValuesIn(programs_that(linked_for_here)), name_of);

} // namespace
