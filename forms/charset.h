#pragma once
// How the cells of the display character set look on a terminal. Besides ASCII the program
// shows a few characters of the original character set: 176 (light shade, the scroll track),
// 255 (a blank, the scroll thumb), 0x10 and 0x11 (right and left triangles), 0x18 to 0x1F
// (arrows up, down, right, left, the right angle, the left-right arrow and the up and down
// triangles), and the border glyphs of window.h. Each has a Unicode look-alike for a UTF-8
// terminal and an ASCII stand-in for any other.

#include "forms/console.h"

namespace tarvelin {

// The UTF-8 text of a cell (a NUL-terminated string of one character).
const char* cell_utf8(const Cell& cell);
// The ASCII stand-in of a cell; "?" for characters the display set does not use.
char cell_ascii(const Cell& cell);

}  // namespace tarvelin
