// The terminal check itself, on runs made up here: it lets a reader that
// looks late see a few prints together, and still fails a program that
// holds its dots back, hurries or drags its pauses, or lingers at the end.
#include "run.h"
#include "texts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A stretch of time in which the reader doesn't look, or the program can't
// go on.
using stall = std::pair<milliseconds, milliseconds>;

struct pace {
	milliseconds banner_at{0};   // since the start
	milliseconds pause{a_pause}; // between dots
	int dots_a_write = 1;        // written together
	milliseconds before_rest{0}; // after the last dot
	milliseconds exit_after{0};  // after the credit
	// The whole machine stalls: what the program writes from then on comes
	// as much later.
	stall stalled{milliseconds::max(), milliseconds::max()};
	milliseconds early{0}; // how much sooner than its pauses each dot comes
};

struct made_up_run {
	std::vector<chunk> shown;
	milliseconds ended;
};

// What a reader sees of a program with pace p: each write at once, except
// that what is written in a stall is read at its end, together.
made_up_run read_by(const pace &p, const std::vector<stall> &stalls)
{
	std::vector<chunk> writes{{p.banner_at, banner}};
	for (int dot = 1; dot <= dot_count; ++dot) {
		milliseconds at = p.banner_at + dot * p.pause - p.early;
		if (at >= p.stalled.first)
			at += p.stalled.second - p.stalled.first;
		if (dot % p.dots_a_write == 1 || p.dots_a_write == 1)
			writes.push_back({at, ""});
		writes.back().at = at;
		writes.back().bytes += ".";
	}
	const milliseconds rest_at = writes.back().at + p.before_rest;
	for (const char *print : {verdict, sign_off, credit})
		writes.push_back({rest_at, print});
	made_up_run r{{}, rest_at + p.exit_after};
	for (chunk w : writes) {
		for (const stall &s : stalls)
			if (w.at >= s.first && w.at < s.second)
				w.at = s.second;
		if (!r.shown.empty() && r.shown.back().at == w.at)
			r.shown.back().bytes += w.bytes;
		else
			r.shown.push_back(w);
	}
	return r;
}

// Ten stalls of a little more than a pause, each over two dots' writes
// where the dots start at 0.
std::vector<stall> late_now_and_then()
{
	std::vector<stall> stalls;
	for (int i = 1; i <= 10; ++i) {
		const milliseconds at = i * 9 * a_pause;
		stalls.emplace_back(at - milliseconds(10), at + a_pause + milliseconds(50));
	}
	return stalls;
}

// A little off the pace.
constexpr milliseconds fast = a_pause - milliseconds(10);
constexpr milliseconds slow = a_pause + milliseconds(20);

struct check_case {
	const char *name;
	pace p;
	std::vector<stall> stalls;
	timed_from from;
	const char *failure; // part of the failure it must report; empty: none
};

void PrintTo(const check_case &c, std::ostream *out)
{
	*out << c.name;
}

class SeenAsPrinted : public testing::TestWithParam<check_case> {};

TEST_P(SeenAsPrinted, PassesOnlyWhatTheProgramMayShow)
{
	const check_case &c = GetParam();
	const made_up_run r = read_by(c.p, c.stalls);
	testing::TestPartResultArray failures;
	{
		const testing::ScopedFakeTestPartResultReporter reporter(
		    testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
		    &failures);
		expect_seen_as_printed(r.shown, r.ended, c.from);
	}
	std::string reported;
	for (int i = 0; i < failures.size(); ++i)
		reported += std::string(failures.GetTestPartResult(i).message()) + "\n";
	if (*c.failure == '\0')
		EXPECT_EQ(failures.size(), 0) << reported;
	else
		EXPECT_NE(reported.find(c.failure), std::string::npos) << reported;
}

INSTANTIATE_TEST_SUITE_P(
    , SeenAsPrinted,
    testing::Values(
        check_case{"EachPrintReadAtOnce", {}, {}, timed_from::start, ""},
        check_case{"AReaderLateByAPauseNowAndThen", {}, late_now_and_then(), timed_from::start, ""},
        check_case{"AMachineStalledForASecondAndAHalf",
                   {milliseconds(0),
                    a_pause,
                    1,
                    milliseconds(0),
                    milliseconds(0),
                    {milliseconds(11900), milliseconds(13400)}},
                   {},
                   timed_from::start,
                   ""},
        check_case{"AMachineStalledForFiveSeconds",
                   {milliseconds(0),
                    a_pause,
                    1,
                    milliseconds(0),
                    milliseconds(0),
                    {milliseconds(11900), milliseconds(16900)}},
                   {},
                   timed_from::start,
                   ""},
        check_case{"AReaderStalledForFiveSeconds",
                   {},
                   {{milliseconds(4990), milliseconds(9990)}},
                   timed_from::start,
                   ""},
        check_case{"TheBannerReadWithTheFirstDot",
                   {milliseconds(3000)},
                   {{milliseconds(2990), milliseconds(3250)}},
                   timed_from::banner,
                   ""},
        check_case{"ASlowStartTimedFromTheBanner",
                   {milliseconds(3000)},
                   late_now_and_then(),
                   timed_from::banner,
                   ""},
        // Seen so late by a loaded machine, the banner alone says nothing
        // of when the program wrote it.
        check_case{"TheBannerSeenAlonePastThePauseTimedFromTheBanner",
                   {milliseconds(2000)},
                   {{milliseconds(1990), milliseconds(2000) + a_pause - milliseconds(10)}},
                   timed_from::banner,
                   ""},
        check_case{"ASlowStartTimedFromTheStart",
                   {milliseconds(12000)},
                   {},
                   timed_from::start,
                   "the pace is too slow"},
        check_case{"DotsWrittenFiveAtATime",
                   {milliseconds(0), a_pause, 5},
                   {},
                   timed_from::start,
                   "reads of their own"},
        check_case{"DotsWrittenTwoAtATime",
                   {milliseconds(0), a_pause, 2},
                   {},
                   timed_from::start,
                   "reads of their own"},
        check_case{"PausesTooShort",
                   {milliseconds(0), fast},
                   {},
                   timed_from::start,
                   "ms a pause from the start"},
        // Pauses so short that they make up for a slow start: a start slower
        // than that hides them from a reader, not from the traced tests.
        check_case{"PausesTooShortAfterASlowStartTimedFromTheBanner",
                   {milliseconds(500), fast},
                   {},
                   timed_from::banner,
                   "ms a pause from the start"},
        // A dot before the first pause, as an off-by-one would write it: each
        // dot a whole pause early, at the pace.
        check_case{"EachDotAPauseEarly",
                   {milliseconds(0),
                    a_pause,
                    1,
                    milliseconds(0),
                    milliseconds(0),
                    {milliseconds::max(), milliseconds::max()},
                    a_pause},
                   {},
                   timed_from::start,
                   "ms a pause from the start"},
        check_case{"PausesTooLong",
                   {milliseconds(0), slow},
                   {},
                   timed_from::start,
                   "the pace is too slow"},
        check_case{"ElevenSecondsBeforeTheRest",
                   {milliseconds(0), a_pause, 1, milliseconds(11000)},
                   {},
                   timed_from::start,
                   "the rest must follow the last dot at once"},
        check_case{"ElevenSecondsFromTheCreditToTheEnd",
                   {milliseconds(0), a_pause, 1, milliseconds(0), milliseconds(11000)},
                   {},
                   timed_from::start,
                   "the process must end right after the credit"}),
    [](const testing::TestParamInfo<check_case> &info) { return std::string(info.param.name); });

} // namespace
