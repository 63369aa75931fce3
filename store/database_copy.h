// Moving a desk's security database between back ends: from the files of a folder to a server
// and back, or between any two databases the keyed store opens (database_choice.h names them).
// Every security is copied with both its keys and its call and put schedule exactly as it is stored: its values, dates as their
// day numbers (never through a two-digit year), texts byte for byte, equal descriptions in the
// order they were stored. The copy goes only into an empty database (made when it does not exist
// yet), in one transaction, and is checked afterwards: the same number of securities, each the
// same as its original, under each key in the same order. Nothing here shows anything or throws.
#pragma once

#include <string>

namespace tarvelin {

struct CopyResult {
  bool ok = false;
  long securities = 0;  // copied and checked
  std::string error;    // why the copy was refused or failed; a failed copy leaves the target as it was
};

// Copies the records of the record type record_name (the store dictionary <record_name>.dbd in
// program_dir) from the database `from` into the database `to`. Refuses a source that does not
// exist (nothing is made there) and a target that holds any record.
CopyResult copy_database(const std::string& program_dir, const std::string& record_name, const std::string& from,
                         const std::string& to);

}  // namespace tarvelin
