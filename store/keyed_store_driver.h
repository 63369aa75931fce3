// The keyed-store driver (driver 1 of the record-file layer): it serves the security database on
// SQLite. A file opened under a path P is the pair P.DAT (the records, one column per field) and
// P.K01 (the keys, each in its own table in key order), laid out after the record type named by
// the driver's name in the store dictionary "<name>.dbd" of the program's folder; a pair whose
// data file is missing is created empty. Each handle keeps its own position in its current key's
// order; a failed find leaves it where the value would stand. Every add, update and delete is one
// transaction over both files. Neither file is opened or created through a symbolic link, and a
// file of the pair that is a link, a folder or a FIFO is reported by its name. A dictionary that
// cannot be read or used is reported with its file and the line and reason of its fault. SQLite's
// busy answers become "locked" (-9), a duplicate unique key -6 (any other constraint is reported
// as what it is), a missing file -2; any other failure is reported in the driver's own words
// ("SQLite error ...") and answered -1. Nothing here throws.
#pragma once

#include <string>

#include "store/record_file.h"

namespace tarvelin {

// The driver's operations, for install_driver(kKeyedStoreDriver, ...).
const RecordDriver* keyed_store_driver();

// The folder that holds the store dictionary (the program's own folder); empty for the current
// folder. Takes effect at the next open.
void set_program_dir(const std::string& dir);

}  // namespace tarvelin
