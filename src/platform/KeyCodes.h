#pragma once

namespace zintra::platform {

// Windows virtual-key codes: the whole system speaks in them, whatever the window layer is.
namespace vk {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kAlt = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kDigit0 = 48;  // '0'..'9' are 48..57
inline constexpr int kLetterA = 65; // 'A'..'Z' are 65..90
inline constexpr int kF1 = 112;     // F1..F12 are 112..123
inline constexpr int kF2 = 113;
inline constexpr int kF3 = 114;
inline constexpr int kF4 = 115;
inline constexpr int kF5 = 116;
inline constexpr int kF8 = 119;
inline constexpr int kF10 = 121;
inline constexpr int kF11 = 122;
} // namespace vk

// Maps an SDL key code to a virtual-key code, or 0 for keys the game does not know.
int VirtualKeyFromSdlKey(int sdlKeycode);

} // namespace zintra::platform
