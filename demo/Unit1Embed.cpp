// The stored form description of TForm1, compiled into the executable byte for byte.
#include <cstddef>

__asm__(".section .rodata\n"
        ".global Unit1FormDescription\n"
        ".type Unit1FormDescription, @object\n"
        "Unit1FormDescription:\n"
        ".incbin \"" KORVEL_DEMO_FORM_PATH "\"\n"
        ".global Unit1FormDescriptionEnd\n"
        "Unit1FormDescriptionEnd:\n"
        ".byte 0\n"
        ".previous\n");
