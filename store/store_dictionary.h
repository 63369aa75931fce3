// The keyed store's dictionary: the plain-text file (bond.dbd beside the program) that names the
// record types the store holds, their fields in record order and their keys. The keyed-store
// driver reads it when it opens a database, lays out the store's tables after it and checks the
// stored tables against it. This reader only parses and checks; it owns nothing outside the
// values it returns. The file's format is described at the top of data/bond.dbd.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// How a dictionary field is kept in the store.
enum class StoredKind {
  Text,     // the field's characters
  Int16,    // an integer value
  Int32,    // an integer value
  Real32,   // a real value
  Real64,   // a real value
  Date,     // a "YYMMDD" text kept as its 16-bit day number
  Seconds,  // a date-time value kept as its count of seconds
};

struct DictionaryField {
  std::string name;  // a plain identifier
  StoredKind kind;
  int size;          // bytes in the in-memory record
};

struct DictionaryKey {
  std::string name;   // a plain identifier, also the name of its table in the key file
  int field;          // index into the record type's fields
  bool unique;        // false: equal values are kept in record order
};

struct DictionaryRecord {
  std::string name;
  std::vector<DictionaryField> fields;
  std::vector<DictionaryKey> keys;
};

struct StoreDictionary {
  std::vector<DictionaryRecord> records;

  // The record type of that name, compared without regard to case, or nullptr.
  const DictionaryRecord* record(std::string_view name) const;
};

// True for a plain identifier: a letter or "_", then letters, digits or "_", 1 to 47 characters.
// Only such names are ever written into the store's table definitions and queries.
bool plain_identifier(std::string_view name);

// True when a and b are the same name but for the case of the letters a to z.
bool same_name(std::string_view a, std::string_view b);

// Parses a dictionary's text. Returns nullopt, with a line number and reason in error when given,
// for any line that is not a comment, a blank or one well-formed statement, for a name that is
// not a plain identifier or is given twice, for a name the store keeps for itself (a record type
// or key beginning with "sqlite_", a field named "rec"), for a record type of more than 1998
// fields (what the store's tables and reads can hold), and for a key on an unknown field.
std::optional<StoreDictionary> parse_store_dictionary(std::string_view text,
                                                      std::string* error = nullptr);

// Reads and parses the dictionary file at path. Only a regular file is read (a symbolic link to
// one is followed): the file is opened without waiting, so a FIFO or a device never blocks the
// program; it counts as unreadable. Returns nullopt when the file cannot be read, with the reason
// in error when given ("it does not exist", "it is a FIFO, not a regular file", ...), or when its
// text cannot be parsed ("line N: reason", as parse_store_dictionary).
std::optional<StoreDictionary> read_store_dictionary(const std::string& path,
                                                     std::string* error = nullptr);

}  // namespace tarvelin
