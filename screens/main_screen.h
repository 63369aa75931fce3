// The main screen: its labels, the forms of the working record (2 discount securities, 3
// interest at maturity, 4 periodic coupons and no type chosen yet), the file area (9, with 11 and
// 12 for Load's database name and search keys) and the refresh forms shown after a security type
// change (10 and 13). Each form's definition carries its rules: the main forms take the main
// screen's command table (commands.h) and wrap, the file area and Load's forms complete past
// their last field, the refresh forms only show their fields. The tables are static;
// register_main_forms puts them into the form driver at start-up. Painting writes into the main
// window; nothing here reads a key.
#pragma once

#include "screens/form_number.h"

namespace tarvelin {

// Registers forms 2, 3, 4 and 9 to 13 with the form driver.
void register_main_forms();

// Paints the empty areas of every field of form 4 and of the file area (the field's display
// width of "_" in palette 1), then the title and the labels of the main screen. Requires: the
// main window exists and register_main_forms has run.
void paint_main_screen();

// Paints the empty areas of a registered form's fields in their panels' windows.
void paint_empty_fields(FormNumber form);

}  // namespace tarvelin
