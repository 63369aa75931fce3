// The security database commands of the main screen: Save (F2) keeps the working record under its
// Security ID, adding it or, after "Replace existing record?", writing over the stored one; Load
// (F5) finds a stored security by Security ID or description (the first key equal to or greater
// than the typed value) and puts it on the screen; the browse keys step through the stored
// securities in Security ID order, offering first to write the screen back over a stored record
// it differs from; Delete (F4) removes the stored record on the screen once the user agrees. There
// is one database, of a fixed name; every access goes through the record-file layer, which shows
// its own messages. Another copy of the program may work on the same database: a stored record is
// written over only while it is still the one this program read (or the one it asked about), so
// that a change or delete made by the other copy meanwhile is refused with the layer's "Found
// Different Record for Update", never lost or undone without a word.
//
// The commands work on what the main screen owns and hands them in a SecurityDesk: the working
// record, the main binding (whose file handle is the database's, -1 while closed), its record
// image, the record-current flag, the remembered settlement date and the database name. The main
// screen's own services (running the file area's forms, showing a security) come in as function
// pointers, so that nothing here depends on the screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/call_schedule.h"
#include "engine/security_record.h"
#include "store/record_binding.h"
#include "store/record_screen.h"

namespace tarvelin {

// Lock retries of every key selection on the security database.
inline constexpr int kSecurityLockRetries = 50;

// What the main screen does for the security commands.
struct SecurityScreen {
  // Runs Save's file area (database name, Security ID, description) over the working record.
  // Returns 1 when completed, 0 when left with Esc or when the database name's check refused.
  int (*run_save_form)() = nullptr;
  // Runs Load's file area (the database name alone); the same answers.
  int (*run_load_form)() = nullptr;
  // Lets the user type the value of the binding's current key (the one the key selection just
  // chose: 1 Security ID, 2 description) into the working record on that key's field. Returns
  // the key that ended the entry (Esc to go back).
  int (*enter_key_value)() = nullptr;
  // Shows the working record as a security just loaded or reached: the results area cleared and
  // every field of the main screen and of the file area showing its value.
  void (*show_security)() = nullptr;
};

struct SecurityDesk {
  SecurityRecord& record;     // the working record
  // The stored record of the security on the screen, as this program last read it from the
  // database or wrote it there; consulted only while record_current is set and for its ID.
  std::optional<SecurityRecord>& stored_copy;
  RecordBinding& binding;     // the main screen's binding; its record buffer is `record`
  RecordImage& image;         // the main screen's one record image (never given an undo copy)
  bool& record_current;       // a stored security is on the screen
  const std::string& remembered_settle;  // digits of the last typed "MM-DD-YY", empty for none
  const std::string& database_name;      // as the database-name field filled it in
  int date_window_start;      // first year of the two-digit year window
  SecurityScreen screen;
  // The working security's call and put schedule, saved with it in the database's schedule
  // table and replaced by the stored one's at every Load and browse step; nullptr: the commands
  // leave schedules alone.
  std::vector<ScheduleEntry>* schedule = nullptr;
};

// Save (F2) writes the record and its schedule in one transaction. The stored record carries no settlement date and version stamps of 1.0; the working
// record gets its settlement date back whatever happens. On success record_current is set; a
// Save left with Esc changes nothing else: the Security ID and description typed in its form go
// back to what they were. A stored record that another program changed or deleted since this
// one read it is not written over: the layer says so and the Save form comes back.
// Requires: the screen's services are set.
void save_security(SecurityDesk& desk);

// Load (F5). On success the loaded security shows with the remembered settlement date and
// record_current is set; an abandoned Load puts the working record back as it was.
void load_security(SecurityDesk& desk);

// PgUp and Ctrl-PgUp (previous), PgDn and Ctrl-PgDn (next), Ctrl-Home (first), Ctrl-End (last),
// and F4 (after "Delete this security?", answered No unless the user chooses Yes: delete the
// current stored record, say which was deleted, then show its successor, else the last record;
// the key F10 is queued to clear the screen when none is left). A step whose first read of the
// database fails (the layer has said why) goes no further: the security stays on the screen.
// Does nothing while record_current is clear or for any other key.
void step_security(SecurityDesk& desk, int key);

// True for the keys step_security acts on.
bool is_security_step_key(int key);

// The key-selection handler of the main binding: the "Key Selection" list of Security ID and
// Security Description, starting on the binding's current key. Returns the chosen key number (1
// or 2), which becomes the current key, or -1 when the list was left with Esc or Tab.
// Requires: binding->variables[1] is set.
int choose_security_key(RecordBinding* binding);

}  // namespace tarvelin
