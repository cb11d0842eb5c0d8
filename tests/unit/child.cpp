// Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
#include "child.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

pid_t start_child(const std::function<int()> &body)
{
	// What this process holds unwritten must not be written twice.
	std::fflush(nullptr);
	const pid_t child = fork();
	if (child == 0)
		_exit(body());
	return child;
}

child_end wait_for_child(pid_t child, std::chrono::steady_clock::time_point deadline)
{
	child_end end;
	for (;;) {
		const pid_t reaped = wait4(child, &end.status, WNOHANG, &end.usage);
		if (reaped == child) {
			end.ended = true;
			return end;
		}
		if (reaped < 0 && errno != EINTR)
			return end;
		if (std::chrono::steady_clock::now() >= deadline)
			break;
		usleep(10000);
	}
	kill(child, SIGKILL);
	wait4(child, &end.status, 0, &end.usage);
	return end;
}

int exit_status(const child_end &end)
{
	return end.ended && WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1;
}
