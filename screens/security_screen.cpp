/*
 * Connects the main screen's save, load and browse keys to the routines that work on stored
 * securities. security_command gathers the run state and the screen callbacks into a desk, hands
 * it to the routine for the key and makes the main form current again. The callbacks select their
 * form before running it, since a run works on the current form.
 */
#include "screens/security_screen.h"

#include <string>

#include "forms/keys.h"
#include "screens/area_fields.h"
#include "screens/commands.h"
#include "screens/form_driver.h"
#include "screens/main_screen.h"
#include "screens/run_state.h"
#include "store/database_location.h"
#include "store/day_number.h"
#include "store/security_records.h"

namespace tarvelin {
namespace {

int run_main_binding_form(FormNumber form, int operation) {
  select_form(form);
  return run_on_main_record(operation);
}

int run_save_form() { return run_main_binding_form(FORM_FILE_AREA, OP_EDIT); }
int run_load_form() { return run_main_binding_form(FORM_LOAD_DATABASE, OP_EDIT); }

// Load's search: the main binding's key-value entry types the value of the key the user just
// chose, on the search-key form.
int enter_key_value() {
  RunState& state = run_state();
  RecordBinding& binding = state.main_binding;
  select_form(FORM_LOAD_KEYS);
  draw_key_bar(FORM_LOAD_KEYS, state.record_current);
  return binding.key_value_entry_handler(&binding);
}

// The screen is painted before the field values that go over it; the main form runs last, so it is
// the one left selected.
void show_security() {
  paint_main_screen();
  clear_results_area();
  run_main_binding_form(FORM_FILE_AREA, OP_SHOW);
  run_main_binding_form(FORM_MAIN, OP_SHOW);
}

// Built anew for each command, so the callbacks, database name and date window are those of the
// moment.
SecurityDesk desk() {
  RunState& state = run_state();
  SecurityScreen screen;
  screen.run_save_form = run_save_form;
  screen.run_load_form = run_load_form;
  screen.enter_key_value = enter_key_value;
  screen.show_security = show_security;
  return SecurityDesk{state.record,           state.stored_copy,      state.main_binding,
                      state.main_image,       state.record_current,   state.remembered_settle,
                      state.database_name,    stored_date_window(),   screen,
                      &state.schedule};
}

// The name checks below accept at once in these two operations, so painting or clearing a form
// does not start a database check.
bool only_showing() {
  const int operation = run_state().form_operation;
  return operation == OP_SHOW || operation == OP_CLEAR;
}

}  // namespace

int field_after_record_change(int field) {
  const RunState& state = run_state();
  if (!state.record_current) return field;
  // With a stored security on the screen, the cursor goes to settlement when no date is
  // remembered, otherwise to the trade value.
  return field_bound_to(state.remembered_settle.empty() ? SF_SETTLE : SF_TRADEVALUE);
}

void security_command(int key) {
  SecurityDesk d = desk();
  switch (key) {
    case keys::F2:
      save_security(d);
      // The file area shows what the working record holds now: after a Save left unsaved, its
      // Security ID and description as they were before.
      run_main_binding_form(FORM_FILE_AREA, OP_SHOW);
      break;
    case keys::F5: load_security(d); break;
    default:
      // Another key returns before select_form below, so the current form is left as it was.
      if (!is_security_step_key(key)) return;
      step_security(d, key);
      break;
  }
  select_form(FORM_MAIN);
}

int check_save_database_name(FieldDescriptor&) {
  if (only_showing()) return 1;
  return check_database_for_save(run_state().database_name) ? 1 : 0;
}

int check_load_database_name(FieldDescriptor& field) {
  if (only_showing()) return 1;
  return check_database_exists(run_state().database_name, field.width) ? 1 : 0;
}

}  // namespace tarvelin
