#include "platform.h"

#include "counted_pause.h"

#include <windows.h>

namespace {

HANDLE stdout_handle;
DWORD stdout_type;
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

// A write with an OVERLAPPED, which a handle opened for overlapped writes
// needs and which leaves the file position where it was. A disk file is
// written at its end, where neither the position of a handle written with
// OVERLAPPEDs nor an append-only handle can send the text over what is
// already there; the position then moves to the new end, as after a plain
// write. Every other handle writes at offset 0, which Windows asks of
// devices that can't seek, and has no position to move.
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
	const bool disk = stdout_type == FILE_TYPE_DISK;
	if (disk)
		request.Offset = request.OffsetHigh = 0xFFFFFFFF;
	DWORD written = 0;
	if (!WriteFile(stdout_handle, data, size, nullptr, &request)) {
		const DWORD error = GetLastError();
		// The server end of a pipe that no reader has opened yet is busy
		// until one does, as a full pipe is until it is read.
		if (error == ERROR_PIPE_LISTENING)
			return stdout_busy;
		if (error != ERROR_IO_PENDING)
			return -1;
	}
	if (!GetOverlappedResult(stdout_handle, &request, &written, TRUE))
		return -1;
	if (disk)
		SetFilePointerEx(stdout_handle, LARGE_INTEGER{}, nullptr, FILE_END);
	// A full pipe in no-wait mode takes nothing and says so by success; in
	// wait mode a pipe never completes a write with nothing, so a pipe that
	// takes nothing is busy, whichever its mode. (Asking the mode needs a
	// right that a write-only handle lacks.)
	if (written == 0 && size > 0 && stdout_type == FILE_TYPE_PIPE)
		return stdout_busy;
	return static_cast<long>(written);
}

} // namespace

bool stdout_open()
{
	stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
	stdout_type = FILE_TYPE_UNKNOWN;
	overlapped = false;
	if (stdout_handle == nullptr || stdout_handle == INVALID_HANDLE_VALUE)
		return true;
	stdout_type = GetFileType(stdout_handle);
	return stdout_type == FILE_TYPE_CHAR || stdout_type == FILE_TYPE_UNKNOWN;
}

long stdout_write(const char *data, std::size_t size)
{
	// The writer hands over at most its buffer, well within a DWORD.
	const auto count = static_cast<DWORD>(size);
	// A pipe opened for overlapped I/O may report a plain write done before
	// it is; an OVERLAPPED of the program's own is sound on any pipe.
	if (overlapped || stdout_type == FILE_TYPE_PIPE)
		return write_overlapped(data, count);
	DWORD written = 0;
	if (!WriteFile(stdout_handle, data, count, &written, nullptr)) {
		// A handle opened for overlapped writes refuses a write without an
		// OVERLAPPED as a bad parameter.
		if (GetLastError() != ERROR_INVALID_PARAMETER)
			return -1;
		overlapped = true;
		return write_overlapped(data, count);
	}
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
