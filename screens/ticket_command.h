// The calc ticket command of the main screen (Alt-P): writes what the screen shows, the security
// on it in the batch program's format and the local date and time into a new file in the current
// folder, then names the file in a message box. The screen and the run state are only read.
#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// The screen's rows 1 to 24 as they are shown, one UTF-8 text of every column per row.
std::vector<std::string> shown_rows();

// Writes a ticket of the working record with rows in place of the screen's, and reports it as
// Alt-P does: a full-screen view puts its whole text into the ticket this way.
void write_ticket_of(const std::vector<std::string>& rows);

// Alt-P: writes the ticket of the working record and the screen, and reports the file's name
// ("Calc ticket written to %s") or why it could not be written.
void ticket_command();

}  // namespace tarvelin
