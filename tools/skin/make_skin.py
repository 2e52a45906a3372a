#!/usr/bin/python3
"""Draws the eleven skin images (101..111) and the meter geometry they were drawn with.

    /usr/bin/python3 tools/skin/make_skin.py [--out DIR] [--preview FILE.png] [--needle K] [--hold K] [--lit]

Needs Debian's python3-cairo and python3-numpy, and the Liberation fonts (fonts-liberation2).
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import draw  # noqa: E402
import knobs  # noqa: E402
import meter  # noqa: E402
import panel  # noqa: E402
import switches  # noqa: E402
from layout import CONTROLS, DRAW_ORDER, GAIN_TEXT, PANEL_H, PANEL_W  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def render_all():
    images = {101: panel.render()}
    images.update(knobs.knob_images())
    images[104] = switches.selector()
    images.update(meter.needle_images())
    images[107] = switches.peak_led()
    images[108] = switches.vu_reference(images[101], CONTROLS["vu_ref"][0])
    images[109] = switches.toggle()
    images[110] = switches.slide()
    images[111] = switches.lamp_button()
    return images


def geometry_json():
    """One key per line, arrays kept on their line, so the file reads and diffs well."""
    fields = dict(meter.geometry())
    fields.update({"knob_frames": knobs.FRAMES,
                   "knob_angle_convention": "degrees counter-clockwise from the right",
                   "knob_first_angle_deg": knobs.pointer_angle(0),
                   "knob_last_angle_deg": knobs.pointer_angle(knobs.FRAMES - 1),
                   "knob_pointer_rgb": [round(c * 255) for c in knobs.POINTER]})
    lines = ["  %s: %s" % (json.dumps(k), json.dumps(v)) for k, v in fields.items()]
    return "{\n" + ",\n".join(lines) + "\n}\n"


def preview(images, path, needle, hold, lit):
    """The panel with every control at its default frame, as the editor lays it out."""
    surf, ctx = draw.surface(PANEL_W, PANEL_H, opaque=True)
    ctx.set_source_surface(images[101], 0, 0)
    ctx.paint()
    frames = {name: CONTROLS[name][3] for name in DRAW_ORDER}
    frames["vu_meter"] = needle
    frames["peak_led"] = 1 if lit else 0
    for name in DRAW_ORDER:
        (l, t, r, b), image, fh, _ = CONTROLS[name]
        if name == "vu_meter" and hold is not None:
            layers = [(106, hold), (105, needle)]
        else:
            layers = [(image, frames[name])]
        for img, k in layers:
            ctx.save()
            ctx.rectangle(l, t, r - l, b - t)
            ctx.clip()
            ctx.set_source_surface(images[img], l, t - k * fh)
            ctx.paint()
            ctx.restore()
    for (l, t, r, b) in GAIN_TEXT:
        draw.text(ctx, "0.00", (l + r) / 2.0, (t + b) / 2.0, 9, colour=(168 / 255.0,) * 3, engraved=False)
    draw.save(surf, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "resources", "skin"), help="output folder")
    ap.add_argument("--preview", help="also write the assembled panel to this PNG")
    ap.add_argument("--needle", type=int, default=0, help="needle frame shown in the preview (0..129)")
    ap.add_argument("--hold", type=int, default=None, help="hold needle frame shown in the preview")
    ap.add_argument("--lit", action="store_true", help="show the peak LED lit in the preview")
    args = ap.parse_args()
    for k in [args.needle] + ([args.hold] if args.hold is not None else []):
        if not 0 <= k < meter.FRAMES:
            ap.error("needle frames run from 0 to %d" % (meter.FRAMES - 1))

    images = render_all()
    os.makedirs(args.out, exist_ok=True)
    for ident, surf in sorted(images.items()):
        draw.save(surf, os.path.join(args.out, "%d.png" % ident))
    with open(os.path.join(args.out, "geometry.json"), "w") as f:
        f.write(geometry_json())
    if args.preview:
        preview(images, args.preview, args.needle, args.hold, args.lit)
    return 0


if __name__ == "__main__":
    sys.exit(main())
