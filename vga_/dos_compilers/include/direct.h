/* direct.h of Microsoft's and Watcom's compilers: folders made, removed and
   changed to, with and without the underscore. mkdir takes the name alone,
   as DOS's did, or a mode as well. */
#ifndef VGA_DOS_DIRECT_H
#define VGA_DOS_DIRECT_H
#include <sys/stat.h>
#include <unistd.h>
#include "vga_dos/folders.h"
#define _mkdir mkdir
#define _rmdir rmdir
#define _chdir chdir
#define _getcwd getcwd
#endif
