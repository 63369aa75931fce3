// The SQLite back end of the keyed store, the default: the security database opened under a path
// P is the pair of files P.DAT (one table per record type, one column per field, the record
// number its rowid) and P.K01 (one table per key, (value, record number) in key order), made and
// checked by sqlite_database.h. Every change is one transaction over both files. Neither file is
// opened or created through a symbolic link, and a file of the pair that is a link, a folder or a
// FIFO is refused by its name. SQLite's busy answers become locked, a unique key's value stored
// twice duplicate (any other constraint is a failure of its own), a file that cannot be found
// missing.
#pragma once

#include <string>

#include "store/keyed_store_backend.h"

namespace tarvelin {

// Opens the pair under path for the record type: the existing pair once it has passed the check
// that it is ours, or, when P.DAT is missing or empty, a new pair with the record type's empty
// tables (a failed creation answers with the message "Error in d_open call for file P.DAT" and the
// tag "OPEN"; failures of an existing pair have the tag "DBV OPEN").
OpenedDatabase open_sqlite_database(const std::string& path, const DictionaryRecord& record);

}  // namespace tarvelin
