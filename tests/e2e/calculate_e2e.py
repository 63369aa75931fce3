#!/usr/bin/env python3
"""End-to-end: the built program, run in a real terminal (tmux) with its files beside it, prices
a Treasury bill from real keystrokes, shows its extension figures and its return to a horizon
date, and is left with Esc and Yes: exit status 0 and the terminal cleared.

  calculate_e2e.py PROGRAM
"""
import os
import sys

from tarvelin_session import TarvelinSession

with TarvelinSession(sys.argv[1]) as s:
    if not os.path.exists(os.path.join(os.path.dirname(s.program), "BONDTYPE")):
        s.fail("BONDTYPE is not beside the program")

    # The Treasury bill: type 0 by its quick key, settled 2 January and maturing 2 April 1992,
    # quoted at a discount rate of 4 (the basis list opens on Discount for a value below 25).
    s.key("0", literal=True)
    s.expect(3, 4, "0 US Treasury Bill", "security type")
    s.type_text("010292")
    s.key("Enter")
    s.type_text("040292")
    s.key("Enter")
    s.type_text("4")
    s.key("Enter")
    s.wait_for(s.shows("Basis"), "the trade basis list")
    s.key("Enter")
    s.key("F6")
    s.expect(16, 1, "Dollar Price:", "label")
    s.expect(16, 17, "  98.9888889", "dollar price")
    s.expect(16, 31, "(31.64 32nds)", "price in 32nds")
    s.expect(17, 19, "    4.000%", "discount rate")
    s.expect(18, 21, "$  25.28", "value of one basis point")
    s.expect(19, 19, "    4.108%", "bond equivalent yield")
    s.expect(20, 19, "    4.041%", "CD equivalent yield")

    # Extension: one million face, par method DISCOUNT.
    s.key("F8")
    s.expect(13, 56, "EXTENSION", "extension title")
    s.type_text("1000")
    s.key("Enter")
    s.key("Enter")
    s.expect(16, 58, "$      989,888.89", "principal")
    s.expect(17, 58, "$       10,111.11", "discount earned at maturity")
    s.key("Escape")

    # Horizon: sold on 1 February 1992 at a discount rate of 4.
    s.key("F7")
    s.expect(19, 49, "YIELD TO A HORIZON DATE", "horizon title")
    s.type_text("020192")
    s.key("Enter")
    s.type_text("4")
    s.key("Enter")
    s.key("Enter")
    s.expect(22, 59, "    4.041% (Maturity)", "horizon return")
    s.key("Escape")

    # Leaving: Esc asks the question, Yes ends the program.
    s.leave()
s.finish("calculate_e2e")
