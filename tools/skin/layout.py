"""Where every control sits on the 520 x 440 panel, and which strip frame it shows by default.

Rectangles are (left, top, right, bottom), right and bottom exclusive, in panel pixels. The layout is
written once, in the editor's view table (editor/editor_layout.h, kViews): this module reads the
rectangles, images, frame heights and the order of the views from there, and each control's default
frame from the default of its parameter's row in parameters/parameter_table.h, so the art is drawn
where the editor puts its views.
"""

import math
import os
import re

PANEL_W, PANEL_H = 520, 440
PEAK_LED_SIZE = 28  # the LED's square; the editor takes it from the width of image 107

_REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The skin's names of the parameters' controls, by ParameterId.
_SKIN_NAMES = {
    "input": "input", "output": "output", "eqRecLo": "rec_lo", "eqRecHi": "rec_hi", "eqRepLo": "rep_lo",
    "eqRepHi": "rep_hi", "hbFreq": "hb_freq", "hbStrength": "hb_strn", "hissLevel": "hiss",
    "eqCurve": "eq_curve", "hbAttenuation": "hb_attn", "hbOn": "hb_on", "hissOn": "hiss_on",
    "anarchy": "anarchy", "vuRef": "vu_ref", "vuHold": "vu_hold", "vuPath": "vu_path",
}

# {Kind::k, tag, {l, t, r, b}, imageId, subPixmaps, frameHeight, positions}
_VIEW_ROW = re.compile(r"\{Kind::(\w+), (?:tagOf\(ParameterId::(\w+)\)|k\w+Tag|-1), \{([^}]*)\}, "
                       r"(\d+), (\d+), (\d+), (\d+)\}")
# continuous(Id::input, "Input", "dB", "input_gain", 0.5f, ...: the id and the normalised default.
_TABLE_ROW = re.compile(r'Id::(\w+),\s*"[^"]*",\s*"[^"]*",\s*"[^"]*",\s*([0-9.]+)f')


def _read(relative):
    with open(os.path.join(_REPO, relative)) as f:
        return f.read()


def _views():
    text = _read("editor/editor_layout.h")
    table = text[text.index("kViews{{"):]
    table = table[:table.index("}};")]
    return _VIEW_ROW.findall(table)


def _defaults():
    return {pid: float(value) for pid, value in _TABLE_ROW.findall(_read("parameters/parameter_table.h"))}


def _layout():
    defaults = _defaults()
    controls, order, gain_text = {}, [], []
    for kind, pid, rect, image, frames, frame_height, _ in _views():
        box = tuple(int(v) for v in rect.split(",")) if rect.strip() else None
        if kind == "gainText":
            gain_text.append(box)
            continue
        if kind == "vuMeter":
            name, frame = "vu_meter", 0
        elif kind == "peakLed":
            text = _read("editor/editor_layout.h")
            right = int(re.search(r"kPeakLedRight = (\d+);", text).group(1))
            top = int(re.search(r"kPeakLedTop = (\d+);", text).group(1))
            name, frame, frame_height = "peak_led", 0, PEAK_LED_SIZE
            box = (right - PEAK_LED_SIZE, top, right, top + PEAK_LED_SIZE)
        else:
            # The strip frame the control shows at its parameter's default, rounded to the nearest.
            name = _SKIN_NAMES[pid]
            frame = int(math.floor(defaults[pid] * (int(frames) - 1) + 0.5))
        controls[name] = (box, int(image), int(frame_height), frame)
        order.append(name)
    return controls, order, gain_text


# name: (rect, image id, frame height, default frame)
# DRAW_ORDER: the order in which the editor adds its views (later ones are drawn over earlier ones).
# GAIN_TEXT: the two gain read-outs, drawn by the editor as grey text straight on the panel.
CONTROLS, DRAW_ORDER, GAIN_TEXT = _layout()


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
