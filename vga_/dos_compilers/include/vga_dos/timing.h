/* Waits and the speaker. delay lets that many milliseconds of the PC's time
   pass; sound and nosound play and stop a tone. */
#ifndef VGA_DOS_TIMING_H
#define VGA_DOS_TIMING_H
#include "linkage.h"
VGA_DOS_BEGIN
void delay(unsigned milliseconds);
void sound(unsigned frequency);
void nosound(void);
VGA_DOS_END
#endif
