/* mkdir as DOS's compilers declared it, with the folder's name alone; a mode
   given as well, as the C library's takes it, is kept. */
#ifndef VGA_DOS_FOLDERS_H
#define VGA_DOS_FOLDERS_H
#define VGA_DOS_MKDIR(name, mode, ...) mkdir(name, mode)
#define mkdir(...) VGA_DOS_MKDIR(__VA_ARGS__, 0777, )
#endif
