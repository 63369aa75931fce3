// The security record as the record-file layer sees it: the field table of SecurityRecord's 52
// fields in record order (name, kind, size, offset and screen picture of each) and its two keys,
// Security ID (key 1) and description (key 2). Static tables, ended as the layer expects; the
// security database passes them to open_file.
#pragma once

#include "store/record_file.h"

namespace tarvelin {

inline constexpr int kSecurityFieldCount = 52;
inline constexpr int kSecurityIdKey = 1;           // key numbers as select_key takes them
inline constexpr int kSecurityDescriptionKey = 2;

// kSecurityFieldCount entries and the ending entry with no name.
extern const FieldDef kSecurityFields[kSecurityFieldCount + 1];

// Key 1 on id (9 bytes), key 2 on descript (30 bytes), and the ending entry.
extern const KeyDef kSecurityKeys[3];

}  // namespace tarvelin
