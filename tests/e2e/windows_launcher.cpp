// Built for Windows and run under Wine: starts a Windows program with its
// standard output where the plain runs can't put it, waits for it, and
// ends with its exit status (from 100 up where the launcher itself fails).
//   launcher no-stdout PROGRAM: with no standard output handle at all.
//   launcher outbound-server PROGRAM: into the server end of a named pipe
//     made PIPE_ACCESS_OUTBOUND, write-only, in no-wait mode.
//   launcher write-only-client PROGRAM: into a client end opened with
//     GENERIC_WRITE alone, set to no-wait mode.
//   launcher late-reader PROGRAM: into the server end of a named pipe in
//     wait mode, which no reader opens until 1.5 s after a whole run.
//   launcher overlapped-new PROGRAM: into a new file opened for overlapped
//     writes.
//   launcher overlapped-append PROGRAM: into a file of 64 bytes opened for
//     overlapped writes with FILE_APPEND_DATA alone, the right to append.
//   launcher overlapped-at-end PROGRAM: into a file of 64 bytes opened for
//     overlapped writes with GENERIC_WRITE, its position moved to its end,
//     as a shell's >> does.
//   launcher overlapped-at-0 PROGRAM: into a new file opened for overlapped
//     writes with GENERIC_WRITE, into which the launcher wrote 64 bytes at
//     offset 0 through an OVERLAPPED, which leaves the position at 0.
//   launcher overlapped-pipe PROGRAM: into the server end of a named pipe
//     opened for overlapped I/O, 64 bytes in it, read as the program writes.
// Each overlapped handle is bound to a completion port, which must hear
// nothing of the program's writes, and after the run the launcher writes 64
// bytes more to a file at its position, which must come after the program's
// text; it ends with 77 where the port hears not even its own write.
// A pipe of the no-wait modes has a 64-byte buffer, filled before the
// program starts and read 1.5 s after a whole run, once the run has
// tried to write its text. What the program wrote after the filler, or
// after the 64 bytes of a file and before the launcher's last 64, goes to
// the launcher's own standard output.
#include "texts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD pipe_buffer = 64;
// A run under Wine writes its text within 0.3 s after its pauses, beside the
// whole suite: 1.5 s leaves five times that, and is all a run waits beyond.
constexpr DWORD read_after_ms = dot_count * pause_ms + 1500;
// What the launcher's exit status says where it can't try its case.
constexpr int cannot_try = 77;

int failed(const char *what)
{
	std::fprintf(stderr, "launcher: %s (error %lu)\n", what, GetLastError());
	return 100;
}

// A path of this machine's as Wine sees it, on drive Z:.
std::string windows_path(const char *path)
{
	std::string converted = path[0] == '/' ? std::string("Z:") + path : path;
	for (char &c : converted)
		if (c == '/')
			c = '\\';
	return converted;
}

// Starts program with out as its standard output; returns the process, or
// nullptr where it can't be started.
HANDLE start_with(const char *program, HANDLE out)
{
	if (out != nullptr && !SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
		return nullptr;
	STARTUPINFOA startup{};
	startup.cb = sizeof startup;
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = nullptr;
	startup.hStdOutput = out;
	startup.hStdError = nullptr;
	std::string command = "\"" + windows_path(program) + "\"";
	PROCESS_INFORMATION process{};
	if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
	                    &startup, &process))
		return nullptr;
	CloseHandle(process.hThread);
	if (out != nullptr)
		CloseHandle(out);
	return process.hProcess;
}

// Waits for the process to end; returns its exit status.
int wait_for(HANDLE process)
{
	WaitForSingleObject(process, INFINITE);
	DWORD status = 0;
	GetExitCodeProcess(process, &status);
	CloseHandle(process);
	return static_cast<int>(status);
}

// All that can be read from from, until its end; closes it.
std::string read_all(HANDLE from)
{
	std::string received;
	char buffer[4096];
	DWORD got = 0;
	while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
		received.append(buffer, got);
	CloseHandle(from);
	return received;
}

// Passes on what came after the filler, the first filled bytes, and before
// the trailer, the last trailed bytes, and returns status; fails where the
// filler is not whole and first, or the trailer whole and last.
int pass_on(const std::string &received, DWORD filled, int status, DWORD trailed = 0)
{
	if (received.size() < filled || received.find_first_not_of('#') < filled)
		return failed("the filler did not arrive first");
	if (trailed > 0 && (received.size() < filled + trailed ||
	                    received.find_last_not_of('=') >= received.size() - trailed))
		return failed("the trailer did not come last");
	const std::string text = received.substr(filled, received.size() - filled - trailed);
	DWORD put = 0;
	WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
	          &put, nullptr);
	return status;
}

// Fills the pipe through write_end, in no-wait mode; returns the bytes it took.
DWORD fill(HANDLE write_end)
{
	const std::string hashes(pipe_buffer, '#');
	DWORD filled = 0;
	DWORD put = 0;
	while (WriteFile(write_end, hashes.data(), pipe_buffer, &put, nullptr) && put > 0)
		filled += put;
	return filled;
}

// A full pipe in no-wait mode, through write_end, read through read_end
// only once the run has long tried to write.
int into_full_pipe(const char *program, HANDLE write_end, HANDLE read_end)
{
	const DWORD filled = fill(write_end);
	if (filled == 0)
		return failed("the pipe took nothing");
	const HANDLE process = start_with(program, write_end);
	if (process == nullptr)
		return failed("can't start the program");
	Sleep(read_after_ms);
	const std::string received = read_all(read_end);
	return pass_on(received, filled, wait_for(process));
}

// A pipe whose server end the program writes to, opened by its reader only
// once the run has long tried to write.
int into_late_reader(const char *program, const char *name)
{
	const HANDLE write_end = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND,
	                                          PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
	                                          1, pipe_buffer, pipe_buffer, 0, nullptr);
	if (write_end == INVALID_HANDLE_VALUE)
		return failed("no pipe");
	const HANDLE process = start_with(program, write_end);
	if (process == nullptr)
		return failed("can't start the program");
	Sleep(read_after_ms);
	const HANDLE read_end =
	    CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
	if (read_end == INVALID_HANDLE_VALUE) {
		const int code = failed("can't open the pipe to read: the program has closed it");
		wait_for(process);
		return code;
	}
	const std::string received = read_all(read_end);
	return pass_on(received, 0, wait_for(process));
}

// A completion port bound to handle, or nullptr where it can't be made.
HANDLE port_of(HANDLE handle)
{
	const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
	if (port == nullptr)
		return nullptr;
	if (CreateIoCompletionPort(handle, port, 1, 1) == port)
		return port;
	CloseHandle(port);
	return nullptr;
}

// Whether port has heard of a write done.
bool heard(HANDLE port)
{
	DWORD bytes = 0;
	ULONG_PTR key = 0;
	OVERLAPPED *request = nullptr;
	return GetQueuedCompletionStatus(port, &bytes, &key, &request, 0) || request != nullptr;
}

// Writes size bytes of c through an OVERLAPPED at offset, which a completion
// port hears; tells whether all were written.
bool write_at(HANDLE out, char c, DWORD size, long long offset)
{
	const std::string bytes(size, c);
	OVERLAPPED request{};
	request.Offset = static_cast<DWORD>(offset);
	request.OffsetHigh = static_cast<DWORD>(offset >> 32);
	request.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
	DWORD put = 0;
	const bool done = request.hEvent != nullptr &&
	                  (WriteFile(out, bytes.data(), size, nullptr, &request) ||
	                   GetLastError() == ERROR_IO_PENDING) &&
	                  GetOverlappedResult(out, &request, &put, TRUE) && put == size;
	if (request.hEvent != nullptr)
		CloseHandle(request.hEvent);
	return done;
}

enum class filled_by {
	nothing,
	plain_write,      // before it is opened for overlapped writes
	overlapped_write, // at offset 0, once it is
};

// A file opened for overlapped writes with access, after filled bytes of
// filler written by how, its position at its end where to_end says so.
int into_overlapped_file(const char *program, DWORD access, filled_by how, bool to_end)
{
	const DWORD filled = how == filled_by::nothing ? 0 : pipe_buffer;
	char folder[MAX_PATH];
	char name[MAX_PATH];
	if (GetTempPathA(sizeof folder, folder) == 0 ||
	    GetTempFileNameA(folder, "mt", 0, name) == 0)
		return failed("no file");
	const HANDLE filler =
	    CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
	const std::string hashes(how == filled_by::plain_write ? filled : 0, '#');
	DWORD put = 0;
	const bool filled_in =
	    filler != INVALID_HANDLE_VALUE &&
	    WriteFile(filler, hashes.data(), static_cast<DWORD>(hashes.size()), &put, nullptr) &&
	    put == hashes.size();
	if (filler != INVALID_HANDLE_VALUE)
		CloseHandle(filler);
	if (!filled_in)
		return failed("can't fill the file");
	const HANDLE out = CreateFileA(name, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
	                               FILE_FLAG_OVERLAPPED, nullptr);
	if (out == INVALID_HANDLE_VALUE)
		return failed("can't open the file for overlapped writes");
	const HANDLE port = port_of(out);
	if (port == nullptr)
		return failed("no completion port");
	if (how == filled_by::overlapped_write) {
		if (!write_at(out, '#', filled, 0))
			return failed("can't write at offset 0");
		if (!heard(port)) {
			std::fprintf(stderr, "launcher: the completion port heard nothing\n");
			return cannot_try;
		}
	}
	if (to_end && !SetFilePointerEx(out, LARGE_INTEGER{}, nullptr, FILE_END))
		return failed("can't move to the end of the file");
	// The program's handle is a copy of out, of the same file and port.
	HANDLE inherited = nullptr;
	if (!DuplicateHandle(GetCurrentProcess(), out, GetCurrentProcess(), &inherited, 0, TRUE,
	                     DUPLICATE_SAME_ACCESS))
		return failed("can't copy the handle");
	const HANDLE process = start_with(program, inherited);
	if (process == nullptr)
		return failed("can't start the program");
	const int status = wait_for(process);
	if (heard(port))
		return failed("the completion port heard the program's write");
	LARGE_INTEGER position{};
	if (!SetFilePointerEx(out, LARGE_INTEGER{}, &position, FILE_CURRENT) ||
	    !write_at(out, '=', pipe_buffer, position.QuadPart))
		return failed("can't write at the position");
	if (!heard(port)) {
		std::fprintf(stderr, "launcher: the completion port heard nothing\n");
		return cannot_try;
	}
	CloseHandle(out);
	CloseHandle(port);
	const HANDLE in = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
	                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
	if (in == INVALID_HANDLE_VALUE)
		return failed("can't read the file back");
	return pass_on(read_all(in), filled, status, pipe_buffer);
}

// A named pipe's server end, made with open_mode and pipe_mode and buffers
// of buffer bytes, to write through, and its client end to read: what
// failed, or nullptr.
const char *outbound_pipe(const char *name, DWORD open_mode, DWORD pipe_mode, DWORD buffer,
                          HANDLE &write_end, HANDLE &read_end)
{
	write_end = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND | open_mode,
	                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | pipe_mode, 1, buffer,
	                             buffer, 0, nullptr);
	if (write_end == INVALID_HANDLE_VALUE)
		return "no pipe";
	read_end = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
	return read_end == INVALID_HANDLE_VALUE ? "can't open the pipe to read" : nullptr;
}

// The server end of a named pipe opened for overlapped I/O, in wait mode,
// with 64 bytes written in it, read until the program ends.
int into_overlapped_pipe(const char *program, const char *name)
{
	HANDLE write_end = nullptr;
	HANDLE read_end = nullptr;
	if (const char *what =
	        outbound_pipe(name, FILE_FLAG_OVERLAPPED, PIPE_WAIT, 4096, write_end, read_end))
		return failed(what);
	const HANDLE port = port_of(write_end);
	if (port == nullptr)
		return failed("no completion port");
	if (!write_at(write_end, '#', pipe_buffer, 0))
		return failed("can't write to the pipe");
	if (!heard(port)) {
		std::fprintf(stderr, "launcher: the completion port heard nothing\n");
		return cannot_try;
	}
	const HANDLE process = start_with(program, write_end);
	if (process == nullptr)
		return failed("can't start the program");
	const std::string received = read_all(read_end);
	const int status = wait_for(process);
	if (heard(port))
		return failed("the completion port heard the program's write");
	CloseHandle(port);
	return pass_on(received, pipe_buffer, status);
}
} // namespace

int main(int argc, char **argv)
{
	if (argc != 3)
		return failed("usage: launcher no-stdout|outbound-server|write-only-client|"
		              "late-reader|overlapped-new|overlapped-append|overlapped-at-end|"
		              "overlapped-at-0|overlapped-pipe PROGRAM");
	const std::string mode = argv[1];
	const char *program = argv[2];
	if (mode == "no-stdout") {
		const HANDLE process = start_with(program, nullptr);
		return process == nullptr ? failed("can't start the program") : wait_for(process);
	}
	if (mode == "overlapped-new")
		return into_overlapped_file(program, GENERIC_WRITE, filled_by::nothing, false);
	if (mode == "overlapped-append")
		return into_overlapped_file(program, FILE_APPEND_DATA, filled_by::plain_write,
		                            false);
	if (mode == "overlapped-at-end")
		return into_overlapped_file(program, GENERIC_WRITE, filled_by::plain_write, true);
	if (mode == "overlapped-at-0")
		return into_overlapped_file(program, GENERIC_WRITE, filled_by::overlapped_write,
		                            false);

	char name[MAX_PATH];
	std::snprintf(name, sizeof name, "\\\\.\\pipe\\mocktest-launcher-%lu-%lu",
	              GetCurrentProcessId(), GetTickCount());
	if (mode == "late-reader")
		return into_late_reader(program, name);
	if (mode == "overlapped-pipe")
		return into_overlapped_pipe(program, name);
	if (mode == "outbound-server") {
		HANDLE write_end = nullptr;
		HANDLE read_end = nullptr;
		if (const char *what =
		        outbound_pipe(name, 0, PIPE_NOWAIT, pipe_buffer, write_end, read_end))
			return failed(what);
		return into_full_pipe(program, write_end, read_end);
	}
	if (mode == "write-only-client") {
		const HANDLE read_end = CreateNamedPipeA(
		    name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
		    pipe_buffer, pipe_buffer, 0, nullptr);
		if (read_end == INVALID_HANDLE_VALUE)
			return failed("no pipe");
		const HANDLE write_end =
		    CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
		if (write_end == INVALID_HANDLE_VALUE)
			return failed("can't open the pipe to write");
		DWORD pipe_mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
		if (!SetNamedPipeHandleState(write_end, &pipe_mode, nullptr, nullptr))
			return failed("can't set no-wait mode");
		return into_full_pipe(program, write_end, read_end);
	}
	return failed("no such mode");
}
