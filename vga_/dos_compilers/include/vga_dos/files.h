/* The DOS compilers' file searches and DOS's own file calls: Borland's
   findfirst and findnext (dir.h), Microsoft's and Watcom's _dos_findfirst,
   _dos_findnext and _dos_open and their kin (dos.h). Names take backslashes,
   any case and a drive letter, which stands for the folder the program was
   started in, as every file call of the program does. A search finds the
   entries whose names DOS could hold (8 and 3 characters), in upper case, in
   the order of those names. */
#ifndef VGA_DOS_FILES_H
#define VGA_DOS_FILES_H
#include "linkage.h"
VGA_DOS_BEGIN

/* Borland's attributes. */
#define FA_NORMAL 0x00
#define FA_RDONLY 0x01
#define FA_HIDDEN 0x02
#define FA_SYSTEM 0x04
#define FA_LABEL 0x08
#define FA_DIREC 0x10
#define FA_ARCH 0x20
/* Microsoft's and Watcom's. */
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

/* One entry found; the reserved bytes carry the search on to the next. The
   time and date are DOS's: hours, minutes and seconds / 2 in 5, 6 and 5 bits,
   years from 1980, month and day in 7, 4 and 5. */
struct ffblk {
    char ff_reserved[21];
    char ff_attrib;
    unsigned ff_ftime;
    unsigned ff_fdate;
    long ff_fsize;
    char ff_name[13];
};
struct find_t {
    char reserved[21];
    char attrib;
    unsigned wr_time;
    unsigned wr_date;
    long size;
    char name[13];
};

/* The first entry that the name (wildcards ? and * in its last part) finds,
   with normal files always and folders when attrib has FA_DIREC; 0, or -1
   with errno ENOENT when there is none. */
int findfirst(const char *name, struct ffblk *found, int attrib);
/* The next entry of that search; 0, or -1 with errno ENOENT after the last. */
int findnext(struct ffblk *found);

/* The same with DOS's error codes: 0, 3 for a folder that is not there, 18
   for no more entries. */
unsigned _dos_findfirst(const char *name, unsigned attrib, struct find_t *found);
unsigned _dos_findnext(struct find_t *found);
unsigned _dos_findclose(struct find_t *found);

/* DOS's handles: mode 0 reads, 1 writes, 2 both. Each returns 0 or DOS's
   error code (2 no such file, 3 no such folder, 4 too many open files, 5 no
   access, 6 no such handle, 80 the file is there already). */
unsigned _dos_open(const char *name, unsigned mode, int *handle);
unsigned _dos_creat(const char *name, unsigned attrib, int *handle);
unsigned _dos_creatnew(const char *name, unsigned attrib, int *handle);
unsigned _dos_close(int handle);
unsigned _dos_read(int handle, void *buffer, unsigned count, unsigned *done);
unsigned _dos_write(int handle, const void *buffer, unsigned count, unsigned *done);

VGA_DOS_END
#endif
