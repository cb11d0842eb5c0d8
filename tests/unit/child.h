// Copyright (c) 2026 the mocktest developers; ISC licence (LICENSE).
// A part of a unit test run in a child process of its own, where it may
// refuse system calls, set limits, handle signals or take another standard
// output for good without touching the test's own process.
#ifndef CHILD_H
#define CHILD_H

#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <sys/types.h>

struct child_end {
	bool ended = false; // by itself before the deadline; else it was killed
	int status = 0;     // as waitpid reports it
	rusage usage{};     // the processor time it took
};

// Starts body in a child process, which ends with what body returns as its
// exit status, without this process's exit handlers. -1 where it can't.
pid_t start_child(const std::function<int()> &body);

// Waits for child until deadline, then kills it (SIGKILL); reaps it either
// way.
child_end wait_for_child(pid_t child, std::chrono::steady_clock::time_point deadline);

// The exit status of a child that ended by itself, or -1.
int exit_status(const child_end &end);

#endif
