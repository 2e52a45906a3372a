#!/usr/bin/python3
"""Draws the eleven skin images (101..111) at every screen scale and the meter geometry they were drawn with.

    /usr/bin/python3 tools/skin/make_skin.py [--out DIR] [--preview FILE.png] [--preview-scale S]
                                             [--needle K] [--hold K] [--lit]

The 1x images go to DIR (resources/skin), those of scale S to DIR/xS (x1.25, x1.5, x1.75, x2): the
same images with the same strips, each drawn for its scale, every position and length rounded to whole
pixels as the editor rounds the layout.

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
from layout import CONTROLS, DRAW_ORDER, GAIN_TEXT, PANEL_H, PANEL_W, px  # noqa: E402

# The screen scales the editor draws at, and the folder of each one's images.
SCALES = {1: "", 1.25: "x1.25", 1.5: "x1.5", 1.75: "x1.75", 2: "x2"}

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def render_all(s=1):
    images = {101: panel.render(s)}
    images.update(knobs.knob_images(s))
    images[104] = switches.selector(s)
    images.update(meter.needle_images(s))
    images[107] = switches.peak_led(s)
    images[108] = switches.vu_reference(images[101], CONTROLS["vu_ref"][0], s)
    images[109] = switches.toggle(s)
    images[110] = switches.slide(s)
    images[111] = switches.lamp_button(s)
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


def preview(images, path, needle, hold, lit, s):
    """The panel with every control at its default frame, as the editor lays it out at scale s."""
    surf, ctx = draw.surface(px(PANEL_W, s), px(PANEL_H, s), opaque=True)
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
            ctx.rectangle(px(l, s), px(t, s), px(r, s) - px(l, s), px(b, s) - px(t, s))
            ctx.clip()
            ctx.set_source_surface(images[img], px(l, s), px(t, s) - k * px(fh, s))
            ctx.paint()
            ctx.restore()
    ctx.scale(s, s)
    for (l, t, r, b) in GAIN_TEXT:
        draw.text(ctx, "0.00", (l + r) / 2.0, (t + b) / 2.0, 9, colour=(168 / 255.0,) * 3, engraved=False)
    draw.save(surf, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(REPO, "resources", "skin"), help="output folder")
    ap.add_argument("--preview", help="also write the assembled panel to this PNG")
    ap.add_argument("--preview-scale", type=float, default=1, choices=sorted(SCALES), help="scale of the preview")
    ap.add_argument("--needle", type=int, default=0, help="needle frame shown in the preview (0..129)")
    ap.add_argument("--hold", type=int, default=None, help="hold needle frame shown in the preview")
    ap.add_argument("--lit", action="store_true", help="show the peak LED lit in the preview")
    args = ap.parse_args()
    for k in [args.needle] + ([args.hold] if args.hold is not None else []):
        if not 0 <= k < meter.FRAMES:
            ap.error("needle frames run from 0 to %d" % (meter.FRAMES - 1))

    for s, folder in SCALES.items():
        images = render_all(s)
        out = os.path.join(args.out, folder)
        os.makedirs(out, exist_ok=True)
        for ident, surf in sorted(images.items()):
            draw.save(surf, os.path.join(out, "%d.png" % ident))
        if args.preview and s == args.preview_scale:
            preview(images, args.preview, args.needle, args.hold, args.lit, s)
    with open(os.path.join(args.out, "geometry.json"), "w") as f:
        f.write(geometry_json())
    return 0


if __name__ == "__main__":
    sys.exit(main())
