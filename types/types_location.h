// Where the security types table is read and changed. BONDTYPE beside the program is the installed
// table. Where the user may write it (a build folder) the security types screen changes it in
// place, as it always has. Where the user may not (an installed program) the user's own copy
// takes the changes: $XDG_CONFIG_HOME/tarvelin/BONDTYPE, ~/.config/tarvelin/BONDTYPE when that is
// not set. The types screen makes the copy from the installed table for the first change, and
// from then on the program reads the copy instead of the installed table. A copy that cannot be
// read or is damaged (anything but a file of exactly the fifteen rows) is reported, and the
// installed table is read instead. Nothing here shows anything: the messages are answered to the
// caller, and the visit of the types screen that makes the copy is types_edit.h.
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

// What stands at the user's copy's place.
enum class TypesCopyState {
  Missing,     // nothing there, or nothing the user can see
  Sound,       // a regular file of exactly the fifteen rows, readable
  Unreadable,  // there, but the system refuses to read it
  Damaged,     // not a regular file, or not the fifteen rows' 780 bytes
};
TypesCopyState inspect_types_copy(const std::string& path);

}  // namespace tarvelin
