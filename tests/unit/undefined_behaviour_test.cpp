// The sanitized suite's own guard: undefined behaviour ends the program at
// once, so that a finding fails the test that meets it instead of scrolling
// past in its output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace {

// A count the compiler can't see, that overflows when one is added.
volatile int largest = INT_MAX;

int overflowed()
{
	const int sum = largest + 1;
	std::printf("went on with %d\n", sum);
	return sum;
}

TEST(Sanitizer, UndefinedBehaviourEndsTheProgram)
{
	testing::GTEST_FLAG(death_test_style) = "threadsafe";
	EXPECT_DEATH(overflowed(), "runtime error: signed integer overflow");
}

} // namespace
