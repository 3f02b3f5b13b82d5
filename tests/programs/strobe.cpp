// Two white squares on black strobing ten times a second, for the flash
// guard's tests: a large one (96 × 96, a seventh of the picture, colour 1)
// and a small one (12 × 12, colour 2). A key ends the program.

#include <cstdint>

#include "dos/conio.h"
#include "dos/dos.h"
#include "vga_.h"

static void square(int left, int top, int side, uint8_t colour) {
  for (int row = top; row < top + side; ++row) {
    for (int column = left; column < left + side; ++column) {
      poke(0xA000, static_cast<uint16_t>(row * 320 + column), colour);
    }
  }
}

int main() {
  vga_setmode(0x13);
  square(32, 52, 96, 1);
  square(240, 94, 12, 2);
  bool lit = false;
  while (!kbhit()) {
    lit = !lit;
    uint8_t level = lit ? 63 : 0;
    vga_setpallet(1, level, level, level);
    vga_setpallet(2, level, level, level);
    delay(50);
  }
  getch();
  vga_setmode(0x03);
  return 0;
}
