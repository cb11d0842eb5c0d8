// mocktest: stages a mock test of the machine, whose only finding is that a
// monitor is plugged in.
#include "console_writer.h"
#include "platform.h"

namespace {

constexpr int progress_step_count = 100;
constexpr unsigned progress_pause_ms = 200;

constexpr char start_banner[] = "Running tests...";
constexpr char progress_mark[] = ".";
constexpr char verdict[] = "\nTesting complete.\n\n\n"
                           "Conclusion: If you can read this, you have a monitor plugged in.\n";
constexpr char sign_off[] = "\n\aYou have been the subject of a useless utility by: ZUBO.\n";
constexpr char credit[] = "Coded in 5 min at Pylonfest '01, for Pylonfest '01.\n";

} // namespace

// The arguments are ignored.
int main()
{
	console_open();
	console_print(start_banner);
	for (int step = 0; step < progress_step_count; ++step) {
		sleep_ms(progress_pause_ms);
		console_print(progress_mark);
	}
	console_print(verdict);
	console_print(sign_off);
	// The credit's 52 characters are the exit status.
	const int status = console_print(credit);
	console_close();
	return status;
}
