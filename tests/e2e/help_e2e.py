#!/usr/bin/env python3
"""End-to-end: F1 on the Settlement Date field shows that field's help topic in the help
viewer; Contents shows none of that topic's Prev, Next and Up buttons, and Back returns to
them; Esc returns to the field with the cursor where it was. F1 in the message box of a
Calculate with terms missing shows the topic on the checks, and Esc goes back to the box.

  help_e2e.py PROGRAM
"""
import sys

from tarvelin_session import TarvelinSession

with TarvelinSession(sys.argv[1]) as s:
    # Type 0, then the cursor stands on the Settlement Date field (row 4, its date at column 25).
    s.key("0", literal=True)
    s.expect(3, 4, "0 US Treasury Bill", "security type")
    s.wait_for(lambda: s.cursor()[0] == 4, "the cursor on the Settlement Date field")
    before = s.cursor()

    s.key("F1")
    s.expect(2, 3, "\u25c4Contents\u25ba", "Contents button")
    s.expect(2, 29, "\u25c4Prev\u25ba \u25c4Next\u25ba \u25c4Up\u25ba", "the topic's own buttons")
    s.expect(4, 3, "Settlement Date", "the Settlement Date topic's first line")
    s.expect(24, 2, "Home Top", "the viewer's key bar")

    # "c" selects Contents, Enter follows it, Back comes back to the field's topic.
    s.key("c", literal=True)
    s.key("Enter")
    s.expect(4, 3, "TARVELIN Help Contents", "the contents topic")
    s.expect(2, 29, " " * 18, "no Prev, Next or Up button on Contents")
    s.key("b", literal=True)
    s.key("Enter")
    s.expect(4, 3, "Settlement Date", "the field's topic again after Back")
    s.expect(2, 36, "\u25c4Next\u25ba", "its Next button again")

    s.key("Escape")
    s.expect(4, 2, "Settlement Date:", "the main screen again")
    if s.cursor() != before:
        s.fail(f"cursor at {s.cursor()} after help, was {before}")

    # Calculate with the maturity missing: the message box offers help on it.
    s.key("F6")
    s.wait_for(s.shows("You must enter values for the following field(s):"), "the checks' message")
    s.expect_in_row(24, "F1 Help  Enter Select", "the message box's key bar")
    s.key("F1")
    s.expect(4, 3, "Checks before a calculation", "the topic on the checks")
    s.key("Escape")
    s.wait_for(s.shows("You must enter values for the following field(s):"), "the message box again")
    s.key("Enter")
    s.wait_for(lambda: s.cursor() == before, "the cursor back on the Settlement Date")
    s.leave()
s.finish("help_e2e")
