#!/usr/bin/env python3
"""End-to-end: F1 on the Settlement Date field shows that field's help topic in the help
viewer; a cross-reference is followed and Back returns; Esc returns to the field with the
cursor where it was.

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
    s.expect(4, 3, "Settlement Date", "the Settlement Date topic's first line")
    s.expect(24, 2, "Home Top", "the viewer's key bar")

    # "c" selects Contents, Enter follows it, Back comes back to the field's topic.
    s.key("c", literal=True)
    s.key("Enter")
    s.wait_for(lambda: "Settlement Date" not in s.cells(4, 3, 20), "the contents topic")
    s.key("b", literal=True)
    s.key("Enter")
    s.expect(4, 3, "Settlement Date", "the field's topic again after Back")

    s.key("Escape")
    s.expect(4, 2, "Settlement Date:", "the main screen again")
    if s.cursor() != before:
        s.fail(f"cursor at {s.cursor()} after help, was {before}")
    s.leave()
s.finish("help_e2e")
