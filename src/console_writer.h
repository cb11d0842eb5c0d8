// The one way mocktest writes: console_print on standard output.
#ifndef CONSOLE_WRITER_H
#define CONSOLE_WRITER_H

// Tells once, at start, whether standard output is a character device. There
// each print is written out before it returns; otherwise the output is held in
// a 4096-byte buffer and written when the buffer is full or at console_close.
// A standard output that is busy is waited for, however long it stays so.
void console_open();

// Writes message, a NUL-terminated text, verbatim. Returns the number of
// characters handed over, a line feed counting as one, or -1 if a write made
// while the message was still going in failed. The write of what is left
// at the end of a print is not looked at.
int console_print(const char *message);

// Writes out whatever is still held. Failures are silent.
void console_close();

#endif
