// The security types file opened for editing: the row dictionary that the record-file layer and
// the security types screen read a SecurityType row through (its seven fields and its one key,
// the 40-character name), the opening of BONDTYPE as a flat file of 52-byte records for reading
// and writing, and the message that names the rows a load of the table refused. Opening tells
// the user why it failed, with the file's full path, and answers the layer's handle or a
// failure; the caller closes the handle with close_file. The tables are constant data.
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

// Tells whether the security types file at path can be read: it must exist and be a readable
// regular file. When it cannot, the user is shown why, with the full path: "Can't read file %s."
// when the system denies access or the path names a FIFO, a device or a folder (never waited
// on), otherwise "Can't find file %s.". Returns true when it can be read.
bool types_file_readable(std::string_view path);

// Opens the security types file at path for editing, after types_file_readable. It is then
// opened through the record-file layer as a flat file of 52-byte rows, for
// reading and writing; when that fails (a read-only file, say) the flat-file driver's report
// comes first, then "Can't open file %s.". Every message carries the full path. Returns the
// layer's handle (0 or more), or -1 after the message. Requires: the flat-file driver is
// installed.
int open_types_file(std::string_view path);

// Names, in one message box, the security types that the last load of the program's table (from
// the file at path) refused for codes out of range and that no earlier message of the run has
// named: "<path> holds codes out of range for security type 5: its built-in conventions are
// used instead.", the types by the keys that start their names ("types 5, A and E" for several).
// Shows nothing when there are none.
// Requires: the toolkit is initialised (init_w).
void name_refused_security_types(std::string_view path);

}  // namespace tarvelin
