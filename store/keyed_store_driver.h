// The keyed-store driver (driver 1 of the record-file layer): it serves the security database,
// the core of the keyed store over its back ends (keyed_store_backend.h). A file is opened under
// a path P, the pair of SQLite files P.DAT and P.K01 (sqlite_backend.h), or under a libpq
// connection string, a PostgreSQL database (postgres_backend.h; database_choice.h tells which),
// laid out after the record type named by the driver's name in the store dictionary "<name>.dbd"
// of the program's folder; a database that does not exist yet is created by its first open. Each
// handle keeps its own position in its current key's order; a failed find leaves it where the
// value would stand. Every add, update and delete is one transaction. The back ends' answers
// become the layer's statuses: locked -9, a duplicate unique key -6, a missing file or table -2;
// a lost server is reported naming the server; any other failure is reported in the back end's
// own words ("SQLite error ...", "PostgreSQL error ...") and answered -1. A server's connection
// string is never shown: its messages name the server by database, host and port. A dictionary
// that cannot be read or used is reported with its file and the line and reason of its fault.
#pragma once

#include <string>
#include <vector>

#include "store/keyed_store_backend.h"
#include "store/record_file.h"

namespace tarvelin {

// The driver's operations, for install_driver(kKeyedStoreDriver, ...).
const RecordDriver* keyed_store_driver();

// The call and put schedule of the current record of a handle opened on this driver (the record
// the last find, step, add or update stood on), kept in the database's schedule table: read in
// row order (RF_NOT_FOUND, unreported, without a current record), or replaced as one change (inside the layer's transaction when one is open, so that
// a Save writes its record and its schedule together). Deleting a record removes its schedule in
// the delete's change. RF_OK, or the layer's status of a failure (reported by the driver).
int read_current_schedule(int handle, std::vector<ScheduleRow>& rows);
int write_current_schedule(int handle, const std::vector<ScheduleRow>& rows);

// The folder that holds the store dictionary (the program's own folder); empty for the current
// folder. Takes effect at the next open.
void set_program_dir(const std::string& dir);

}  // namespace tarvelin
