// The security types file opened for editing: the row dictionary that the record-file layer and
// the security types screen read a SecurityType row through (its seven fields and its one key,
// the 40-character name), and the opening of BONDTYPE as a flat file of 52-byte records for
// reading and writing. Opening tells the user why it failed, with the file's full path, and
// answers the layer's handle or a failure; the caller closes the handle with close_file. The
// tables are constant data; nothing here allocates beyond the layer's slot or throws.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/record_file.h"

namespace tarvelin {

// Indexes of a SecurityType row's fields in kSecurityTypeFields.
enum SecurityTypeField : int16_t {
  TF_NAME = 0,
  TF_TYPE = 1,
  TF_CPNTYPE = 2,
  TF_ACCTBASIS = 3,
  TF_YLDMETH = 4,
  TF_ROUNDMETH = 5,
  TF_PRICEDIGIT = 6,
};

// The row's fields in record order, ended by an entry with no name.
extern const FieldDef kSecurityTypeFields[];
// The file's one key, the name field, ended by an entry with a negative segment count.
extern const KeyDef kSecurityTypeKeys[];
// The key number of the name key, from 1.
inline constexpr int kSecurityTypeNameKey = 1;

// Tells whether the security types file at path can be read. When it cannot, the user is shown
// why, with the full path: "Can't read file %s." when the system denies access, otherwise "Can't
// find file %s.". Returns true when it can be read.
bool types_file_readable(std::string_view path);

// Opens the security types file at path for editing. The file must exist and be readable: when
// the system denies access the user is shown "Can't read file %s.", otherwise "Can't find file
// %s.". It is then opened through the record-file layer as a flat file of 52-byte rows, for
// reading and writing; when that fails (a read-only file, say) the flat-file driver's report
// comes first, then "Can't open file %s.". Every message carries the full path. Returns the
// layer's handle (0 or more), or -1 after the message. Requires: the flat-file driver is
// installed.
int open_types_file(std::string_view path);

}  // namespace tarvelin
