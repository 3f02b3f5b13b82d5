/* io.h of the DOS compilers: files by handle (open, creat, read, write,
   close, lseek), access and unlink, with and without the underscore, and
   the modes O_BINARY and O_TEXT, which are one here. */
#ifndef VGA_DOS_IO_H
#define VGA_DOS_IO_H
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define _open open
#define _creat creat
#define _close close
#define _read read
#define _write write
#define _lseek lseek
#define _access access
#define _unlink unlink
#endif
