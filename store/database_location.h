// The checks on where the security database lives, run on the database name before Save and
// Load. A database is a pair of files named after it, NAME.DAT (the records) and NAME.K01 (the
// keys). Before Load both must exist and be readable and writable; before Save the name must be a
// well-formed path of name parts (at most 8 letters or digits, upper case, each with an optional
// extension of at most 3, "/" between them, the last part without extension), missing folders on
// it are created once the user agrees, and a database that does not exist yet may be created
// after asking. A database on a server (a name that is a connection string, database_choice.h)
// exists when the server holds the store's tables; a server that cannot be reached refuses both
// checks with its name and libpq's reason. Nothing is created here but folders: the keyed-store
// driver creates both files, or a server's tables, when Save opens a new database. Every refusal
// has told the user why (message_box, or the answer No to a question).
#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// The data file and key file of a database name.
std::string data_file_name(std::string_view name);
std::string key_file_name(std::string_view name);

// Both checks first refuse a database whose folder no longer exists (the program's current
// folder deleted under it), naming the folder, and a data or key file that is a symbolic link
// (dangling or not), a directory, a FIFO or a device, naming the file: the database's files are
// plain files of their own folder, never opened or created through a link.

// Load's check: true when both files exist and the process may read and write both (for a server
// database: when the server holds the store's tables, the shown name standing for the name in the
// messages). Otherwise
// shows "Unable to read or write database\n  %.*s" when access was refused, else "Unable to find
// database\n  %.*s" (the name cut to field_width), and answers false. An empty name answers false
// after "You must input a value for this field.".
bool check_database_exists(std::string_view name, int field_width);

// Save's check: for a server database, true when the server holds the store's tables, else the
// answer to "does not exist.  Create it?". For files, walks the name as a path. A malformed name shows "Badly formed file path:" with a
// "^" under the offending character. Each missing folder asks once per check whether to build the
// whole path (No refuses silently) and is created ("Can't create directory" on failure). Then,
// besides the refusals above, a folder the program may not write is refused with its name (no
// Save could write there, so none is offered a new database); both files exist, true; only one
// exists, false after naming the file to delete (but an empty data file alone, which a first Save
// whose creation failed leaves, counts as none); neither, true when folders were just agreed to,
// else the answer to "does not exist.  Create it?". An empty name answers false after "You must
// input a value for this field.".
bool check_database_for_save(std::string_view name);

}  // namespace tarvelin
