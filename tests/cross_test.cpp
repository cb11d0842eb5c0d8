// mocktest cross-built for other Linux architectures, end to end under qemu's
// user-mode emulation: into a file, on a terminal, and on the targets with
// 32-bit file offsets, appended to a file already past 2 GiB.
#include "run.h"
#include "texts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct target {
	const char *name;
	const char *qemu;     // empty where qemu-user has no such program
	const char *root;     // the target's C library and loader
	const char *mocktest; // empty where no cross compiler was found
	bool narrow_offsets;  // off_t is 32 bits unless the program asks for 64
};

const target targets[] = {
#include "cross_targets.h"
};

class Cross : public testing::TestWithParam<target> {
      protected:
	void SetUp() override
	{
		const target &t = GetParam();
		if (*t.mocktest == '\0' || access(t.mocktest, R_OK) != 0)
			GTEST_SKIP() << "not built: no cross compiler for " << t.name;
		if (*t.qemu == '\0' || access(t.qemu, X_OK) != 0)
			GTEST_SKIP() << "no qemu-user program for " << t.name;
	}

	static std::vector<std::string> argv()
	{
		const target &t = GetParam();
		return {t.qemu, "-L", t.root, t.mocktest};
	}
};

std::string name_of(const testing::TestParamInfo<target> &info)
{
	return info.param.name;
}

TEST_P(Cross, ToAFileEverythingIsWrittenInOneGoAtExit)
{
	run r = start(argv(), output_to::file);
	finish(r);

	expect_written_in_one_go_at_exit(r, whole_run());
	EXPECT_EQ(r.output().size(), 313U);
}

TEST_P(Cross, OnATerminalEachPrintIsSeenAsItIsMade)
{
	run r = start(argv(), output_to::terminal);
	finish(r);

	EXPECT_EQ(r.output(), whole_run("\r\n"));
	EXPECT_EQ(exit_code(r), 52);
	// qemu's start on a busy machine comes first, so the pace is timed from
	// the banner.
	expect_seen_as_printed(r.chunks, r.ended, timed_from::banner);
	ASSERT_FALSE(r.chunks.empty());
	EXPECT_LT(r.chunks[0].at, milliseconds(5000)) << "the banner must be seen at once";
}

INSTANTIATE_TEST_SUITE_P(Linux, Cross, testing::ValuesIn(targets), name_of);

// A file past 2 GiB is still a file: its size doesn't fit a 32-bit off_t,
// which must not make the program take it for a terminal.
using LargeFile = Cross;

TEST_P(LargeFile, AppendedPast2GiBEverythingIsWrittenInOneGoAtExit)
{
	constexpr off_t old_size = (off_t{1} << 31) + 4096;
	char name[] = "/tmp/mocktest-large-XXXXXX";
	const int fd = mkostemp(name, O_CLOEXEC);
	ASSERT_GE(fd, 0);
	// Sparse: it takes no room.
	ASSERT_EQ(ftruncate(fd, old_size), 0);

	// The shell opens it to append, as `>>` does, and becomes the emulator.
	std::vector<std::string> command{"/bin/sh", "-c", "exec \"$@\" >>\"$0\"", name};
	for (const auto &a : argv())
		command.push_back(a);
	std::vector<chunk> growth; // when the file grew, and by how much
	off_t size = old_size;
	run r = start(command, output_to::closed);
	finish(r, [&](run &running) {
		struct stat st {};
		if (fstat(fd, &st) == 0 && st.st_size != size) {
			growth.push_back({running.now(), std::to_string(st.st_size - size)});
			size = st.st_size;
		}
	});
	struct stat st {};
	ASSERT_EQ(fstat(fd, &st), 0);
	if (st.st_size != size)
		growth.push_back({r.now(), std::to_string(st.st_size - size)});
	std::string tail(static_cast<std::size_t>(st.st_size - old_size), '\0');
	const ssize_t n = pread(fd, tail.data(), tail.size(), old_size);
	close(fd);
	unlink(name);

	EXPECT_EQ(exit_code(r), 52);
	ASSERT_EQ(n, static_cast<ssize_t>(tail.size()));
	EXPECT_EQ(tail, whole_run()) << "the 313 bytes, at the old end";
	ASSERT_EQ(growth.size(), 1U) << "the file must not grow until the end";
	EXPECT_EQ(growth[0].bytes, "313");
	EXPECT_GE(growth[0].at, whole_run_at_least);
}

std::vector<target> with_narrow_offsets()
{
	std::vector<target> narrow;
	for (const target &t : targets)
		if (t.narrow_offsets)
			narrow.push_back(t);
	return narrow;
}

INSTANTIATE_TEST_SUITE_P(Linux, LargeFile, testing::ValuesIn(with_narrow_offsets()), name_of);

} // namespace
