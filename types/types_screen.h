// The security types screen, "Security Types and Calculation Conventions": the rows of BONDTYPE
// shown fifteen to a page in the security types window, with the commands Chg, Top, End, Nxt and
// Prv of the record screen operations, working directly on the file's records through the
// record-file layer. This component owns the screen's state: the working type row (the binding's
// record buffer), the screen's record-store binding with its five variables, and the list of
// record images. It reaches the form driver above it only through the binding's form driver and
// through the services start-up hands in (TypesScreenServices). The file it changes is BONDTYPE
// beside the program or the user's own copy (types_location.h); row 22 says which.
//
// States: closed (the binding's file handle is -1, the list empty) from start-up and between
// visits; open while types_screen runs (the handle is BONDTYPE's, the working row holds the
// current record).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "forms/field.h"
#include "store/record_binding.h"
#include "store/record_screen.h"
#include "types/security_types.h"
#include "types/types_file.h"
#include "types/types_edit.h"

namespace tarvelin {

// What the screen takes from the form driver, filled in by start-up.
struct TypesScreenServices {
  int window_tag = 0;  // the security types window
  // The form driver (run_form): runs the current form with an operation over a page and image.
  int (*form_driver)(int operation, RecordBinding* binding, RecordImage* page, RecordImage* current,
                     int group) = nullptr;
  int (*form_operation)() = nullptr;           // the operation of the innermost running form
  void (*set_edit_mode)(int row_mark) = nullptr;  // the form driver's edit-mode word
};

// The group of form 14's fields, handed to the form driver.
inline constexpr int kTypesGroup = 2;
// Rows of the table on one page, from screen row 6 to row 20.
inline constexpr int kTypesRowsPerPage = 15;

// The commands of a screen of records, in slot order Add, Chg, Del, Inq, Top, End, Nxt, Prv,
// Key; an absent command is null.
enum CommandSlot { CMD_ADD, CMD_CHG, CMD_DEL, CMD_INQ, CMD_TOP, CMD_END, CMD_NXT, CMD_PRV, CMD_KEY };
inline constexpr int kCommandSlots = 9;
using CommandTable = std::array<RecordCommand, kCommandSlots>;

// The security types screen's commands: Chg, Top, End, Nxt and Prv; no Add, Del, Inq or Key, so
// rows can be neither added nor deleted.
extern const CommandTable kTypesCommands;

struct TypesScreenState {
  SecurityType row{};  // the working type row: the current record while the screen is open
  RecordBinding binding{};
  // The binding's variables: unused, current key number, match mode, direction of the last list
  // load (1 forward), current-row counter.
  int16_t variables[5] = {0, kSecurityTypeNameKey, MATCH_PARTIAL, 1, 0};
  RecordScreen screen;     // the page start and the current image
  TypesLocation location;  // the installed table and the user's own copy
  TypesEdit edit;          // the file of the current visit
  TypesScreenServices services;
  // The working row with the text that was typed into a field when Esc ended the row's change,
  // from that Esc until the form driver returns (then it becomes the working row).
  std::optional<SecurityType> typed_row;
};

// The screen's one state.
TypesScreenState& types_screen_state();

// Prepares the screen's binding for the table at `location`: the given form driver (through the
// screen's own, which keeps a text typed before Esc in the row; see edit_type_name), the record
// screen operations' add handler and save-changes handler (after whose first saved change the
// visit's copy becomes the user's own, keep_types_edit), types_form_run, the row dictionary,
// every permission (kAllPermissions), lock retries 50, list mode 2, 15 rows per page, record
// length 52, starting command Home, key number 1 and the working row as record buffer; the file
// stays closed.
// Requires: every service is set.
void init_types_screen(const TypesScreenServices& services, TypesLocation location);

// Paints the heading, the empty table (six columns of "_", fifteen rows high) and, on row 22, the
// file the changes are saved in into the security types window. Requires: the window with
// services' tag exists (init_types_screen ran).
void paint_types_screen();

// Runs the screen: opens the file it changes for editing (BONDTYPE, or the user's own copy, made
// from it where needed; on failure its message has been shown and the screen is not entered),
// runs the command loop from the first page until Esc, then closes the file and drops a copy made
// for this visit that took no change. Requires: init_types_screen has run, panel 2 and the security types window are current
// and form 14 is selected.
void types_screen();

// The binding's form-run handler: runs form 14 on the binding's current row with a row mark (3
// current, highlighted; -1 another row; 2 the row the highlight leaves) and an operation, by
// setting last_key to Enter and the edit-mode word to the row mark. Returns the form driver's
// answer.
int types_form_run(RecordBinding* binding, int row_mark, int operation);

// The `input` hooks of the description and the price digits: the standard editor. A change
// typed into the field and not yet left when Esc ends the row's change is a change of the row
// all the same: the row keeps the typed text, so that leaving it asks "Update : Abandon
// Changes ?" as after a changed field that was left (Yes then puts the old values back, No
// edits the row again with the text kept).
int edit_type_name(FieldDescriptor& field);
int edit_price_digits(FieldDescriptor& field);

// Draws the key bar of a command table: F1 Help, each present command's key and label, Esc Exit.
void types_key_bar(const CommandTable& commands);

}  // namespace tarvelin
