// The calculator's run state: the one working security record, the result items of the last
// calculation, the registered forms, the active form and field, the form operation, the editor's
// mode word, the current panel, the figure areas of the lower half, the remembered values of the
// run, the program's paths and the main screen's binding and record image. It is one object with
// one owner, reached through run_state(); every screen of the calculator reads and writes it in
// place, and a test starts from a fresh one with reset_run_state() (start-up does, and registers
// the forms and figure areas again). The two-digit-year window the
// screens read dates in is the database's (store/day_number.h), set once at start-up, so that a
// date means the same year on the screen and in the file.
//
// Cursor states of current_field: 1 and up, a field of the current form's lists; FIELD_LEAVE,
// the user asked to leave the form (Esc); FIELD_PAST_END, the cursor went past the last field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/bond_calculator.h"
#include "engine/calc_trace.h"
#include "engine/call_schedule.h"
#include "engine/item_values.h"
#include "engine/security_record.h"
#include "forms/form_operation.h"
#include "screens/form_number.h"
#include "store/record_binding.h"
#include "store/record_screen.h"

namespace tarvelin {

// Special values of current_field.
inline constexpr int16_t FIELD_LEAVE = -1;
inline constexpr int16_t FIELD_PAST_END = -6;

// How the cursor reached the field the form driver runs: the form's first field as the form
// starts, from another field by a key, the same field again (after a command, a refused exit or
// a key that moves nowhere), or the first field by the wrap past the last one. The main screen's
// list fields open their list at once only when the cursor came to them from another field.
enum class Arrival : int16_t { form_start, moved, stayed, wrapped };

// The edit-mode word while a form is being edited (otherwise it holds a row mark of the
// record-screen operations: 3 the current row, -1 another row, 2 a row being left).
inline constexpr int16_t EDIT_MODE_EDITING = 3;

// Panels: the window a field lives in.
inline constexpr int16_t PANEL_MAIN = 1;   // the main window
inline constexpr int16_t PANEL_TYPES = 2;  // the security types window
// Tags of the two full-screen windows.
inline constexpr int kMainWindowTag = 1;
inline constexpr int kTypesWindowTag = 2;

// Where the program's files are: its own directory (with the trailing separator) and the full
// paths of the security types table and of the help file beside it; and the user's own copy of
// the types table where the user may not write the one beside the program (types_location.h).
struct ProgramPaths {
  std::string program_dir;
  std::string types_path;
  std::string help_path;
  std::string own_types_path;  // empty: the table beside the program is changed in place
};

struct FormDef;
struct FigureArea;

// The calculation the results area shows, as Calculate made it: the record with its conventions,
// its items and the engine's trace of the same run, for the working view and the convention grid.
struct ShownCalculation {
  SecurityRecord record{};
  ResultItems items{};
  CalcTrace trace;
};

// A figure area as the run keeps it: whether it shows figures, whether they are out of date,
// and its own inputs as they stood at the last comparison.
struct AreaFigures {
  const FigureArea* area = nullptr;
  bool shown = false;
  bool out_of_date = false;
  SecurityRecord own_seen{};
};

// A form as the form driver registered it: its definition and the keys that end its fields, its
// rules' own followed by its commands'.
struct RegisteredForm {
  const FormDef* def = nullptr;
  std::vector<int> ending_keys;
};

struct RunState {
  SecurityRecord record = new_security_record();  // the security on the screen; sectype -1: none
  std::vector<ScheduleEntry> schedule;  // its call and put schedule, in date order
  ResultItems items{};      // values keep from one calculation to the next

  FormNumber current_form = FORM_MAIN_PERIODIC;  // the form at start-up
  const FormDef* form = nullptr;  // current_form's definition; nullptr while none is registered
  std::vector<RegisteredForm> forms;  // by number; registered at start-up
  int16_t current_field = 1;  // from 1, or FIELD_LEAVE / FIELD_PAST_END
  int16_t form_operation = OP_EDIT;  // operation of the innermost running form
  int16_t edit_mode = 0;             // EDIT_MODE_EDITING while a form is edited, else a row mark
  int16_t current_panel = PANEL_MAIN;
  int16_t mouse_target = 0;  // field noted by the last mouse hit test, from 1; 0 none
  Arrival arrival = Arrival::form_start;  // how the cursor reached the field being run

  bool record_current = false;    // a stored security is on the screen (Save or Load succeeded)
  // That stored security as this run last read it from the database or wrote it there.
  std::optional<SecurityRecord> stored_copy;
  bool right_block_used = false;  // rows 19 to 22 from column 42 show tax or reinvestment results
  // The last Calculate's results while the results area shows them; none before the first, after
  // a failed check and after Clear.
  std::optional<ShownCalculation> shown_calculation;

  // The figure areas of the lower half (shown_figures.h), in registration order; and the
  // security's terms as they stood at the last comparison.
  std::vector<AreaFigures> figure_areas;
  SecurityRecord terms_seen{};

  // The settlement date last typed into the Settlement Date field, as its field text ("MMDDYY",
  // the digits of the picture "MM-DD-YY"); empty until one is typed. Never stored with a security.
  std::string remembered_settle;

  // Remembered values of the extension and horizon areas, kept for the whole run.
  double remembered_par_amount = 0;     // thousands of face
  int16_t remembered_par_method = 0;    // ParType, 0 before one is chosen
  std::string remembered_horizon_date;  // field text of the horizon date
  double remembered_horizon_value = 0;
  int16_t remembered_horizon_basis = 0;  // TradeBasis

  ProgramPaths paths;
  // What start-up's load of the security types table has to tell (a user's copy that cannot be
  // read or is damaged); shown when the main screen starts to run, then cleared.
  std::string types_message;
  // The file the security types table was read from: the user's copy or BONDTYPE.
  std::string types_path_read;
  // The database name the file area's name field fills in, as the record-file layer opens it.
  std::string database_name;

  // The main screen's record-store binding, its five screen variables and the record image the
  // main screen passes as both page start and current image (never marked deleted).
  RecordBinding main_binding{};
  int16_t binding_variables[5] = {0, 1, 0, 1, 0};
  RecordImage main_image{.undo = nullptr, .record = std::vector<unsigned char>(sizeof(SecurityRecord))};
};

// The program's one run state.
RunState& run_state();

// Puts the run state back to that of a program just started: an empty working record with no
// security type, form 4, nothing remembered. The paths, the binding and the record image are
// reset too; start-up fills them in again.
void reset_run_state();


}  // namespace tarvelin
