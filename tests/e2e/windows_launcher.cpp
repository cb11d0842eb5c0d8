// Built for Windows and run under Wine: starts a Windows program with its
// standard output where the plain runs can't put it, waits for it, and
// ends with its exit status (from 100 up where the launcher itself fails).
//   launcher no-stdout PROGRAM: with no standard output handle at all.
//   launcher outbound-server PROGRAM: into the server end of a named pipe
//     made PIPE_ACCESS_OUTBOUND, write-only, in no-wait mode.
//   launcher write-only-client PROGRAM: into a client end opened with
//     GENERIC_WRITE alone, set to no-wait mode.
// A pipe has a 64-byte buffer, filled before the program starts and read
// 5 s after a whole run, once the run has long tried to write its text;
// what the program wrote then goes to the launcher's own standard output.
#include "texts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD pipe_buffer = 64;
constexpr DWORD read_after_ms = dot_count * pause_ms + 5000;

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

// Starts program with out as its standard output; returns its exit status.
int run_with(const char *program, HANDLE out, HANDLE read_end, DWORD filled)
{
	if (out != nullptr && !SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
		return failed("can't pass the pipe on");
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
		return failed("can't start the program");
	CloseHandle(process.hThread);
	if (out != nullptr)
		CloseHandle(out);

	std::string received;
	if (read_end != nullptr) {
		Sleep(read_after_ms);
		char buffer[4096];
		DWORD got = 0;
		while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
			received.append(buffer, got);
		CloseHandle(read_end);
	}
	WaitForSingleObject(process.hProcess, INFINITE);
	DWORD status = 0;
	GetExitCodeProcess(process.hProcess, &status);
	CloseHandle(process.hProcess);
	if (read_end != nullptr) {
		if (received.size() < filled || received.find_first_not_of('#') < filled)
			return failed("the filler did not arrive first");
		const std::string text = received.substr(filled);
		DWORD put = 0;
		WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(),
		          static_cast<DWORD>(text.size()), &put, nullptr);
	}
	return static_cast<int>(status);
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

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3)
		return failed(
		    "usage: launcher no-stdout|outbound-server|write-only-client PROGRAM");
	const std::string mode = argv[1];
	const char *program = argv[2];
	if (mode == "no-stdout")
		return run_with(program, nullptr, nullptr, 0);

	char name[MAX_PATH];
	std::snprintf(name, sizeof name, "\\\\.\\pipe\\mocktest-launcher-%lu-%lu",
	              GetCurrentProcessId(), GetTickCount());
	HANDLE write_end = nullptr;
	HANDLE read_end = nullptr;
	if (mode == "outbound-server") {
		write_end = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND,
		                             PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1,
		                             pipe_buffer, pipe_buffer, 0, nullptr);
		if (write_end == INVALID_HANDLE_VALUE)
			return failed("no pipe");
		read_end = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
		if (read_end == INVALID_HANDLE_VALUE)
			return failed("can't open the pipe to read");
	} else if (mode == "write-only-client") {
		read_end = CreateNamedPipeA(name, PIPE_ACCESS_INBOUND,
		                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
		                            pipe_buffer, pipe_buffer, 0, nullptr);
		if (read_end == INVALID_HANDLE_VALUE)
			return failed("no pipe");
		write_end = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
		if (write_end == INVALID_HANDLE_VALUE)
			return failed("can't open the pipe to write");
		DWORD pipe_mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
		if (!SetNamedPipeHandleState(write_end, &pipe_mode, nullptr, nullptr))
			return failed("can't set no-wait mode");
	} else {
		return failed("no such mode");
	}
	const DWORD filled = fill(write_end);
	if (filled == 0)
		return failed("the pipe took nothing");
	return run_with(program, write_end, read_end, filled);
}
