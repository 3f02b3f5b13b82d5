/* The console: keys from the keyboard (getch gives an extended key as 0 and
   then its scan code) and text to the screen. cputs, cprintf and putch write
   as Borland's conio did: at the cursor in the text window, in the text
   attribute, LF moving down without a return; in mode 13h the characters are
   drawn in the attribute's foreground colour. They also go to standard output. */
#ifndef VGA_DOS_CONSOLE_H
#define VGA_DOS_CONSOLE_H
#include "linkage.h"

enum COLORS {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
/* Added to a foreground colour: the character blinks. */
#define BLINK 128

/* _setcursortype's shapes: none, a block, the underline. */
#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2

VGA_DOS_BEGIN
int getch(void);
int getche(void);
int kbhit(void);
int ungetch(int character);
int putch(int character);
int cputs(const char *text);
int cprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* The text window's corners, counted from 1 at the screen's top left; the
   cursor goes to its top left. Corners off the screen leave it as it was. */
void window(int left, int top, int right, int bottom);
/* Blanks the window in the text attribute, the cursor at its top left. */
void clrscr(void);
/* Blanks from the cursor to the window's right edge. */
void clreol(void);
/* The cursor, counted from 1 at the window's top left; gotoxy to a place
   outside the window does nothing. */
void gotoxy(int x, int y);
int wherex(void);
int wherey(void);
/* The text attribute: the foreground (with BLINK), the background (0-7), or all of it. */
void textcolor(int color);
void textbackground(int color);
void textattr(int attribute);
/* The foreground bright, dim, or the attribute back to grey on black. */
void highvideo(void);
void lowvideo(void);
void normvideo(void);
void _setcursortype(int type);
VGA_DOS_END
#endif
