#include "platform/linux/KeyCodeTable.h"

#include <utility>

namespace veskaro::platform::linux_impl {

namespace {

// evdev code → macOS virtual key code, by position. One entry per key both ways.
constexpr std::pair<std::uint8_t, std::uint16_t> positions[] = {
    { 1, 53 }, // Esc
    { 2, 18 }, { 3, 19 }, { 4, 20 }, { 5, 21 }, { 6, 23 }, { 7, 22 }, { 8, 26 }, { 9, 28 }, { 10, 25 },
    { 11, 29 }, // 1 … 0
    { 12, 27 }, { 13, 24 }, { 14, 51 }, { 15, 48 }, // - = backspace tab
    { 16, 12 }, { 17, 13 }, { 18, 14 }, { 19, 15 }, { 20, 17 }, { 21, 16 }, { 22, 32 }, { 23, 34 }, { 24, 31 },
    { 25, 35 }, { 26, 33 }, { 27, 30 }, { 28, 36 }, // Q … P [ ] Return
    { 29, 59 }, // left control
    { 30, 0 }, { 31, 1 }, { 32, 2 }, { 33, 3 }, { 34, 5 }, { 35, 4 }, { 36, 38 }, { 37, 40 }, { 38, 37 }, { 39, 41 },
    { 40, 39 }, { 41, 50 }, // A … L ; ' `
    { 42, 56 }, { 43, 42 }, // left shift, backslash
    { 44, 6 }, { 45, 7 }, { 46, 8 }, { 47, 9 }, { 48, 11 }, { 49, 45 }, { 50, 46 }, { 51, 43 }, { 52, 47 },
    { 53, 44 }, // Z … M , . /
    { 54, 60 }, { 55, 67 }, { 56, 58 }, { 57, 49 }, { 58, 57 }, // right shift, keypad *, left alt, space, caps
    { 59, 122 }, { 60, 120 }, { 61, 99 }, { 62, 118 }, { 63, 96 }, { 64, 97 }, { 65, 98 }, { 66, 100 }, { 67, 101 },
    { 68, 109 }, // F1 … F10
    { 69, 71 }, // num lock at the place of keypad clear
    { 71, 89 }, { 72, 91 }, { 73, 92 }, { 74, 78 }, { 75, 86 }, { 76, 87 }, { 77, 88 }, { 78, 69 }, { 79, 83 },
    { 80, 84 }, { 81, 85 }, { 82, 82 }, { 83, 65 }, // keypad
    { 86, 10 }, // the ISO key beside left shift
    { 87, 103 }, { 88, 111 }, // F11 F12
    { 89, 94 }, // JIS underscore (ro)
    { 92, 104 }, { 94, 102 }, // henkan → かな, muhenkan → 英数
    { 95, 95 }, { 96, 76 }, { 97, 62 }, { 98, 75 }, // keypad comma, keypad enter, right control, keypad /
    { 100, 61 }, // right alt
    { 102, 115 }, { 103, 126 }, { 104, 116 }, { 105, 123 }, { 106, 124 }, { 107, 119 }, { 108, 125 },
    { 109, 121 }, // home up pgup left right end down pgdn
    { 110, 114 }, { 111, 117 }, // insert at the place of help, delete → forward delete
    { 113, 74 }, { 114, 73 }, { 115, 72 }, // mute, volume down, volume up
    { 117, 81 }, // keypad =
    { 124, 93 }, // yen
    { 125, 55 }, { 126, 54 }, // left and right meta
    { 127, 110 }, // compose (the menu key) at the place of the PC application key
    { 183, 105 }, { 184, 107 }, { 185, 113 }, { 186, 106 }, { 187, 64 }, { 188, 79 }, { 189, 80 },
    { 190, 90 }, // F13 … F20
};

constexpr int evdevOffset = 8;

} // namespace

std::optional<MacKeyCode> macKeyCode(XKeycode key)
{
    const int evdev = key.value - evdevOffset;
    for (auto [code, mac] : positions) {
        if (code == evdev)
            return MacKeyCode { mac };
    }
    return std::nullopt;
}

std::optional<XKeycode> xKeycode(MacKeyCode key)
{
    for (auto [code, mac] : positions) {
        if (mac == key.value && code + evdevOffset <= 255)
            return XKeycode { static_cast<std::uint8_t>(code + evdevOffset) };
    }
    return std::nullopt;
}

} // namespace veskaro::platform::linux_impl
