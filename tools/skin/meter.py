"""VU meter: needle geometry, the printed face (part of the panel) and the two needle strips.

Angles are in degrees clockwise from straight up, about the pivot; the needle of frame k stands at
REST + k * (STOP - REST) / (FRAMES - 1), so every printed mark is drawn at the angle of its frame.
"""

import math

import cairo

import draw

W, H = 190, 90
FRAMES = 130
PIVOT = (95.0, 128.0)        # below the window: the needle enters from under the bottom bezel
NEEDLE_LENGTH = 106.0
REST_DEG, STOP_DEG = -47.0, 47.0

MARKS = [(-20, 4), (-10, 21), (-7, 32), (-5, 42), (-3, 56), (-2, 65), (-1, 74), (0, 84),
         (1, 97), (2, 109), (3, 123), (3.5, 129)]
TICK_INNER, TICK_OUTER = 91.5, 103.5
BAND_INNER, BAND_OUTER = 91.5, 96.0
LABEL_RADIUS = 112.0
SIGN_INSET_DEG, SIGN_RADIUS = 7.0, 72.0

FACE = (0.95, 0.90, 0.76)
INK = (0.10, 0.09, 0.08)
RED = (0.78, 0.12, 0.10)
NEEDLE = (0.06, 0.06, 0.06)
HOLD_NEEDLE = (0.90, 0.36, 0.04)


def frame_angle(k):
    return REST_DEG + (STOP_DEG - REST_DEG) * k / (FRAMES - 1)


def point(angle_deg, radius, ox=0.0, oy=0.0):
    a = math.radians(angle_deg)
    return ox + PIVOT[0] + radius * math.sin(a), oy + PIVOT[1] - radius * math.cos(a)


def geometry():
    return {
        "needle_frame_width": W,
        "needle_frame_height": H,
        "needle_frames": FRAMES,
        "needle_angle_convention": "degrees clockwise from straight up, about the pivot, in frame pixels",
        "needle_pivot": list(PIVOT),
        "needle_length": NEEDLE_LENGTH,
        "needle_frame_angles_deg": [round(frame_angle(k), 6) for k in range(FRAMES)],
        "mark_vu": [vu for vu, _ in MARKS],
        "mark_frames": [k for _, k in MARKS],
        "mark_angles_deg": [round(frame_angle(k), 6) for _, k in MARKS],
        "mark_tick_radii": [TICK_INNER, TICK_OUTER],
        "red_zone_radii": [BAND_INNER, BAND_OUTER],
    }


def _arc(ctx, ox, oy, radius, a0, a1):
    # cairo measures angles clockwise from +x on screen; ours start at straight up.
    ctx.arc(ox + PIVOT[0], oy + PIVOT[1], radius, math.radians(a0 - 90.0), math.radians(a1 - 90.0))


def draw_face(ctx, ox, oy, s=1):
    """The printed scale inside the meter window whose top left is (ox, oy), drawn at scale s."""
    ctx.save()
    ctx.rectangle(ox, oy, W, H)
    ctx.clip()
    # Back-lit card: warm in the middle, a little darker towards the edges.
    ctx.rectangle(ox, oy, W, H)
    ctx.set_source(draw.radial(ox + W / 2, oy + H * 0.55, W * 0.62,
                               [(0, FACE + (1,)), (0.75, (0.91, 0.85, 0.69, 1)), (1, (0.80, 0.73, 0.57, 1))]))
    ctx.fill()

    a_zero, a_end = frame_angle(84), frame_angle(129)
    # Red zone from 0 VU to the end of the scale, black arc below 0 VU.
    ctx.new_path()
    _arc(ctx, ox, oy, BAND_OUTER, a_zero, a_end)
    ctx.arc_negative(ox + PIVOT[0], oy + PIVOT[1], BAND_INNER, math.radians(a_end - 90), math.radians(a_zero - 90))
    ctx.close_path()
    ctx.set_source_rgb(*RED)
    ctx.fill()
    ctx.new_path()
    _arc(ctx, ox, oy, BAND_OUTER - 0.6, frame_angle(4), a_zero)
    ctx.set_line_width(1.2)
    ctx.set_source_rgb(*INK)
    ctx.stroke()

    # One tick per mark, exactly on the line of its needle frame.
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    for vu, k in MARKS:
        a = frame_angle(k)
        major = vu in (-20, -10, 0, 3)
        outer = TICK_OUTER + (2.0 if major else 0.0)
        ctx.set_line_width(1.7 if major else 1.3)
        ctx.set_source_rgb(*(RED if vu > 0 else INK))
        ctx.move_to(*point(a, TICK_INNER, ox, oy))
        ctx.line_to(*point(a, outer, ox, oy))
        ctx.stroke()

    for vu, k in MARKS[:-1]:
        a = frame_angle(k)
        x, y = point(a, LABEL_RADIUS, ox, oy)
        label = "0" if vu == 0 else ("+%d" % vu if vu > 0 else "%d" % vu)
        draw.text(ctx, label, x, y, 8.2 if abs(vu) >= 10 else 8.6, colour=RED if vu > 0 else INK,
                  bold=vu in (-20, -10, 0, 3), engraved=False)

    # Minus and plus signs inside the ends of the sweep, SIGN_INSET degrees from the needle at its stops
    # so that the needle resting there does not touch them; the meter's name in the middle.
    # Each put where its bars fall on whole pixel rows and columns, so that they print solid.
    x, y = point(REST_DEG + SIGN_INSET_DEG, SIGN_RADIUS, ox, oy)
    draw.text(ctx, "\u2212", draw.snap(x, s), draw.snap(y, s) + 0.15, 11, colour=INK, engraved=False, bold=True)
    x, y = point(STOP_DEG - SIGN_INSET_DEG, SIGN_RADIUS, ox, oy)
    draw.text(ctx, "+", draw.snap(x, s) + 0.5, draw.snap(y, s), 11, colour=RED, engraved=False, bold=True)
    draw.text(ctx, "VU", ox + PIVOT[0], oy + 62, 16, colour=INK, bold=True, family=draw.FONT_SERIF,
              engraved=False)
    draw.text(ctx, "PEAK", ox + 177, oy + 5, 5.5, colour=RED, bold=True, engraved=False, spacing=0.4)
    ctx.restore()


def _needle(ctx, angle, colour, base_width, tip_width):
    a = math.radians(angle)
    ux, uy = math.sin(a), -math.cos(a)      # along the needle
    nx, ny = -uy, ux                         # across it
    r0, r1 = 20.0, NEEDLE_LENGTH
    px, py = PIVOT
    ctx.new_path()
    ctx.move_to(px + ux * r0 + nx * base_width / 2, py + uy * r0 + ny * base_width / 2)
    ctx.line_to(px + ux * r1 + nx * tip_width / 2, py + uy * r1 + ny * tip_width / 2)
    ctx.line_to(px + ux * r1 - nx * tip_width / 2, py + uy * r1 - ny * tip_width / 2)
    ctx.line_to(px + ux * r0 - nx * base_width / 2, py + uy * r0 - ny * base_width / 2)
    ctx.close_path()
    ctx.set_source_rgb(*colour)
    ctx.fill()


def needle_strip(colour, base_width=2.2, tip_width=1.1, s=1):
    return draw.strip(W, H, FRAMES, lambda ctx, k: _needle(ctx, frame_angle(k), colour, base_width, tip_width), s)


def needle_images(s=1):
    return {105: needle_strip(NEEDLE, s=s), 106: needle_strip(HOLD_NEEDLE, 2.0, 1.0, s)}
