/*
 * Offers one set of record-file calls and passes each to the driver the file was opened with. A
 * handle is an index into the slots of the shared layer state, and a slot keeps the file's keys,
 * fields, current key, match mode and retries between calls. Drivers are installed first, then
 * init_file logs in and starts one, open_file gives a handle, and select_key sets the key and mode
 * that later finds and steps follow. Failures mostly pass through report_file_error, which may end
 * the run. Nothing here locks the shared state, so calls must not overlap between threads.
 */
#include "store/record_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "store/store_ui.h"

namespace tarvelin {
namespace {

// State shared by all calls. Handles index slots from 0, while driver numbers index drivers from 1
// to kMaxDrivers, hence the one extra element.
struct Layer {
  std::array<FileSlot, kMaxOpenFiles> slots;
  std::array<const RecordDriver*, kMaxDrivers + 1> drivers{};  // index 0 unused
  std::optional<LoginRecord> login;
  bool none_open = true;     // the last close left no file open: the next init_file clears all
  bool wait_forever = false; // the last select_key asked for retries without end
  bool messages_off = false;
};

Layer layer;

// Internal errors of correct callers: they end the run with a diagnostic.
int internal_error(const std::string& text) {
  // Should end_run return, the caller gets a status for a failure that has already been told.
  store_ui().end_run(1, text);
  return RF_DRIVER_REPORTED;
}

// The driver's table for a driver number, or nullptr after ending the run (the operation name
// goes into the diagnostic).
const RecordDriver* driver_for(int driver, const char* operation) {
  if (driver < 1) {
    char text[96];
    std::snprintf(text, sizeof text, "Invalid Database identifier specified in %s !", operation);
    internal_error(text);
    return nullptr;
  }
  // The range test must come before the lookups, or a number above kMaxDrivers would index past
  // the array. A table without a start entry counts as not loaded.
  if (driver > kMaxDrivers || layer.drivers[driver] == nullptr ||
      layer.drivers[driver]->start == nullptr) {
    internal_error("Database indirection tables not loaded");
    return nullptr;
  }
  return layer.drivers[driver];
}

// Gives nullptr for a handle out of range and for a slot not in use, so a handle kept after
// close_file is refused until open_file hands the same number out again.
FileSlot* open_slot(int handle) {
  if (handle < 0 || handle >= kMaxOpenFiles || !layer.slots[handle].in_use) return nullptr;
  return &layer.slots[handle];
}

// Requires: the slot is in use. open_file took its driver number through driver_for, so the entry
// was filled at that time.
const RecordDriver& driver_of(const FileSlot& slot) { return *layer.drivers[slot.driver]; }

// The key value of the slot's current key in a record: each segment's bytes in turn; in match
// mode 99 the last segment is left out.
std::string key_value(const FileSlot& slot, const unsigned char* record) {
  const KeyDef& key = slot.keys[slot.current_key];
  // Segments of 8, 4 and 2 bytes give a value of 14 bytes, or of the first 12 in
  // MATCH_EXACT_BUT_LAST. A key of one segment gives an empty value in that mode, which every
  // record matches.
  int segments = key.segments;
  if (slot.match_mode == MATCH_EXACT_BUT_LAST) --segments;
  std::string value;
  for (int s = 0; s < segments; ++s) {
    value.append(reinterpret_cast<const char*>(record + key.offset[s]), key.length[s]);
  }
  return value;
}

// Calls a reading operation until it answers something other than "locked": at most the slot's
// retries (at least once), without end while the wait-forever flag is set.
template <typename Operation>
int with_retries(const FileSlot& slot, Operation operation) {
  // The first call counts as a try: lock_retries of 3 allows three calls in all, and 0 or 1 allows
  // one. The loop itself does not pause between tries.
  int status = operation();
  for (int tries = 1; status == RF_LOCKED && (layer.wait_forever || tries < slot.lock_retries);
       ++tries) {
    status = operation();
  }
  return status;
}

int reported(int handle, int status, const char* tag) {
  return status == RF_OK ? RF_OK : report_file_error(handle, status, tag);
}

// A reading operation on an open file, with retries and the report of its failure.
int read_with_retries(int handle, void* record,
                      int (*RecordDriver::*operation)(int, unsigned char*), const char* tag) {
  // The operation argument selects a function pointer within the driver's table, so find, first,
  // last, next, previous and lock all share this path. The driver's entry is looked up first and
  // then called with the handle and buffer.
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, tag);
  auto* buffer = static_cast<unsigned char*>(record);
  const RecordDriver& driver = driver_of(*slot);
  const int status = with_retries(*slot, [&] { return (driver.*operation)(handle, buffer); });
  return reported(handle, status, tag);
}

// next_rec and prev_rec: a step, and in an exact match mode the check that the key did not
// change, undoing the step when it did.
int step(int handle, void* record, int (*RecordDriver::*operation)(int, unsigned char*),
         const char* tag) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, tag);
  auto* buffer = static_cast<unsigned char*>(record);
  const bool exact = slot->match_mode != MATCH_PARTIAL;
  std::vector<unsigned char> before;
  std::string target;
  // The whole buffer is kept, not just its key: the step overwrites it, and going back needs the
  // record as it was.
  if (exact) {
    before.assign(buffer, buffer + slot->record_length);
    target = key_value(*slot, buffer);
  }
  const int status = read_with_retries(handle, record, operation, tag);
  if (status != RF_OK || !exact) return status;
  // With segments of 8 and 4 bytes in MATCH_EXACT_BUT_LAST, a record with the same first 8 bytes
  // still matches, whatever its last 4 hold.
  if (key_value(*slot, buffer).compare(0, target.size(), target) == 0) return RF_OK;

  // The step went one record too far. That record is unlocked while the buffer still holds it;
  // only then are the old bytes restored and the driver told to step back from them. Swapping the
  // two would hand the unlock the wrong record.
  report_file_error(handle, RF_NO_MORE_MATCHES, tag);
  const RecordDriver& driver = driver_of(*slot);
  driver.unlock(handle, buffer);  // a status of the unlock changes nothing: the step is undone
  std::memcpy(buffer, before.data(), before.size());
  const int back = driver.step_back(handle, buffer);
  if (back != RF_OK) return report_file_error(handle, back, "REREAD");
  return RF_NO_MORE_MATCHES;
}

// add_rec, update_rec and delete_rec: the change, then the driver's unlock.
template <typename Change>
int change(int handle, void* record, const char* tag, Change change_operation) {
  // Changes are tried once: unlike the reading operations they do not go through with_retries, so
  // a locked record is reported straight away.
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, tag);
  const RecordDriver& driver = driver_of(*slot);
  auto* buffer = static_cast<unsigned char*>(record);
  const int status = change_operation(driver, buffer);
  // The change is done or refused whatever the unlock answers; its status would add nothing.
  driver.unlock(handle, buffer);
  return reported(handle, status, tag);
}

// The driver's status goes back unreported, leaving it to the caller what to tell; only a file
// that is not open is reported here.
int transaction(int handle, int (*RecordDriver::*operation)(int)) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, "TRANS");
  return (driver_of(*slot).*operation)(handle);
}

std::string formatted(const char* format, std::string_view first, std::string_view second = {}) {
  // The views are copied because %s needs a terminating null, which a string_view does not
  // promise. The first snprintf only measures and the second writes, with size() + 1 to cover the
  // null. A format with a single %s ignores the second argument.
  const std::string a(first), b(second);
  const int length = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
  return text;
}

}  // namespace

// Requires: number is from 1 to kMaxDrivers. Only the pointer is kept, so the table must outlive
// its use.
void install_driver(int number, const RecordDriver* driver) { layer.drivers[number] = driver; }

const FileSlot* file_slot(int handle) { return open_slot(handle); }

void set_file_shown_name(int handle, std::string name) { open_slot(handle)->shown = std::move(name); }

int init_file(const char* driver_name, const char* user_name, const char* password, int driver) {
  if (layer.none_open) layer.slots = {};
  const RecordDriver* table = driver_for(driver, "init_file");
  if (table == nullptr) return RF_DRIVER_REPORTED;
  // Login comes before start. A failure of either is reported with handle -1, for which
  // report_file_error shows no message but closes all files and ends the run.
  const int logged_in = login(user_name, password, driver);
  if (logged_in != RF_OK) return report_file_error(-1, logged_in, "INIT1");
  const int started = table->start(-1, driver_name);
  if (started != RF_OK) return report_file_error(-1, started, "INIT2");
  return RF_OK;
}

int login(const char* user_name, const char* password, int driver) {
  const RecordDriver* table = driver_for(driver, "login");
  if (table == nullptr) return RF_DRIVER_REPORTED;
  // The first complete pair of name and password is kept for the run: later calls, for other
  // drivers too, hand on that pair whatever they pass themselves.
  if (!layer.login && user_name != nullptr && password != nullptr) {
    LoginRecord record{};
    // A name longer than the field is cut to fit and still ends with a null.
    std::snprintf(record.user_name, sizeof record.user_name, "%s", user_name);
    record.password = password;
    layer.login = std::move(record);
  }
  // A driver without a login entry needs none, which counts as success; one that has it receives
  // nullptr when no pair was ever given.
  if (table->login == nullptr) return RF_OK;
  return table->login(-1, layer.login ? &*layer.login : nullptr);
}

int open_file(std::string_view path, int record_length, const KeyDef* keys, const FieldDef* fields,
              int options, int driver) {
  const RecordDriver* table = driver_for(driver, "open_file");
  if (table == nullptr) return RF_DRIVER_REPORTED;
  // The lowest free slot is taken, so the number of a closed file is soon used again.
  int handle = 0;
  while (handle < kMaxOpenFiles && layer.slots[handle].in_use) ++handle;
  if (handle == kMaxOpenFiles) {
    if (!layer.messages_off) store_ui().show_message("Maximum number of open files exceeded");
    return RF_DRIVER_REPORTED;
  }
  FileSlot& slot = layer.slots[handle];
  slot = FileSlot{};
  slot.driver = static_cast<int16_t>(driver);
  slot.record_length = static_cast<int16_t>(record_length);
  slot.options = static_cast<int16_t>(options);
  slot.path = std::string(path);
  slot.shown = slot.path;
  // The field list ends at an entry with no name and the key list at one with a negative segment
  // count; either pointer may be null and then gives an empty list.
  for (const FieldDef* f = fields; f != nullptr && f->name != nullptr; ++f) {
    FieldDef field = *f;
    // Changes the kind in the slot's copy only; the caller's field table keeps FIELD_DATE_TEXT.
    if (field.kind == FIELD_DATE_TEXT && field.size == 4) field.kind = FIELD_DATE_SECONDS;
    slot.fields.push_back(field);
  }
  for (const KeyDef* k = keys; k != nullptr && k->segments >= 0; ++k) slot.keys.push_back(*k);
  slot.in_use = true;  // the driver reads the slot while it opens

  int status = table->before_open != nullptr ? table->before_open(handle, slot.path.c_str()) : 0;
  if (status == RF_OK) status = table->open(handle);
  // The report must come before the slot is cleared, since the message takes the file's shown name
  // from it. Clearing it then frees the handle for the next open.
  if (status != RF_OK) {
    report_file_error(handle, status, "OPEN");
    layer.slots[handle] = FileSlot{};
    return status;
  }
  layer.none_open = false;
  return handle;
}

int close_file(int handle) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, "CLOSE");
  const int status = driver_of(*slot).close(handle);
  // A refused close leaves the slot in use, so the handle stays valid and the close can be tried
  // again.
  if (status != RF_OK) return report_file_error(handle, status, "CLOSE");
  *slot = FileSlot{};
  // Worked out anew over all slots, so it is true only when the file just closed was the last one
  // open.
  layer.none_open = true;
  for (const FileSlot& s : layer.slots) layer.none_open = layer.none_open && !s.in_use;
  return RF_OK;
}

void close_all_files() {
  for (int handle = 0; handle < kMaxOpenFiles; ++handle) {
    // Closing on the way out: a failure is already reported by close_file and changes nothing.
    if (open_slot(handle) != nullptr) close_file(handle);
  }
}

int select_key(int handle, int key_number, int match_mode, int retries) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, "FIND");
  if (key_number < 1 || key_number > static_cast<int>(slot->keys.size())) {
    return report_file_error(handle, RF_INDEX_CHANGED, "FIND");
  }
  // Callers count keys from 1 and the slot from 0: key number 2 is slot->keys[1].
  slot->current_key = static_cast<int16_t>(key_number - 1);
  slot->match_mode = static_cast<int16_t>(match_mode);
  slot->lock_retries = static_cast<int16_t>(retries);
  // Retries of -1 mean no limit. The -1 kept in lock_retries also differs from 0, so unlock_rec
  // still reaches the driver.
  layer.wait_forever = retries == -1;
  const RecordDriver& driver = driver_of(*slot);
  return driver.key_changed != nullptr ? driver.key_changed(handle) : RF_OK;
}

int find_rec(int handle, void* record) {
  return read_with_retries(handle, record, &RecordDriver::find, "FIND");
}

// Answers RF_DUPLICATE when a record with the same key value is found, and 0 otherwise, for a
// failed search too. It searches with a copy, so a found record does not overwrite the caller's,
// and with messages off, so that finding none stays silent.
int exists_rec(int handle, const void* record, int key_number) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return 0;
  const bool messages_were_off = layer.messages_off;
  layer.messages_off = true;
  std::vector<unsigned char> probe(static_cast<const unsigned char*>(record),
                                   static_cast<const unsigned char*>(record) + slot->record_length);
  const int16_t match_mode = slot->match_mode;
  int result = 0;
  if (select_key(handle, key_number, MATCH_EXACT, 0) == RF_OK &&
      driver_of(*slot).find(handle, probe.data()) == RF_OK) {
    unlock_rec(handle, probe.data());  // the record is only looked at: nothing to undo
    result = RF_DUPLICATE;
  }
  slot->match_mode = match_mode;
  layer.messages_off = messages_were_off;
  return result;
}

int first_rec(int handle, void* record) {
  return read_with_retries(handle, record, &RecordDriver::first, "FRST");
}

int last_rec(int handle, void* record) {
  return read_with_retries(handle, record, &RecordDriver::last, "LAST");
}

int next_rec(int handle, void* record) { return step(handle, record, &RecordDriver::next, "NEXT"); }

int prev_rec(int handle, void* record) {
  return step(handle, record, &RecordDriver::previous, "PREV");
}

int add_rec(int handle, void* record) {
  return change(handle, record, "ADD", [handle](const RecordDriver& d, unsigned char* r) {
    return d.add(handle, r);
  });
}

int update_rec(int handle, void* record) {
  return change(handle, record, "UPD", [handle](const RecordDriver& d, unsigned char* r) {
    return d.update(handle, r);
  });
}

// The driver deletes its own current record; the buffer serves only the unlock that follows.
int delete_rec(int handle, void* record) {
  return change(handle, record, "DEL", [handle](const RecordDriver& d, unsigned char*) {
    return d.delete_current(handle);
  });
}

// Writes the record only if the stored one still equals expected, byte for byte. Finding,
// comparing and updating share one transaction, so a failure at any step leaves nothing written by
// this call when the transaction is its own.
int replace_rec(int handle, void* record, const void* expected, int key_number) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, "UPD");
  const int selected = select_key(handle, key_number, MATCH_EXACT, slot->lock_retries);
  if (selected != RF_OK) return selected;
  const RecordDriver& driver = driver_of(*slot);
  auto* buffer = static_cast<unsigned char*>(record);
  // Inside a transaction the layer's caller began, the check and the write join it.
  const int began = driver.begin(handle);
  if (began != RF_OK && began != RF_TRANSACTION) return reported(handle, began, "UPD");
  // RF_TRANSACTION from begin is taken to mean that one is already open; commit and rollback are
  // then left to whoever began it.
  const bool own_transaction = began == RF_OK;

  const auto length = static_cast<std::size_t>(slot->record_length);
  // The copy has two uses: it brings the key value to search by, and find fills it with what is
  // stored now. A record that is gone or was given another key is not found, and counts as changed
  // just like one whose bytes differ.
  std::vector<unsigned char> stored(static_cast<const unsigned char*>(expected),
                                    static_cast<const unsigned char*>(expected) + length);
  int status = driver.find(handle, stored.data());
  if (status == RF_NOT_FOUND || (status == RF_OK && std::memcmp(stored.data(), expected, length) != 0)) {
    status = RF_RECORD_CHANGED;
  }
  if (status == RF_OK) status = driver.update(handle, buffer);
  if (own_transaction) {
    if (status == RF_OK) status = driver.commit(handle);
    // A refused commit leaves the transaction open: it is undone, and so is any failure.
    if (status != RF_OK) driver.rollback(handle);
  }
  driver.unlock(handle, buffer);  // the change is done or undone whatever the unlock answers
  return reported(handle, status, "UPD");
}

int lock_rec(int handle, void* record) {
  return read_with_retries(handle, record, &RecordDriver::lock, "LOCK");
}

int unlock_rec(int handle, void* record) {
  FileSlot* slot = open_slot(handle);
  if (slot == nullptr) return report_file_error(handle, RF_NOT_OPENED, "LOCK");
  // With 0 retries the unlock succeeds without asking the driver, as in the look-up of exists_rec.
  if (slot->lock_retries == 0) return RF_OK;
  return driver_of(*slot).unlock(handle, static_cast<unsigned char*>(record));
}

int begin_trans(int handle) { return transaction(handle, &RecordDriver::begin); }
int commit_trans(int handle) { return transaction(handle, &RecordDriver::commit); }
int rollback_trans(int handle) { return transaction(handle, &RecordDriver::rollback); }

std::string file_error_message(int status, std::string_view path, const char* tag) {
  switch (status) {
    case RF_RECORD_CHANGED:
      return formatted("Found Different Record for Update in File %s:\n"
                       "another program changed or deleted it since it was\n"
                       "read here. Nothing was written.", path);
    case RF_TRANSACTION: return formatted("Transaction Processing error in %s", path);
    case RF_NO_MORE_MATCHES: return formatted("No more matches to %s in File %s", "target key", path);
    case RF_NOT_LOCKED: return formatted("Record in File %s is not locked", path);
    case RF_LOCKED: return formatted("Record in File %s is locked", path);
    case RF_NO_MORE: return formatted("No more records in %s", path);
    case RF_NO_PRIOR: return formatted("No prior records in %s", path);
    case RF_DUPLICATE: return formatted("Key value %s already exists in File %s", "of target", path);
    case RF_NOT_FOUND: return formatted("Key value %s not found in File %s", "of target", path);
    case RF_INDEX_CHANGED: return formatted("Current Index for File %s has changed", path);
    case RF_NOT_OPENED: return formatted("File %s was not opened", path);
    case RF_NO_FILE: return formatted("File %s does not exist", path);
    // Statuses without words of their own show their number and the tag: status 42 with tag UPD
    // for file F gives "F:", " Error 42" and " Ret Code UPD" on three lines.
    default: {
      const std::string p(path);
      const int length = std::snprintf(nullptr, 0, "%s:\n Error %d\n Ret Code %s", p.c_str(),
                                       status, tag);
      std::string text(static_cast<size_t>(length), '\0');
      std::snprintf(text.data(), text.size() + 1, "%s:\n Error %d\n Ret Code %s", p.c_str(),
                    status, tag);
      return text;
    }
  }
}

// Returns the status it was given, so callers can report and return in one statement. Switching
// messages off silences only the message: handle -1 or RF_NOT_OPENED still closes all files and
// ends the run.
int report_file_error(int handle, int status, const char* tag) {
  if (handle >= 0 && !layer.messages_off && status != RF_OK) {
    // A handle that is not open has no slot, so the message then carries an empty name.
    const FileSlot* slot = open_slot(handle);
    store_ui().show_message(file_error_message(status, slot ? slot->shown : std::string(), tag));
  }
  if (handle == -1 || status == RF_NOT_OPENED) {
    close_all_files();
    // The run cannot go on without its files: end it as a failure, not as a normal exit.
    store_ui().end_run(1, {});
  }
  return status;
}

void set_messages_off(bool off) { layer.messages_off = off; }
bool messages_off() { return layer.messages_off; }

}  // namespace tarvelin
