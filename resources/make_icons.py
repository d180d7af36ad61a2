#!/usr/bin/env python3
"""Draws the panel's icons as PNG files next to this script (run once; the PNGs are committed)."""
import math
import sys

sys.dont_write_bytecode = True  # leaves no cache folder beside the committed icons
from pngdraw import BLUE, CLEAR, GREEN, RED, WHITE, inside_polygon, near_segment, png_writer  # noqa: E402

png = png_writer(__file__)


def disc(colour, mark):
    """A filled disc of the colour with a white mark drawn by mark(x, y)."""
    def pixels(x, y):
        if math.hypot(x - 32, y - 32) > 30:
            return CLEAR
        return WHITE if mark(x, y) else colour
    return pixels


def shape(colour, test):
    return lambda x, y: colour if test(x, y) else CLEAR


# Window icon: a green disc with a white scale pan (a bar on a post).
jadri = disc(GREEN, lambda x, y: near_segment(x, y, (16, 22), (48, 22), 6)
             or near_segment(x, y, (32, 22), (32, 46), 6) or near_segment(x, y, (22, 46), (42, 46), 6))
png('images/jadri.png', jadri)
png('misc/jadri.png', jadri)
# Help: the letter i on a blue disc.
png('misc/info.png', disc(BLUE, lambda x, y: math.hypot(x - 32, y - 17) <= 5
                          or near_segment(x, y, (32, 28), (32, 49), 8)))
# Sub-configuration buttons carry no picture.
png('images/empty.png', lambda x, y: CLEAR)
# Close: a white cross on a red disc.
png('misc/stop_3.png', disc(RED, lambda x, y: near_segment(x, y, (20, 20), (44, 44), 8)
                            or near_segment(x, y, (44, 20), (20, 44), 8)))
# Enter: a green return arrow.
png('misc/enter_button.png', shape(GREEN, lambda x, y: near_segment(x, y, (50, 12), (50, 38), 8)
                                   or near_segment(x, y, (50, 38), (24, 38), 8)
                                   or inside_polygon(x, y, [(8, 38), (26, 22), (26, 54)])))
# Cursor arrows: white triangles with a dark rim, readable on light and dark buttons.
for name, points in (('arrows/white_left.png', [(12, 32), (50, 10), (50, 54)]),
                     ('arrows/white_right.png', [(52, 32), (14, 10), (14, 54)])):
    def arrow(x, y, points=points):
        if inside_polygon(x, y, points):
            return WHITE if all(not near_segment(x, y, a, b, 4)
                                for a, b in zip(points, points[1:] + points[:1])) else (60, 60, 60, 255)
        return CLEAR
    png(name, arrow)
# Confirm: a green check mark.
png('misc/checked_v.png', shape(GREEN, lambda x, y: near_segment(x, y, (12, 34), (26, 48), 9)
                                or near_segment(x, y, (26, 48), (52, 16), 9)))
# Settings: a grey gear, eight teeth round a ring.
GREY = (90, 90, 90, 255)


def gear(x, y):
    r = math.hypot(x - 32, y - 32)
    tooth = math.cos(8 * math.atan2(y - 32, x - 32)) > 0.3
    return GREY if 9 <= r <= (29 if tooth else 22) else CLEAR


png('misc/settings_1.png', gear)

# Main window: indicator discs, and the 32 x 32 icons of its buttons.
png('images/signal_bad.png', disc(RED, lambda x, y: False), 100)
png('images/signal_good.png', disc(GREEN, lambda x, y: False), 100)
png('images/up_1.png', shape(GREY, lambda x, y: inside_polygon(x, y, [(32, 10), (56, 50), (8, 50)])), 32)
png('images/down_1.png', shape(GREY, lambda x, y: inside_polygon(x, y, [(32, 54), (56, 14), (8, 14)])), 32)
png('images/shift_left.png', shape(BLUE, lambda x, y: inside_polygon(x, y, [(8, 32), (30, 10), (30, 54)])
                                   or near_segment(x, y, (28, 32), (56, 32), 12)), 32)
png('images/play.png', shape(GREEN, lambda x, y: inside_polygon(x, y, [(16, 8), (56, 32), (16, 56)])), 32)
png('images/stop.png', shape(RED, lambda x, y: 12 <= x <= 52 and 12 <= y <= 52), 32)
png('images/exit.png', disc(RED, lambda x, y: near_segment(x, y, (20, 20), (44, 44), 8)
                            or near_segment(x, y, (44, 20), (20, 44), 8)), 32)
png('images/check.png', shape(GREEN, lambda x, y: near_segment(x, y, (12, 34), (26, 48), 9)
                              or near_segment(x, y, (26, 48), (52, 16), 9)), 32)
# The unchecked box: an empty grey frame where the check mark would stand.
png('images/unchecked.png', shape(GREY, lambda x, y: 6 <= x <= 58 and 6 <= y <= 58
                                  and not (12 <= x <= 52 and 12 <= y <= 52)), 32)
png('images/settings.png', gear, 32)
# Pen: a slanted blue bar with a dark tip.
png('images/pen.png', lambda x, y: (GREY if near_segment(x, y, (14, 50), (20, 44), 8) else BLUE)
    if near_segment(x, y, (14, 50), (50, 14), 10) else CLEAR, 32)
# User: a head over shoulders.
png('images/user.png', shape(BLUE, lambda x, y: math.hypot(x - 32, y - 22) <= 12
                             or (y >= 40 and math.hypot(x - 32, y - 62) <= 24)), 32)
# Add and delete of the user list: a white plus on a green disc, a white minus on a red one.
png('images/add_1.png', disc(GREEN, lambda x, y: near_segment(x, y, (16, 32), (48, 32), 9)
                             or near_segment(x, y, (32, 16), (32, 48), 9)), 32)
png('images/delete_1.png', disc(RED, lambda x, y: near_segment(x, y, (16, 32), (48, 32), 9)), 32)
# Statistics of the reports' page buttons: three blue bars of rising height.
png('images/statistics.png', shape(BLUE, lambda x, y: y <= 56 and any(
    left <= x <= left + 12 and y >= top for left, top in ((8, 36), (26, 22), (44, 8)))), 32)

# The recipe dialogs: white round buttons (scroll arrows, close) and database stacks.
DARK = (60, 60, 60, 255)
DISC_GREY = (120, 120, 120, 255)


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
                return DISC_GREY if ((x - 26) / 18) ** 2 + ((y - top) / 5.5) ** 2 > 1 else (200, 200, 200, 255)
            if 6 <= x <= 46 and top <= y <= top + 8:
                return DISC_GREY
        return CLEAR
    return pixels


png('db/db_add.png', discs(lambda x, y: GREEN if near_segment(x, y, (50, 36), (50, 60), 7)
                           or near_segment(x, y, (38, 48), (62, 48), 7) else None))
png('db/db_remove.png', discs(lambda x, y: RED if near_segment(x, y, (38, 48), (62, 48), 7) else None))
png('db/db_commit.png', discs(lambda x, y: BLUE if inside_polygon(x, y, [(50, 32), (62, 46), (38, 46)])
                              or near_segment(x, y, (50, 44), (50, 62), 7) else None))
png('db/db_update.png', discs(lambda x, y: BLUE if inside_polygon(x, y, [(50, 62), (62, 48), (38, 48)])
                              or near_segment(x, y, (50, 32), (50, 50), 7) else None))
