// The stack protector's guard, and what a protected function calls when it
// finds its copy of the guard overwritten, for Windows. GCC's own, libssp,
// seeds the guard through advapi32.dll; mocktest.exe needs no DLL but
// kernel32.dll and msvcrt.dll, so it brings its own, seeded at start by
// rand_s, the C runtime's random numbers from the system's generator.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): asks for rand_s
#define _CRT_RAND_S
#include <intrin.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

extern "C" {

// Until it is seeded, a value whose NUL byte a string copy can't write
// through; once seeded its low byte stays NUL.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
std::uintptr_t __stack_chk_guard = 0xFF0A0D00;

// The stack is not to be trusted: the process ends at once, as MSVC's own
// check ends it, by a fast fail that no handler or hook in the process can
// intercept, with the status that Windows gives a broken stack cookie.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
[[noreturn]] void __stack_chk_fail()
{
#ifdef __INTRINSIC_DEFINED___fastfail
	__fastfail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
#else
	// What __fastfail compiles to, where mingw-w64 lacks it.
	__asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
	__builtin_unreachable();
#endif
}
}

namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI hold_interrupt(DWORD event)
{
	if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
		return FALSE;
	interrupted = true;
	return TRUE;
}

// Run by the C runtime's start, before main and so before any protected
// function of the program is entered: one entered before would find the
// guard changed on its way out. Unprotected itself for that reason.
__attribute__((constructor, no_stack_protector)) void seed_stack_guard()
{
	// Where rand_s fails, the counter and the stack's address (ASLR) still
	// differ from one start to the next.
	LARGE_INTEGER count{};
	QueryPerformanceCounter(&count);
	std::uint64_t seed =
	    static_cast<std::uint64_t>(count.QuadPart) ^ reinterpret_cast<std::uintptr_t>(&count);
	// Under Wine, rand_s loads DLLs whose start waits for the console's
	// handlers, which a Ctrl+C then holding the loader would deadlock: one
	// that comes meanwhile is held, and ends the process once the DLLs are in.
	const bool holding = SetConsoleCtrlHandler(hold_interrupt, TRUE) != 0;
	for (int half = 0; half < 2; ++half) {
		unsigned int random = 0;
		if (rand_s(&random) == 0)
			seed = (seed << 32 | seed >> 32) ^ random;
	}
	if (holding)
		SetConsoleCtrlHandler(hold_interrupt, FALSE);
	if (interrupted)
		ExitProcess(STATUS_CONTROL_C_EXIT);
	__stack_chk_guard = static_cast<std::uintptr_t>(seed) & ~std::uintptr_t{0xFF};
}

} // namespace
