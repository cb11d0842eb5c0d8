// What mocktest needs of the operating system. Each platform has its own
// implementation: platform_posix.cpp, platform_windows.cpp.
#ifndef PLATFORM_H
#define PLATFORM_H

#include <cstddef>

// Readies the process for the run and tells whether standard output is a
// character device. No standard output, or one whose type can't be told,
// counts as one.
bool stdout_open();

// What stdout_write returns when standard output can take nothing yet but
// will later: stdout_wait, then write again.
constexpr long stdout_busy = -2;

// Makes one write of up to size bytes to standard output. Returns the number
// of bytes written, which may be fewer than size, stdout_busy, or -1 on
// failure.
long stdout_write(const char *data, std::size_t size);

// Blocks until standard output looks able to take more, which a write may
// still find busy. Where there is nothing to wait on (a Windows pipe in
// no-wait mode, or one waiting for its reader), returns at once. Returns
// false if the wait fails, at once too.
bool stdout_wait();

// The bytes that a line feed becomes in a text stream.
const char *text_line_end();

// Blocks the thread for at least ms milliseconds.
void sleep_ms(unsigned ms);

#endif
