#include "platform.h"

#include "counted_pause.h"

#include <windows.h>

namespace {

HANDLE stdout_handle;

long long performance_counter()
{
	LARGE_INTEGER now;
	QueryPerformanceCounter(&now);
	return now.QuadPart;
}

void sleep_for(unsigned ms)
{
	Sleep(ms);
}

} // namespace

bool stdout_open()
{
	stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
	if (stdout_handle == nullptr || stdout_handle == INVALID_HANDLE_VALUE)
		return true;
	const DWORD type = GetFileType(stdout_handle);
	return type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN;
}

long stdout_write(const char *data, std::size_t size)
{
	// The writer hands over at most its buffer, well within a DWORD.
	DWORD written = 0;
	if (!WriteFile(stdout_handle, data, static_cast<DWORD>(size), &written, nullptr))
		return -1;
	// A full pipe in no-wait mode takes nothing and says so by success; in
	// wait mode a pipe never completes a write with nothing, so a pipe that
	// takes nothing is busy, whichever its mode. (Asking the mode needs a
	// right that a write-only handle lacks.) Any other handle that takes
	// nothing is stuck, not busy.
	if (written == 0 && size > 0 && GetFileType(stdout_handle) == FILE_TYPE_PIPE)
		return stdout_busy;
	return static_cast<long>(written);
}

// WriteFile blocks until it is done, except on a pipe in no-wait mode, which
// offers nothing to wait on: the writer pauses between its tries instead.
bool stdout_wait()
{
	return true;
}

const char *text_line_end()
{
	return "\r\n";
}

// Sleep may end up to a timer tick early; the performance counter tells
// what is left.
void sleep_ms(unsigned ms)
{
	LARGE_INTEGER frequency;
	if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
		Sleep(ms);
		return;
	}
	counted_pause(ms, frequency.QuadPart, performance_counter, sleep_for);
}
