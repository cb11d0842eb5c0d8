// The run's prints without its pauses, through the writer and the platform
// as built, for checks that watch its writes from outside. Ends with the
// credit's print result, as the program does.
#include "console_writer.h"
#include "texts.h"

int main()
{
	console_open();
	console_print(banner);
	for (int step = 0; step < dot_count; ++step)
		console_print(".");
	console_print(verdict);
	console_print(sign_off);
	const int status = console_print(credit);
	console_close();
	return status;
}
