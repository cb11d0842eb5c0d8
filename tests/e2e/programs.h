// The programs that the end-to-end tests run, and their facts, as the build
// lists them (e2e/CMakeLists.txt writes them, a line each, into the file
// PROGRAMS). Which cases a program runs is for each test to say, by these
// facts.
#ifndef PROGRAMS_H
#define PROGRAMS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

struct program {
	std::string name;
	std::string system;  // linux or windows
	int bits = 0;        // 32 or 64
	std::string linking; // dynamic, static or windows
	std::string waits;   // how a pause is waited out: clock_nanosleep or poll
	std::string runner;  // what starts it (qemu, Wine), empty where it runs here
	std::string root;    // for qemu: the target's C library, empty for none
	std::string path;
	std::string missing;     // why it can't be built or run here, empty where it can
	bool slow_start = false; // its start is blurred: time it from the banner
	std::string launcher;    // for Windows: e2e/windows_launcher.cpp, built for it
};

// Those of the programs for which applies holds, in the order of the file.
std::vector<program> programs_that(bool (*applies)(const program &));

// The arguments that start p with arguments of its own.
std::vector<std::string> command_of(const program &p,
                                    const std::vector<std::string> &arguments = {});

// Its name, as a test's parameter.
void PrintTo(const program &p, std::ostream *out);

// The programs that run here as linked for here, this build's and the one
// that waits without clock_nanosleep: no runner between them and the
// system (qemu, Wine), nor a static C library.
bool linked_for_here(const program &p);

// Its name, as the end of a test's name.
std::string name_of(const testing::TestParamInfo<program> &info);

#endif
