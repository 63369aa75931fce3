#include "screens/program.h"

#include <cassert>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "help/help_viewer.h"
#include "screens/extension_area.h"
#include "screens/form_driver.h"
#include "screens/horizon_area.h"
#include "screens/main_screen.h"
#include "screens/schedule_area.h"
#include "store/day_number.h"
#include "store/flat_file_driver.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "screens/security_screen.h"
#include "screens/shown_figures.h"
#include "screens/store_messages.h"
#include "store/record_screen.h"
#include "store/security_records.h"
#include "types/security_types.h"
#include "types/types_fields.h"
#include "types/types_file.h"
#include "types/types_location.h"
#include "types/types_screen.h"

namespace tarvelin {
namespace {

constexpr const char* kTypesFileName = "BONDTYPE";
constexpr const char* kHelpFileName = "TARVELIN.HLP";
// The record type of the security database in the store dictionary.
constexpr const char* kStoreDriverName = "bond";
// Two-digit years are read in the hundred years that start this many years before today.
constexpr int kYearsBeforeToday = 50;
constexpr int16_t kMainLockRetries = 50;


// The form-run handler of the main screen's binding: runs the main screen's form on its one
// record with a row mark and an operation.
int run_main_form(RecordBinding* binding, int row_mark, int operation) {
  RunState& state = run_state();
  last_key = keys::Enter;
  state.edit_mode = static_cast<int16_t>(row_mark);
  return run_form(operation, binding, &state.main_image, &state.main_image, 1);
}

// The key-value-entry handler: lets the user type the values of the binding's current key (the
// screen variable the key selection sets), each on the field of the current form that is bound
// to the key's segment. Returns the key that ended the entry. Requires: the current key is the
// Security ID or the description.
int enter_key_values(RecordBinding* binding) {
  const int16_t key_number = *binding->variables[1];
  assert(key_number == kSecurityIdKey || key_number == kSecurityDescriptionKey);
  const KeyDef& key = kSecurityKeys[key_number - 1];
  for (int segment = 0; segment < key.segments && segment < kMaxKeySegments; ++segment) {
    const int field = field_bound_to(key.field[segment]);
    if (field == 0) continue;
    edit_record_field(OP_KEY_ENTRY, 0, field, binding, &binding->fields[key.field[segment]],
                      &run_state().main_image);
  }
  return last_key;
}

// Form 14, the security types screen: six fields repeated down the table's fifteen rows.
constexpr FieldLink kTypesLinks[] = {
    {},
    {PANEL_TYPES, kTypesRowsPerPage, edit_record_field, kTypesGroup, TF_NAME},
    {PANEL_TYPES, kTypesRowsPerPage, edit_choice_field, kTypesGroup, TF_CPNTYPE},
    {PANEL_TYPES, kTypesRowsPerPage, edit_choice_field, kTypesGroup, TF_ACCTBASIS},
    {PANEL_TYPES, kTypesRowsPerPage, edit_choice_field, kTypesGroup, TF_YLDMETH},
    {PANEL_TYPES, kTypesRowsPerPage, edit_record_field, kTypesGroup, TF_PRICEDIGIT},
    {PANEL_TYPES, kTypesRowsPerPage, edit_choice_field, kTypesGroup, TF_ROUNDMETH},
    {-1, 0, nullptr, 0, 0},
};

// The types screen's row: Tab, Ctrl-Left and Ctrl-Right move along it; Enter past its last
// field saves the row's change.
constexpr int kTypesKeys[] = {keys::Tab, keys::CtrlLeft, keys::CtrlRight, keys::Esc};

void register_types_form() {
  static const FormDef form{FORM_SECURITY_TYPES, kTypesLinks, types_form_fields(),
                            FormRules{.ending_keys = kTypesKeys,
                                      .key_bar = kAcceptBackExitBar,
                                      .past_last = PastLastField::SAVE_ROW}};
  register_form(form);
}

TypesScreenServices types_screen_services() {
  TypesScreenServices services;
  services.window_tag = kTypesWindowTag;
  services.form_driver = run_form;
  services.form_operation = [] { return static_cast<int>(run_state().form_operation); };
  services.set_edit_mode = [](int row_mark) { run_state().edit_mode = static_cast<int16_t>(row_mark); };
  return services;
}

// The main screen's binding: the form driver with the record-screen operations' handlers, the
// main screen's own form-run, key-value-entry and key-selection handlers; the security database
// closed, one record a page, browsing from the first key; nothing asked before adding.
void init_main_binding(RunState& state) {
  int16_t* v = state.binding_variables;
  state.main_binding = RecordBinding{
      .form_driver = run_form, .add_handler = add_record, .save_changes_handler = save_changes,
      .form_run_handler = run_main_form, .key_value_entry_handler = enter_key_values,
      .key_selection_handler = choose_security_key,
      .fields = kSecurityFields, .permissions = kAllPermissions, .lock_retries = kMainLockRetries,
      .file_handle = -1, .list_mode = 1, .rows_per_page = 1, .record_length = sizeof(SecurityRecord),
      .start_command = keys::CtrlHome, .key_number = kSecurityIdKey, .confirm = 0,
      .variables = {&v[0], &v[1], &v[2], &v[3], &v[4]},
      .record = reinterpret_cast<unsigned char*>(&state.record)};
}

}  // namespace

ProgramPaths program_paths(std::string_view program_path) {
  const std::size_t slash = program_path.rfind('/');
  ProgramPaths paths;
  paths.program_dir = slash == std::string_view::npos ? std::string() : std::string(program_path.substr(0, slash + 1));
  paths.types_path = paths.program_dir + kTypesFileName;
  paths.help_path = paths.program_dir + kHelpFileName;
  paths.own_types_path = find_types_location(paths.types_path).own;
  return paths;
}

TypesLocation types_location(const ProgramPaths& paths) { return {paths.types_path, paths.own_types_path}; }

int two_digit_year_window_start() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900 - kYearsBeforeToday;
}

std::string own_program_path(const char* argv0) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && !self.empty()) return self.string();
  return argv0 != nullptr ? argv0 : "";
}

void start_up(Console& console, const ProgramPaths& paths) {
  reset_run_state();
  RunState& state = run_state();
  set_stored_date_window(two_digit_year_window_start());

  install_store_messages(console);
  install_driver(kKeyedStoreDriver, keyed_store_driver());
  install_driver(kFlatFileDriver, flat_file_driver());
  set_program_dir(paths.program_dir);
  init_file(kStoreDriverName, nullptr, nullptr, kKeyedStoreDriver);

  state.paths = paths;
  // A missing or short types file is no error: the built-in rows stay in force where it has none.
  // A user's own copy that cannot be read is told once the screen is up, and so are rows with
  // codes out of range, which keep their built-in conventions.
  reset_security_types();
  state.types_message =
      load_types_table(security_types(), types_location(paths), &state.types_path_read);

  init_w(console);
  help_viewer_init(paths.help_path);
  help_viewer().set_date_window(stored_date_window());
  field_at = form_field_at;
  // The forms of every screen, and the areas of the lower half that show figures: the results,
  // then the areas Calculate refreshes, in that order.
  register_main_forms();
  register_figure_area(kResultFigures);
  register_extension_area();
  register_horizon_area();
  register_schedule_area();
  register_types_form();
  select_form(FORM_MAIN);
  creat_w(1, 1, screen_rows(), screen_columns(), kMainWindowTag);
  creat_w(1, 1, screen_rows(), screen_columns(), kTypesWindowTag);
  init_types_screen(types_screen_services(), types_location(paths));
  paint_types_screen();
  raise_w(kMainWindowTag);
  paint_main_screen();
  state.current_panel = PANEL_MAIN;
  set_calculator_entry(true);
  init_main_binding(state);
  set_binding_messages(state.main_binding, true);
}

void run_main_screen() {
  RunState& state = run_state();
  if (!state.types_message.empty()) {
    message_box("%s", state.types_message.c_str());
    state.types_message.clear();
  }
  // Rows refused at start-up are named over the painted main screen, before the first key.
  name_refused_security_types(state.types_path_read);
  run_on_main_record(OP_EDIT);
}

int end_program() {
  close_all_files();
  reset_mouse();
  close_w(true);
  return 0;
}

int run_program(Console& console, const ProgramPaths& paths) {
  start_up(console, paths);
  run_main_screen();
  return end_program();
}

}  // namespace tarvelin
