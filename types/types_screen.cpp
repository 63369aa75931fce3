#include "types/types_screen.h"

#include <cassert>
#include <string>
#include <utility>

#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "store/field_text.h"
#include "types/types_fields.h"
#include "types/types_file.h"
#include "types/types_edit.h"

namespace tarvelin {
namespace {

constexpr int kScreenHelp = 1105;
constexpr int16_t kLockRetries = 50;
constexpr int16_t kTableListMode = 2;  // the list reads up to the read limit, the page shows 15
// The line below the table that names the file the changes are saved in.
constexpr int kFileRow = 22;
constexpr int kFileColumn = 1;
constexpr int kScreenWidth = 80;
constexpr const char* kFileLabel = "Changes are saved in ";

struct HeadingText {
  int row, column, palette;
  const char* text;
};

constexpr HeadingText kHeading[] = {
    {2, 20, PAL_TITLE, "Security Types and Calculation Conventions"},
    {4, 8, PAL_LABEL, "Security Type Description"},
    {4, 42, PAL_LABEL, "Coupon"},
    {4, 50, PAL_LABEL, "Account"},
    {4, 60, PAL_LABEL, "Yield"},
    {4, 68, PAL_LABEL, "Price"},
    {4, 75, PAL_LABEL, "Round"},
    {5, 51, PAL_LABEL, "Basis"},
    {5, 60, PAL_LABEL, "Method"},
    {5, 68, PAL_LABEL, "Digits"},
    {5, 75, PAL_LABEL, "Method"},
};

// The key and label of each command slot, in slot order.
constexpr KeyItem kCommandKeys[kCommandSlots] = {
    {keys::F2, "Add"},  {keys::F3, "Chg"},  {keys::F4, "Del"},   {keys::F5, "Inq"}, {keys::Home, "Top"},
    {keys::End, "End"}, {keys::Down, "Nxt"}, {keys::Up, "Prv"}, {keys::F10, "Key"},
};

TypesScreenState state;

// The file line's text; a path too long for the row keeps its end, where the file's name is.
std::string file_line(const std::string& path) {
  const std::string label = kFileLabel;
  const std::size_t room = static_cast<std::size_t>(kScreenWidth - kFileColumn + 1) - label.size();
  if (path.size() <= room) return label + path;
  return label + "..." + path.substr(path.size() - (room - 3));
}

// The key bar item of a command slot: its key and label, or no room when the table lacks it.
KeyItem command_item(const CommandTable& commands, int slot) {
  if (commands[static_cast<std::size_t>(slot)] == nullptr) return {-1, ""};
  return kCommandKeys[slot];
}

// The handler a key calls, or null when the key names no command of the table.
RecordCommand command_for(const CommandTable& commands, int key) {
  for (int slot = 0; slot < kCommandSlots; ++slot)
    if (kCommandKeys[slot].code == key) return commands[static_cast<std::size_t>(slot)];
  return nullptr;
}

// The binding's form driver: the program's, after which a text typed before Esc in the row (see
// edit_type_name) becomes part of the working row, so that the change of the row sees it.
int types_form_driver(int operation, RecordBinding* binding, RecordImage* page, RecordImage* current,
                      int group) {
  TypesScreenState& s = state;
  s.typed_row.reset();
  const int answer = s.services.form_driver(operation, binding, page, current, group);
  if (s.typed_row) {
    s.row = *s.typed_row;
    s.typed_row.reset();
    // The row shows what it now holds, the typed text included, while its change is questioned.
    types_form_run(binding, kRowCurrent, OP_SHOW);
  }
  return answer;
}

// The standard editor on a field bound to `record_field` of the row. On Esc the field's text
// is about to be put back as it was on entry; the row as the typed text would have left it is
// kept for types_form_driver. The description is edited in place, so the row holds its typed
// text already; other fields are stored into the copy as leaving the field would store them.
int edit_keeping_typed(FieldDescriptor& field, int record_field) {
  const int key = edit_field(field);
  if (key != keys::Esc) return key;
  TypesScreenState& s = state;
  SecurityType typed = s.row;
  RecordBinding on_typed = s.binding;
  on_typed.record = reinterpret_cast<unsigned char*>(&typed);
  text_to_record(field, on_typed, kSecurityTypeFields[record_field]);
  s.typed_row = typed;
  return key;
}

// The save-changes handler: saves the row as for any record screen; the first change saved in a
// visit makes the visit's copy the user's own.
int save_type_row(RecordBinding* binding, RecordImage* current) {
  const int saved = save_changes(binding, current);
  if (saved == 1) keep_types_edit(state.edit);  // a failure has shown its message
  return saved;
}

void command_loop(const CommandTable& commands) {
  TypesScreenState& s = state;
  // The first pass shows the first page of the file, as if the user had asked for the top.
  push_key(keys::Home);
  for (;;) {
    raise_w(s.services.window_tag);
    types_key_bar(commands);
    const int key = get_key();
    if (key == keys::Esc) return;
    if (key == keys::F1) {
      show_help(kScreenHelp);
      continue;
    }
    // Enter, mouse presses and releases (their regions have queued any key they stand for) and
    // every other key without a command do nothing.
    const RecordCommand command = command_for(commands, key);
    if (command != nullptr) command(s.binding, s.screen, kTypesGroup, OP_SHOW);
  }
}

}  // namespace

const CommandTable kTypesCommands = {
    nullptr, record_change, nullptr, nullptr, record_top, record_end, record_next, record_prev, nullptr,
};

TypesScreenState& types_screen_state() { return state; }

void init_types_screen(const TypesScreenServices& services, TypesLocation location) {
  assert(services.form_driver != nullptr && services.form_operation != nullptr &&
         services.set_edit_mode != nullptr);
  TypesScreenState& s = state;
  s.services = services;
  s.location = std::move(location);
  s.row = SecurityType{};
  free_record_list(s.screen);
  s.variables[0] = 0;
  s.variables[1] = kSecurityTypeNameKey;
  s.variables[2] = MATCH_PARTIAL;
  s.variables[3] = 1;
  s.variables[4] = 0;

  int16_t* v = s.variables;
  s.binding = RecordBinding{
      .form_driver = types_form_driver, .add_handler = add_record, .save_changes_handler = save_type_row,
      .form_run_handler = types_form_run, .fields = kSecurityTypeFields, .permissions = kAllPermissions,
      .lock_retries = kLockRetries, .file_handle = -1, .list_mode = kTableListMode,
      .rows_per_page = kTypesRowsPerPage, .record_length = sizeof(SecurityType), .start_command = keys::Home,
      .key_number = kSecurityTypeNameKey, .variables = {&v[0], &v[1], &v[2], &v[3], &v[4]},
      .record = reinterpret_cast<unsigned char*>(&s.row)};
}

void paint_types_screen() {
  select_w(state.services.window_tag);
  const FieldDescriptor* fields = types_form_fields();
  for (int i = 1; i <= kTypesFieldCount; ++i) {
    const FieldDescriptor& f = fields[i];
    for (int r = 0; r < kTypesRowsPerPage; ++r)
      fill_w(f.row + r, f.column, PAL_NORMAL, pic_width(f.picture), '_');
  }
  for (const HeadingText& h : kHeading) print_w(h.row, h.column, h.palette, h.text);
  print_w(kFileRow, kFileColumn, PAL_LABEL, file_line(state.location.edited()));
}

void types_screen() {
  TypesScreenState& s = state;
  if (!begin_types_edit(s.location, s.edit)) return;
  const int handle = open_types_file(s.edit.path);
  if (handle >= 0) {
    s.binding.file_handle = static_cast<int16_t>(handle);
    command_loop(kTypesCommands);
    close_file(handle);  // a failed close has shown its message; the rows were written already
    s.binding.file_handle = -1;
    free_record_list(s.screen);
  }
  end_types_edit(s.edit);
}

int types_form_run(RecordBinding* binding, int row_mark, int operation) {
  TypesScreenState& s = state;
  last_key = keys::Enter;
  s.services.set_edit_mode(row_mark);
  return binding->form_driver(operation, binding, s.screen.page, s.screen.current, kTypesGroup);
}

int edit_type_name(FieldDescriptor& field) { return edit_keeping_typed(field, TF_NAME); }
int edit_price_digits(FieldDescriptor& field) { return edit_keeping_typed(field, TF_PRICEDIGIT); }

void types_key_bar(const CommandTable& commands) {
  keys_w({{keys::F1, "Help"},
          command_item(commands, CMD_ADD),
          command_item(commands, CMD_CHG),
          command_item(commands, CMD_DEL),
          command_item(commands, CMD_INQ),
          command_item(commands, CMD_TOP),
          command_item(commands, CMD_END),
          command_item(commands, CMD_NXT),
          command_item(commands, CMD_PRV),
          command_item(commands, CMD_KEY),
          {keys::Esc, "Exit"}});
}

}  // namespace tarvelin
