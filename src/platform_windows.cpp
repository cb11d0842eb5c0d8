#include "platform.h"

#include <windows.h>

namespace {

HANDLE stdout_handle;

bool is_pipe_in_no_wait_mode(HANDLE handle)
{
	DWORD state = 0;
	return GetFileType(handle) == FILE_TYPE_PIPE &&
	       GetNamedPipeHandleState(handle, &state, nullptr, nullptr, nullptr, nullptr, 0) &&
	       (state & PIPE_NOWAIT) != 0;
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
	// A full pipe in no-wait mode takes nothing and says so by success. Any
	// other handle that takes nothing is stuck, not busy.
	if (written == 0 && size > 0 && is_pipe_in_no_wait_mode(stdout_handle))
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

void sleep_ms(unsigned ms)
{
	Sleep(ms);
}
