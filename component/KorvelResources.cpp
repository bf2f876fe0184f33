// The component's resources, compiled into the program byte for byte: the palette image TKORVEL.
__asm__(".section .rodata\n"
        ".global KorvelPaletteBitmap\n"
        ".type KorvelPaletteBitmap, @object\n"
        "KorvelPaletteBitmap:\n"
        ".incbin \"" KORVEL_PALETTE_BITMAP_PATH "\"\n"
        ".global KorvelPaletteBitmapEnd\n"
        "KorvelPaletteBitmapEnd:\n"
        ".byte 0\n"
        ".previous\n");
