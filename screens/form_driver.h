// The form driver: the one loop every form of the calculator runs in. A form is a pair of
// parallel lists indexed from 1 (entry 0 empty): FieldLink entries, ended by a link whose panel is
// -1, and field descriptors, with the rules its definition carries (FormRules): the keys that end
// its fields, its key bar, its commands, what Enter past its last field does and whether Esc asks
// to leave the program. run_form moves a cursor over the fields of the current form, lets each
// field's entry routine edit or show it, runs the form's command of the key that ended the field
// and moves the cursor by that key. The driver keeps its state in the run state (run_state.h):
// the registered forms, current_form and its definition, current_field, form_operation, the
// edit-mode word, the current panel and the mouse target. Forms are static tables owned by the
// screens that declare them and registered here by number at start-up. Before a field runs, the
// driver draws the form's key bar and notes in the run state how the cursor reached it
// (Arrival); around every command it lets the figures on the screen compare their inputs
// (shown_figures.h). Nothing here allocates beyond one field text per visit.
#pragma once

#include <cstdint>
#include <span>

#include "forms/field.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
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

// When a command stands on its form's key bar: always, only while a stored security is current
// (record_current), only while none is, or never (a key that works without a label).
enum class OnBar : uint8_t { ALWAYS, RECORD_CURRENT, NO_RECORD, NEVER };

// One command of a form: a key, its label on the key bar and when the bar shows it, what the key
// does after the field it ended was stored, and where the cursor goes then. A form's key bar
// lists its commands in table order; every command with something to run also ends the form's
// fields.
struct FormCommand {
  int key = 0;
  const char* label = nullptr;  // the bar's label (nullptr with OnBar::NEVER)
  OnBar bar = OnBar::NEVER;
  // Runs the command with the key that reached it; nullptr for a key the bar names that another
  // piece acts on: F1 (the editor's help) and Esc (the form driver's leaving).
  void (*run)(int key) = nullptr;
  // The field the cursor goes to from the field the key ended; nullptr: it stays (and goes to the
  // first field when the form the command left current has fewer).
  int (*cursor_after)(int field) = nullptr;
  // The key also ends a list field that waits with its list closed (main_fields.h).
  bool ends_waiting_field = true;
};
using FormCommands = std::span<const FormCommand>;

// What Enter past the last field of a form does.
enum class PastLastField : uint8_t {
  WRAP,      // the cursor goes back to the first field: the main screen and its areas
  COMPLETE,  // run_form answers 1: the file area, Load's forms and the refresh forms
  SAVE_ROW,  // in OP_EDIT the binding saves the row's change; run_form answers 0: the types screen
};

// The rules a form's definition carries besides its fields.
struct FormRules {
  // The keys besides Enter that end a field (the field input driver's ending keys), to which
  // the form's commands add theirs.
  std::span<const int> ending_keys = {};
  // False for a form whose fields are only shown, never run through the field input driver.
  bool runs_fields = true;
  // The key bar drawn before each field, when the form has no commands; empty: the bar stays.
  std::span<const KeyItem> key_bar = {};
  const FormCommands* commands = nullptr;  // the form's commands, whose bar replaces key_bar
  PastLastField past_last = PastLastField::WRAP;
  bool esc_asks_exit = false;  // Esc in group 1 asks "Exit the TARVELIN?" (the main screen)
  // Its fields are inputs of the figures on the screen (shown_figures.h): the main screen and its
  // areas; the file area, Load's keys and the types screen change the record only for a while.
  bool feeds_figures = false;
};

// A form: its number (the value of current_form), its two lists and its rules.
struct FormDef {
  FormNumber number = FORM_MAIN;
  const FieldLink* links = nullptr;          // links[0] empty; ended by panel -1
  const FieldDescriptor* fields = nullptr;   // fields[0] empty; parallel to links
  FormRules rules;
};

// The key bars of the sub-forms: F1 Help, Enter Accept, Tab Back (where Tab moves) and Esc Exit.
inline constexpr KeyItem kAcceptBackExitBar[] = {
    {keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Tab, "Back"}, {keys::Esc, "Exit"}};
inline constexpr KeyItem kAcceptExitBar[] = {
    {keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Esc, "Exit"}};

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

// The first field of the current form that edit_record_field binds to the record field, or 0.
int field_bound_to(int16_t record_field);

// The current form's command of a key, or nullptr.
const FormCommand* form_command(int key);

// Draws the key bar of a form (keys_w): its commands' bar by record_current, or its own items;
// nothing new for a form without either. FORM_MAIN draws the main form's.
void draw_key_bar(FormNumber form, bool record_current);

// Runs the current form with the operation (OP_ADD, OP_EDIT, OP_KEY_ENTRY, OP_SHOW, OP_CLEAR)
// over the binding's record, from the first field of the group. Returns 1 when the form was
// completed (an OP_SHOW or OP_CLEAR pass finished, or Enter passed the last field of a form that
// completes there) and 0 when it was left with Esc, its row was saved past its last field, or
// the user confirmed leaving the program. Restores form_operation before it returns.
// Requires: init_w has run; a form is current.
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
