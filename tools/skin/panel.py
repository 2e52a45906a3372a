"""Image 101: the enamel panel with its legends, knob scales, meter face and name plate."""

import math

import cairo

import draw
import knobs
import meter
from layout import CONTROLS, GAIN_TEXT, PANEL_H, PANEL_W, centre, image_centre, image_origin, px

LEGEND = 8.0
LEGEND_SPACING = 0.7


def _knob_scale(ctx, name, size, ticks, labels, major_every, s):
    """Ticks over the 270 degree sweep and numbers at chosen values (value 0 at the lower left), around
    the knob's image where the editor draws it at scale s."""
    cx, cy = image_centre(name, s)
    r0 = knobs.skirt_radius(size) + 3.0
    big = size == 80
    for i in range(ticks):
        v = i / (ticks - 1)
        a = math.radians(225.0 - 270.0 * v)
        major = i % major_every == 0
        r1 = r0 + (6.0 if major else 3.5) * (1.0 if big else 0.8)
        ctx.set_line_width(1.4 if major else 1.0)
        ctx.set_source_rgba(*draw.INK_CREAM, 0.95 if major else 0.7)
        ctx.move_to(cx + math.cos(a) * r0, cy - math.sin(a) * r0)
        ctx.line_to(cx + math.cos(a) * r1, cy - math.sin(a) * r1)
        ctx.stroke()
    lr = r0 + (14.0 if big else 11.5)
    for v, label in labels:
        a = math.radians(225.0 - 270.0 * v)
        x, y = cx + math.cos(a) * lr, cy - math.sin(a) * lr
        draw.text(ctx, label, x, y, 7.2 if big else 6.8, colour=draw.INK_DIM, bold=False, engraved=True)


def _legend(ctx, s, x, y, align="centre", size=LEGEND):
    draw.text(ctx, s, x, y, size, bold=True, align=align, spacing=LEGEND_SPACING)


def _header(ctx, s, x0, x1, y):
    w = draw.text(ctx, s, (x0 + x1) / 2.0, y, 6.5, colour=draw.INK_DIM, bold=True, spacing=1.8)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*draw.INK_DIM, 0.6)
    mid = (x0 + x1) / 2.0
    for a, b in ((x0, mid - w / 2 - 5), (mid + w / 2 + 5, x1)):
        ctx.move_to(a, y + 0.5)
        ctx.line_to(b, y + 0.5)
    ctx.stroke()


def _meter_bezel(ctx, s):
    l, t, r, b = CONTROLS["vu_meter"][0]
    draw.round_rect(ctx, l - 9 + 1, t - 9 + 2, r - l + 18, b - t + 18, 7)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    draw.round_rect(ctx, l - 9, t - 9, r - l + 18, b - t + 18, 7)
    ctx.set_source(draw.linear(l, t - 9, r, b + 9, [(0, (0.90, 0.90, 0.88, 1)), (0.45, (0.55, 0.55, 0.54, 1)),
                                                     (1, (0.25, 0.25, 0.25, 1))]))
    ctx.fill()
    draw.round_rect(ctx, l - 6, t - 6, r - l + 12, b - t + 12, 5)
    ctx.set_source(draw.linear(0, t - 6, 0, b + 6, [(0, (0.05, 0.05, 0.05, 1)), (1, (0.18, 0.18, 0.18, 1))]))
    ctx.fill()
    # The face where the editor draws the needle strip, so the needle meets its marks at every scale.
    meter.draw_face(ctx, *image_origin("vu_meter", s), s=s)
    # Inner shadow where the window meets its frame.
    ctx.save()
    ctx.rectangle(l, t, r - l, b - t)
    ctx.clip()
    ctx.rectangle(l, t, r - l, b - t)
    ctx.set_line_width(3.0)
    ctx.set_source_rgba(0, 0, 0, 0.28)
    ctx.stroke()
    ctx.restore()


def _gain_windows(ctx):
    for l, t, r, b in GAIN_TEXT:
        draw.round_rect(ctx, l - 3, t - 3, r - l + 6, b - t + 6, 2.5)
        ctx.set_source(draw.linear(0, t - 3, 0, b + 3, [(0, (0, 0, 0, 0.55)), (1, (1, 1, 1, 0.10))]))
        ctx.fill()
        draw.round_rect(ctx, l - 2, t - 2, r - l + 4, b - t + 4, 2)
        ctx.set_source_rgb(0.055, 0.058, 0.060)
        ctx.fill()
        draw.text(ctx, "dB", (l + r) / 2.0, b + 7.5, 6.0, colour=draw.INK_DIM, bold=True, spacing=0.6)


def _name_plate(ctx, s):
    x, y, w, h = 262, 306, 152, 124
    draw.round_rect(ctx, x + 1, y + 2, w, h, 5)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    plate = draw.array_surface(draw.brushed_metal(px(w, s), px(h, s), seed=5, base=0.70, depth=0.05,
                                                  streak=px(12, s)))
    draw.round_rect(ctx, x, y, w, h, 5)
    ctx.save()
    ctx.clip()
    draw.paint_pixels(ctx, plate, x, y, s)
    ctx.restore()
    draw.round_rect(ctx, x + 0.5, y + 0.5, w - 1, h - 1, 5)
    ctx.set_line_width(1.0)
    ctx.set_source(draw.linear(x, y, x + w, y + h, [(0, (1, 1, 1, 0.7)), (1, (0, 0, 0, 0.5))]))
    ctx.stroke()
    for sx, sy in ((x + 9, y + 9), (x + w - 9, y + 9), (x + 9, y + h - 9), (x + w - 9, y + h - 9)):
        draw.screw(ctx, sx, sy, 3.4, slot_angle=0.3 + sx * 0.05)
    dark = (0.12, 0.12, 0.13)
    mid = x + w / 2.0

    def etched(s, ty, size, **kw):
        draw.text(ctx, s, mid, ty + 0.8, size, colour=(1, 1, 1), engraved=False, alpha=0.45, **kw)
        draw.text(ctx, s, mid, ty, size, colour=dark, engraved=False, **kw)
    etched("Ferrox", y + 36, 27, bold=True, italic=True, family=draw.FONT_SERIF)
    etched("KT27-G", y + 62, 13, bold=True, spacing=3.0)
    ctx.set_line_width(0.8)
    ctx.set_source_rgba(*dark, 0.7)
    ctx.move_to(x + 24, y + 75.5)
    ctx.line_to(x + w - 24, y + 75.5)
    ctx.stroke()
    etched("TAPE RECORDER", y + 85, 6.5, bold=True, spacing=2.2)
    etched("Mossgate Lab", y + 104, 10, italic=True, family=draw.FONT_SERIF)


def _edge(ctx):
    ctx.rectangle(0.5, 0.5, PANEL_W - 1, PANEL_H - 1)
    ctx.set_line_width(1.0)
    ctx.set_source_rgba(1, 1, 1, 0.16)
    ctx.stroke()
    ctx.rectangle(1.5, 1.5, PANEL_W - 3, PANEL_H - 3)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.stroke()


def render(s=1):
    """The panel at scale s: px(PANEL_W, s) x px(PANEL_H, s) pixels, drawn in panel units."""
    surf, ctx = draw.surface(px(PANEL_W, s), px(PANEL_H, s), opaque=True)
    grain = draw.enamel(px(PANEL_W, s), px(PANEL_H, s), seed=3, grain_radius=max(1, round(s)))
    ctx.set_source_surface(draw.array_surface(grain), 0, 0)
    ctx.paint()
    ctx.scale(s, s)
    _edge(ctx)
    for x, y in ((12, 12), (PANEL_W - 12, 12), (12, PANEL_H - 12), (PANEL_W - 12, PANEL_H - 12)):
        draw.screw(ctx, x, y, 5.0, slot_angle=0.4 + 0.3 * x / PANEL_W + 0.2 * y / PANEL_H)

    _meter_bezel(ctx, s)
    _gain_windows(ctx)

    # Gain knobs.
    gain = [(0.0, "-24"), (0.25, "-12"), (0.5, "0"), (0.75, "+12"), (1.0, "+24")]
    for name, label in (("input", "INPUT"), ("output", "OUTPUT")):
        _knob_scale(ctx, name, 80, 13, gain, 3, s)
        _legend(ctx, label, centre(name)[0], 44, size=9.0)

    # Equaliser.
    lo = [(0.0, "-10"), (0.25, "-5"), (0.5, "0"), (0.75, "+5"), (1.0, "+10")]
    hi = [(0.0, "-14"), (0.25, "-7"), (0.5, "0"), (0.75, "+7"), (1.0, "+14")]
    _header(ctx, "RECORD", 30, 200, 180)
    _header(ctx, "REPRODUCE", 320, 490, 180)
    for name, label, scale in (("rec_lo", "REC LO", lo), ("rec_hi", "REC HI", hi),
                               ("rep_lo", "REP LO", lo), ("rep_hi", "REP HI", hi)):
        _knob_scale(ctx, name, 60, 11, scale, 5 if scale is lo else 5, s)
        _legend(ctx, label, centre(name)[0], 201)
    cx, cy = centre("eq_curve")
    _legend(ctx, "NAB", cx - 22, cy, align="right", size=7.5)
    _legend(ctx, "IEC", cx, cy - 25, size=7.5)
    _legend(ctx, "AES", cx + 22, cy, align="left", size=7.5)
    draw.text(ctx, "CURVE", cx, cy + 29, 6.5, colour=draw.INK_DIM, bold=True, spacing=1.8)
    _legend(ctx, "ANARCHY", centre("anarchy")[0], 226, size=7.0)

    # Head bump and hiss.
    _header(ctx, "HEAD BUMP", 30, 252, 296)
    _knob_scale(ctx, "hb_freq", 60, 9, [(0.0, "65"), (0.25, "75"), (0.5, "85"), (0.75, "95"), (1.0, "105")], 2, s)
    _knob_scale(ctx, "hb_strn", 60, 11, [(0.0, "0"), (0.5, "5"), (1.0, "10")], 5, s)
    _knob_scale(ctx, "hiss", 60, 13, [(0.0, "-96"), (0.5, "-66"), (1.0, "-36")], 6, s)
    _legend(ctx, "HB FREQ", centre("hb_freq")[0], 311)
    _legend(ctx, "HB STRN", centre("hb_strn")[0], 311)
    _legend(ctx, "HISS", centre("hiss")[0], 311)
    l, t, r, b = CONTROLS["hb_attn"][0]
    _legend(ctx, "HB ATTN", (l + r) / 2.0, 311)
    for i, label in enumerate(("0", "1", "2 dB")):
        draw.text(ctx, label, r + 3, t + 14 + 28 * i, 6.5, colour=draw.INK_DIM, bold=True, align="left")
    for name, title in (("hb_on", "HB ON"), ("hiss_on", "HISS ON")):
        l, t, r, b = CONTROLS[name][0]
        _legend(ctx, title, (l + r) / 2.0, t - 5, size=7.0)
        draw.text(ctx, "OFF", l - 1, (t + b) / 2.0, 6.0, colour=draw.INK_DIM, bold=True, align="right")
        draw.text(ctx, "ON", r + 1, (t + b) / 2.0, 6.0, colour=draw.INK_DIM, bold=True, align="left")

    # Meter controls along the top.
    l, t, r, b = CONTROLS["vu_ref"][0]
    _legend(ctx, "VU REF", (l + r) / 2.0, 44, size=7.0)
    l, t, r, b = CONTROLS["vu_hold"][0]
    _legend(ctx, "HOLD", (l + r) / 2.0, 40, size=7.0)
    draw.text(ctx, "OFF", l - 1, (t + b) / 2.0, 6.0, colour=draw.INK_DIM, bold=True, align="right")
    draw.text(ctx, "ON", r + 1, (t + b) / 2.0, 6.0, colour=draw.INK_DIM, bold=True, align="left")
    l, t, r, b = CONTROLS["vu_path"][0]
    _legend(ctx, "IN", l - 1, (t + b) / 2.0, align="right", size=7.0)
    _legend(ctx, "OUT", r + 1, (t + b) / 2.0, align="left", size=7.0)
    _legend(ctx, "METER", (l + r) / 2.0, 40, size=7.0)  # the switch's name, like HOLD and VU REF

    _name_plate(ctx, s)
    surf.flush()
    return surf
