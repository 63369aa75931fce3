// The security database's messages on the calculator's screen: installs the StoreUi through
// which the record-file layer and its drivers talk to the user, showing each message in a
// message box and ending a run that cannot go on by giving the console back cleared before the
// diagnostic is written and the process exits.
#pragma once

#include "forms/console.h"

namespace tarvelin {

// Routes the record-file layer's messages and end of run to the calculator's screen on the
// console, which is given back to the shell before a diagnostic is written.
// Requires: console outlives the run.
void install_store_messages(Console& console);

}  // namespace tarvelin
