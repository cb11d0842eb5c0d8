// The stack protector's guard, and what a protected function calls when it
// finds its copy of the guard overwritten, for Windows. GCC's own, libssp,
// seeds the guard through advapi32.dll; mocktest.exe needs no DLL but
// kernel32.dll and msvcrt.dll, so it brings its own, seeded at start from
// what differs from one start to the next.
#include <windows.h>

#include <cstdint>

extern "C" {

// Until it is seeded, a value whose NUL byte a string copy can't write
// through; once seeded its low byte stays NUL.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
std::uintptr_t __stack_chk_guard = 0xFF0A0D00;

// The stack is not to be trusted: the process ends at once, with the status
// that Windows gives a broken stack cookie.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
[[noreturn]] void __stack_chk_fail()
{
	TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_STACK_BUFFER_OVERRUN));
	__builtin_trap();
}
}

namespace {

// Run by the C runtime's start, before main and so before any protected
// function of the program is entered: one entered before would find the
// guard changed on its way out. Unprotected itself for that reason.
__attribute__((constructor, no_stack_protector)) void seed_stack_guard()
{
	FILETIME now{};
	GetSystemTimeAsFileTime(&now);
	LARGE_INTEGER count{};
	QueryPerformanceCounter(&count);
	// The stack's address differs from one start to the next too (ASLR).
	std::uint64_t seed = (std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime) ^
	                     static_cast<std::uint64_t>(count.QuadPart) ^
	                     std::uint64_t{GetCurrentProcessId()} << 32 ^ GetCurrentThreadId() ^
	                     reinterpret_cast<std::uintptr_t>(&now);
	// Every bit of the guard hangs on every bit of the seed.
	seed ^= seed >> 30;
	seed *= 0xBF58476D1CE4E5B9;
	seed ^= seed >> 27;
	seed *= 0x94D049BB133111EB;
	seed ^= seed >> 31;
	__stack_chk_guard = static_cast<std::uintptr_t>(seed) & ~std::uintptr_t{0xFF};
}

} // namespace
