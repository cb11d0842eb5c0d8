// What mocktest needs of the operating system. Each platform has its own
// implementation: platform_posix.cpp, platform_windows.cpp.
#ifndef PLATFORM_H
#define PLATFORM_H

#include <cstddef>

// Readies standard output for the run and tells whether it is a character
// device. No standard output, or one whose type can't be told, counts as one.
bool stdout_open();

// Makes one write of up to size bytes to standard output. Returns the number
// of bytes written, which may be fewer than size, or -1 on failure.
long stdout_write(const char *data, std::size_t size);

// The bytes that a line feed becomes in a text stream.
const char *text_line_end();

// Blocks the thread for at least ms milliseconds.
void sleep_ms(unsigned ms);

#endif
