#include "ui/Keys.h"

namespace {
// Keysyms from First to Last are the virtual keys from Key on, in the same order; keys that share
// a virtual key each have a row of their own. The keysyms' names are those of <X11/keysymdef.h>.
// Keys whose place depends on the keyboard's layout (punctuation) follow the US layout, whose
// unshifted keysyms they are.
struct TKeysymRange {
    unsigned First, Last;
    WORD Key;
};

constexpr TKeysymRange KeysymRanges[] = {
    {0x0061, 0x007a, 'A'},           // a .. z
    {0x0041, 0x005a, 'A'},           // A .. Z (the keysym of a shifted letter)
    {0x0030, 0x0039, '0'},           // 0 .. 9
    {0x0020, 0x0020, VK_SPACE},      // space
    {0xff08, 0xff09, VK_BACK},       // BackSpace, Tab
    {0xfe20, 0xfe20, VK_TAB},        // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 0xff0b, VK_CLEAR},      // Clear
    {0xff0d, 0xff0d, VK_RETURN},     // Return
    {0xff13, 0xff13, VK_PAUSE},      // Pause
    {0xff14, 0xff14, VK_SCROLL},     // Scroll_Lock
    {0xff1b, 0xff1b, VK_ESCAPE},     // Escape
    {0xff50, 0xff50, VK_HOME},       // Home
    {0xff51, 0xff54, VK_LEFT},       // Left, Up, Right, Down
    {0xff55, 0xff56, VK_PRIOR},      // Prior (Page Up), Next (Page Down)
    {0xff57, 0xff57, VK_END},        // End
    {0xff61, 0xff61, VK_SNAPSHOT},   // Print
    {0xff63, 0xff63, VK_INSERT},     // Insert
    {0xff67, 0xff67, VK_APPS},       // Menu
    {0xff7f, 0xff7f, VK_NUMLOCK},    // Num_Lock
    {0xff8d, 0xff8d, VK_RETURN},     // KP_Enter
    {0xff95, 0xff95, VK_HOME},       // KP_Home
    {0xff96, 0xff99, VK_LEFT},       // KP_Left, KP_Up, KP_Right, KP_Down
    {0xff9a, 0xff9b, VK_PRIOR},      // KP_Prior, KP_Next
    {0xff9c, 0xff9c, VK_END},        // KP_End
    {0xff9d, 0xff9d, VK_CLEAR},      // KP_Begin
    {0xff9e, 0xff9e, VK_INSERT},     // KP_Insert
    {0xff9f, 0xff9f, VK_DELETE},     // KP_Delete
    {0xffaa, 0xffaf, VK_MULTIPLY},   // KP_Multiply, KP_Add, KP_Separator, KP_Subtract,
                                     // KP_Decimal, KP_Divide
    {0xffb0, 0xffb9, VK_NUMPAD0},    // KP_0 .. KP_9
    {0xffbe, 0xffc9, VK_F1},         // F1 .. F12
    {0xffe1, 0xffe1, VK_SHIFT},      // Shift_L
    {0xffe2, 0xffe2, VK_SHIFT},      // Shift_R
    {0xffe3, 0xffe3, VK_CONTROL},    // Control_L
    {0xffe4, 0xffe4, VK_CONTROL},    // Control_R
    {0xffe5, 0xffe5, VK_CAPITAL},    // Caps_Lock
    {0xffe9, 0xffe9, VK_MENU},       // Alt_L
    {0xffea, 0xffea, VK_MENU},       // Alt_R
    {0xffeb, 0xffec, VK_LWIN},       // Super_L, Super_R
    {0xffff, 0xffff, VK_DELETE},     // Delete
    {0x003b, 0x003b, VK_OEM_1},      // semicolon
    {0x003d, 0x003d, VK_OEM_PLUS},   // equal
    {0x002c, 0x002c, VK_OEM_COMMA},  // comma
    {0x002d, 0x002d, VK_OEM_MINUS},  // minus
    {0x002e, 0x002e, VK_OEM_PERIOD}, // period
    {0x002f, 0x002f, VK_OEM_2},      // slash
    {0x0060, 0x0060, VK_OEM_3},      // grave
    {0x005b, 0x005b, VK_OEM_4},      // bracketleft
    {0x005c, 0x005c, VK_OEM_5},      // backslash
    {0x005d, 0x005d, VK_OEM_6},      // bracketright
    {0x0027, 0x0027, VK_OEM_7},      // apostrophe
};
} // namespace

WORD KeysymToVirtualKey(unsigned Keysym) {
    for (const TKeysymRange& R : KeysymRanges)
        if (Keysym >= R.First && Keysym <= R.Last)
            return static_cast<WORD>(R.Key + (Keysym - R.First));
    return 0;
}
