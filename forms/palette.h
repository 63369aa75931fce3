#pragma once
// The two palettes: the PC colour attribute of every palette index (foreground in the low four
// bits, background in the next three, blink in the top bit), one table for a colour display and
// one for a monochrome display. Cells store palette indexes, never colours, so a screen is
// written once and shown in either scheme. `init_w` installs one of them.

#include <array>
#include <cstdint>

#include "forms/console.h"

namespace tarvelin {

// Palette indexes by role.
inline constexpr int PAL_NORMAL = 1;        // window background, fields outside editing, list items
inline constexpr int PAL_BOX = 2;           // message and question boxes, key names, selections
inline constexpr int PAL_EDIT = 3;          // the field being edited
inline constexpr int PAL_DATA_LABEL = 4;    // labels that change with the data
inline constexpr int PAL_LABEL = 5;         // labels, headings, list titles, hot-key letters
inline constexpr int PAL_TITLE = 7;         // screen titles, result text cells
inline constexpr int PAL_OUT_OF_DATE = 8;   // results whose inputs changed since they were computed
inline constexpr int PAL_RESULT = 9;        // result fields, help text area
inline constexpr int PAL_HELP_SELECTED = 11;  // the selected help item, the help buttons' triangles
inline constexpr int PAL_HELP_ITEM = 13;      // help items
// Palette indexes run from 0 to kPaletteCount - 1; the help viewer's text runs use 9 upwards.
inline constexpr int kPaletteCount = 16;
// A cell-writing call given BORDER_PALETTE + p writes a border glyph in palette p.
inline constexpr int BORDER_PALETTE = 16;

namespace detail {
inline constexpr auto colour_table = std::to_array<std::uint8_t>({
    23,  // 0 white on blue
    23,  // 1 white on blue
    71,  // 2 white on red
    7,   // 3 grey on black
    27,  // 4 light cyan on blue
    31,  // 5 bright white on blue
    75,  // 6 light cyan on red
    30,  // 7 yellow on blue
    24,  // 8 dark grey on blue: results shown dimmed
    19,  // 9 cyan on blue
    27, 30, 16, 27, 16, 7,  // 10 .. 15 help text runs
});
inline constexpr auto mono_table = std::to_array<std::uint8_t>({
    7, 7,
    112,  // reverse
    1,    // underline
    135, 15, 240, 9,
    7,  // 8: a monochrome display cannot dim; the results row says they are out of date
    7, 15, 112, 7, 7, 7, 7,
});
static_assert(colour_table.size() == kPaletteCount, "one colour attribute per palette index");
static_assert(mono_table.size() == kPaletteCount, "one monochrome attribute per palette index");
}  // namespace detail

inline constexpr Palette colour_palette = detail::colour_table;
inline constexpr Palette mono_palette = detail::mono_table;

}  // namespace tarvelin
