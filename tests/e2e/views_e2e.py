#!/usr/bin/env python3
"""End-to-end: the built program in a real terminal (tmux) prices a coupon bond with an odd first
coupon, opens the working view with Alt-W, scrolls it with the mouse wheel and to its end, goes
back with Esc to the main screen as it was, opens the convention grid with Alt-G, shows a cell's
working with Enter, goes back twice with Esc and is left with Esc and Yes.

  views_e2e.py PROGRAM
"""
import sys

from tarvelin_session import TarvelinSession

# The wheel turned down over row 10, column 10, as xterm reports it (SGR mouse mode).
WHEEL_DOWN = "\x1b[<65;10;10M"

with TarvelinSession(sys.argv[1]) as s:
    # Type 1, settled 11 November 2008, maturing 1 March 2021, coupon 7.85, at a yield of 6.25,
    # issued 15 October 2008 with its first coupon on 1 March 2009.
    s.key("1", literal=True)
    for text in ("111108", "030121", "7.85", "6.25"):
        s.type_text(text)
        s.key("Enter")
    s.wait_for(s.shows("Basis"), "the trade basis list")
    s.key("Y", literal=True)
    s.key("Enter")
    s.key("Enter")  # the concession
    for text in ("101508", "030109"):
        s.type_text(text)
        s.key("Enter")
    s.key("F6")
    s.expect(16, 1, "Dollar Price:  113.5977170", "the dollar price")
    s.expect(23, 1, "Alt-W: how it was worked   Alt-G: under every convention", "the views' keys")
    main_screen = s.screen()

    s.key("M-w")
    s.expect(1, 2, "How the figures were made   lines 1-22 of 88", "the working view")
    s.key(WHEEL_DOWN, literal=True)
    s.expect(1, 2, "How the figures were made   lines 4-25 of 88", "a turn of the wheel")
    s.key("End")
    s.expect(1, 2, "How the figures were made   lines 67-88 of 88", "the end of the view")
    s.wait_for(s.shows("Sum of present values (price with accrued)         114.1832147116"),
               "the sum of the present values")
    s.wait_for(s.shows("Dollar Price shown                                 113.5977170000"),
               "the dollar price at the end of the sums")
    s.wait_for(s.shows("Final residual f ="), "the solver's last line")
    s.key("Escape")
    s.wait_for(lambda: s.screen() == main_screen, "the main screen as it was")

    s.key("M-g")
    s.expect(1, 2, "The same trade under every convention: the price at the quoted yield", "the grid")
    s.expect(11, 1, " SIA             113.5977170     113.5988000", "the SIA row")
    s.expect(12, 1, "                         own      +0.0010830", "the own cell and a difference")
    s.key("Right")
    s.key("Enter")
    s.expect(1, 2, "How the figures were made: SIA, Act/360, Round", "the working of a cell")
    s.key("Escape")
    s.expect(1, 2, "The same trade under every convention", "back in the grid")
    s.key("Escape")
    s.wait_for(lambda: s.screen() == main_screen, "the main screen as it was")

    s.leave()

s.finish("views_e2e")
