// The record-store binding of a form: what a bound screen (the main screen, the security types
// screen) tells the record-file layer and the record-screen operations about its record file:
// its handlers, field table, permissions, lock retries, list settings, flags, the screen's
// variables the operations update, and the screen's record buffer. The screen owns its binding
// and everything the binding points at; nothing here allocates or owns.
#pragma once

#include <cstdint>

#include "store/record_file.h"

namespace tarvelin {

struct RecordBinding;
struct RecordImage;  // one record of a screen's list, kept by the record-screen operations

// Permission flags.
inline constexpr int16_t kAllowAdd = 128;
inline constexpr int16_t kAllowChange = 256;
inline constexpr int16_t kAllowRead = 1024;
// The permission word of a screen that may do everything, as both screens of the program set it:
// all eleven bits of the word, the three flags above among them.
inline constexpr int16_t kAllPermissions = 2047;
static_assert((kAllPermissions & kAllowAdd) != 0 && (kAllPermissions & kAllowChange) != 0 &&
              (kAllPermissions & kAllowRead) != 0);

struct RecordBinding {
  // The form driver: runs the form with an operation over the page and current image of a group.
  int (*form_driver)(int operation, RecordBinding* binding, RecordImage* page, RecordImage* current,
                     int group) = nullptr;
  int (*add_handler)(RecordBinding* binding, RecordImage* list, RecordImage* image) = nullptr;
  int (*save_changes_handler)(RecordBinding* binding, RecordImage* current) = nullptr;
  // Runs the form on one row with a row mark (3 current, -1 other, 2 being left) and an operation.
  int (*form_run_handler)(RecordBinding* binding, int row_mark, int operation) = nullptr;
  int (*key_value_entry_handler)(RecordBinding* binding) = nullptr;
  int (*key_selection_handler)(RecordBinding* binding) = nullptr;
  int (*record_match_handler)(RecordBinding* binding) = nullptr;

  const FieldDef* fields = nullptr;  // the record's field table, ended by an entry with no name
  int16_t permissions = 0;           // kAllowAdd | kAllowChange | kAllowRead
  int16_t lock_retries = 0;          // passed with every select_key
  int16_t file_handle = -1;          // -1 while the file is closed
  int16_t read_limit = 50;           // most records read into a list
  int16_t list_mode = 1;             // 1: the list holds one page
  int16_t rows_per_page = 1;
  int16_t record_length = 0;         // bytes of the record buffer
  int16_t start_command = 0;         // how the next list load starts (a key code, 0 for a find)
  int16_t key_number = 1;            // the key of the record-screen commands, from 1
  int16_t confirm = 1;               // ask before adding, saving, committing and rolling back
  int16_t messages = 1;              // show the layer's messages during the binding's commands
  int16_t push_back_esc = 0;         // the form driver puts Esc back when a field is left with it
  int16_t transactions = 0;          // wrap changes in transactions
  // A change was written through the binding since its last commit or roll back: a transaction is
  // begun only while none is pending.
  bool change_pending = false;

  // The screen's variables, in order: one that nothing reads, the current key number, the match
  // mode, the direction of the last list load (1 forward, 0 backward), the current-row counter.
  int16_t* variables[5] = {};
  unsigned char* record = nullptr;   // the screen's record buffer
};

// Puts a binding into the state of a new one: confirm and messages on, transactions and Esc
// push-back off, read limit 50, no handlers, file closed. The rest is the screen's to fill.
void init_binding(RecordBinding& binding);

// Switches the binding's messages on or off, and the layer's messages with it.
void set_binding_messages(RecordBinding& binding, bool on);

// 1 when any field of the binding's field table differs between the binding's record buffer and
// image_record (the record of a record image, after its head), else 0. Text fields and date texts
// are compared as strings of at most their size; other fields byte for byte.
// Requires: binding.fields and binding.record set; image_record holds binding.record_length bytes.
int records_differ(const RecordBinding& binding, const unsigned char* image_record);

}  // namespace tarvelin
