#!/usr/bin/env python3
"""End-to-end journey of the calculator on a real terminal.

Starts the built program (BONDTYPE, TARVELIN.HLP and bond.dbd lie beside it) in a real terminal,
chooses a Treasury bill with its quick key, types the settlement and maturity dates, reads the
screen, leaves with Esc and Yes, and checks the exit status and that the terminal was cleared.

  calc_e2e.py PROGRAM
"""
import sys

from tarvelin_session import TarvelinSession

with TarvelinSession(sys.argv[1]) as s:
    s.expect_in_row(24, "F6 Calc", "the key bar of the main screen")
    s.key("0", literal=True)  # a Treasury bill, chosen without the list
    s.expect(3, 4, "0 US Treasury Bill", "the type's name")
    s.type_text("010292")
    s.key("Enter")
    s.type_text("040292")
    s.key("Enter")
    s.expect_in_row(4, "Settlement Date:       01-02-92", "the settlement date at column 25")
    s.expect_in_row(5, "Maturity Date:         04-02-92", "the maturity date at column 25")
    s.expect_in_row(10, "Yield Method:      SIA", "the type's yield method")
    s.leave()
s.finish("calc_e2e")
