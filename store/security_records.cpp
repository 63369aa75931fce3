#include "store/security_records.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "engine/calendar.h"
#include "forms/choice_list.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "store/record_file.h"
#include "store/security_fields.h"

namespace tarvelin {
namespace {

constexpr int kReplaceHelp = 1010;
constexpr int kReplaceWhileBrowsingHelp = 1001;
constexpr int kKeySelectionHelp = 1011;
constexpr ListArea kKeySelectionArea{12, 3, 4, 40};
constexpr std::array<const char*, 2> kKeyNames{"Security ID", "Security Description"};
// open_file's options as the program passes them: the file is never emptied on opening.
constexpr int kOpenOptions = 20;
constexpr float kVersionStamp = 1.0f;
constexpr const char* kSettlePicture = "MM-DD-YY";

// The settlement date of a record with its three numbers.
struct SettleDate {
  DateText text{};
  int16_t year = 0, month = 0, day = 0;
};

SettleDate take_settle(SecurityRecord& r) {
  SettleDate kept;
  std::memcpy(kept.text, r.settle, sizeof(DateText));
  kept.year = r.dsettle_y;
  kept.month = r.dsettle_m;
  kept.day = r.dsettle_d;
  std::memset(r.settle, 0, sizeof(DateText));
  r.dsettle_y = r.dsettle_m = r.dsettle_d = 0;
  return kept;
}

void put_settle(SecurityRecord& r, const SettleDate& s) {
  std::memcpy(r.settle, s.text, sizeof(DateText));
  r.dsettle_y = s.year;
  r.dsettle_m = s.month;
  r.dsettle_d = s.day;
}

// A stored security never brings its own settlement date: the one the user typed last in this
// run replaces it (none when nothing was typed).
void use_remembered_settle(SecurityDesk& d) {
  SettleDate s;
  const std::string yymmdd = reformat_date_text(d.remembered_settle, kSettlePicture, "YYMMDD");
  if (yymmdd.size() == sizeof(DateText)) {
    std::memcpy(s.text, yymmdd.data(), sizeof(DateText));
    const CalDate date = parse_date_text(s.text, d.date_window_start);
    s.year = date.year;
    s.month = date.month;
    s.day = date.day;
  }
  put_settle(d.record, s);
}

void close_database(SecurityDesk& d) {
  if (d.binding.file_handle < 0) return;
  close_file(d.binding.file_handle);  // a failed close has been reported; it is opened anew
  d.binding.file_handle = -1;
}

// Each Save and Load opens the database afresh. False when the open failed (reported).
bool open_database(SecurityDesk& d) {
  close_database(d);
  const int handle = open_file(d.database_name, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields,
                               kOpenOptions, kKeyedStoreDriver);
  if (handle < 0) return false;
  d.binding.file_handle = static_cast<int16_t>(handle);
  return true;
}

// Stores the working record: added when its Security ID is new; when it is stored already,
// nothing is written for identical contents, else it is written over the stored record once the
// user agrees. True when the database now holds the working record.
bool store_working_record(SecurityDesk& d) {
  const int handle = d.binding.file_handle;
  if (exists_rec(handle, &d.record, kSecurityIdKey) != RF_DUPLICATE) {
    assert(d.binding.add_handler != nullptr);
    d.image.record.assign(d.binding.record, d.binding.record + sizeof(SecurityRecord));
    return d.binding.add_handler(&d.binding, &d.image, &d.image) == 1;
  }
  const SecurityRecord screen = d.record;
  select_key(handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
  const int found = find_rec(handle, &d.record);
  const bool identical = found == RF_OK && std::memcmp(&d.record, &screen, sizeof screen) == 0;
  d.record = screen;
  if (found != RF_OK) return false;
  if (identical) return true;
  if (ask_yes_no(kReplaceHelp, "Replace existing record?") != 1) return false;
  return update_rec(handle, &d.record) == RF_OK;
}

// The fields a browse step does not count as changes: the run's settlement date, the conventions
// copied from the security types table, and the extension and horizon areas' values.
SecurityRecord without_run_values(const SecurityRecord& r) {
  SecurityRecord m = r;
  std::memset(m.settle, 0, sizeof m.settle);
  m.dsettle_y = m.dsettle_m = m.dsettle_d = 0;
  m.cpntype = m.acctbasis = m.roundmeth = m.pricedigit = 0;
  m.paramt = 0;
  m.partype = 0;
  std::memset(m.horizon, 0, sizeof m.horizon);
  m.dhorizon_y = m.dhorizon_m = m.dhorizon_d = 0;
  m.hrznvalue = 0;
  m.hrznbasis = 0;
  return m;
}

bool same_security(const SecurityRecord& a, const SecurityRecord& b) {
  const SecurityRecord ma = without_run_values(a);
  const SecurityRecord mb = without_run_values(b);
  return std::memcmp(&ma, &mb, sizeof ma) == 0;
}

// Before leaving the security on the screen: when it differs from its stored record, offer to
// write the screen over it. A Security ID that is not stored asks nothing (the layer has said so).
void offer_replace(SecurityDesk& d, const SecurityRecord& screen) {
  const int handle = d.binding.file_handle;
  if (find_rec(handle, &d.record) != RF_OK) return;
  if (same_security(screen, d.record)) return;
  if (ask_yes_no(kReplaceWhileBrowsingHelp, "Replace existing record\nwith screen contents?") != 1) return;
  SecurityRecord written = screen;
  update_rec(handle, &written);  // a failed write has been reported; the step goes on
}

// Deletes the current stored record, then quietly puts its successor (else the last record) into
// the working record; when the database is left empty, F10 is queued to clear the screen.
void delete_current(SecurityDesk& d) {
  const int handle = d.binding.file_handle;
  if (delete_rec(handle, &d.record) != RF_OK) return;
  const bool were_off = messages_off();
  set_messages_off(true);
  if (next_rec(handle, &d.record) != RF_OK) {
    d.record = SecurityRecord{};
    if (last_rec(handle, &d.record) != RF_OK) push_key(keys::F10);
  }
  set_messages_off(were_off);
}

// Moves from the screen's Security ID, or where it would stand. Returns the layer's status.
int move(SecurityDesk& d, int key) {
  const int handle = d.binding.file_handle;
  switch (key) {
    case keys::PgUp:
    case keys::CtrlPgUp: return prev_rec(handle, &d.record);
    case keys::PgDn:
    case keys::CtrlPgDn: return next_rec(handle, &d.record);
    case keys::CtrlHome:
      d.record = SecurityRecord{};
      return first_rec(handle, &d.record);
    case keys::CtrlEnd:
      d.record = SecurityRecord{};
      return last_rec(handle, &d.record);
    case keys::F4: delete_current(d); return RF_OK;
    default: return RF_OK;
  }
}

void show_stored(SecurityDesk& d) {
  use_remembered_settle(d);
  d.record_current = true;
  d.screen.show_security();
}

}  // namespace

void save_security(SecurityDesk& desk) {
  assert(desk.screen.run_save_form != nullptr);
  SecurityRecord& r = desk.record;
  r.tarvelin_version = kVersionStamp;
  r.bond_version = kVersionStamp;
  const SettleDate settle = take_settle(r);
  bool saved = false;
  while (!saved && desk.screen.run_save_form() == 1) {
    if (!open_database(desk)) continue;
    saved = store_working_record(desk);
  }
  if (saved) desk.record_current = true;
  put_settle(r, settle);
}

void load_security(SecurityDesk& desk) {
  assert(desk.screen.run_load_form != nullptr && desk.screen.enter_key_value != nullptr);
  assert(desk.binding.key_selection_handler != nullptr);
  const SecurityRecord saved = desk.record;
  while (desk.screen.run_load_form() == 1) {
    // The Load form takes no typing, so going back to it after a failed open would open the
    // same refused file again and again: a file held by another program or not a security
    // database abandons the Load once its message has been shown.
    if (!open_database(desk)) break;
    const int key = desk.binding.key_selection_handler(&desk.binding);
    if (key < 0) break;
    const int handle = desk.binding.file_handle;
    select_key(handle, key, MATCH_PARTIAL, kSecurityLockRetries);
    if (desk.screen.enter_key_value() == keys::Esc) continue;
    if (find_rec(handle, &desk.record) != RF_OK) {
      message_box("Record not found.");
      continue;
    }
    show_stored(desk);
    return;
  }
  desk.record = saved;
}

bool is_security_step_key(int key) {
  switch (key) {
    case keys::PgUp: case keys::CtrlPgUp: case keys::PgDn: case keys::CtrlPgDn:
    case keys::CtrlHome: case keys::CtrlEnd: case keys::F4: return true;
    default: return false;
  }
}

void step_security(SecurityDesk& desk, int key) {
  if (!desk.record_current || !is_security_step_key(key) || desk.binding.file_handle < 0) return;
  const int handle = desk.binding.file_handle;
  const SecurityRecord screen = desk.record;
  select_key(handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
  if (key != keys::F4) offer_replace(desk, screen);
  desk.record = screen;
  select_key(handle, kSecurityIdKey, MATCH_PARTIAL, kSecurityLockRetries);
  const int status = move(desk, key);
  // The ends of the file leave the first or last record on the screen; any other failure (the
  // record held by another program, a store error) leaves the screen's security as it was.
  if (status != RF_OK && status != RF_NO_MORE && status != RF_NO_PRIOR) desk.record = screen;
  show_stored(desk);
}

int choose_security_key(RecordBinding* binding) {
  assert(binding != nullptr && binding->variables[1] != nullptr);
  int16_t& current_key = *binding->variables[1];
  const int start = current_key == kSecurityDescriptionKey ? 1 : 0;
  const int choice = choice_list(kKeyNames, "Key Selection", start, kKeySelectionArea, true, kKeySelectionHelp);
  if (choice < 0) return -1;
  current_key = static_cast<int16_t>(choice + 1);
  return current_key;
}

}  // namespace tarvelin
