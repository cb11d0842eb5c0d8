// measure OUTPUT COMMAND [ARGUMENT...]: runs COMMAND with its standard output
// on OUTPUT and prints its wall time and CPU time (user + system) in seconds,
// its peak resident memory in KiB and its exit status.
//
// measure -t SCREEN COMMAND [ARGUMENT...]: the same with COMMAND on a
// pseudo-terminal of its own (standard input, output and error, as in a
// terminal window), whose other end this program reads as it goes, as a
// terminal window would, and copies into the file SCREEN; and into
// SCREEN.times, a line for each read: its time since the start, in seconds,
// and the bytes it got.
//
// A child inherits its parent's memory high-water mark across exec, so the
// parent that forks it must be as small as this one.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(const timeval &t)
{
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double since(const timespec &start)
{
	timespec now{};
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<double>(now.tv_sec - start.tv_sec) +
	       static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Copies what the terminal shows into the file until no process holds the
// terminal any more: then a read fails with EIO, or returns 0. Notes when
// each read came, and its size, in times.
void copy_screen(int terminal, int screen, std::FILE *times, const timespec &start)
{
	char buffer[4096];
	for (;;) {
		const ssize_t got = read(terminal, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return;
		std::fprintf(times, "%.6f %zd\n", since(start), got);
		if (write(screen, buffer, static_cast<std::size_t>(got)) != got) {
			std::perror("measure: screen");
			return;
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	const bool on_terminal = argc > 1 && std::strcmp(argv[1], "-t") == 0;
	const int first = on_terminal ? 2 : 1;
	if (argc < first + 2) {
		std::fputs("usage: measure OUTPUT COMMAND [ARGUMENT...]\n"
		           "       measure -t SCREEN COMMAND [ARGUMENT...]\n",
		           stderr);
		return 2;
	}
	const int output = open(argv[first], O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (output < 0) {
		std::perror(argv[first]);
		return 2;
	}
	char **command = argv + first + 1;
	timespec started{};
	clock_gettime(CLOCK_MONOTONIC, &started);
	int terminal = -1;
	const pid_t pid = on_terminal ? forkpty(&terminal, nullptr, nullptr, nullptr) : fork();
	if (pid == 0) {
		if (!on_terminal)
			dup2(output, STDOUT_FILENO);
		close(output);
		execvp(command[0], command);
		std::perror(command[0]);
		_exit(127);
	}
	if (pid > 0 && on_terminal) {
		char name[4096];
		std::snprintf(name, sizeof name, "%s.times", argv[first]);
		std::FILE *times = std::fopen(name, "w");
		if (times == nullptr) {
			std::perror(name);
			return 2;
		}
		copy_screen(terminal, output, times, started);
		std::fclose(times);
	}
	int status = 0;
	rusage usage{};
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
		std::perror("measure");
		return 2;
	}
	const double wall = since(started);
	std::printf("%.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
	            usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
	return 0;
}
