#!/usr/bin/env python3
"""End-to-end journey of a call schedule on a real terminal.

Runs the built program in a fresh temporary folder: types a 6 % Treasury bond at a price of
104, opens the schedule area with Alt-S, enters three calls out of date order,
leaves the area, calculates, opens the results view with Alt-Y and reads the yield to worst,
saves the security (agreeing to create the database), leaves, starts again, loads it by its
Security ID and sees the same three calls in the schedule area again.

  schedule_e2e.py PROGRAM
"""
import sys

from tarvelin_session import TarvelinSession

CALLS = (("011527", "101"), ("011525", "103"), ("011526", "102"))
SHOWN = ("  1  Call  01-15-25   103.0000000", "  2  Call  01-15-26   102.0000000",
         "  3  Call  01-15-27   101.0000000")


def alt(s, letter):
    s.key("M-" + letter)  # Esc and the letter at once, as a terminal sends Alt


def type_bond(s):
    s.key("1", literal=True)
    s.wait_for(s.shows("1 US Treas"), "the security type")
    for text in ("011520", "011535", "6", "104"):
        s.type_text(text)
        s.key("Enter")
    s.wait_for(s.shows("Basis"), "the trade basis list")
    s.key("Enter")  # Price-deci


def enter_calls(s):
    alt(s, "s")
    s.wait_for(s.shows("CALL AND PUT SCHEDULE"), "the schedule area")
    for date, price in CALLS:
        s.key("F3")
        s.wait_for(s.shows("Kind"), "the kind list")
        s.key("Enter")  # Call
        s.type_text(date)
        s.key("Enter")
        s.type_text(price)
        s.key("Enter")
    s.wait_for(s.shows("3 of 40 rows"), "three rows")
    for row, text in enumerate(SHOWN, start=14):
        s.expect(row, 2, text, "the schedule row")
    s.key("Escape")
    s.wait_for(lambda: "CALL AND PUT SCHEDULE" not in s.text(), "the main screen again")


def read_yield_to_worst(s):
    s.key("F6")
    s.wait_for(s.shows("Dollar Price:"), "the results of Calculate")
    alt(s, "y")
    if s.wait_for(s.shows("Yield to worst:"), "the results view"):
        s.expect(12, 2, "Yield to worst:     5.425% to 01-15-27", "the yield to worst")
        s.expect_in_row(16, "Workout", "the workout mark on the third call")
    s.key("Escape")
    s.wait_for(lambda: "Yield to worst" not in s.text(), "the main screen again")


def save(s):
    s.key("F2")
    if s.wait_for(s.shows("does not exist.  Create it?"), "the question before a new database"):
        s.key("y", literal=True)
    s.type_text("CALL25")
    s.key("Enter")
    s.type_text("Callable 6s of 2035")
    s.key("Enter")
    s.wait_for(lambda: " Del" in s.row(24), "the key bar of a stored security")


def load_and_look(s):
    s.key("1", literal=True)
    s.wait_for(s.shows("1 US Treas"), "the security type")
    s.key("F5")
    if s.wait_for(s.shows("Key Selection"), "the key selection list"):
        s.key("Enter")  # by Security ID
        s.type_text("CALL25")
        s.key("Enter")
    s.wait_for(lambda: "CALL25" in s.row(11), "the loaded security")
    alt(s, "s")
    if s.wait_for(s.shows("3 of 40 rows"), "the stored schedule"):
        for row, text in enumerate(SHOWN, start=14):
            s.expect(row, 2, text, "the stored schedule row")
    s.key("Escape")
    s.wait_for(lambda: "CALL AND PUT SCHEDULE" not in s.text(), "the main screen again")


with TarvelinSession(sys.argv[1]) as s:
    type_bond(s)
    enter_calls(s)
    read_yield_to_worst(s)
    save(s)
    s.leave()
    s.restart()
    load_and_look(s)
    s.leave()
s.finish("schedule_e2e")
