#include "store/security_records.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>

#include "engine/calendar.h"
#include "forms/choice_list.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"

namespace tarvelin {
namespace {

constexpr int kReplaceHelp = 1010;
constexpr int kReplaceWhileBrowsingHelp = 1001;
constexpr int kKeySelectionHelp = 1011;
constexpr int kDeleteHelp = 1015;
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

bool same_bytes(const SecurityRecord& a, const SecurityRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string text_of(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The stored record of a security's Security ID as this program last read or wrote it, or
// nullptr when it holds none for that ID (no stored security on the screen, or another ID).
const SecurityRecord* read_here(const SecurityDesk& d, const SecurityRecord& security) {
  if (!d.record_current || !d.stored_copy) return nullptr;
  const bool same_id = text_of(d.stored_copy->id, sizeof security.id) == text_of(security.id, sizeof security.id);
  return same_id ? &*d.stored_copy : nullptr;
}

// Notes the working record's stored record as the database holds it now, just after it was
// written: read back, so that it compares byte for byte with a later read.
void note_stored(SecurityDesk& d) {
  SecurityRecord stored = d.record;
  const bool were_off = messages_off();
  set_messages_off(true);
  select_key(d.binding.file_handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
  const int found = find_rec(d.binding.file_handle, &stored);
  set_messages_off(were_off);
  if (found == RF_OK) d.stored_copy = stored;
  else d.stored_copy.reset();
}

// Another program changed or deleted the stored record since this one read it: the user is told,
// and nothing of this program's is written over that change.
bool refuse_changed_meanwhile(const SecurityDesk& d) {
  report_file_error(d.binding.file_handle, RF_RECORD_CHANGED, "UPD");
  return false;
}

// The working security's schedule as the store keeps it: kind, date number and price per row.
std::vector<ScheduleRow> schedule_rows(const SecurityDesk& d) {
  std::vector<ScheduleRow> rows;
  if (d.schedule == nullptr) return rows;
  for (const ScheduleEntry& e : *d.schedule) {
    rows.push_back({e.kind == ScheduleKind::PUT ? 1 : 0, static_cast<std::int64_t>(date_to_number(e.date)), e.price});
  }
  return rows;
}

// The schedule of the security just read becomes the working security's (none when it has none).
// A schedule that cannot be read has been reported and leaves the security without one.
void take_schedule(SecurityDesk& d) {
  if (d.schedule == nullptr) return;
  std::vector<ScheduleRow> rows;
  d.schedule->clear();
  if (read_current_schedule(d.binding.file_handle, rows) != RF_OK) return;
  for (const ScheduleRow& row : rows) {
    d.schedule->push_back({row.kind == 1 ? ScheduleKind::PUT : ScheduleKind::CALL,
                           number_to_date(static_cast<double>(row.date)), row.price});
  }
}

// The stored schedule of the record just found, as the store keeps it (none when it cannot be
// read: reported).
std::vector<ScheduleRow> stored_schedule(const SecurityDesk& d) {
  std::vector<ScheduleRow> rows;
  if (d.schedule != nullptr) read_current_schedule(d.binding.file_handle, rows);
  return rows;
}

// Runs a write of the security's record and then its schedule in one transaction of the layer:
// both are kept, or neither. A security without a schedule, in a database that has none, writes
// nothing but its record.
bool write_with_schedule(SecurityDesk& d, bool (*write_record)(SecurityDesk&, const SecurityRecord&),
                         const SecurityRecord& stored, const char* tag) {
  const int handle = d.binding.file_handle;
  // The layer tells a status its driver has not told.
  const auto done = [handle, tag](int status) {
    if (status != RF_OK && status != RF_DRIVER_REPORTED) report_file_error(handle, status, tag);
    return status == RF_OK;
  };
  if (!done(begin_trans(handle))) return false;
  bool written = write_record(d, stored);
  if (written) written = done(write_current_schedule(handle, schedule_rows(d)));
  if (written) written = done(commit_trans(handle));
  if (!written) {
    const bool were_off = messages_off();
    set_messages_off(true);  // the failure has been told; undoing says nothing more
    rollback_trans(handle);
    set_messages_off(were_off);
    return false;
  }
  note_stored(d);
  return true;
}

bool add_record(SecurityDesk& d, const SecurityRecord&) {
  assert(d.binding.add_handler != nullptr);
  d.image.record.assign(d.binding.record, d.binding.record + sizeof(SecurityRecord));
  return d.binding.add_handler(&d.binding, &d.image, &d.image) == 1;
}

// Written only over the record the question was about.
bool replace_record(SecurityDesk& d, const SecurityRecord& stored) {
  return replace_rec(d.binding.file_handle, &d.record, &stored, kSecurityIdKey) == RF_OK;
}

// Stores the working record with its schedule: added when its Security ID is new; when it is
// stored already, nothing is written for identical contents and schedule, else it is written
// over the stored record once the user agrees, as long as that record is still the one this
// program read (a change or delete by another program since is refused, never overwritten or
// made again without a word). True when the database now holds the working record.
bool store_working_record(SecurityDesk& d) {
  const int handle = d.binding.file_handle;
  const SecurityRecord* loaded = read_here(d, d.record);
  if (exists_rec(handle, &d.record, kSecurityIdKey) != RF_DUPLICATE) {
    if (loaded != nullptr) return refuse_changed_meanwhile(d);
    return write_with_schedule(d, add_record, d.record, "ADD");
  }
  const SecurityRecord screen = d.record;
  select_key(handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
  const int found = find_rec(handle, &d.record);
  const SecurityRecord stored = d.record;
  d.record = screen;
  if (found != RF_OK) return false;
  if (same_bytes(stored, screen) && stored_schedule(d) == schedule_rows(d)) {
    d.stored_copy = stored;
    return true;
  }
  if (loaded != nullptr && !same_bytes(stored, *loaded)) return refuse_changed_meanwhile(d);
  if (ask_yes_no(kReplaceHelp, "Replace existing record?") != 1) return false;
  return write_with_schedule(d, replace_record, stored, "UPD");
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

// Before leaving the security on the screen: when it or its schedule differs from its stored
// record and schedule, offer to write the screen over them. A Security ID that is not stored asks nothing (the layer has said so).
// When another program changed the stored record since this one read it, the screen is not
// written over that change: the user is told when the screen holds changes of its own. False
// when the database could not be read at all (held by another program, a store error, a lost
// server: the layer has said why), so that no step is tried that would fail the same way.
bool offer_replace(SecurityDesk& d, const SecurityRecord& screen) {
  const int handle = d.binding.file_handle;
  const int found = find_rec(handle, &d.record);
  if (found != RF_OK) return found == RF_NOT_FOUND;
  const SecurityRecord stored = d.record;
  const bool same_schedule = stored_schedule(d) == schedule_rows(d);
  if (same_security(screen, stored) && same_schedule) return true;
  const SecurityRecord* loaded = read_here(d, screen);
  if (loaded != nullptr && !same_bytes(stored, *loaded)) {
    if (!same_security(screen, *loaded)) refuse_changed_meanwhile(d);
    return true;
  }
  if (ask_yes_no(kReplaceWhileBrowsingHelp, "Replace existing record\nwith screen contents?") != 1) return true;
  // The screen's record and schedule are written together; a failure has been reported and the
  // step goes on.
  d.record = screen;
  write_with_schedule(d, replace_record, stored, "UPD");
  return true;
}

// Deletes the current stored record and says which it was, then quietly puts its successor (else
// the last record) into the working record; when the database is left empty, F10 is queued to
// clear the screen. Returns the delete's status; a failed delete has been reported and changes
// nothing.
int delete_current(SecurityDesk& d) {
  const int handle = d.binding.file_handle;
  const int deleted = delete_rec(handle, &d.record);
  if (deleted != RF_OK) return deleted;
  message_box("Security deleted:\n  %s  %s", text_of(d.record.id, sizeof d.record.id).c_str(),
              text_of(d.record.descript, sizeof d.record.descript).c_str());
  const bool were_off = messages_off();
  set_messages_off(true);
  if (next_rec(handle, &d.record) != RF_OK) {
    d.record = SecurityRecord{};
    if (last_rec(handle, &d.record) != RF_OK) push_key(keys::F10);
  }
  set_messages_off(were_off);
  return RF_OK;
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
    case keys::F4: return delete_current(d);
    default: return RF_OK;
  }
}

void show_stored(SecurityDesk& d) {
  use_remembered_settle(d);
  d.record_current = true;
  d.screen.show_security();
}

// A security just read from the database goes on the screen, noted as read here.
void show_read(SecurityDesk& d) {
  d.stored_copy = d.record;
  take_schedule(d);
  show_stored(d);
}

}  // namespace

void save_security(SecurityDesk& desk) {
  assert(desk.screen.run_save_form != nullptr);
  SecurityRecord& r = desk.record;
  const SecurityRecord before = r;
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
  if (!saved) {
    // The Save form types into the working record's Security ID and description: a Save left
    // unsaved gives them back as they were, so no ID that is not stored stays on the screen.
    std::memcpy(r.id, before.id, sizeof r.id);
    std::memcpy(r.descript, before.descript, sizeof r.descript);
  }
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
    show_read(desk);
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
  if (key == keys::F4 && ask_yes_no_default_no(kDeleteHelp, "Delete this security?") != 1) return;
  const int handle = desk.binding.file_handle;
  const SecurityRecord screen = desk.record;
  select_key(handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
  const bool readable = key == keys::F4 || offer_replace(desk, screen);
  desk.record = screen;
  if (!readable) {
    show_stored(desk);
    return;
  }
  select_key(handle, kSecurityIdKey, MATCH_PARTIAL, kSecurityLockRetries);
  const int status = move(desk, key);
  // The ends of the file leave the first or last record on the screen; any other failure (the
  // record held by another program, a store error) leaves the screen's security as it was.
  if (status != RF_OK && status != RF_NO_MORE && status != RF_NO_PRIOR) {
    desk.record = screen;
    show_stored(desk);
  } else {
    show_read(desk);
  }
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
