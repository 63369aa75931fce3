// Calc tickets: what the calculator writes when the user asks for a record of the security on the
// screen, and what the batch program reads back. A ticket is a text file of LF-ended lines: a
// title line, the date and time it was written, the screen's rows as they were shown inside a
// frame, and, after a marker line, the security as a header and one row of the batch format, so
// that the batch program prices it again to the same figures. Writing never replaces a file;
// reading finds the CSV rows after the marker. Nothing here reads the clock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/calendar.h"
#include "engine/security_record.h"

namespace tarvelin::batch {

// The first line of every ticket, and the line after which its CSV rows stand.
inline constexpr std::string_view kTicketTitle = "TARVELIN calc ticket";
inline constexpr std::string_view kTicketRowsMarker = "Security (tarvelin-batch input):";

// The whole text of a ticket for the screen's rows (UTF-8 text, one per row), the security and
// the local date and time.
std::string ticket_text(const std::vector<std::string>& screen_rows, const SecurityRecord& record,
                        const LocalDateTime& when);

// The outcome of writing a ticket: the file's name, or why it could not be written.
struct TicketFile {
  bool written = false;
  std::string name;   // "tarvelin-ticket-YYYYMMDD-HHMMSS.txt", "-2" and on before ".txt" when taken
  std::string error;  // the system's reason when not written
};

// Writes the text into a new file in folder (empty: the current folder) named after the time,
// taking the next free name when a ticket of the same second exists.
TicketFile write_ticket(const std::string& folder, const std::string& text, const LocalDateTime& when);

// When text begins with a ticket's title line, the position just after its marker line and the
// number of lines before it; false with position 0 when text is no ticket. A ticket without its
// marker line gives true with position npos.
bool skip_ticket_preamble(std::string_view text, std::size_t& position, int& lines);

}  // namespace tarvelin::batch
