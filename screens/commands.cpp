#include "screens/commands.h"

#include <string>

#include "engine/bond_calculator.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/extension_area.h"
#include "screens/form_driver.h"
#include "screens/horizon_area.h"
#include "screens/main_screen.h"
#include "screens/program.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "screens/security_screen.h"
#include "screens/shown_figures.h"
#include "screens/ticket_command.h"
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

// Conventions (F9): the security types screen, then the table reloaded from the file it changes
// (BONDTYPE, or the user's own copy) so that the next security type chosen takes the edited
// conventions.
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

}  // namespace

void draw_key_bar(FormNumber form, bool record_current) {
  using namespace keys;
  if (form >= FORM_MAIN && form <= FORM_MAIN_PERIODIC) {
    if (record_current) {
      keys_w({{F1, "Help"}, {F2, "Sav"}, {F4, "Del"}, {F5, "Load"}, {F6, "Calc"}, {F7, "Horzn"},
              {F8, "Ext"}, {F10, "Clr"}, {Esc, "Exit"}});
    } else {
      keys_w({{F1, "Hlp"}, {F2, "Sav"}, {F5, "Load"}, {F6, "Calc"}, {F7, "Horzn"}, {F8, "Ext"},
              {F9, "Conv"}, {F10, "Clr"}, {Esc, "Exit"}});
    }
  } else if ((form >= FORM_EXTENSION_DISCOUNT && form <= FORM_EXTENSION_PERIODIC) || form == FORM_LOAD_DATABASE) {
    // In the extension area only Enter and Esc end a field: Tab, which goes nowhere there, is
    // not offered.
    keys_w({{F1, "Help"}, {Enter, "Accept"}, {Esc, "Exit"}});
  } else if (form == FORM_HORIZON || form == FORM_FILE_AREA || form == FORM_LOAD_KEYS ||
             form == FORM_SECURITY_TYPES) {
    keys_w({{F1, "Help"}, {Enter, "Accept"}, {Tab, "Back"}, {Esc, "Exit"}});
  }
  // The refresh forms only show fields: the bar stays as it is.
}

void dispatch_command(int key) {
  switch (key) {
    case keys::F6: calculate_command(); break;
    case keys::F7: horizon_command(); break;
    case keys::F8: extension_command(); break;
    case keys::F9: conventions_command(); break;
    case keys::F10: clear_command(); break;
    case keys::alt('p'): ticket_command(); break;
    case keys::F2: case keys::F4: case keys::F5: case keys::PgUp: case keys::PgDn:
    case keys::CtrlPgUp: case keys::CtrlPgDn: case keys::CtrlHome: case keys::CtrlEnd:
      security_command(key);
      break;
    default: break;
  }
}

void clear_results_area() {
  select_w(kMainWindowTag);
  fill_rect_w(kResultsTop, 1, PAL_NORMAL, kResultsRows, screen_columns(), ' ');
  run_state().right_block_used = false;
  forget_figures();
}

void clear_command() {
  RunState& state = run_state();
  clear_results_area();
  state.record = new_security_record();
  paint_main_screen();
  close_database();
  state.record_current = false;
}

}  // namespace tarvelin
