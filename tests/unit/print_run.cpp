// The run's prints without its pauses, through the writer and the platform
// as built, for checks that watch its writes from outside. Ends with the
// credit's print result, as the program does.
#include "console_writer.h"
#include "texts.h"

int main()
{
	console_open();
	console_print(banner.c_str());
	for (int step = 0; step < dot_count; ++step)
		console_print(".");
	console_print(verdict.c_str());
	console_print(sign_off.c_str());
	const int status = console_print(credit.c_str());
	console_close();
	return status;
}
