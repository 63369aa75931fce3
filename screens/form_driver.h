// The form driver: the one loop every form of the calculator runs in. A form is a pair of
// parallel lists indexed from 1 (entry 0 empty): FieldLink entries, ended by a link whose panel is
// -1, and field descriptors. run_form moves a cursor over the fields of the current form, lets
// each field's entry routine edit or show it, hands the key that ended the field to the command
// dispatcher and moves the cursor by that key. The driver keeps its state in the run state
// (run_state.h): current_form, current_field, form_operation, the edit-mode word, the current
// panel and the mouse target. Forms are static tables owned by the screens that declare them and
// registered here by number. Each key that ends a field goes to dispatch_command (commands.h)
// before the cursor moves, and the key bar of the form is drawn (draw_key_bar) before each field.
// Before a field runs, the driver notes in the run state how the cursor reached it (Arrival);
// around every command it lets the figures on the screen compare their inputs (shown_figures.h).
// Nothing here allocates beyond one field text per visit, and no call throws.
#pragma once

#include <cstdint>

#include "forms/field.h"
#include "screens/form_number.h"
#include "store/record_binding.h"
#include "store/record_file.h"

namespace tarvelin {

// An entry routine runs one field of a form: (operation, row offset added to the descriptor's
// row, field index from 1, binding, the FieldDef of the field's record field or nullptr, current
// image). Returns the key that ended the field (also left in last_key).
using EntryRoutine = int (*)(int operation, int row_offset, int field_index, RecordBinding* binding,
                             const FieldDef* record_field, RecordImage* current);

// One field's entry in a form.
struct FieldLink {
  int16_t panel = 0;   // PANEL_MAIN or PANEL_TYPES; -1 ends the list
  int16_t height = 0;  // rows the field's form repeats over: 1 on the calculator's forms
  EntryRoutine entry = nullptr;
  int16_t group = 0;         // 1 on the calculator's forms, 2 on the security types screen
  int16_t record_field = 0;  // index into the binding's field table; unused by edit_choice_field
};

// Which keys end a field of a form, besides Enter (which always does).
enum class EndingKeys {
  MAIN,       // forms 1 to 4: the cursor keys, the browse keys, F2, F4 to F10, Alt-P, mouse release, Esc
  EXTENSION,  // forms 5 to 7: Esc
  HORIZON,    // form 8: Tab, Up, Down, mouse release, Esc
  FILE_AREA,  // forms 9, 11, 12: Tab, Ctrl-Left, Ctrl-Right, Up, Down, Esc
  NONE,       // forms 10 and 13: fields are shown, never run through the field input driver
  TYPES,      // form 14: Tab, Ctrl-Left, Ctrl-Right, Esc
};

// A form: its number (the value of current_form), its two lists and its ending keys.
struct FormDef {
  FormNumber number = FORM_MAIN;
  const FieldLink* links = nullptr;          // links[0] empty; ended by panel -1
  const FieldDescriptor* fields = nullptr;   // fields[0] empty; parallel to links
  EndingKeys ending = EndingKeys::MAIN;
};

// Registers a form under its number, replacing an earlier one of that number. The tables must
// outlive their registration (they are static). Requires: form.number is not FORM_MAIN.
void register_form(const FormDef& form);

// The registered form of a number, or nullptr.
const FormDef* registered_form(FormNumber number);

// Makes a form current: sets current_form and the current lists. FORM_MAIN means the main form
// for the working record: FORM_MAIN_PERIODIC when no security type is chosen (sectype below 0),
// else FORM_MAIN_DISCOUNT for cpntype 1, FORM_MAIN_AT_MATURITY for cpntype 2 and
// FORM_MAIN_PERIODIC otherwise. A number with no registered form leaves the current lists empty
// (every run of the form ends at once).
void select_form(FormNumber number);

// The current form, or nullptr when none is registered under current_form.
const FormDef* current_form_def();

// Number of fields in the current form (the index of its end marker minus one).
int form_field_count();

// Runs the current form with the operation (OP_ADD, OP_EDIT, OP_KEY_ENTRY, OP_SHOW, OP_CLEAR)
// over the binding's record, from the first field of the group. Returns 1 when the form was
// completed (an OP_SHOW or OP_CLEAR pass finished, or Enter passed the last field of forms 9 to
// 13) and 0 when it was left with Esc, or the user confirmed leaving the program on the main
// screen. Forms 1 to 8 wrap from their last field to the first. Restores form_operation before it
// returns. Requires: init_w has run; a form is current.
int run_form(int operation, RecordBinding* binding, RecordImage* page, RecordImage* current,
             int group);

// run_form with the operation over the main screen's binding and its one record image, group 1:
// how every form of the calculator that edits or shows the working record is run.
int run_on_main_record(int operation);

// The field the cursor goes to from `field` for `key` (FIELD_PAST_END after the last field,
// FIELD_LEAVE for Esc); only fields of the group are candidates, and the spatial moves keep to
// the current panel. Requires: a form is current.
int move_cursor(int operation, RecordBinding* binding, int key, int field, int group);

// The hit test of the standard editor: true when (row, column) of the current window lies on a
// field of the current form that has an input hook; that field becomes the mouse target. The
// form driver installs it as the toolkit's field_at hook.
bool form_field_at(int row, int column);

// The entry routine of a field bound to a record field: fills the field text from the record,
// runs the field input driver with the form's ending keys, shows the field and, unless the
// operation is OP_CLEAR, stores the text back into the record. Returns last_key.
int edit_record_field(int operation, int row_offset, int field_index, RecordBinding* binding,
                      const FieldDef* record_field, RecordImage* current);

// The entry routine of a field that is not typed in (a choice list or a computed text): runs its
// input hook, or its after_edit hook alone when it has none, and shows it; OP_CLEAR blanks it.
// Returns last_key.
int edit_choice_field(int operation, int row_offset, int field_index, RecordBinding* binding,
                      const FieldDef* record_field, RecordImage* current);

}  // namespace tarvelin
