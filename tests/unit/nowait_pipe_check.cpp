// Built for Windows and run under Wine: the writer and the Windows platform
// with standard output a full pipe, which a reader starts to empty only
// later. In no-wait mode the pipe takes nothing meanwhile, and says so by
// success; all that is printed must still arrive, as it does in wait mode.
// A no-wait pipe whose reader has gone fails the writes, and the run ends;
// so does the server end of a named pipe whose reader has gone, which is
// not a pipe waiting for its first reader.
#include "console_writer.h"
#include "texts.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE read_end;
bool reader_reads;
std::string received;

DWORD WINAPI read_late(void *)
{
	if (!reader_reads) {
		CloseHandle(read_end);
		return 0;
	}
	Sleep(300);
	char buffer[4096];
	DWORD got = 0;
	while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
		received.append(buffer, got);
	CloseHandle(read_end);
	return 0;
}

// Prints the run's texts and a message longer than the writer's buffer;
// returns false where a print result is not the message's length.
bool print_all(const std::string &long_message)
{
	bool results_right = true;
	console_open();
	const std::string messages[] = {
	    banner, std::string(dot_count, '.'), verdict, sign_off, long_message, credit};
	for (const std::string &message : messages)
		results_right =
		    console_print(message.c_str()) == static_cast<int>(message.size()) &&
		    results_right;
	console_close();
	return results_right;
}

} // namespace

int main()
{
	const std::string long_message(5000, 'x');
	std::string expected = std::string(banner) + std::string(dot_count, '.') + verdict +
	                       sign_off + long_message + credit;
	for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
		expected.replace(at, 1, "\r\n");
	const struct {
		const char *what;
		DWORD mode;
		bool reader_reads;
		bool named; // the server end of a named pipe, not an anonymous pipe
	} cases[] = {
	    {"a pipe in no-wait mode", PIPE_NOWAIT, true, false},
	    {"a pipe in wait mode", PIPE_WAIT, true, false},
	    {"a pipe in no-wait mode whose reader has gone", PIPE_NOWAIT, false, false},
	    {"a named pipe's server end whose reader has gone", PIPE_WAIT, false, true},
	};
	int failures = 0;
	for (const auto &c : cases) {
		HANDLE write_end = nullptr;
		if (c.named) {
			char name[MAX_PATH];
			std::snprintf(name, sizeof name, "\\\\.\\pipe\\mocktest-check-%lu",
			              GetCurrentProcessId());
			write_end = CreateNamedPipeA(name, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
			                             4096, 4096, 0, nullptr);
			read_end =
			    CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
		} else if (!CreatePipe(&read_end, &write_end, nullptr, 4096)) {
			write_end = read_end = INVALID_HANDLE_VALUE;
		}
		if (write_end == INVALID_HANDLE_VALUE || read_end == INVALID_HANDLE_VALUE) {
			std::fprintf(stderr, "%s: no pipe\n", c.what);
			return 2;
		}
		// Filled up first, in no-wait mode, so that the writer finds it full.
		DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
		SetNamedPipeHandleState(write_end, &mode, nullptr, nullptr);
		const std::string filler(4096, '#');
		std::string sent;
		DWORD put = 0;
		while (WriteFile(write_end, filler.data(), 4096, &put, nullptr) && put > 0)
			sent.append(filler, 0, put);
		mode = PIPE_READMODE_BYTE | c.mode;
		SetNamedPipeHandleState(write_end, &mode, nullptr, nullptr);
		if (sent.empty()) {
			std::fprintf(stderr, "%s: the pipe took nothing\n", c.what);
			return 2;
		}
		sent += expected;

		received.clear();
		reader_reads = c.reader_reads;
		HANDLE reader = CreateThread(nullptr, 0, read_late, nullptr, 0, nullptr);
		if (!c.reader_reads)
			WaitForSingleObject(reader, INFINITE);
		SetStdHandle(STD_OUTPUT_HANDLE, write_end);
		const bool results_right = print_all(long_message);
		CloseHandle(write_end);
		WaitForSingleObject(reader, INFINITE);
		CloseHandle(reader);

		if (c.reader_reads && !results_right) {
			std::fprintf(stderr, "%s: a print result is wrong\n", c.what);
			++failures;
		}
		if (c.reader_reads && received != sent) {
			std::fprintf(stderr, "%s: %zu of %zu bytes arrived\n", c.what,
			             received.size(), sent.size());
			++failures;
		}
	}
	return failures == 0 ? 0 : 1;
}
