/* dir.h of Borland's compilers: searches for files (findfirst, findnext),
   and folders made, removed and changed to. mkdir takes the name alone, as
   DOS's did, or a mode as well. */
#ifndef VGA_DOS_DIR_H
#define VGA_DOS_DIR_H
#include <sys/stat.h>
#include <unistd.h>
#include "vga_dos/files.h"
#include "vga_dos/folders.h"
#endif
