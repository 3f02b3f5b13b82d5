/* One pass of the fire as the benchmarks' DOS program computes it (each pixel
   of the lower half from the four below it), in C, for clang to build twice
   at the same -O level: through the cycle-counting pass of tools/dos-cc, and
   plainly. FIRE_PASS names each copy. */

void FIRE_PASS(unsigned char *screen)
{
    int x, y;
    unsigned sum;

    for (y = 100; y < 199; y++)
        for (x = 1; x < 319; x++) {
            sum = screen[(y + 1) * 320 + x - 1] + screen[(y + 1) * 320 + x] + screen[(y + 1) * 320 + x + 1] +
                  screen[(y + 1) * 320 + x];
            screen[y * 320 + x] = (unsigned char)(sum >> 2);
        }
}
