#!/usr/bin/env python3
"""End-to-end journeys of a day's use of the calculator, from real key sequences and mouse
clicks in a real terminal (tmux):

- figures that follow their inputs: a bond priced with its extension and horizon areas open, its
  yield changed (every figure dims and row 12 says "F6 recalculates", nothing is recomputed),
  then F6, which brings the results and both areas up to date; a par of 1,500,000 thousands
  with every thousands separator;
- the keys and the mouse on the main screen: Esc in a list leaves the list only, Shift-Tab goes
  back, a click on a list entry chooses it, Enter on the last field wraps to the Security Type
  without opening its list and F6 calculates from there, a digit past the last decimal is
  refused, a minus typed first starts a new negative number.

  daily_use_e2e.py PROGRAM
"""
import re
import sys
import time

from tarvelin_session import TarvelinSession

DIM = "\033[90m"  # dark grey: the out-of-date palette on a terminal of 16 colours or more


def click(s, row, column):
    """A press and a release of the primary button on a cell, as an xterm reports them (SGR)."""
    for end in ("M", "m"):
        data = f"\033[<0;{column};{row}{end}".encode()
        s.tmux("send-keys", "-t", "e2e", "-H", *(f"{b:02x}" for b in data))
    time.sleep(0.15)  # the pause after a key


def coloured_row(s, row):
    """A row of the screen with its colour changes as escape sequences."""
    lines = s.tmux("capture-pane", "-p", "-e", "-t", "e2e").splitlines()
    return lines[row - 1] if row - 1 < len(lines) else ""


def dimmed(s, row, text):
    """True when the text on the row is written in the out-of-date palette."""
    line = coloured_row(s, row)
    at = line.find(text)
    return at >= 0 and line.rfind("\033[", 0, at) == line.rfind(DIM, 0, at)


def basis_list_open(s):
    """A predicate: the trade basis list stands open, its title on row 8 over columns 33 to 44."""
    return lambda: "Basis" in s.cells(8, 33, 12)


def type_bond(s):
    """A corporate bond of 30/360 (type 3), 1 April 2008 to 1 January 2018, coupon 5, at a
    yield of 4.5 (the basis list opens on Yield below 25); the cursor is left on Concession."""
    s.key("3", literal=True)
    s.expect(3, 4, "3 Agency, Corporate", "security type")
    for text in ("040108", "010118", "5", "4.5"):
        s.type_text(text)
        s.key("Enter")
    s.wait_for(basis_list_open(s), "the trade basis list")
    s.key("Enter")


def figures_follow_their_inputs(program):
    with TarvelinSession(program) as s:
        type_bond(s)
        s.key("F6")
        s.expect(16, 1, "Dollar Price:", "the results")
        price = s.cells(16, 15, 12)
        s.key("F8")
        s.type_text("1000")
        s.key("Enter")
        s.expect(14, 60, "    1,000.00000", "the par amount")
        s.wait_for(lambda: s.cells(15, 58, 1) == "$", "the principal")
        principal = s.cells(15, 58, 17)
        s.key("Escape")
        s.key("F7")
        s.type_text("010110")
        s.key("Enter")
        s.type_text("4.5")
        s.key("Enter")
        s.key("Enter")
        s.wait_for(lambda: "(Maturity)" in s.row(22), "the horizon return")
        horizon = s.cells(22, 59, 21)
        s.key("Escape")

        # A new yield: the figures stay as they were, dimmed, until F6.
        s.key("Up")
        s.type_text("6")
        s.key("Enter")
        s.key("Enter")
        s.expect(12, 1, "F6 recalculates", "the out-of-date mark")
        for row, text, what in ((16, price, "dollar price"), (15, principal, "principal"),
                                (22, horizon, "horizon return")):
            if not s.wait_for(lambda: dimmed(s, row, text), f"the {what} dimmed"):
                s.fail(f"row {row} as shown: {coloured_row(s, row)!r}")
        s.key("F6")
        s.wait_for(lambda: s.cells(12, 1, 15).strip() == "", "the mark gone after F6")
        if s.cells(16, 15, 12) == price:
            s.fail("the dollar price did not change with the yield")
        if dimmed(s, 16, s.cells(16, 15, 12)):
            s.fail("the new dollar price is still dimmed")
        new_principal, new_horizon = s.cells(15, 58, 17), s.cells(22, 59, 21)
        if new_principal == principal or new_horizon == horizon:
            s.fail(f"the areas kept their figures: {new_principal!r}, {new_horizon!r}")

        # What F8 and F7 compute afresh is what F6 showed.
        s.key("F8")
        s.key("Enter")
        s.expect(15, 58, new_principal, "the principal computed afresh")
        s.key("Escape")
        s.key("F7")
        for _ in range(3):
            s.key("Enter")
        s.expect(22, 59, new_horizon, "the horizon return computed afresh")
        s.key("Escape")

        # A par of 1,500,000 thousands, with every thousands separator.
        s.key("F8")
        s.type_text("1500000")
        s.key("Enter")
        s.expect(14, 60, "1,500,000.00000", "a large par amount")
        s.wait_for(lambda: re.fullmatch(r"\$\d,\d{3},\d{3},\d{3}\.\d\d", s.cells(15, 58, 17)),
                   "a principal of more than a billion with its separators")
        s.key("Escape")
        s.leave()
        return s.failures


def keys_and_mouse_on_the_main_screen(program):
    with TarvelinSession(program) as s:
        type_bond(s)  # on Concession
        # Shift-Tab goes back: to the trade basis, whose list opens; Esc leaves the list only.
        s.key("BTab")
        s.wait_for(basis_list_open(s), "the trade basis list after Shift-Tab")
        s.key("Escape")
        s.wait_for(lambda: not basis_list_open(s)(), "the list closed")
        if "Exit the TARVELIN?" in s.text():
            s.fail("Esc in the list asked to leave the program")
        s.expect(7, 34, "Yield     ", "the trade basis kept")
        s.expect_in_row(24, "F6 Calc", "the main key bar while the field waits")
        # Enter opens the list again; a click on an entry chooses it and moves on.
        s.key("Enter")
        s.wait_for(basis_list_open(s), "the list opened again")
        click(s, 10, 35)  # "price-32nd", the second entry of the list at rows 8 to 12
        s.expect(7, 34, "price-32nd", "the entry clicked")
        if s.cursor()[0] != 8:
            s.fail(f"the cursor is not on the Concession after the click: {s.cursor()}")
        # Back to the Coupon: Shift-Tab to the trade basis, whose list takes its highlighted
        # entry (Yield) with Tab and goes back, and Shift-Tab again. Digits past the coupon's
        # last decimal are refused.
        s.key("BTab")
        s.wait_for(basis_list_open(s), "the trade basis list")
        s.key("Tab")
        s.key("BTab")
        s.type_text("4.56789")
        s.key("Enter")
        s.expect(6, 19, "    4.567%", "the coupon keeps the digits that fit")
        # A minus typed first starts a new negative number (the trade value held 4.5).
        s.type_text("-1")
        s.key("Enter")
        s.expect(7, 19, "    -1.0000000", "a new negative trade value")
        s.wait_for(basis_list_open(s), "the trade basis list")
        s.key("Escape")  # the list closes; the field waits, and Shift-Tab goes back from it
        s.key("BTab")
        s.type_text("4.5")
        s.key("Enter")
        s.wait_for(basis_list_open(s), "the trade basis list")
        s.key("Enter")
        # A click on Coupons Per Year, the last field, opens its list; Enter there wraps to the
        # Security Type with its list closed, and F6 calculates from there.
        click(s, 11, 66)
        s.wait_for(s.shows("Cpn/Yr"), "the coupons list")
        s.key("Enter")
        s.wait_for(lambda: s.cursor() == (3, 4), "the cursor on the Security Type")
        if "Settlement Date:" not in s.row(4):
            s.fail("the type list opened after the wrap:\n" + s.text())
        s.key("F6")
        s.wait_for(s.shows("Dollar Price"), "F6 from the Security Type")
        s.leave()
        return s.failures


failures = figures_follow_their_inputs(sys.argv[1]) + keys_and_mouse_on_the_main_screen(sys.argv[1])
if failures:
    sys.exit(1)
print("daily_use_e2e: all checks passed")
