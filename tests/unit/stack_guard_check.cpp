// Built for Windows, with the stack protector and the program's own guard
// (src/stack_guard_windows.cpp), and run under Wine: the guard is seeded
// afresh at each start, its low byte NUL, and a function that writes past
// its array ends the process at once, with STATUS_STACK_BUFFER_OVERRUN,
// unheard by the exception handlers that the process has set.
//   stack_guard_check: runs the checks, starting itself for each part.
//   stack_guard_check guard: prints its guard.
//   stack_guard_check smash: sets its handlers, writes past an array, then
//     says it was not ended.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" std::uintptr_t __stack_chk_guard; // NOLINT(bugprone-reserved-identifier)

namespace {

// What the writes past the array write: a count the compiler can't see.
volatile std::size_t smash_size = 64;

__attribute__((noinline)) void smash()
{
	char array[16];
	std::memset(array, 'x', smash_size);
	std::printf("%c\n", array[0]);
}

// A handler that would hear an ending by an exception, and could stop it.
LONG WINAPI hear(EXCEPTION_POINTERS *exception)
{
	std::printf("heard %#lx\n", exception->ExceptionRecord->ExceptionCode);
	std::fflush(stdout);
	return EXCEPTION_CONTINUE_SEARCH;
}

// Starts this program with argument; returns its exit status and what it
// printed, or false where it can't be started.
bool run_self(const char *argument, DWORD &status, std::string &printed)
{
	char self[MAX_PATH];
	if (GetModuleFileNameA(nullptr, self, sizeof self) == 0)
		return false;
	SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
	HANDLE read_end = nullptr;
	HANDLE write_end = nullptr;
	if (!CreatePipe(&read_end, &write_end, &inherited, 0))
		return false;
	SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOA startup{};
	startup.cb = sizeof startup;
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdOutput = write_end;
	std::string command = std::string("\"") + self + "\" " + argument;
	PROCESS_INFORMATION process{};
	const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
	                                    nullptr, nullptr, &startup, &process);
	CloseHandle(write_end);
	if (started) {
		char buffer[256];
		DWORD got = 0;
		while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0)
			printed.append(buffer, got);
		WaitForSingleObject(process.hProcess, INFINITE);
		GetExitCodeProcess(process.hProcess, &status);
		CloseHandle(process.hProcess);
		CloseHandle(process.hThread);
	}
	CloseHandle(read_end);
	return started;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
		std::printf("%llx\n", static_cast<unsigned long long>(__stack_chk_guard));
		return 0;
	}
	if (argc == 2 && std::strcmp(argv[1], "smash") == 0) {
		AddVectoredExceptionHandler(1, hear);
		SetUnhandledExceptionFilter(hear);
		smash();
		std::printf("not ended\n");
		return 0;
	}
	int failures = 0;
	DWORD status = 0;
	std::string first;
	std::string second;
	if (!run_self("guard", status, first) || !run_self("guard", status, second)) {
		std::fprintf(stderr, "can't start itself\n");
		return 2;
	}
	if (first == second) {
		std::fprintf(stderr, "the same guard at two starts: %s", first.c_str());
		++failures;
	}
	for (const std::string &guard : {first, second}) {
		if (std::strtoull(guard.c_str(), nullptr, 16) % 256 != 0) {
			std::fprintf(stderr, "a guard whose low byte is not NUL: %s",
			             guard.c_str());
			++failures;
		}
	}
	std::string printed;
	if (!run_self("smash", status, printed)) {
		std::fprintf(stderr, "can't start itself\n");
		return 2;
	}
	if (status != static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN) ||
	    printed.find("not ended") != std::string::npos ||
	    printed.find("heard") != std::string::npos) {
		std::fprintf(stderr,
		             "a smashed stack ended with status %#lx, having printed \"%s\"\n",
		             status, printed.c_str());
		++failures;
	}
	return failures == 0 ? 0 : 1;
}
