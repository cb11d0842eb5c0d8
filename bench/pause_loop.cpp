// The floor for a run's CPU time: 100 pauses of 200 ms and nothing else.
#include <ctime>

int main()
{
	for (int i = 0; i < 100; ++i) {
		timespec pause{0, 200000000};
		nanosleep(&pause, nullptr);
	}
	return 0;
}
