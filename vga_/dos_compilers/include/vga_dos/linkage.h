/* C linkage for the platform's services behind these headers, from C and C++. */
#ifndef VGA_DOS_LINKAGE_H
#define VGA_DOS_LINKAGE_H
#ifdef __cplusplus
#define VGA_DOS_BEGIN extern "C" {
#define VGA_DOS_END }
#else
#define VGA_DOS_BEGIN
#define VGA_DOS_END
#endif
#endif
