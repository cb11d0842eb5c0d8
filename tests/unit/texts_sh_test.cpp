// The shell's reading of texts.h (support/texts.sh), by which the shell
// checks, the autopkgtests and the benchmark know the run: the same texts,
// pace and status as the C++ tests know, or a failure where it can't read
// them, never a wrong text.
#include "texts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string support = SUPPORT_DIR;

struct shell_result {
	std::string out;
	int status;
};

// What sh (popen's) prints when it reads the texts of texts_h and then runs
// command.
shell_result read_then(const std::string &texts_h, const std::string &command)
{
	const std::string script =
	    ". '" + support + "/texts.sh' && read_texts '" + texts_h + "' && " + command;
	shell_result r{"", -1};
	FILE *pipe = popen(script.c_str(), "r");
	if (pipe == nullptr)
		return r;
	char buffer[4096];
	for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
		r.out.append(buffer, n);
	const int status = pclose(pipe);
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}

TEST(TextsInTheShell, AreTheTestsOwn)
{
	const struct {
		const char *what;
		const char *command;
		std::string expected;
	} cases[] = {
	    {"the run into a file", "whole_run", whole_run()},
	    {"the run on a terminal", "whole_run crlf", whole_run("\r\n")},
	    {"the pace and the status", "echo $dot_count $pause_ms $run_exit_status",
	     std::to_string(dot_count) + " " + std::to_string(pause_ms) + " " +
	         std::to_string(run_exit_status) + "\n"},
	};
	for (const auto &c : cases) {
		const shell_result r = read_then(support + "/texts.h", c.command);
		EXPECT_EQ(r.status, 0) << c.what;
		EXPECT_EQ(r.out, c.expected) << c.what << ", as support/texts.sh reads texts.h";
	}
}

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// An escape that printf's %b would read otherwise than C++, or a text or a
// number that the reader can't find, fails the reading.
TEST(TextsInTheShell, ATextItCantReadAsCxxDoesFailsTheReading)
{
	const std::string texts_h = read_file(support + "/texts.h");
	const struct {
		const char *what;
		const char *from;
		const char *to;
	} cases[] = {
	    {"a tab's escape", "sign_off[] = \"", "sign_off[] = \"\\t"},
	    {"an octal escape", "sign_off[] = \"", "sign_off[] = \"\\101"},
	    {"a quote's escape", "sign_off[] = \"", "sign_off[] = \"\\\""},
	    {"a text renamed", "char credit[]", "char the_credit[]"},
	    {"a number renamed", "int pause_ms", "int pause"},
	};
	const std::string copy =
	    testing::TempDir() + "texts_sh_test_" + std::to_string(getpid()) + ".h";
	for (const auto &c : cases) {
		std::string edited = texts_h;
		const std::size_t at = edited.find(c.from);
		ASSERT_NE(at, std::string::npos) << c.from;
		edited.replace(at, std::string(c.from).size(), c.to);
		std::ofstream(copy, std::ios::binary) << edited;
		const shell_result r = read_then(copy, "whole_run");
		EXPECT_NE(r.status, 0) << c.what << ": read as " << r.out;
	}
	std::remove(copy.c_str());
}

} // namespace
