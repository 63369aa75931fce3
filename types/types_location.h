// Where the security types table is read and changed. BONDTYPE beside the program is the installed
// table. Where the user may write it (a build folder) the security types screen changes it in
// place, as it always has. Where the user may not (an installed program) the user's own copy
// takes the changes: $XDG_CONFIG_HOME/tarvelin/BONDTYPE, ~/.config/tarvelin/BONDTYPE when that is
// not set. The types screen makes the copy from the installed table for the first change, and
// from then on the program reads the copy instead of the installed table. A copy that cannot be
// read or is damaged (anything but a file of exactly the fifteen rows) is reported, and the
// installed table is read instead. Messages go through the message boxes.
#pragma once

#include <string>

#include "types/security_types.h"

namespace tarvelin {

struct TypesLocation {
  std::string installed;  // BONDTYPE beside the program
  std::string own;        // the user's own copy; empty when the installed table is changed in place

  // The file the security types screen changes.
  const std::string& edited() const { return own.empty() ? installed : own; }
};

// The full path of the user's own copy: $XDG_CONFIG_HOME/tarvelin/BONDTYPE when XDG_CONFIG_HOME
// is an absolute path, else <home>/.config/tarvelin/BONDTYPE, the home folder from HOME or, when
// HOME is not set, from the user's password entry. Empty when no home folder is known.
std::string own_types_path();

// Where the table is for the installed table at `installed`: `own` is empty when the user may
// write the installed table (the file, or its folder where the file is missing), and otherwise
// own_types_path().
TypesLocation find_types_location(const std::string& installed);

// Loads the table from the user's own copy when the location has one that exists and is sound,
// else from the installed table as ever (a missing or short installed file is silent). Returns the
// message for a copy that exists but cannot be read or is damaged, empty otherwise; the caller
// shows it when the screen is up. The file the rows were read from goes to read_path when given,
// so that rows refused for codes out of range can be named with it (types_file.h).
std::string load_types_table(SecurityTypes& table, const TypesLocation& where,
                             std::string* read_path = nullptr);

// One visit of the security types screen to the file it changes.
struct TypesEdit {
  std::string path;   // the file the screen opens, by its present name
  std::string own;    // where the visit's copy becomes the user's copy; empty: no copy was made
  bool kept = false;  // the visit's copy has become the user's copy
};

// Prepares the file the security types screen changes. Where the installed table is changed in
// place, that is the file; so is a user's copy that is there and sound (or unreadable: opening it
// tells why). Where the copy is missing or damaged, the screen opens a copy of the installed table
// as the program reads it (the file's rows over the built-in ones), made for this visit beside
// the user's copy's place; keep_types_edit makes it the user's copy at the first change. A failure
// is shown ("Can't find file %s." or "Can't read file %s." for the installed table, "Can't write
// file %s." for the copy) and answered with false: the screen is then not entered.
bool begin_types_edit(const TypesLocation& where, TypesEdit& edit);

// Called after each change the screen saved: the first one renames the visit's copy into the
// user's copy's place (over a damaged one), so that the user's copy comes with the first change.
// Shows "Can't write file %s." and answers false when that fails.
bool keep_types_edit(TypesEdit& edit);

// Ends the visit: a copy made for it that took no change is removed again, with its folder where
// that is left empty.
void end_types_edit(const TypesEdit& edit);

}  // namespace tarvelin
