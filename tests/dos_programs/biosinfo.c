/* BIOSINFO.C -- what a program learns of the PC it runs on: the equipment
   (INT 11h) and the memory (INT 12h), the same words in the BIOS data area,
   the video BIOS's bytes there, the shift flags of INT 16h AH 02h and 12h,
   the fonts of INT 10h AX 1130h and the vectors of INT 1Fh and 43h, the
   palette and border through AX 1007h and 1008h, DOS's version, and what
   mode 13h changes. Any key quits. */

#include <dos.h>
#include <conio.h>
#include <stdio.h>

unsigned char far *bios = (unsigned char far *)MK_FP(0x40, 0);

unsigned word_at(unsigned segment, unsigned offset)
{
    return *(unsigned short far *)MK_FP(segment, offset);
}

void show_vector(int number)
{
    printf("int %02Xh %04X:%04X", number, word_at(0, number * 4 + 2), word_at(0, number * 4));
}

void show_fonts(void)
{
    struct REGPACK p;
    unsigned char far *glyph;
    int font, row;

    for (font = 0; font < 8; font++) {
        p.r_ax = 0x1130;
        p.r_bx = font << 8;
        intr(0x10, &p);
        printf("font %d %04X:%04X cx %u dl %u", font, p.r_es, p.r_bp, p.r_cx, p.r_dx & 0xFF);
        /* what the table holds: the first row of 'A' and of the upper half's first, or the list's end */
        glyph = (unsigned char far *)MK_FP(p.r_es, p.r_bp);
        if (font == 2)
            glyph += 'A' * 14;
        if (font == 3)
            glyph += 'A' * 8;
        if (font == 6)
            glyph += 'A' * 16;
        printf("  bytes");
        for (row = 0; row < 4; row++)
            printf(" %02X", glyph[row]);
        printf("\n");
    }
}

/* The video BIOS's bytes of the data area and INT 43h, kept for a mode of
   their own and shown once back in text mode. */
struct video_bytes {
    unsigned char mode, mode_select, colour_select, information, switches, flags, combination;
    unsigned page_size, font_offset, font_segment;
};

void read_video_bytes(struct video_bytes *v)
{
    v->mode = bios[0x49];
    v->page_size = word_at(0x40, 0x4C);
    v->mode_select = bios[0x65];
    v->colour_select = bios[0x66];
    v->information = bios[0x87];
    v->switches = bios[0x88];
    v->flags = bios[0x89];
    v->combination = bios[0x8A];
    v->font_offset = word_at(0, 0x43 * 4);
    v->font_segment = word_at(0, 0x43 * 4 + 2);
}

void show_video_bytes(struct video_bytes *v)
{
    printf("mode %02X page %04X 65h %02X 66h %02X 87h-8Ah %02X %02X %02X %02X int 43h %04X:%04X\n", v->mode,
           v->page_size, v->mode_select, v->colour_select, v->information, v->switches, v->flags, v->combination,
           v->font_segment, v->font_offset);
}

int main(void)
{
    union REGS r;
    struct video_bytes text, graphics;
    unsigned graphics_font_rows;
    int i;

    read_video_bytes(&text);
    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    read_video_bytes(&graphics);
    r.x.ax = 0x1130;
    r.h.bh = 1;
    int86(0x10, &r, &r);
    graphics_font_rows = r.x.cx;
    r.x.ax = 3;
    int86(0x10, &r, &r);

    int86(0x11, &r, &r);
    printf("int 11h %04X  0040:0010 %04X\n", r.x.ax, word_at(0x40, 0x10));
    int86(0x12, &r, &r);
    printf("int 12h %u  0040:0013 %u\n", r.x.ax, word_at(0x40, 0x13));
    r.h.ah = 0x02;
    int86(0x16, &r, &r);
    printf("int 16h ah 02h al %02X  ", r.h.al);
    r.h.ah = 0x12;
    int86(0x16, &r, &r);
    printf("ah 12h ax %04X  0040:0096 %02X 0097 %02X\n", r.x.ax, bios[0x96], bios[0x97]);
    show_vector(0x1F);
    printf("\n");
    show_video_bytes(&text);
    show_video_bytes(&graphics);
    printf("mode 13h's font %u rows\n", graphics_font_rows);
    show_fonts();

    printf("palette");
    for (i = 0; i < 16; i++) {
        r.x.ax = 0x1007;
        r.h.bl = i;
        int86(0x10, &r, &r);
        printf(" %02X", r.h.bh);
    }
    r.x.ax = 0x1008;
    int86(0x10, &r, &r);
    printf("  border %02X\n", r.h.bh);

    r.h.ah = 0x30;
    intdos(&r, &r);
    printf("dos %u.%u oem %02X\n", r.h.al, r.h.ah, r.h.bh);

    getch();
    return 0;
}
