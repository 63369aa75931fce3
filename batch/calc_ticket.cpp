/*
 * Composes a ticket's text, stores it under a name not yet taken, and finds the CSV rows when such
 * a text is read back. Writer and reader share the title and marker constants, each standing alone
 * on its line, because the reader compares whole lines exactly. The caller's time goes into both
 * the text and the file name.
 */
#include "batch/calc_ticket.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/record_row.h"

namespace tarvelin::batch {

namespace {

// The last name tried ends in "-100"; after that the write fails with EEXIST.
constexpr int kMaxNameTries = 100;
// Screen rows are neither padded nor cut to this width, so the frame lines up only with rows of 80
// columns.
constexpr std::size_t kFrameWidth = 80;

std::string frame_line() { return "+" + std::string(kFrameWidth, '-') + "+\n"; }

std::string time_text(const LocalDateTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string file_name(const LocalDateTime& t, int attempt) {
  char text[64];
  std::snprintf(text, sizeof text, "tarvelin-ticket-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  std::string name = text;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".txt";
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried and a short one continues from where it stopped. A write of
    // 0 bytes counts as failure, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The line that begins at `at`, without its LF or CRLF; `next` is where the next one begins.
std::string_view line_at(std::string_view text, std::size_t at, std::size_t& next) {
  // For "ab\r\ncd", position 0 gives "ab" with next 4, and position 4 gives "cd" with next 6, the
  // text's size.
  const std::size_t lf = text.find('\n', at);
  next = lf == std::string_view::npos ? text.size() : lf + 1;
  std::string_view line = text.substr(at, (lf == std::string_view::npos ? text.size() : lf) - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string ticket_text(const std::vector<std::string>& screen_rows, const SecurityRecord& record,
                        const LocalDateTime& when) {
  std::string text;
  text += kTicketTitle;
  text += "\nWritten " + time_text(when) + "\n\nScreen:\n";
  text += frame_line();
  for (const std::string& row : screen_rows) text += "|" + row + "|\n";
  text += frame_line();
  text += "\n";
  text += kTicketRowsMarker;
  text += "\n";
  // Stands last, since everything after the marker line is read as CSV.
  text += record_csv(record, "\n");
  return text;
}

TicketFile write_ticket(const std::string& folder, const std::string& text, const LocalDateTime& when) {
  TicketFile result;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    result.name = file_name(when, attempt);
    const std::string path = prefix + result.name;
    // O_EXCL makes the check and the creation one step, so two writers cannot take the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      result.error = std::strerror(errno);
      return result;
    }
    const bool written = write_all(fd, text);
    // Saved at once, because close may change errno.
    const int write_errno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
      result.error = std::strerror(written ? errno : write_errno);
      ::unlink(path.c_str());  // a cut ticket would be read as a whole one
      return result;
    }
    result.written = true;
    return result;
  }
  result.error = std::strerror(EEXIST);
  return result;
}

bool skip_ticket_preamble(std::string_view text, std::size_t& position, int& lines) {
  position = 0;
  lines = 0;
  std::size_t next = 0;
  if (line_at(text, 0, next) != kTicketTitle) return false;
  std::size_t at = next;
  lines = 1;
  while (at < text.size()) {
    const std::string_view line = line_at(text, at, next);
    ++lines;
    at = next;
    if (line == kTicketRowsMarker) {
      // If the marker ends the text, this is the text's size, which stays distinct from npos.
      position = at;
      return true;
    }
  }
  position = std::string_view::npos;
  return true;
}

}  // namespace tarvelin::batch
