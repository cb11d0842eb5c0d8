#include "run.h"

#include "texts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The longest a test lets a run take before giving up on it.
constexpr milliseconds give_up_after{120000};

// In the child: what any program would expect to start with, then exec.
[[noreturn]] void exec_child(const std::vector<std::string> &argv,
                             const std::vector<std::string> &environment,
                             const std::function<void()> &before_exec)
{
	// A parent that ignores these (a background shell, a test runner) must not
	// hide how the program itself handles them.
	for (const int sig : {SIGINT, SIGPIPE, SIGQUIT, SIGTERM, SIGTSTP, SIGXFSZ})
		std::signal(sig, SIG_DFL);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	for (const auto &entry : environment)
		putenv(const_cast<char *>(entry.c_str()));
	std::vector<char *> args;
	for (const auto &a : argv)
		args.push_back(const_cast<char *>(a.c_str()));
	args.push_back(nullptr);
	if (before_exec)
		before_exec();
	execv(args[0], args.data());
	_exit(127);
}

int open_or_die(const char *path, int flags)
{
	const int fd = open(path, flags | O_CLOEXEC, 0600);
	if (fd < 0)
		ADD_FAILURE() << "can't open " << path;
	return fd;
}

// Runs check, each of its failures reported at file and line, the test's
// call, with where in check it failed.
void reported_at(const char *file, int line, const std::function<void()> &check)
{
	testing::TestPartResultArray failures;
	{
		const testing::ScopedFakeTestPartResultReporter reporter(
		    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
		    &failures);
		check();
	}
	for (int i = 0; i < failures.size(); ++i) {
		const testing::TestPartResult &failure = failures.GetTestPartResult(i);
		ADD_FAILURE_AT(file, line) << failure.message() << "\n(in " << failure.file_name()
		                           << ":" << failure.line_number() << ")";
	}
}

} // namespace

std::string joined(const std::vector<chunk> &chunks)
{
	std::string all;
	for (const auto &c : chunks)
		all += c.bytes;
	return all;
}

std::string run::output() const
{
	return joined(chunks);
}

milliseconds run::now() const
{
	return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
}

namespace {

run start_child(const std::vector<std::string> &argv, output_to to,
                const std::vector<std::string> &environment,
                const std::function<void()> &before_exec)
{
	run r;
	int child_stdout = -1; // -1: standard output closed
	int pipe_ends[2] = {-1, -1};
	switch (to) {
	case output_to::terminal: {
		// Wide enough that no console wraps the 116-character progress line.
		winsize size{24, 160, 0, 0};
		r.started = std::chrono::steady_clock::now();
		r.pid = forkpty(&r.reader, nullptr, nullptr, &size);
		if (r.pid == 0)
			exec_child(argv, environment, before_exec);
		return r;
	}
	case output_to::file: {
		char name[] = "/tmp/mocktest-output-XXXXXX";
		r.file = mkostemp(name, O_CLOEXEC);
		unlink(name);
		child_stdout = r.file;
		break;
	}
	case output_to::pipe:
	case output_to::broken_pipe:
		if (pipe2(pipe_ends, O_CLOEXEC) != 0)
			ADD_FAILURE() << "no pipe";
		child_stdout = pipe_ends[1];
		if (to == output_to::pipe) {
			r.reader = pipe_ends[0];
		} else {
			close(pipe_ends[0]);
		}
		break;
	case output_to::closed:
		break;
	case output_to::dev_null:
		child_stdout = open_or_die("/dev/null", O_WRONLY);
		break;
	case output_to::dev_full:
		child_stdout = open_or_die("/dev/full", O_WRONLY);
		break;
	}

	r.started = std::chrono::steady_clock::now();
	r.pid = fork();
	if (r.pid == 0) {
		const int null = open("/dev/null", O_RDONLY);
		dup2(null, STDIN_FILENO);
		if (child_stdout < 0)
			close(STDOUT_FILENO);
		else
			dup2(child_stdout, STDOUT_FILENO);
		exec_child(argv, environment, before_exec);
	}
	if (child_stdout >= 0 && child_stdout != r.file)
		close(child_stdout);
	return r;
}

void finish_child(run &r, const std::function<void(run &)> &on_tick)
{
	// How long output may still come once the child has ended: a run under
	// Wine leaves helpers behind that may hold the other end open.
	constexpr milliseconds drain{300};
	bool ended = false;
	off_t file_size = 0;
	for (;;) {
		// One more round after the end, to take what the exit wrote.
		const bool ended_before = ended;
		if (r.reader >= 0 && r.now() >= r.read_from) {
			pollfd p{r.reader, POLLIN, 0};
			if (poll(&p, 1, 10) > 0) {
				char buffer[65536];
				const ssize_t n = read(r.reader, buffer, sizeof buffer);
				if (n > 0) {
					r.chunks.push_back({r.now(), std::string(buffer, n)});
				} else if (n == 0 || errno != EINTR) {
					// The end of a pipe, or EIO from a terminal nobody holds.
					close(r.reader);
					r.reader = -1;
				}
			}
		} else {
			usleep(10000);
		}
		struct stat st = {};
		if (r.file >= 0 && fstat(r.file, &st) == 0 && st.st_size > file_size) {
			std::string bytes(static_cast<std::size_t>(st.st_size - file_size), '\0');
			const ssize_t n = pread(r.file, bytes.data(), bytes.size(), file_size);
			if (n > 0) {
				bytes.resize(static_cast<std::size_t>(n));
				r.chunks.push_back({r.now(), bytes});
				file_size += n;
			}
		}
		if (!ended) {
			if (on_tick)
				on_tick(r);
			if (wait4(r.pid, &r.status, WNOHANG, &r.usage) == r.pid) {
				ended = true;
				r.ended = r.now();
			} else if (r.now() > give_up_after) {
				ADD_FAILURE() << "the run took far too long; killed";
				kill(r.pid, SIGKILL);
			}
		}
		if (ended_before && r.now() >= r.read_from &&
		    (r.reader < 0 || r.now() - std::max(r.ended, r.read_from) > drain))
			break;
	}
	if (r.reader >= 0)
		close(r.reader);
	if (r.file >= 0)
		close(r.file);
	r.reader = r.file = -1;
}

} // namespace

run start(const std::vector<std::string> &argv, output_to to,
          const std::vector<std::string> &environment, const std::function<void()> &before_exec,
          const char *file, int line)
{
	run r;
	reported_at(file, line, [&] { r = start_child(argv, to, environment, before_exec); });
	return r;
}

void finish(run &r, const std::function<void(run &)> &on_tick, const char *file, int line)
{
	reported_at(file, line, [&] { finish_child(r, on_tick); });
}

milliseconds cpu_time(const run &r)
{
	const auto us = [](const timeval &t) {
		return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
	};
	return milliseconds((us(r.usage.ru_utime) + us(r.usage.ru_stime)) / 1000);
}

int exit_code(const run &r)
{
	if (WIFEXITED(r.status))
		return WEXITSTATUS(r.status);
	if (WIFSIGNALED(r.status))
		return -WTERMSIG(r.status);
	return 1000;
}

void expect_written_in_one_go_at_exit(const run &r, const std::string &expected, const char *file,
                                      int line)
{
	reported_at(file, line, [&] {
		EXPECT_EQ(r.output(), expected)
		    << "expected: the run's text of tests/support/texts.h";
		EXPECT_EQ(exit_code(r), run_exit_status);
		ASSERT_EQ(r.chunks.size(), 1U)
		    << "nothing may arrive before the end, then all of it at once";
		EXPECT_GE(r.chunks[0].at, whole_run_at_least);
	});
}

void expect_seen_as_printed(const std::vector<chunk> &shown, milliseconds ended, timed_from from,
                            const char *file, int line)
{
	reported_at(file, line, [&] {
		// Bounds that only a real fault could break, however busy the machine:
		// with six suites at once beside fifteen busy loops on fifteen cores, a
		// run or its reader has been kept from going on for almost 5 s, every
		// dot after it as late.
		constexpr milliseconds soon{10000};
		// The pauses drift late by far less than a stall; a pace slow by a
		// little shows in the time between the dots, below, one slow by more
		// than a stall here.
		constexpr milliseconds slow_by = soon;
		// The pace: half the dots come no more than this after the one before
		// (a pause and a little, under qemu and Wine too); a stall delays a few.
		constexpr milliseconds pause_at_most = a_pause + milliseconds(10);
		// A reader that looks late by a pause sees two dots in one read, one
		// that a stall keeps from looking for 5 s a quarter of them; a program
		// that writes its dots in batches has none seen alone.
		constexpr int alone_at_least = dot_count / 3;
		constexpr int dots = dot_count;

		// Each byte seen at the time of the read that carried it.
		std::vector<milliseconds> seen_at;
		std::vector<std::size_t> read_of;
		for (std::size_t read = 0; read < shown.size(); ++read) {
			seen_at.insert(seen_at.end(), shown[read].bytes.size(), shown[read].at);
			read_of.insert(read_of.end(), shown[read].bytes.size(), read);
		}
		const std::string text = joined(shown);
		const std::size_t first_dot = sizeof banner - 1;
		ASSERT_EQ(text.substr(0, first_dot + dots), banner + std::string(dots, '.'))
		    << "the banner, then the dots";
		ASSERT_GT(text.size(), first_dot + dots) << "nothing after the last dot";
		const milliseconds banner_seen = seen_at[first_dot - 1];

		// How slow a pace may look: from the start, or where the start is
		// blurred from the banner, which came before the reader saw it.
		const milliseconds pace_from =
		    from == timed_from::start ? milliseconds{0} : banner_seen;
		// Each bound is reported once: how many dots break it, and the first.
		struct bound {
			std::string broken_by;
			int dots = 0;
			std::string first{};
			void check(bool kept, int dot, long long ms)
			{
				if (!kept && dots++ == 0)
					first = "dot " + std::to_string(dot) + " after " +
					        std::to_string(ms) + " ms";
			}
		};
		// The program's own floor: dot n comes n pauses after the start, the one
		// moment the program can't precede; when the reader saw the banner is no
		// measure of when it was written. The traced tests time each pause from
		// the program's own calls.
		bound early{"dots seen sooner than " + std::to_string(pause_ms) +
		            " ms a pause from the start"};
		bound apart{"dots seen long after what came before"};
		int alone = 0;
		std::vector<long long> gaps;
		for (int dot = 1; dot <= dots; ++dot) {
			const std::size_t at = first_dot + dot - 1;
			const milliseconds seen = seen_at[at];
			const bool shared = read_of[at - 1] == read_of[at] ||
			                    (dot < dots && read_of[at + 1] == read_of[at]);
			if (!shared)
				++alone;
			early.check(seen >= dot * a_pause, dot, seen.count());
			apart.check(seen - seen_at[at - 1] < soon, dot,
			            (seen - seen_at[at - 1]).count());
			if (dot > 1)
				gaps.push_back((seen - seen_at[at - 1]).count());
		}
		for (const bound *b : {&early, &apart})
			EXPECT_EQ(b->dots, 0) << b->broken_by << "; the first, " << b->first;
		std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
		EXPECT_LE(gaps[gaps.size() / 2], pause_at_most.count())
		    << "ms between dots, for half of them at least: the pace is too slow";
		EXPECT_GE(alone, alone_at_least)
		    << "dots seen in reads of their own: most dots must be written as they come";
		const milliseconds last_dot = seen_at[first_dot + dots - 1];
		EXPECT_LE((last_dot - pace_from).count(), (whole_run_at_least + slow_by).count())
		    << "ms to the last dot: the pace is too slow";
		EXPECT_LT((seen_at.back() - last_dot).count(), soon.count())
		    << "ms: the rest must follow the last dot at once";
		EXPECT_LT((ended - seen_at.back()).count(), soon.count())
		    << "ms: the process must end right after the credit";
	});
}

namespace {

// Installs a seccomp filter on this process and what it execs: for the
// system calls of the architecture arch, pick looks at a system call and
// either allows it or jumps past its own end, to the refusal with error.
bool install_refusal(int error, std::uint32_t arch, std::initializer_list<sock_filter> pick)
{
	if (arch == 0)
		return false;
	std::vector<sock_filter> program{
	    // Another architecture's system calls have other numbers: leave them.
	    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
	    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
	    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	program.insert(program.end(), pick);
	program.push_back(
	    BPF_STMT(BPF_RET | BPF_K,
	             SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)));
	sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
	return prctl(PR_SET_NO_NEW_PRIVS, 1UL, 0UL, 0UL, 0UL) == 0 &&
	       prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter, 0UL, 0UL) == 0;
}

// This machine's own system calls.
#if defined(__x86_64__)
constexpr std::uint32_t this_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t this_arch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t this_arch = 0;
#endif

// Makes the system calls first and second fail with error, for this
// architecture.
bool refuse_both(int error, std::uint32_t first, std::uint32_t second)
{
	return install_refusal(error, this_arch,
	                       {
	                           BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	                           BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, first, 2, 0),
	                           BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, second, 1, 0),
	                           BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	                       });
}

} // namespace

bool refuse_sleeps(int error)
{
	return refuse_both(error, SYS_clock_nanosleep, SYS_nanosleep);
}

bool refuse_polls(int error)
{
	return refuse_both(error, SYS_poll, SYS_ppoll);
}

bool refuse_writes_to_stdout(int error)
{
	return install_refusal(
	    error, this_arch,
	    {
	        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
	        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	        // The low half of the first argument, the descriptor, on these
	        // little-endian machines.
	        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
	        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 1, 0),
	        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	    });
}

bool refuse_32bit_time64_calls(int error)
{
	// i386's calls with 64-bit times, from clock_gettime64 (403) to
	// sched_rr_get_interval_time64 (423), as an old kernel lacks them.
	constexpr std::uint32_t first = 403;
	constexpr std::uint32_t last = 423;
	return install_refusal(error, AUDIT_ARCH_I386,
	                       {
	                           BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
	                           BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, first, 1, 0),
	                           BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	                           BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, last, 0, 1),
	                           BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	                       });
}
