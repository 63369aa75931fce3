#include "screens/main_fields.h"

#include <array>
#include <cstring>
#include <ctime>
#include <span>

#include "engine/bond_calculator.h"
#include "engine/calendar.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/window.h"
#include "screens/area_fields.h"
#include "screens/form_driver.h"
#include "screens/main_screen.h"
#include "screens/run_state.h"
#include "store/day_number.h"
#include "store/database_choice.h"
#include "types/convention_labels.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

constexpr int kTypeListHelp = 1006;
constexpr int kTradeBasisHelp = 1007;
constexpr int kYieldMethodHelp = 1008;
constexpr int kCouponsPerYearHelp = 1004;
constexpr ListArea kTypeListArea{4, 3, 17, 42};
constexpr ListArea kTradeBasisArea{8, 33, 5, 12};
constexpr ListArea kYieldMethodArea{11, 64, 7, 14};
constexpr ListArea kCouponsPerYearArea{12, 62, 4, 10};

constexpr const char* kPriceDecimal = "Price-deci";
constexpr const char* kPrice32nds = "price-32nd";
constexpr std::array<const char*, 3> kDiscountBases{kPriceDecimal, kPrice32nds, "Discount"};
constexpr std::array<const char*, 3> kYieldBases{kPriceDecimal, kPrice32nds, "Yield"};
constexpr std::array<const char*, 6> kCouponsPerYear{"1", "2", "3", "4", "6", "12"};

SecurityRecord& record() { return run_state().record; }

// Paints the field as it stands while its list is open.
void show_editing(FieldDescriptor& field) { show_field(field, field.edit_palette); }

bool type_chosen(const SecurityRecord& r) { return r.sectype >= 0 && r.sectype < kSecurityTypeCount; }

// The type a quick key stands for: "0" to "9" types 0 to 9, "A" to "E" (either case) 10 to 14.
int quick_type(int key) {
  if (key >= '0' && key <= '9') return key - '0';
  if (key >= 'A' && key <= 'E') return 10 + key - 'A';
  if (key >= 'a' && key <= 'e') return 10 + key - 'a';
  return -1;
}

// Keys that end a main-screen list field while its list is closed: the commands of the form's
// table that say so (the function-key commands, the browse keys, and Esc, which asks to leave
// the program).
bool command_key(int key) {
  const FormCommand* command = form_command(key);
  return command != nullptr && command->ends_waiting_field;
}

// Keys that move the cursor off a field of the main screen.
bool move_key(int key) {
  switch (key) {
    case keys::Tab: case keys::Up: case keys::Down: case keys::CtrlLeft: case keys::CtrlRight:
    case keys::MRelease:
      return true;
    default: return false;
  }
}

// A list field of the main screen whose list is closed waits, shown in its edit palette with the
// cursor on it, for a key: F1 shows the field's help and waiting goes on. With `clicks` a
// release on the field itself answers Enter (open the list) and a release on another field
// answers keys::MRelease (the form driver moves there); other mouse events are passed over.
// Returns the key.
int wait_with_list_closed(FieldDescriptor& field, bool clicks) {
  show_editing(field);
  const int visible = cursor_show(1);
  int key = 0;
  for (;;) {
    cursor_w(field.row, field.column);
    key = get_key();
    if (key == keys::F1) {
      show_help(field.help);
      continue;
    }
    if (key == keys::MPress) continue;
    if (key == keys::MRelease) {
      if (!clicks) continue;
      const MouseState& m = mouse_state();
      const WindowArea w = current_window();
      const int row = m.row - w.row + 1, column = m.column - w.column + 1;
      if (row == field.row && column >= field.column && column < field.column + field.width) {
        key = keys::Enter;
      } else if (field_at == nullptr || !field_at(row, column)) {
        continue;
      }
    }
    break;
  }
  cursor_show(visible);
  return key;
}

// True when a key typed while the list is closed ends the field without a choice: a command
// always; a move, only once the field has a value to keep.
bool ends_closed_list(int key, bool has_value) { return command_key(key) || (has_value && move_key(key)); }

// A main-screen list field other than the security type: the list opens at once when the cursor
// comes to the field, and the field waits with it closed when the cursor stays on it (after a
// command or a refused exit). Esc in the list closes the list only: the field keeps its value
// and waits. While it waits, a command or a move ends the field; a printable key opens the list
// and moves its selection as there; any other key opens it. `show_value` writes the field's
// value, `run_list` shows the entry it highlights and answers the list's choice (the ending
// key in last_key). Returns the choice (negative for none); last_key holds the key that ends
// the field.
template <typename ShowValue, typename RunList>
int main_list_field(FieldDescriptor& field, ShowValue show_value, RunList run_list) {
  bool open = run_state().arrival != Arrival::stayed;
  for (;;) {
    if (!open) {
      show_value(field);
      const int key = wait_with_list_closed(field, true);
      if (ends_closed_list(key, true)) {
        last_key = key;
        return -1;
      }
      if (key >= 32 && key <= 126) push_key(key);
    }
    const int choice = run_list(field);
    if (choice >= 0 || last_key != keys::Esc) return choice;
    open = false;
  }
}

// After a quick key the cursor goes on the way it came. A command key that led to the field
// (Clear, a browse step) is not run a second time: the cursor moves on as by Enter instead.
int move_after_quick_key(int key_before) {
  switch (key_before) {
    case keys::Tab: case keys::Up: case keys::Down: case keys::CtrlLeft: case keys::CtrlRight:
      return key_before;
    default: return keys::Enter;
  }
}

// A new security type for the working record: its conventions, the trade basis its coupon
// type allows, the coupons per year, and the screen brought up to the form of its coupon type.
void change_security_type(int type, bool had_type) {
  RunState& state = run_state();
  SecurityRecord& r = state.record;
  security_types().apply_type(type, r);
  bool basis_changed = false;
  if (r.cpntype == CPN_DISCOUNT && r.tradebasis == BASIS_YIELD) {
    r.tradebasis = BASIS_DISCOUNT;
    basis_changed = true;
  } else if (r.cpntype != CPN_DISCOUNT && r.tradebasis == BASIS_DISCOUNT) {
    r.tradebasis = BASIS_YIELD;
    basis_changed = true;
  }
  r.cuponperyr = r.cpntype == CPN_SEMIANNUAL ? 2 : r.cpntype == CPN_ANNUAL ? 1 : 0;

  paint_empty_fields(FORM_MAIN_PERIODIC);
  select_form(basis_changed ? FORM_REFRESH_WITH_BASIS : FORM_REFRESH);
  run_on_main_record(OP_SHOW);
  select_form(FORM_MAIN);
  if (had_type) run_on_main_record(OP_SHOW);
}

bool field_empty(const FieldDescriptor& field) {
  return field_text(field).find_first_not_of(' ') == std::string::npos;
}

}  // namespace

std::string today_field_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
  return text;
}

int security_type_input(FieldDescriptor& field) {
  SecurityRecord& r = record();
  const bool had_type = type_chosen(r);
  const int key_before = last_key;
  int choice = -1;
  int key = key_before;
  bool quick = false;
  // The list opens at once when the cursor is brought to a chosen type. On an empty screen, after
  // the wrap from the last field and when the cursor stays on the field, the field waits with
  // the list closed, so that Enter through the last field, Esc in the list and the commands do
  // not meet an open list.
  const Arrival arrival = run_state().arrival;
  bool open = had_type && arrival != Arrival::stayed && arrival != Arrival::wrapped;
  for (;;) {
    if (!open) {
      if (had_type) show_type_name(field);
      else set_field_text(field, "");
      key = wait_with_list_closed(field, had_type);
      if (ends_closed_list(key, had_type)) return key;
      choice = quick_type(key);
      if (choice >= 0) {
        quick = true;
        break;
      }
    } else {
      show_type_name(field);
      show_editing(field);
    }
    const auto names = security_types().type_names();
    choice = choice_list(names, "Security Type", had_type ? r.sectype : 0, kTypeListArea, true,
                         kTypeListHelp);
    key = last_key;
    if (choice < 0 && key == keys::Esc) {
      open = false;  // Esc leaves the list only
      continue;
    }
    if (choice < 0 && key == keys::Tab && !had_type) choice = 0;
    break;
  }
  if (choice >= 0 && choice < kSecurityTypeCount && choice != r.sectype) {
    change_security_type(choice, had_type);
    show_type_name(field);
  }
  // The refreshes ran fields of their own; the field ends with the key that ended the choice,
  // or after a quick key with the move that led to the field.
  last_key = quick ? move_after_quick_key(key_before) : key;
  return last_key;
}

void show_type_name(FieldDescriptor& field) {
  const SecurityRecord& r = record();
  set_field_text(field, type_chosen(r) ? security_types().type_name(r.sectype) : "");
}

int settle_on_entry(FieldDescriptor& field) {
  const std::string& remembered = run_state().remembered_settle;
  set_field_text(field, remembered.empty() ? today_field_text() : remembered);
  return 1;
}

int settle_input(FieldDescriptor& field) {
  const int key = edit_field(field);
  if (key != keys::Esc) run_state().remembered_settle = field_text(field);
  return key;
}

bool check_date_field(const FieldDescriptor& field, RecordDate which) {
  const RunState& state = run_state();
  if (state.form_operation == OP_SHOW || state.form_operation == OP_CLEAR) return true;
  // An empty field removes the date; any other text must be a whole valid date.
  const std::string yymmdd =
      field_empty(field) ? std::string() : reformat_date_text(field_text(field), field.picture, "YYMMDD");
  if (set_record_date(record(), which, yymmdd, stored_date_window())) return true;
  message_box("Bad numbers for date (%s)", field.picture);
  return false;
}

int basis_choice(FieldDescriptor& field, double value, int16_t& basis, const ListArea& area,
                 int help_topic) {
  const bool discount = record().cpntype == CPN_DISCOUNT;
  const auto& entries = discount ? kDiscountBases : kYieldBases;
  const int highlight = value < 25 ? 2 : (basis == BASIS_PRICE_DECIMAL || basis == BASIS_PRICE_32NDS) ? basis : 0;
  set_field_text(field, entries[static_cast<std::size_t>(highlight)]);
  show_editing(field);
  int choice = choice_list(entries, "Basis", highlight, area, true, help_topic);
  const int key = last_key;
  if (choice < 0 && key == keys::Tab) choice = highlight;
  if (choice >= static_cast<int>(entries.size())) choice = -1;
  if (choice == 2) {
    basis = discount ? BASIS_DISCOUNT : BASIS_YIELD;
  } else if (choice >= 0) {
    basis = static_cast<int16_t>(choice);
  }
  if (choice >= 0) set_field_text(field, entries[static_cast<std::size_t>(choice)]);
  last_key = key;
  return choice;
}

int trade_basis_input(FieldDescriptor& field) {
  SecurityRecord& r = record();
  main_list_field(field, show_trade_basis_name, [&r](FieldDescriptor& f) {
    return basis_choice(f, r.tradevalue, r.tradebasis, kTradeBasisArea, kTradeBasisHelp);
  });
  return last_key;
}

void show_trade_basis_name(FieldDescriptor& field) {
  set_field_text(field, trade_basis_labels.label(record().tradebasis));
}

int yield_method_input(FieldDescriptor& field) {
  SecurityRecord& r = record();
  const int choice = main_list_field(field, show_yield_method_name, [&r](FieldDescriptor& f) {
    const int highlight = yield_method_labels.start_index(r.yldmethod);
    set_field_text(f, yield_method_labels.texts[static_cast<std::size_t>(highlight)]);
    show_editing(f);
    return choice_list(yield_method_labels.texts, "Yield Method", highlight, kYieldMethodArea, true,
                       kYieldMethodHelp);
  });
  if (choice >= 0 && choice < static_cast<int>(yield_method_labels.texts.size()))
    r.yldmethod = static_cast<int16_t>(choice + yield_method_labels.first_code);
  show_yield_method_name(field);
  return last_key;
}

void show_yield_method_name(FieldDescriptor& field) {
  set_field_text(field, yield_method_labels.label(record().yldmethod));
}

int coupons_per_year_input(FieldDescriptor& field) {
  const SecurityRecord& r = record();
  if (r.cpntype == CPN_DISCOUNT || r.cpntype == CPN_AT_MATURITY) {
    set_field_text(field, "0");
    return last_key;
  }
  // The field's text is the value; the list starts on the entry that reads the same.
  const std::string value = field_text(field);
  const auto keep_value = [&value](FieldDescriptor& f) { set_field_text(f, value); };
  const int choice = main_list_field(field, keep_value, [](FieldDescriptor& f) {
    int highlight = 0;
    for (std::size_t i = 0; i < kCouponsPerYear.size(); ++i) {
      if (std::strncmp(f.text, kCouponsPerYear[i], 2) == 0) {
        highlight = static_cast<int>(i);
        break;
      }
    }
    show_editing(f);
    return choice_list(kCouponsPerYear, "Cpn/Yr", highlight, kCouponsPerYearArea, true, kCouponsPerYearHelp);
  });
  if (choice >= 0 && choice < static_cast<int>(kCouponsPerYear.size()))
    set_field_text(field, kCouponsPerYear[static_cast<std::size_t>(choice)]);
  return last_key;
}

// The field shows the database's name as the user may see it: a server database by its server,
// never by its connection string, which may hold a password.
void set_database_text(FieldDescriptor& field, const std::string& name) {
  std::string shown = shown_database_name(name);
  shown.resize(std::min<std::size_t>(shown.size(), static_cast<std::size_t>(field.width)));
  set_field_text(field, shown);
}

int database_name_input(FieldDescriptor& field) {
  const bool first_pass = field.text[0] == 0;
  std::string name = database_in_use(kDatabaseName);
  if (!is_server_database(name)) name.resize(std::min<std::size_t>(name.size(), static_cast<std::size_t>(field.width)));
  set_database_text(field, name);
  run_state().database_name = name;
  last_key = first_pass ? keys::Enter : keys::Esc;
  return last_key;
}

void show_database_name(FieldDescriptor& field) { set_database_text(field, run_state().database_name); }

int require_security_id(FieldDescriptor& field) {
  if (run_state().form_operation == OP_SHOW || run_state().form_operation == OP_CLEAR) return 1;
  if (!field_empty(field)) return 1;
  message_box("You must input a value for this field.");
  return 0;
}

}  // namespace tarvelin
