#pragma once
// Key codes and the keyboard layer. Every key press reaches the program as one code: printable
// characters as their ASCII codes (32 to 126, and 127 for DEL), every other key as a code from
// 257 on (the `keys` constants below). `get_key` delivers queued codes first, then reads the
// console; while it waits it brings the screen up to date and turns mouse events into codes.
// The queue and `last_key` belong to the toolkit's one state; `init_w` empties them.

#include <string>

namespace tarvelin {

namespace keys {
inline constexpr int Enter = 257;  // also Ctrl-J
inline constexpr int Tab = 258;
inline constexpr int Esc = 259;
inline constexpr int Backspace = 260;
inline constexpr int ShiftTab = 261;
inline constexpr int Left = 262;
inline constexpr int Right = 263;
inline constexpr int Up = 264;
inline constexpr int Down = 265;
inline constexpr int Ins = 266;
inline constexpr int Del = 267;
inline constexpr int Home = 268;
inline constexpr int End = 269;
inline constexpr int PgUp = 270;
inline constexpr int PgDn = 271;
inline constexpr int F1 = 272;
inline constexpr int F2 = 273;
inline constexpr int F3 = 274;
inline constexpr int F4 = 275;
inline constexpr int F5 = 276;
inline constexpr int F6 = 277;
inline constexpr int F7 = 278;
inline constexpr int F8 = 279;
inline constexpr int F9 = 280;
inline constexpr int F10 = 281;
inline constexpr int F11 = 282;
inline constexpr int F12 = 283;
inline constexpr int F13 = 284;     // 284 .. 291: no key; named F13 .. F20
inline constexpr int AltF1 = 292;   // Alt-F1 .. Alt-F10 are 292 .. 301
inline constexpr int CtrlF1 = 302;  // Ctrl-F1 .. Ctrl-F10 are 302 .. 311
inline constexpr int AltA = 312;    // Alt-A .. Alt-Z are 312 .. 337
inline constexpr int Alt1 = 338;    // Alt-1 .. Alt-9, Alt-0 are 338 .. 347
inline constexpr int Alt0 = 347;
inline constexpr int AltMinus = 348;
inline constexpr int AltEquals = 349;
inline constexpr int CtrlLeft = 350;
inline constexpr int CtrlRight = 351;
inline constexpr int CtrlPrtSc = 352;
inline constexpr int CtrlEnd = 353;
inline constexpr int CtrlHome = 354;
inline constexpr int CtrlPgDn = 355;
inline constexpr int CtrlPgUp = 356;
inline constexpr int CtrlA = 357;  // Ctrl-A .. Ctrl-Z are 357 .. 382 (those not named above)
inline constexpr int MPress = 383;    // mouse: primary button pressed
inline constexpr int MEsc = 384;      // no key
inline constexpr int MRelease = 385;  // mouse: primary button released
inline constexpr int WheelUp = 386;   // mouse wheel turned up, while a piece takes the wheel (mouse.h)
inline constexpr int WheelDown = 387; // mouse wheel turned down

// F1 .. F10 by number. Requires: 1 <= n <= 10.
constexpr int f(int n) { return F1 + n - 1; }
// Alt with a letter (either case). Requires: an ASCII letter.
constexpr int alt(char letter) { return AltA + ((letter | 0x20) - 'a'); }
// Ctrl with a letter (either case). Requires: an ASCII letter.
constexpr int ctrl(char letter) { return CtrlA + ((letter | 0x20) - 'a'); }
}  // namespace keys

// The key that ended the last field, question, menu or list. Pieces store it; form code reads it.
// A name for the toolkit state's member (`init_w` sets it to 0).
extern int& last_key;

// Returns the next key code: the first queued code if any; otherwise reads the console, first
// bringing the screen up to date. Ctrl-C and a terminal resize are not returned: they repaint
// the whole screen and the reading starts again. Mouse events give keys::MPress, keys::MRelease
// and, for the secondary button's release, keys::Esc; they may queue codes first (mouse.h).
// Requires: `init_w` has run.
int get_key();

// Appends a code to the key queue; `get_key` delivers it before reading the console.
void push_key(int code);

// Empties the key queue (used when the toolkit is set up afresh).
void clear_key_queue();

// The key's name as the key bar and help texts show it ("Enter", "F1", "AltX", "Space" for the
// blank; the arrows are the display characters 27, 26, 24 and 25). Empty for codes without one.
std::string key_name(int code);

// Sounds the console bell. Does nothing before `init_w`.
void beep();

}  // namespace tarvelin
