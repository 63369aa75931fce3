// How the field table of a file opened on the keyed store meets a record type of the store
// dictionary, and how a record crosses between the caller's buffer and the values a back end
// keeps (keyed_store_backend.h). Each field of the table is bound to the dictionary field of its
// name, whose kind must agree; each dictionary key to the field-table entry of its field; each key
// of the table to the dictionary key on its field. A text field is kept as its characters, or as
// the bytes of the whole field when bytes follow its terminator (so that it reads back byte for
// byte); a "YYMMDD" date as its day number; other numbers as their values.
#pragma once

#include <vector>

#include "store/keyed_store_backend.h"
#include "store/record_file.h"
#include "store/store_dictionary.h"

namespace tarvelin {

struct KeyedLayout {
  std::vector<int> column;          // dictionary field of each entry of the field table
  std::vector<int> key_field;       // field-table entry of each dictionary key's field
  std::vector<int> dictionary_key;  // dictionary key of each key of the file's key table
};

// Binds the slot's field and key tables to the record type. RF_OK, or RF_DRIVER_REPORTED after
// "Error assigning ID for %s: %s" naming the first field or key the dictionary lacks (a key of
// several segments as "SEGKEY<n>").
int bind_layout(const FileSlot& slot, const DictionaryRecord& record, KeyedLayout& layout);

// The value a key on this field has in the record. A date whose day number overflows shows
// kDayNumberOverflowMessage (unless messages are off).
StoredValue key_value_of(const FieldDef& field, const unsigned char* record);

// The values of every dictionary key in the record, in dictionary order.
KeyValues key_values(const FileSlot& slot, const KeyedLayout& layout, const unsigned char* record);

// The record's fields as the columns of the slot's field table hold them.
StoredRecord stored_record(const FileSlot& slot, const unsigned char* record);

// Fills the record buffer (zeroed first) from the columns read.
// Requires: values holds one value per field of the slot's field table.
void read_stored_record(const FileSlot& slot, const StoredRecord& values, unsigned char* record);

}  // namespace tarvelin
