// The console on the user's terminal. The only file of the program that sees curses: key
// sequences become key codes here, palette attributes become terminal colours here, and the
// terminal is given back here on every way out.

#include "forms/curses_console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>

#include "forms/charset.h"
#include "forms/keys.h"

namespace tarvelin {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 24;
// The wheel: up is button 4; down is button 5 where the curses library has one.
#ifdef BUTTON5_PRESSED
constexpr mmask_t kWheelDown = BUTTON5_PRESSED;
#else
constexpr mmask_t kWheelDown = 0;
#endif
constexpr mmask_t kWheelMask = BUTTON4_PRESSED | kWheelDown;
// The too-small notice: one line where the terminal is wide enough for it, else its two halves
// on two lines, each whole from 37 columns on.
constexpr const char* kTooSmallFirst = "TARVELIN needs a terminal of 80 x 24:";
constexpr const char* kTooSmallSecond = "enlarge it or press Esc";
// A run that loses its terminal ends with the status a shell reports for a hang-up (128 + SIGHUP).
constexpr int kLostTerminalStatus = 128 + SIGHUP;
// Failed reads in a row, none of them cut short by a signal, after which the terminal counts as
// gone even when it does not say so.
constexpr int kFailedReadsOfALostTerminal = 32;

// PC colour numbers (blue 1, green 2, cyan 3, red 4, ...) in curses' order.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Key sequences of the xterm family, for terminal entries that lack them (TERM=screen has no
// Ctrl-arrows, vt100 no F5 and up). A sequence the entry already binds keeps its binding.
struct Sequence {
  const char* text;
  int code;
};
constexpr Sequence kXtermSequences[] = {
    {"\033OP", keys::F1}, {"\033OQ", keys::F2}, {"\033OR", keys::F3}, {"\033OS", keys::F4},
    {"\033[11~", keys::F1}, {"\033[12~", keys::F2}, {"\033[13~", keys::F3}, {"\033[14~", keys::F4},
    {"\033[15~", keys::F5}, {"\033[17~", keys::F6}, {"\033[18~", keys::F7}, {"\033[19~", keys::F8},
    {"\033[20~", keys::F9}, {"\033[21~", keys::F10}, {"\033[23~", keys::F11}, {"\033[24~", keys::F12},
    {"\033[A", keys::Up}, {"\033[B", keys::Down}, {"\033[C", keys::Right}, {"\033[D", keys::Left},
    {"\033OA", keys::Up}, {"\033OB", keys::Down}, {"\033OC", keys::Right}, {"\033OD", keys::Left},
    {"\033[H", keys::Home}, {"\033[F", keys::End}, {"\033OH", keys::Home}, {"\033OF", keys::End},
    {"\033[1~", keys::Home}, {"\033[4~", keys::End}, {"\033[7~", keys::Home}, {"\033[8~", keys::End},
    {"\033[2~", keys::Ins}, {"\033[3~", keys::Del}, {"\033[5~", keys::PgUp}, {"\033[6~", keys::PgDn},
    {"\033[Z", keys::Tab},  // Shift-Tab goes back as Tab does
    {"\033[1;5D", keys::CtrlLeft}, {"\033[1;5C", keys::CtrlRight}, {"\033[1;5H", keys::CtrlHome},
    {"\033[1;5F", keys::CtrlEnd}, {"\033[5;5~", keys::CtrlPgUp}, {"\033[6;5~", keys::CtrlPgDn},
    {"\033Od", keys::CtrlLeft}, {"\033Oc", keys::CtrlRight},
    {"\033[1;5P", keys::CtrlF1}, {"\033[1;5Q", keys::CtrlF1 + 1}, {"\033[1;5R", keys::CtrlF1 + 2},
    {"\033[1;5S", keys::CtrlF1 + 3}, {"\033[15;5~", keys::CtrlF1 + 4}, {"\033[17;5~", keys::CtrlF1 + 5},
    {"\033[18;5~", keys::CtrlF1 + 6}, {"\033[19;5~", keys::CtrlF1 + 7}, {"\033[20;5~", keys::CtrlF1 + 8},
    {"\033[21;5~", keys::CtrlF1 + 9},
    {"\033[1;3P", keys::AltF1}, {"\033[1;3Q", keys::AltF1 + 1}, {"\033[1;3R", keys::AltF1 + 2},
    {"\033[1;3S", keys::AltF1 + 3}, {"\033[15;3~", keys::AltF1 + 4}, {"\033[17;3~", keys::AltF1 + 5},
    {"\033[18;3~", keys::AltF1 + 6}, {"\033[19;3~", keys::AltF1 + 7}, {"\033[20;3~", keys::AltF1 + 8},
    {"\033[21;3~", keys::AltF1 + 9},
};

// terminfo's extended names of the Ctrl-cursor keys; their key numbers differ between entries,
// so they are found by name.
constexpr Sequence kExtendedNames[] = {
    {"kLFT5", keys::CtrlLeft}, {"kRIT5", keys::CtrlRight}, {"kHOM5", keys::CtrlHome},
    {"kEND5", keys::CtrlEnd},  {"kPRV5", keys::CtrlPgUp},  {"kNXT5", keys::CtrlPgDn},
};

// What a signal handler writes and sets to give the terminal back: prepared while the console
// opens, because a handler may only write and set terminal modes.
struct Restore {
  char text[512] = {};
  std::size_t length = 0;
  termios modes{};
  volatile std::sig_atomic_t active = 0;
};
Restore restore_state;

void append_restore(const char* s) {
  if (!s || s == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(s);
  if (restore_state.length + n >= sizeof restore_state.text) return;
  std::memcpy(restore_state.text + restore_state.length, s, n);
  restore_state.length += n;
}

// Gives the terminal back as far as it can still be reached; safe in a signal handler.
void restore_terminal() {
  if (!restore_state.active) return;
  ssize_t ignored = write(STDOUT_FILENO, restore_state.text, restore_state.length);
  (void)ignored;  // nothing more can be done about a failed write here
  tcsetattr(STDIN_FILENO, TCSANOW, &restore_state.modes);
}

extern "C" void restore_and_die(int sig) {
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// True when the terminal on standard input has gone away: hung up, closed, or no longer a
// terminal that answers.
bool terminal_hung_up() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return errno != EINTR;
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  termios modes{};
  return tcgetattr(STDIN_FILENO, &modes) != 0 && errno != EINTR;
}

// The full-screen display needs a terminal that can place its cursor anywhere; "dumb" and
// printing terminals cannot.
bool has_cursor_addressing() {
  const char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<char*>(-1);
}

// Ends a run whose terminal is gone as a hang-up ends it: the terminal given back as far as it
// can be, nothing else touched (a database is never in the middle of a write while a key is
// awaited), and the hang-up's exit status.
[[noreturn]] void end_with_lost_terminal() {
  restore_terminal();
  std::_Exit(kLostTerminalStatus);
}

class CursesConsole;
CursesConsole* open_console = nullptr;

class CursesConsole final : public Console {
 public:
  CursesConsole(SCREEN* screen, bool utf8) : screen_(screen), utf8_(utf8) {
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);
    colour_ = has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 17;
    bright_ = colour_ && COLORS >= 16;
    mouse_ = mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_RELEASED | kWheelMask | REPORT_MOUSE_POSITION,
                       nullptr) != 0;
    mouseinterval(0);
    map_keys();
    if (mouse_) append_restore("\033[?1003l\033[?1002l\033[?1000l\033[?1006l");
    append_restore(tigetstr("rmkx"));
    append_restore(tigetstr("cnorm"));
    append_restore(tigetstr("sgr0"));
    append_restore(tigetstr("rmcup"));
    restore_state.active = 1;
    struct sigaction action {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    if (!big_enough()) wait_until_big_enough();
  }
  ~CursesConsole() override { release(); }

  int columns() const override { return kColumns; }
  int rows() const override { return kRows; }
  bool has_colour() const override { return colour_; }
  bool has_mouse() const override { return mouse_; }

  void set_palette(const Palette& palette) override {
    for (std::size_t i = 0; i < palette.size(); ++i) attrs_[i] = attribute(palette[i], static_cast<short>(i + 1));
  }

  void write(int row, int column, std::span<const Cell> cells) override {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      int x = column - 1 + static_cast<int>(i);
      attr_t attrs = attrs_[cell.palette & 15].attrs;
      short pair = attrs_[cell.palette & 15].pair;
      if (utf8_) {
        wchar_t wide[2] = {L' ', L'\0'};
        std::mbstate_t state{};
        const char* text = cell_utf8(cell);
        if (std::mbrtowc(&wide[0], text, std::strlen(text), &state) > 4) wide[0] = L'?';
        cchar_t cc;
        setcchar(&cc, wide, attrs, pair, nullptr);
        mvadd_wch(row - 1, x, &cc);
      } else {
        mvaddch(row - 1, x, static_cast<chtype>(static_cast<unsigned char>(cell_ascii(cell))) | attrs | COLOR_PAIR(pair));
      }
    }
  }

  void place_cursor(int row, int column) override {
    cursor_row_ = row;
    cursor_column_ = column;
  }
  void show_cursor(bool visible) override { cursor_visible_ = visible; }
  void set_cursor_shape(CursorShape shape) override { shape_ = shape; }

  void flush() override {
    int wanted = !cursor_visible_ ? 0 : shape_ == CursorShape::block ? 2 : 1;
    if (wanted != applied_cursor_) {
      curs_set(wanted);
      applied_cursor_ = wanted;
    }
    move(cursor_row_ - 1, cursor_column_ - 1);
    refresh();
  }

  void invalidate() override { clearok(curscr, TRUE); }

  void clear_all() override {
    attrset(A_NORMAL);
    erase();
    move(0, 0);
    refresh();
  }

  void bell() override { ::beep(); }

  InputEvent read_event() override {
    for (;;) {
      if (pending_ >= 0) {
        int code = pending_;
        pending_ = -1;
        return key(code);
      }
      wint_t ch = 0;
      int kind = read_key(ch);
      if (kind == KEY_CODE_YES) {
        int code = static_cast<int>(ch);
        if (code == KEY_RESIZE) {
          if (!big_enough()) wait_until_big_enough();
          return {InputEvent::Kind::resize, 0, 0, 0};
        }
        if (code == KEY_MOUSE) {
          InputEvent event;
          if (mouse_event(event)) return event;
          continue;
        }
        auto it = key_map_.find(code);
        if (it != key_map_.end()) return key(it->second);
        continue;  // a key the program has no code for
      }
      if (ch == 27) {
        InputEvent event;
        if (after_escape(event)) return event;
        continue;
      }
      if (ch == 127) return key(keys::Backspace);  // most terminals send DEL for Backspace
      if (ch < 128) return key(static_cast<int>(ch));
      // Characters beyond ASCII are not used by any field.
    }
  }

  void release() override {
    if (released_) return;
    released_ = true;
    restore_state.active = 0;
    if (mouse_) mousemask(0, nullptr);
    endwin();
    delscreen(screen_);
    if (open_console == this) open_console = nullptr;
  }

 private:
  struct Attribute {
    attr_t attrs = A_NORMAL;
    short pair = 0;
  };

  static InputEvent key(int code) { return {InputEvent::Kind::key, code, 0, 0}; }

  // Waits for the next key as wget_wch does and answers its kind, OK or KEY_CODE_YES. A read
  // that fails while waiting was either cut short by a signal (it is simply read again) or
  // found the terminal gone: closed, hung up, or failing read after read. A lost terminal ends
  // the run, so that a program whose hang-up signal is blocked or ignored cannot spin.
  int read_key(wint_t& ch) {
    for (;;) {
      errno = 0;
      const int kind = wget_wch(stdscr, &ch);
      if (kind != ERR) {
        failed_reads_ = 0;
        return kind;
      }
      if (errno == EINTR) continue;
      if (terminal_hung_up() || ++failed_reads_ >= kFailedReadsOfALostTerminal) end_with_lost_terminal();
    }
  }

  // A PC attribute as terminal attributes: colours with bright foregrounds from the 16-colour
  // range or as bold; without colours, reverse for a light background, underline for the
  // monochrome underline colour, bold for intensity.
  Attribute attribute(std::uint8_t pc, short pair) const {
    int fg = pc & 15, bg = (pc >> 4) & 7;
    Attribute a;
    if (pc & 0x80) a.attrs |= A_BLINK;
    if (colour_) {
      short fore = static_cast<short>(kCursesColour[static_cast<std::size_t>(fg & 7)] + (bright_ && (fg & 8) ? 8 : 0));
      if (!bright_ && (fg & 8)) a.attrs |= A_BOLD;
      init_pair(pair, fore, kCursesColour[static_cast<std::size_t>(bg)]);
      a.pair = pair;
    } else {
      if (bg != 0) a.attrs |= A_REVERSE;
      else if ((fg & 7) == 1) a.attrs |= A_UNDERLINE;
      if (fg & 8) a.attrs |= A_BOLD;
    }
    return a;
  }

  void map_keys() {
    const std::pair<int, int> standard[] = {
        {KEY_ENTER, keys::Enter}, {KEY_BTAB, keys::Tab}, {KEY_BACKSPACE, keys::Backspace},
        {KEY_LEFT, keys::Left}, {KEY_RIGHT, keys::Right}, {KEY_UP, keys::Up}, {KEY_DOWN, keys::Down},
        {KEY_IC, keys::Ins}, {KEY_DC, keys::Del}, {KEY_HOME, keys::Home}, {KEY_END, keys::End},
        {KEY_FIND, keys::Home}, {KEY_SELECT, keys::End}, {KEY_PPAGE, keys::PgUp}, {KEY_NPAGE, keys::PgDn},
        {KEY_F(11), keys::F11}, {KEY_F(12), keys::F12},
    };
    for (auto [curses, code] : standard) key_map_[curses] = code;
    for (int n = 0; n < 10; ++n) {
      key_map_[KEY_F(1 + n)] = keys::F1 + n;
      key_map_[KEY_F(25 + n)] = keys::CtrlF1 + n;  // xterm numbers Ctrl-F1 as F25
      key_map_[KEY_F(49 + n)] = keys::AltF1 + n;   // and Alt-F1 as F49
    }
    for (const Sequence& name : kExtendedNames) {
      const char* text = tigetstr(name.text);
      if (!text || text == reinterpret_cast<char*>(-1)) continue;
      int curses = key_defined(text);
      if (curses > 0) key_map_[curses] = name.code;
    }
    int next_private = KEY_MAX + 1;
    for (const Sequence& s : kXtermSequences) {
      int curses = key_defined(s.text);
      if (curses == 0 && define_key(s.text, next_private) == OK) key_map_[next_private++] = s.code;
      else if (curses > 0 && !key_map_.count(curses)) key_map_[curses] = s.code;
    }
  }

  // What follows an Esc at once: a letter or digit makes an Alt key (Alt-1 .. Alt-0 also stand
  // for F1 .. F10, for terminals that keep the function keys), a function key its Alt form; an
  // unknown escape sequence is read to its end and dropped; anything else, or nothing, leaves
  // the Esc on its own. False when nothing is to be delivered.
  bool after_escape(InputEvent& event) {
    wint_t next = 0;
    wtimeout(stdscr, 0);
    int kind = wget_wch(stdscr, &next);
    event = key(27);
    if (kind == ERR) {
      wtimeout(stdscr, -1);
      return true;
    }
    if (kind == KEY_CODE_YES) {
      wtimeout(stdscr, -1);
      int code = static_cast<int>(next);
      if (code >= KEY_F(1) && code <= KEY_F(10)) event = key(keys::AltF1 + code - KEY_F(1));
      else if (auto it = key_map_.find(code); it != key_map_.end()) pending_ = it->second;
      return true;
    }
    if (next == '[' || next == 'O') {
      bool dropped = drop_sequence(next == '[');
      wtimeout(stdscr, -1);
      if (dropped || next == '[') return false;
      event = key(keys::alt('o'));  // Esc O with nothing after it is Alt-O
      return true;
    }
    wtimeout(stdscr, -1);
    int c = static_cast<int>(next);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) event = key(keys::alt(static_cast<char>(c)));
    else if (c >= '1' && c <= '9') event = key(keys::F1 + c - '1');
    else if (c == '0') event = key(keys::F10);
    else if (c == '-') event = key(keys::AltMinus);
    else if (c == '=') event = key(keys::AltEquals);
    else if (c < 128) pending_ = c;
    return true;
  }

  // Reads the rest of an escape sequence the terminal entry does not know: up to a final byte
  // for "Esc [", one character for "Esc O". False when nothing followed.
  bool drop_sequence(bool csi) {
    wint_t c = 0;
    bool any = false;
    while (wget_wch(stdscr, &c) != ERR) {
      any = true;
      if (!csi || (c >= 0x40 && c <= 0x7e)) break;
    }
    return any;
  }

  bool mouse_event(InputEvent& event) {
    MEVENT m{};
    if (getmouse(&m) != OK) return false;
    int row = m.y + 1, column = m.x + 1;
    bool inside = row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
    if (m.bstate & BUTTON1_RELEASED) {
      button_down_ = false;
      event = {InputEvent::Kind::mouse_release, 0, row, column};
      return inside;
    }
    if (!inside) return false;
    if (m.bstate & BUTTON1_PRESSED) {
      button_down_ = true;
      last_row_ = row;
      last_column_ = column;
      event = {InputEvent::Kind::mouse_press, 0, row, column};
      return true;
    }
    if (m.bstate & BUTTON3_RELEASED) {
      event = {InputEvent::Kind::mouse_right_release, 0, row, column};
      return true;
    }
    if (m.bstate & BUTTON4_PRESSED) {
      event = {InputEvent::Kind::wheel_up, 0, row, column};
      return true;
    }
    if (m.bstate & kWheelDown) {
      event = {InputEvent::Kind::wheel_down, 0, row, column};
      return true;
    }
    if ((m.bstate & REPORT_MOUSE_POSITION) && button_down_ && (row != last_row_ || column != last_column_)) {
      last_row_ = row;
      last_column_ = column;
      event = {InputEvent::Kind::mouse_press, 0, row, column};
      return true;
    }
    return false;
  }

  static bool big_enough() { return COLS >= kColumns && LINES >= kRows; }

  // Says that the terminal is too small until it is enlarged; Esc ends the program with exit
  // status 1.
  void wait_until_big_enough() {
    for (;;) {
      attrset(A_NORMAL);
      erase();
      show_too_small();
      refresh();
      wint_t ch = 0;
      int kind = read_key(ch);
      if (kind == KEY_CODE_YES && ch == KEY_RESIZE && big_enough()) break;
      if (kind == OK && ch == 27) {
        release();
        std::fprintf(stderr, "The terminal is smaller than 80 columns by 24 rows.\n");
        std::exit(1);
      }
    }
    erase();
    clearok(curscr, TRUE);
  }

  // The too-small notice on one line, or on two where the terminal is narrower than the line
  // and has a second row.
  static void show_too_small() {
    const std::string line = std::string(kTooSmallFirst) + " " + kTooSmallSecond;
    if (COLS >= static_cast<int>(line.size()) || LINES < 2) {
      mvaddnstr(0, 0, line.c_str(), COLS);
    } else {
      mvaddnstr(0, 0, kTooSmallFirst, COLS);
      mvaddnstr(1, 0, kTooSmallSecond, COLS);
    }
  }

  SCREEN* screen_;
  bool utf8_;
  bool colour_ = false, bright_ = false, mouse_ = false;
  bool released_ = false;
  std::array<Attribute, 16> attrs_{};
  std::map<int, int> key_map_;
  int pending_ = -1;
  bool button_down_ = false;
  int last_row_ = 0, last_column_ = 0;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = false;
  CursorShape shape_ = CursorShape::underline;
  int applied_cursor_ = -1;
  int failed_reads_ = 0;
};

extern "C" void release_at_exit() {
  if (open_console) open_console->release();
}

}  // namespace

TerminalConsoleResult open_terminal_console() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return {nullptr, "TARVELIN runs in a terminal: standard input and output must both be one."};
  if (open_console) return {nullptr, "The terminal is already in use."};
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  tcgetattr(STDIN_FILENO, &restore_state.modes);
  restore_state.length = 0;
  const char* term = std::getenv("TERM");
  const std::string term_text = std::string("\"") + (term ? term : "") + "\"";
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) return {nullptr, "Unknown terminal type " + term_text + "."};
  set_term(screen);
  if (!has_cursor_addressing()) {
    endwin();
    delscreen(screen);
    tcsetattr(STDIN_FILENO, TCSANOW, &restore_state.modes);
    return {nullptr, "TARVELIN needs a full-screen terminal; " + term_text + " cannot place the cursor."};
  }
  auto console = std::make_unique<CursesConsole>(screen, utf8);
  open_console = console.get();
  static bool registered = false;
  if (!registered) registered = std::atexit(release_at_exit) == 0;
  return {std::move(console), {}};
}

}  // namespace tarvelin
