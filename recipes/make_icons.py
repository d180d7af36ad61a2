#!/usr/bin/env python3
"""Draws the recipe dialogs' icons as PNG files next to this script (run once; the PNGs are committed)."""
import math
import os
import sys

sys.dont_write_bytecode = True  # leaves no cache folder beside the committed icons
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources'))
from pngdraw import BLUE, CLEAR, GREEN, RED, WHITE, inside_polygon, near_segment, png_writer  # noqa: E402

DARK = (60, 60, 60, 255)
GREY = (120, 120, 120, 255)
png = png_writer(__file__)


def white_button(mark):
    """A white circular button with a dark rim and a mark drawn by mark(x, y) -> colour or None."""
    def pixels(x, y):
        r = math.hypot(x - 32, y - 32)
        if r > 30:
            return CLEAR
        if r > 27:
            return DARK
        return mark(x, y) or WHITE
    return pixels


png('arrows/white_up.png', white_button(lambda x, y: DARK if inside_polygon(x, y, [(32, 14), (50, 42), (14, 42)]) else None))
png('arrows/white_down.png', white_button(lambda x, y: DARK if inside_polygon(x, y, [(32, 50), (50, 22), (14, 22)]) else None))
png('misc/stop_1.png', white_button(lambda x, y: DARK if math.hypot(x - 32, y - 32) <= 9 else None))


def discs(arrow):
    """A stack of three grey discs with a coloured sign drawn by arrow(x, y) on top."""
    def pixels(x, y):
        mark = arrow(x, y)
        if mark:
            return mark
        for top in (14, 28, 42):
            if ((x - 26) / 20) ** 2 + ((y - top) / 7) ** 2 <= 1:
                return GREY if ((x - 26) / 18) ** 2 + ((y - top) / 5.5) ** 2 > 1 else (200, 200, 200, 255)
            if 6 <= x <= 46 and top <= y <= top + 8:
                return GREY
        return CLEAR
    return pixels


png('db/db_add.png', discs(lambda x, y: GREEN if near_segment(x, y, (50, 36), (50, 60), 7)
                           or near_segment(x, y, (38, 48), (62, 48), 7) else None))
png('db/db_remove.png', discs(lambda x, y: RED if near_segment(x, y, (38, 48), (62, 48), 7) else None))
png('db/db_commit.png', discs(lambda x, y: BLUE if inside_polygon(x, y, [(50, 32), (62, 46), (38, 46)])
                              or near_segment(x, y, (50, 44), (50, 62), 7) else None))
png('db/db_update.png', discs(lambda x, y: BLUE if inside_polygon(x, y, [(50, 62), (62, 48), (38, 48)])
                              or near_segment(x, y, (50, 32), (50, 50), 7) else None))
