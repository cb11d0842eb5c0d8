#include "platform.h"

#include "counted_pause.h"

#include <windows.h>

namespace {

HANDLE stdout_handle;
// Whether standard output takes only overlapped writes, and the event that
// tells when one is done.
bool overlapped;
HANDLE write_done;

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

// A handle opened for overlapped writes takes a write only with an
// OVERLAPPED, which says where in the file it goes, and leaves the file
// position where it was. The write goes at the position and moves it on, as
// a plain write would; where the position can't be read, it goes at the end.
// A handle that may only append writes at the end whatever it is told.
long write_overlapped(const char *data, DWORD size)
{
	if (write_done == nullptr)
		write_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
	OVERLAPPED request{};
	// With the event's low bit set, a completion port that the handle may be
	// bound to hears nothing of the write.
	if (write_done != nullptr) {
		const ULONG_PTR flagged = reinterpret_cast<ULONG_PTR>(write_done) | 1;
		// NOLINTNEXTLINE(performance-no-int-to-ptr): a flag the system reads
		request.hEvent = reinterpret_cast<HANDLE>(flagged);
	}
	LARGE_INTEGER position{};
	if (SetFilePointerEx(stdout_handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
		request.Offset = position.LowPart;
		request.OffsetHigh = static_cast<DWORD>(position.HighPart);
	} else {
		request.Offset = request.OffsetHigh = 0xFFFFFFFF;
	}
	DWORD written = 0;
	if (!WriteFile(stdout_handle, data, size, nullptr, &request) &&
	    GetLastError() != ERROR_IO_PENDING)
		return -1;
	if (!GetOverlappedResult(stdout_handle, &request, &written, TRUE))
		return -1;
	LARGE_INTEGER moved{};
	moved.QuadPart = written;
	SetFilePointerEx(stdout_handle, moved, nullptr, FILE_CURRENT);
	return static_cast<long>(written);
}

} // namespace

bool stdout_open()
{
	stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
	overlapped = false;
	if (stdout_handle == nullptr || stdout_handle == INVALID_HANDLE_VALUE)
		return true;
	const DWORD type = GetFileType(stdout_handle);
	return type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN;
}

long stdout_write(const char *data, std::size_t size)
{
	// The writer hands over at most its buffer, well within a DWORD.
	const auto count = static_cast<DWORD>(size);
	if (overlapped)
		return write_overlapped(data, count);
	DWORD written = 0;
	if (!WriteFile(stdout_handle, data, count, &written, nullptr)) {
		const DWORD error = GetLastError();
		// The server end of a pipe that no reader has opened yet is busy
		// until one does, as a full pipe is until it is read.
		if (error == ERROR_PIPE_LISTENING)
			return stdout_busy;
		// A file opened for overlapped writes refuses a write without an
		// OVERLAPPED as a bad parameter.
		if (error != ERROR_INVALID_PARAMETER)
			return -1;
		overlapped = true;
		return write_overlapped(data, count);
	}
	// A full pipe in no-wait mode takes nothing and says so by success; in
	// wait mode a pipe never completes a write with nothing, so a pipe that
	// takes nothing is busy, whichever its mode. (Asking the mode needs a
	// right that a write-only handle lacks.) Any other handle that takes
	// nothing is stuck, not busy.
	if (written == 0 && size > 0 && GetFileType(stdout_handle) == FILE_TYPE_PIPE)
		return stdout_busy;
	return static_cast<long>(written);
}

// WriteFile blocks until it is done, except on a pipe in no-wait mode and on
// one that no reader has opened yet, which offer nothing to wait on: the
// writer pauses between its tries instead.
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
