// The record-file layer: every stored record of the program goes through it, the securities of
// the keyed database and the rows of the flat security types file alike. It keeps a table of
// eight open files (the handle is the slot's index), each served by a storage driver chosen by
// number when the file is opened; above the drivers it adds what all files share: the current key
// and its match mode, retries while a record is locked, stepping through equal keys, one table of
// messages for failed operations, and ending the run on fatal file errors.
//
// Every operation returns 0 or a negative status (the RF_ constants); a failed operation has
// already told the user why through the StoreUi (unless messages are off), so callers only test
// the status. The layer owns the slots and its copies of each file's field and key tables; the
// record buffers it is handed belong to the caller.
//
// States of a slot: free (in_use false; every field but in_use is meaningless), or open (in_use
// true; fields and keys hold the file's tables, path the name it was opened under, current_key a
// valid index into keys). A slot becomes open only when its driver's open succeeded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// Statuses of the record-file layer.
enum RecordStatus : int {
  RF_OK = 0,
  RF_DRIVER_REPORTED = -1,  // the driver has shown its own report
  RF_NO_FILE = -2,          // "File %s does not exist"
  RF_NOT_OPENED = -3,       // "File %s was not opened"; ends the run
  RF_INDEX_CHANGED = -4,    // "Current Index for File %s has changed"
  RF_NOT_FOUND = -5,        // "Key value %s not found in File %s"
  RF_DUPLICATE = -6,        // "Key value %s already exists in File %s"
  RF_NO_PRIOR = -7,         // "No prior records in %s"
  RF_NO_MORE = -8,          // "No more records in %s"
  RF_LOCKED = -9,           // "Record in File %s is locked"
  RF_NOT_LOCKED = -10,      // "Record in File %s is not locked"
  RF_NO_MORE_MATCHES = -11, // "No more matches to %s in File %s"
  RF_TRANSACTION = -12,     // "Transaction Processing error in %s"
  RF_RECORD_CHANGED = -13,  // "Found Different Record for Update in File %s ..."
};

inline constexpr int kMaxOpenFiles = 8;
inline constexpr int kMaxDrivers = 4;        // driver numbers 1 .. kMaxDrivers
inline constexpr int kMaxKeySegments = 5;
inline constexpr int kKeyedStoreDriver = 1;  // the security database
inline constexpr int kFlatFileDriver = 2;    // fixed-length records back to back (BONDTYPE)

// How a record field is held in memory.
enum FieldKind : int16_t {
  FIELD_TEXT = 0,          // as many characters as its size, zero-ended only when shorter
  FIELD_INT16 = 1,
  FIELD_INT32 = 2,
  FIELD_REAL32 = 3,
  FIELD_REAL64 = 4,
  FIELD_DATE_TEXT = 5,     // "YYMMDD", size 6
  FIELD_TEXT_PLAIN = 6,    // text that is neither converted nor stored as a number
  FIELD_TEXT_EDITED = 7,   // text edited in place, like kind 0
  FIELD_DATE_SECONDS = 8,  // a date-time value in a 32-bit count of seconds
};

// One field of a record: a field table ends with an entry whose name is null.
struct FieldDef {
  const char* name;
  int16_t kind;     // FieldKind
  int16_t size;     // bytes in the record
  int16_t offset;   // from the record's start
  const char* picture;
};

// One key: its value is the concatenation of its segments' bytes taken from the record. A key
// table ends with an entry whose segment count is negative.
struct KeyDef {
  int16_t segments;  // 1 to kMaxKeySegments
  int16_t index;     // the key's index, from 0
  int16_t offset[kMaxKeySegments];
  int16_t length[kMaxKeySegments];
  int16_t field[kMaxKeySegments];  // index of each segment's field in the field table
};

// Match modes of select_key.
enum MatchMode : int16_t {
  MATCH_PARTIAL = 0,              // the first key equal to or greater than the value
  MATCH_EXACT = 1,                // equal keys only
  MATCH_EXACT_BUT_LAST = 99,      // equal on every segment but the last
};

// Options of open_file.
inline constexpr int kOptionEmptyOnOpen = 2;  // empty the file as it is opened

// Kept by the layer after the first login that gives both a user name and a password.
struct LoginRecord {
  char user_name[21];  // up to 20 characters, zero-ended
  std::string password;
};

// The operations a storage driver supplies, in the layer's slot order. Each takes the file
// handle first (-1 where no file is involved); a record is the caller's buffer in the in-memory
// layout of the file's field table. Every operation answers 0 or a negative RecordStatus, having
// shown its own report first when it answers RF_DRIVER_REPORTED. A null slot is never called.
struct RecordDriver {
  int (*start)(int handle, const char* name);                  // 1
  int (*open)(int handle);                                     // 2
  int (*close)(int handle);                                    // 3
  int (*add)(int handle, unsigned char* record);               // 4
  int (*delete_current)(int handle);                           // 5
  int (*find)(int handle, unsigned char* record);              // 6: by the current key
  int (*first)(int handle, unsigned char* record);             // 7
  int (*last)(int handle, unsigned char* record);              // 8
  int (*lock)(int handle, unsigned char* record);              // 9
  int (*next)(int handle, unsigned char* record);              // 10
  int (*previous)(int handle, unsigned char* record);          // 11
  int (*unlock)(int handle, unsigned char* record);            // 12
  int (*update)(int handle, unsigned char* record);            // 13
  int (*commit)(int handle);                                   // 14
  int (*login)(int handle, const LoginRecord* login);          // 15: null login for none
  int (*unused)(int handle);                                   // 16: the layer never calls it
  int (*rollback)(int handle);                                 // 17
  int (*begin)(int handle);                                    // 18
  int (*key_changed)(int handle);                              // 19
  int (*step_back)(int handle, unsigned char* record);         // 20: undo the last step
  int (*before_open)(int handle, const char* path);            // 21
};

// One entry of the layer's file table, as drivers see it.
struct FileSlot {
  int16_t driver = 0;
  int16_t current_key = 0;    // index into keys
  int16_t record_length = 0;
  int16_t lock_retries = 0;   // tries while locked; 0 = one try and no locking; -1 = no end
  int16_t options = 0;
  int16_t match_mode = MATCH_PARTIAL;
  std::vector<FieldDef> fields;  // without the ending entry
  std::vector<KeyDef> keys;      // without the ending entry
  std::string path;              // as given to open_file, whole
  std::string shown;             // how messages name the file: its path unless its driver says
  bool in_use = false;
};

// Puts a driver's table under a driver number. Requires: 1 <= number <= kMaxDrivers; driver
// outlives its installation (drivers are static tables).
void install_driver(int number, const RecordDriver* driver);

// The open slot of a handle, or nullptr when the handle is out of range or its slot is free.
const FileSlot* file_slot(int handle);

// For a driver, from its before-open on: the name the layer's messages give the file instead of
// its path (a server's connection string may hold a password, so that its messages name the
// server by host, port and database). Requires: the handle's slot is in use.
void set_file_shown_name(int handle, std::string name);

// Logs in and starts the driver with the given name. Frees all eight slots first when none is
// open. A failure of either step ends the run without a message and returns its status; a
// driver number below 1 or a driver without a start operation is an internal error that ends
// the run with a diagnostic (returns RF_DRIVER_REPORTED when the run goes on).
int init_file(const char* driver_name, const char* user_name, const char* password, int driver);

// Keeps a login record the first time both user name and password are given, then passes the
// kept record (or none) to the driver's log-in. Returns the driver's status.
int login(const char* user_name, const char* password, int driver);

// Opens a record file in the lowest free slot: record_length bytes per record, the key table
// and field table as described above (copied; a kind-5 field of size 4 becomes kind 8), options
// as kOptionEmptyOnOpen. Returns the handle 0..7; -1 after "Maximum number of open files
// exceeded"; or the driver's negative status after its messages, the slot freed again.
int open_file(std::string_view path, int record_length, const KeyDef* keys, const FieldDef* fields,
              int options, int driver);

// Closes the file through its driver; on success the slot becomes free. Returns the status.
int close_file(int handle);

// Closes every open file, ignoring their statuses: used before the run ends, and by tests.
void close_all_files();

// Makes key key_number (from 1) current with the match mode and lock retries, and tells the
// driver. Retries -1 waits without end on locked records. Returns 0, or RF_INDEX_CHANGED for a
// key number the file does not have (reported).
int select_key(int handle, int key_number, int match_mode, int retries);

// Finds by the current key in the slot's match mode; the found record replaces the buffer.
// Retries while locked; a failure is reported with "FIND" and returned.
int find_rec(int handle, void* record);

// Silent test: RF_DUPLICATE when a record with the record's value of key key_number is stored,
// otherwise 0. Makes that key current (exact match, no retries, then the match mode it had);
// the caller's buffer is untouched and nothing is shown, whatever the store answers.
int exists_rec(int handle, const void* record, int key_number);

// The first or last record in the current key's order, retried while locked; a failure is
// reported with "FRST" or "LAST". RF_NO_MORE for an empty file.
int first_rec(int handle, void* record);
int last_rec(int handle, void* record);

// Steps to the next or previous record in key order, retried while locked. In an exact match
// mode a step onto a record whose key differs from the buffer's answers RF_NO_MORE_MATCHES
// (reported), puts the buffer back as it was and moves the store back onto that record. At the
// ends: RF_NO_MORE or RF_NO_PRIOR, reported.
int next_rec(int handle, void* record);
int prev_rec(int handle, void* record);

// Adds the record, writes it over the current record, or deletes the current record; then the
// driver's unlock. A failure is reported with "ADD", "UPD" or "DEL". A duplicate unique key
// answers RF_DUPLICATE.
int add_rec(int handle, void* record);
int update_rec(int handle, void* record);
int delete_rec(int handle, void* record);

// Writes record over the stored record that `expected` is a copy of (as read from the file),
// found by key key_number in exact match, but only while that stored record is still the same:
// the stored record is found, compared with `expected` byte for byte over the record length and
// written over in one transaction, so that no other program's change can slip in between. When
// another program changed or deleted it since `expected` was read, nothing is written and
// RF_RECORD_CHANGED is reported ("Found Different Record for Update"). Other failures are
// reported with "UPD" and returned; a failure leaves the file as it was. Key key_number stays
// current in exact match.
int replace_rec(int handle, void* record, const void* expected, int key_number);

// Locks the current record (retried while locked; reported with "LOCK"), or unlocks it when the
// slot's retries are not 0.
int lock_rec(int handle, void* record);
int unlock_rec(int handle, void* record);

// Transactions, passed to the driver. Returns the driver's status.
int begin_trans(int handle);
int commit_trans(int handle);
int rollback_trans(int handle);

// Shows the message of a failed operation (only for a handle of 0 or more, a non-zero status
// and messages on), then, for handle -1 or RF_NOT_OPENED, closes every file and ends the run with
// exit status 1. Returns status.
int report_file_error(int handle, int status, const char* tag);

// The message report_file_error shows for a status on a file of the given path.
std::string file_error_message(int status, std::string_view path, const char* tag);

// While set, report_file_error and the drivers' own reports show nothing.
void set_messages_off(bool off);
bool messages_off();

}  // namespace tarvelin
