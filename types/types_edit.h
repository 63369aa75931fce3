// One visit of the security types screen to the file it changes: where the installed table may
// not be written, the visit works on a copy that becomes the user's own copy with its first
// change (types_location.h says where that lives). Failures are shown in message boxes.
#pragma once

#include <string>

#include "types/types_location.h"

namespace tarvelin {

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
