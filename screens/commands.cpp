#include "screens/commands.h"

#include <string>

#include "engine/bond_calculator.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/convention_grid.h"
#include "screens/extension_area.h"
#include "screens/form_driver.h"
#include "screens/horizon_area.h"
#include "screens/main_screen.h"
#include "screens/program.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "screens/schedule_area.h"
#include "screens/security_screen.h"
#include "screens/shown_figures.h"
#include "screens/ticket_command.h"
#include "screens/working_view.h"
#include "store/record_file.h"
#include "types/security_types.h"
#include "types/types_file.h"
#include "types/types_screen.h"

namespace tarvelin {
namespace {

// The results area: rows 12 to 23 of the main screen.
constexpr int kResultsTop = 12;
constexpr int kResultsRows = 12;

void close_database() {
  RecordBinding& binding = run_state().main_binding;
  if (binding.file_handle < 0) return;
  close_file(binding.file_handle);  // a failed close has shown its message; the handle is dropped
  binding.file_handle = -1;
}

// Handlers of the keys whose command takes no key, and the cursor's moves after a command.
template <void (*command)()>
void without_key(int) {
  command();
}

// After Clear the cursor goes to the Security Type.
int first_field(int) { return 1; }

// The calculator's commands. F1 and Esc have no handler here: F1 is the editor's help and Esc
// the form driver's question; their rows give their labels. F9 ends a field with or without a
// stored security, though the bar names it only without one. The calc ticket, the working view,
// the convention grid, the call and put schedule and its results are offered on no bar (row 23
// of the results area names the working view's and the grid's keys after a Calculate); like the
// function keys they end a list field that waits with its list closed.
constexpr FormCommand kCommandRows[] = {
    {.key = keys::F1, .label = "Hlp", .bar = OnBar::NO_RECORD, .ends_waiting_field = false},
    {.key = keys::F1, .label = "Help", .bar = OnBar::RECORD_CURRENT, .ends_waiting_field = false},
    {.key = keys::F2, .label = "Sav", .bar = OnBar::ALWAYS, .run = security_command},
    {.key = keys::F4, .label = "Del", .bar = OnBar::RECORD_CURRENT, .run = security_command,
     .cursor_after = field_after_record_change},
    {.key = keys::F5, .label = "Load", .bar = OnBar::ALWAYS, .run = security_command,
     .cursor_after = field_after_record_change},
    {.key = keys::F6, .label = "Calc", .bar = OnBar::ALWAYS, .run = without_key<calculate_command>},
    {.key = keys::F7, .label = "Horzn", .bar = OnBar::ALWAYS, .run = without_key<horizon_command>},
    {.key = keys::F8, .label = "Ext", .bar = OnBar::ALWAYS, .run = without_key<extension_command>},
    {.key = keys::F9, .label = "Conv", .bar = OnBar::NO_RECORD, .run = without_key<conventions_command>},
    {.key = keys::F10, .label = "Clr", .bar = OnBar::ALWAYS, .run = without_key<clear_command>,
     .cursor_after = first_field},
    {.key = keys::Esc, .label = "Exit", .bar = OnBar::ALWAYS},
    {.key = keys::PgUp, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::PgDn, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::CtrlPgUp, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::CtrlPgDn, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::CtrlHome, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::CtrlEnd, .run = security_command, .cursor_after = field_after_record_change},
    {.key = keys::alt('p'), .run = without_key<ticket_command>},
    {.key = keys::alt('w'), .run = without_key<working_command>},
    {.key = keys::alt('g'), .run = without_key<convention_grid_command>},
    {.key = keys::alt('s'), .run = without_key<schedule_command>},
    {.key = keys::alt('y'), .run = without_key<schedule_results_command>},
};

}  // namespace

const FormCommands kMainCommands = kCommandRows;

void conventions_command() {
  RunState& state = run_state();
  state.current_panel = PANEL_TYPES;
  select_w(kTypesWindowTag);
  select_form(FORM_SECURITY_TYPES);
  types_screen();
  // A missing or short file keeps what it lacks; a user's copy that cannot be read is told, and
  // so are rows with codes out of range.
  std::string read_path;
  const std::string message =
      load_types_table(security_types(), types_location(state.paths), &read_path);
  if (!message.empty()) message_box("%s", message.c_str());
  name_refused_security_types(read_path);
  state.current_panel = PANEL_MAIN;
  raise_w(kMainWindowTag);
  select_form(FORM_MAIN);
}

void clear_results_area() {
  select_w(kMainWindowTag);
  fill_rect_w(kResultsTop, 1, PAL_NORMAL, kResultsRows, screen_columns(), ' ');
  run_state().right_block_used = false;
  run_state().shown_calculation.reset();
  forget_figures();
}

void clear_command() {
  RunState& state = run_state();
  clear_results_area();
  state.record = new_security_record();
  state.schedule.clear();
  paint_main_screen();
  close_database();
  state.record_current = false;
}

}  // namespace tarvelin
