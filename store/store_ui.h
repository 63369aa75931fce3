// The one seam through which the security database talks to the user: the record-file layer and
// its drivers show their messages and end the run only through the StoreUi installed here. The
// program routes show_message to its message box and end_run to its terminal-restoring exit;
// tests install a recording fake. Without an installed StoreUi, messages go to standard error and
// end_run exits the process. The installed object is borrowed, never owned.
#pragma once

#include <string_view>

namespace tarvelin {

class StoreUi {
 public:
  virtual ~StoreUi() = default;

  // Shows one message to the user and waits until it is dismissed. The text may hold line
  // breaks and a "^" pair marking text to highlight.
  virtual void show_message(std::string_view text) = 0;

  // Ends the run with the given exit status after restoring the terminal; a non-empty
  // diagnostic is written to standard error once the terminal is restored. The program's
  // implementation does not return; a test's fake records the call and returns, and the caller
  // then returns its failure status as if the run had gone on.
  virtual void end_run(int exit_status, std::string_view diagnostic) = 0;
};

// Installs the StoreUi that every later message and end of run goes through; nullptr puts the
// standard-error default back. Requires: ui outlives its installation.
void set_store_ui(StoreUi* ui);

// The StoreUi in force: the installed one, or the standard-error default.
StoreUi& store_ui();

}  // namespace tarvelin
