// The results area of the main screen, rows 12 to 23 under the security's terms, and the two
// commands that compute into it: Calculate, which checks the security, computes every result of
// its coupon type's layout and paints each shown row (labels in palette 4, values through their
// pictures in the item's palette), and the quiet calculation that the extension and horizon
// areas run first so that their figures read current values. Everything is painted into the
// current window, which must be the main window; nothing here owns state: the working record,
// the types table, the result items and the right-hand block flag are the caller's.
#pragma once

#include "engine/calc_trace.h"
#include "engine/item_values.h"
#include "engine/result_items.h"
#include "engine/security_record.h"
#include "types/security_types.h"

namespace tarvelin {

// The block at rows 19 to 22 from column 42 to 79 that layout 3's tax and reinvestment results
// share with the horizon area.
inline constexpr int kRightBlockTop = 19;
inline constexpr int kRightBlockLeft = 42;
inline constexpr int kRightBlockRows = 4;
inline constexpr int kRightBlockColumns = 38;

// Fills a rectangle of the current window with blanks in palette 1.
void blank_block(int top, int left, int rows, int columns);

// Blanks the right-hand block and resets its flag.
void clear_right_block(bool& right_block_used);

// Paints the cells of one results run, row by row: the label (when it has one) in palette 4 at
// its position, then the value field at its position through its picture in its palette. A
// number is written "%.10lf" or with the picture's decimals as its item says; a text item as it
// stands.
void paint_results(const ResultRun& run);

// Checks the working record and, when it passes, copies the conventions of its security type
// again and computes every result of its layout without showing it, so that the extension and
// horizon areas read the values of the current inputs. On a failed check the check's message
// box has been shown and answered, nothing is computed and the answer is false.
bool prepare_results(SecurityRecord& record, const SecurityTypes& types, ResultItems& items);

// The two runs of an area of the lower half whose figures come from the results (the extension
// and horizon areas), given how the area is blanked and how its form is painted and run: its
// command blanks it, checks the working record and, when it passes, calculates without showing
// and runs the form for the user (OP_EDIT); Calculate's refresh blanks it and runs the form to
// show the figures of the results just computed (OP_SHOW).
void run_area_command(void (*blank)(), void (*run_area_form)(int operation));
void show_area_again(void (*blank)(), void (*run_area_form)(int operation));

// The Calculate command: blanks the result cells that any layout paints on the left (row 12
// columns 30 to 51, rows 13 to 22 columns 1 to 40, row 16 columns 41 to 43) and, when
// right_block_used, the right-hand block; checks the record (a failure shows its message and
// returns false with the areas left blank); copies the type's conventions; computes the layout
// and paints it. When the new results of a periodic security include any of the after-tax yield,
// the taxable coupon equivalent or the reinvestment figures, the right-hand block is blanked
// before they are painted and right_block_used is set, so that the next Calculate clears them.
// The decision rests on this calculation's own values, never on the previous one's. With trace
// given, the engine records in it what the calculation used (engine/calc_trace.h).
bool calculate_command(SecurityRecord& record, const SecurityTypes& types, ResultItems& items,
                       bool& right_block_used, CalcTrace* trace = nullptr);

// The Calculate command of the main screen (F6): the above on the run state's working record,
// result items and right-hand block flag, with the program's types table, in the main window;
// then the open extension and horizon areas are painted again for the new results, or cleared
// when the check failed (shown_figures.h), so that no figure of an earlier calculation stays.
// The calculation is kept in the run state for the working view and the convention grid, and
// row 23 names their keys; a failed check forgets it and blanks the row.
void calculate_command();

}  // namespace tarvelin
