"""Where every control sits on the 520 x 440 panel, and which strip frame it shows by default.

Rectangles are (left, top, right, bottom), right and bottom exclusive, in panel pixels.
"""

import math

PANEL_W, PANEL_H = 520, 440

# name: (rect, image id, frame height, default frame)
CONTROLS = {
    "input":   ((30, 67, 110, 147), 102, 80, 48),
    "output":  ((410, 67, 490, 147), 102, 80, 48),
    "rec_lo":  ((30, 220, 90, 280), 103, 60, 48),
    "rec_hi":  ((140, 220, 200, 280), 103, 60, 48),
    "rep_lo":  ((320, 220, 380, 280), 103, 60, 48),
    "rep_hi":  ((430, 220, 490, 280), 103, 60, 48),
    "hb_freq": ((30, 330, 90, 390), 103, 60, 0),
    "hb_strn": ((140, 330, 200, 390), 103, 60, 0),
    "hiss":    ((430, 330, 490, 390), 103, 60, 48),
    "eq_curve": ((240, 230, 280, 270), 104, 40, 1),
    "hb_attn": ((212, 317, 240, 401), 110, 84, 2),
    "hb_on":   ((94, 401, 134, 431), 109, 30, 1),
    "hiss_on": ((440, 401, 480, 431), 109, 30, 1),
    "anarchy": ((386, 188, 426, 218), 111, 30, 0),
    "vu_ref":  ((160, 5, 200, 35), 108, 30, 2),
    "vu_hold": ((240, 0, 280, 30), 109, 30, 0),
    "vu_path": ((320, 0, 360, 30), 109, 30, 1),
    "vu_meter": ((165, 62, 355, 152), 105, 90, 0),
    "peak_led": ((328, 71, 356, 99), 107, 28, 0),
}

# The two gain read-outs are drawn by the editor as grey text straight on the panel.
GAIN_TEXT = [(110, 149, 140, 161), (380, 149, 410, 161)]

# Order in which the editor adds its views (later ones are drawn over earlier ones).
DRAW_ORDER = ["input", "output", "rec_lo", "rec_hi", "rep_lo", "rep_hi", "hb_freq", "hb_strn", "hiss",
              "eq_curve", "hb_attn", "hb_on", "hiss_on", "anarchy", "vu_ref", "vu_hold", "vu_path",
              "vu_meter", "peak_led"]


def centre(name):
    l, t, r, b = CONTROLS[name][0]
    return (l + r) / 2.0, (t + b) / 2.0


def px(v, s):
    """A panel position or length in pixels at scale s, rounded to the nearest pixel (halves down), as
    the editor rounds its layout: a pixel then belongs to the control whose drawn rectangle holds it."""
    return int(math.ceil(v * s - 0.5))


def image_origin(name, s):
    """Where the editor puts the top left of a control's image at scale s, in panel units."""
    l, t, _, _ = CONTROLS[name][0]
    return px(l, s) / s, px(t, s) / s


def image_centre(name, s):
    """The centre of a control's image as the editor draws it at scale s, in panel units."""
    l, t, r, b = CONTROLS[name][0]
    return (px(l, s) + px(r - l, s) / 2.0) / s, (px(t, s) + px(b - t, s) / 2.0) / s
