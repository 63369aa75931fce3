// The main screen's side of the security database commands: it runs Save (F2), Load (F5),
// Delete (F4) and the browse keys on the run state's working record, main binding and record
// image, and gives those commands the screen services they need: the file area's forms, the entry
// of a search key's value and the showing of a loaded security. It also holds the database-name
// checks that the file area's name field runs.
#pragma once

#include "forms/field.h"
#include "store/record_screen.h"

namespace tarvelin {

// Runs the security command of a key (F2 Save, F5 Load, F4 Delete, PgUp, PgDn, Ctrl-PgUp,
// Ctrl-PgDn, Ctrl-Home, Ctrl-End) and makes the main form current again; other keys do nothing.
// Requires: start-up has run.
void security_command(int key);

// Where a Load, a Delete or a browse step leaves the cursor, from the field the key ended: with
// a stored security current, on the trade value when a settlement date was typed in this run
// (it is put back into every loaded security), else on the Settlement Date; without one the
// cursor stays.
int field_after_record_change(int field);

// The `validate` hooks of the database-name field: Save's create check (form 9) and Load's
// existence check (form 11). Both accept at once while the form only shows or clears its fields.
// 1 accepts; 0 refuses, which makes the field end with Esc and the file area be left.
int check_save_database_name(FieldDescriptor& field);
int check_load_database_name(FieldDescriptor& field);

}  // namespace tarvelin
