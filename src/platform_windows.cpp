#include "platform.h"

#include <windows.h>

namespace {

HANDLE stdout_handle;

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
	return static_cast<long>(written);
}

// WriteFile blocks until it is done, so standard output is never busy.
bool stdout_wait()
{
	return true;
}

const char *text_line_end()
{
	return "\r\n";
}

void sleep_ms(unsigned ms)
{
	Sleep(ms);
}
