// The security database as the batch program reads it: through the record-file layer and its
// keyed-store driver, exactly as the calculator stores it, never writing a record. Opening checks
// first that the database exists (both files, or the store's tables on a server), so that no
// empty database is created by a read; the store's own messages go to standard error with the
// program's name.
#pragma once

#include <string>

namespace tarvelin::batch {

// Starts the record-file layer with the store dictionary of program_dir and opens the database
// NAME (NAME.DAT and NAME.K01, or the server database of a connection string), its two-digit
// years read in the window that starts at window_start, in Security ID order. Returns the handle, or -1 with the reason in error.
int open_security_database(const std::string& program_dir, const std::string& name, int window_start,
                           std::string& error);

// Closes what open_security_database opened.
void close_security_database(int handle);

}  // namespace tarvelin::batch
