/* fcntl.h: the C library's, with the DOS compilers' O_BINARY and O_TEXT,
   which are one here, as a file's line ends are what the program writes. */
#include_next <fcntl.h>
#ifndef VGA_DOS_FCNTL_H
#define VGA_DOS_FCNTL_H
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_TEXT
#define O_TEXT 0
#endif
#define _O_BINARY O_BINARY
#define _O_TEXT O_TEXT
#endif
