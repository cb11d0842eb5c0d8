// measure OUTPUT COMMAND [ARGUMENT...]: runs COMMAND with its standard output
// on OUTPUT and prints its wall time and CPU time (user + system) in seconds,
// its peak resident memory in KiB and its exit status.
//
// A child inherits its parent's memory high-water mark across exec, so the
// parent that forks it must be as small as this one.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(const timeval &t)
{
	return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fputs("usage: measure OUTPUT COMMAND [ARGUMENT...]\n", stderr);
		return 2;
	}
	const int output = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (output < 0) {
		std::perror(argv[1]);
		return 2;
	}
	timespec started{};
	clock_gettime(CLOCK_MONOTONIC, &started);
	const pid_t pid = fork();
	if (pid == 0) {
		dup2(output, STDOUT_FILENO);
		close(output);
		execvp(argv[2], argv + 2);
		std::perror(argv[2]);
		_exit(127);
	}
	int status = 0;
	rusage usage{};
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
		std::perror("measure");
		return 2;
	}
	timespec ended{};
	clock_gettime(CLOCK_MONOTONIC, &ended);
	const double wall = static_cast<double>(ended.tv_sec - started.tv_sec) +
	                    static_cast<double>(ended.tv_nsec - started.tv_nsec) / 1e9;
	std::printf("%.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime),
	            usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
	return 0;
}
