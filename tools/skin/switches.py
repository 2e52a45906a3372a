"""Selector, toggles, slide switch, push button, peak LED and the VU reference read-out."""

import math

import cairo

import draw

AMBER = (1.0, 0.68, 0.18)


def selector(s=1):
    """104: a pointer knob aiming left, up or right (40 x 40 frames)."""
    def paint(ctx, k):
        c = 20.0
        theta = math.radians((180.0, 90.0, 0.0)[k])
        ux, uy = math.cos(theta), -math.sin(theta)
        nx, ny = -uy, ux
        draw.circle(ctx, c + 1.2, c + 2.0, 14.5)
        ctx.set_source(draw.radial(c + 1.2, c + 2.0, 14.5, [(0, (0, 0, 0, 0.6)), (0.75, (0, 0, 0, 0.4)),
                                                             (1, (0, 0, 0, 0))]))
        ctx.fill()
        draw.circle(ctx, c, c, 11.5)
        ctx.set_source(draw.radial(c, c, 11.5, [(0, (0.24, 0.24, 0.25, 1)), (1, (0.06, 0.06, 0.06, 1))],
                                   fx=c - 4, fy=c - 5))
        ctx.fill()
        # The pointer bar: a tapered wing reaching past the round body.
        def wing(grow, colour):
            ctx.new_path()
            ctx.move_to(c + ux * (17.5 + grow) + nx * (1.6 + grow), c + uy * (17.5 + grow) + ny * (1.6 + grow))
            ctx.line_to(c - ux * (9.0 + grow) + nx * (4.6 + grow), c - uy * (9.0 + grow) + ny * (4.6 + grow))
            ctx.line_to(c - ux * (9.0 + grow) - nx * (4.6 + grow), c - uy * (9.0 + grow) - ny * (4.6 + grow))
            ctx.line_to(c + ux * (17.5 + grow) - nx * (1.6 + grow), c + uy * (17.5 + grow) - ny * (1.6 + grow))
            ctx.close_path()
            ctx.set_source(colour)
            ctx.fill()
        wing(0.8, cairo.SolidPattern(0, 0, 0, 0.5))
        wing(0.0, draw.linear(c - 12, c - 12, c + 12, c + 12,
                              [(0, (0.30, 0.30, 0.31, 1)), (1, (0.08, 0.08, 0.08, 1))]))
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(1.8)
        ctx.set_source_rgb(0.96, 0.93, 0.85)
        ctx.move_to(c + ux * 4.0, c + uy * 4.0)
        ctx.line_to(c + ux * 16.0, c + uy * 16.0)
        ctx.stroke()
        draw.circle(ctx, c, c, 3.0)
        ctx.set_source(draw.radial(c, c, 3.0, [(0, (0.8, 0.8, 0.78, 1)), (1, (0.35, 0.35, 0.34, 1))],
                                   fx=c - 1, fy=c - 1))
        ctx.fill()
    return draw.strip(40, 40, 3, paint, s)


def peak_led(s=1):
    """107: frame 0 dark red lens, frame 1 lit with a glow (28 x 28 frames)."""
    def paint(ctx, k):
        c = 14.0
        if k == 1:
            draw.circle(ctx, c, c, 14.0)
            ctx.set_source(draw.radial(c, c, 14.0, [(0, (1.0, 0.20, 0.12, 0.75)), (0.45, (1.0, 0.15, 0.08, 0.35)),
                                                    (1, (1.0, 0.1, 0.05, 0.0))]))
            ctx.fill()
        draw.circle(ctx, c + 0.5, c + 0.8, 8.8)
        ctx.set_source_rgba(0, 0, 0, 0.55)
        ctx.fill()
        draw.circle(ctx, c, c, 8.3)
        ctx.set_source(draw.linear(c - 8, c - 8, c + 8, c + 8,
                                   [(0, (0.92, 0.92, 0.90, 1)), (0.5, (0.55, 0.55, 0.54, 1)),
                                    (1, (0.25, 0.25, 0.25, 1))]))
        ctx.fill()
        draw.circle(ctx, c, c, 6.2)
        if k == 1:
            ctx.set_source(draw.radial(c, c, 6.2, [(0, (1.0, 0.85, 0.75, 1)), (0.35, (1.0, 0.25, 0.15, 1)),
                                                   (1, (0.80, 0.06, 0.04, 1))]))
        else:
            ctx.set_source(draw.radial(c, c, 6.2, [(0, (0.42, 0.07, 0.06, 1)), (1, (0.18, 0.02, 0.02, 1))]))
        ctx.fill()
        draw.circle(ctx, c - 2.0, c - 2.2, 1.8)
        ctx.set_source_rgba(1, 1, 1, 0.55 if k == 1 else 0.35)
        ctx.fill()
    return draw.strip(28, 28, 2, paint, s)


def vu_reference(panel, rect, s=1):
    """108: opaque read-out of the reference level over the panel's own pixels (40 x 30 frames)."""
    left, top, _, _ = rect
    levels = ("-12", "-14", "-18", "-20")

    def paint(ctx, k):
        # The panel's pixels under the read-out, from where the editor puts its top left.
        draw.paint_pixels(ctx, panel, -draw.px(left, s) / s, -draw.px(top, s) / s, s)
        draw.round_rect(ctx, 1.5, 1.5, 37, 27, 3.5)
        ctx.set_source(draw.linear(0, 1.5, 0, 28.5, [(0, (0, 0, 0, 0.8)), (1, (1, 1, 1, 0.18))]))
        ctx.fill()
        draw.round_rect(ctx, 2.5, 2.5, 35, 25, 2.8)
        ctx.set_source(draw.linear(0, 2.5, 0, 27.5, [(0, (0.03, 0.03, 0.03, 1)), (1, (0.09, 0.085, 0.08, 1))]))
        ctx.fill()
        draw.text(ctx, levels[k] + " dB", 20, 11.5, 9.5, colour=AMBER, bold=True, engraved=False)
        for i in range(4):
            x = 5.0 + 10.0 * i
            draw.circle(ctx, x, 22.0, 1.9)
            if i == k:
                ctx.set_source_rgb(*AMBER)
            else:
                ctx.set_source_rgb(0.28, 0.22, 0.14)
            ctx.fill()
    return draw.strip(40, 30, 4, paint, s, opaque=True)


def toggle(s=1):
    """109: a bat-handle toggle thrown to the left (off) or to the right (on) (40 x 30 frames)."""
    def paint(ctx, k):
        cx, cy = 20.0, 15.0
        side = -1.0 if k == 0 else 1.0
        # Mounting nut.
        draw.circle(ctx, cx + 0.8, cy + 1.4, 7.4)
        ctx.set_source_rgba(0, 0, 0, 0.55)
        ctx.fill()
        ctx.new_path()
        for i in range(6):
            a = math.radians(30 + 60 * i)
            ctx.line_to(cx + 7.2 * math.cos(a), cy + 7.2 * math.sin(a))
        ctx.close_path()
        ctx.set_source(draw.linear(cx - 7, cy - 7, cx + 7, cy + 7,
                                   [(0, (0.85, 0.85, 0.83, 1)), (1, (0.32, 0.32, 0.32, 1))]))
        ctx.fill()
        draw.circle(ctx, cx, cy, 4.2)
        ctx.set_source(draw.radial(cx, cy, 4.2, [(0, (0.12, 0.12, 0.12, 1)), (1, (0.35, 0.35, 0.35, 1))]))
        ctx.fill()
        # Lever: tapered chrome bat from the nut to a rounded tip.
        tip = (cx + side * 14.5, cy - 1.0)

        def bat(root_half, tip_half):
            ctx.new_path()
            ctx.move_to(cx, cy - root_half)
            ctx.line_to(tip[0], tip[1] - tip_half)
            ctx.line_to(tip[0], tip[1] + tip_half)
            ctx.line_to(cx, cy + root_half)
            ctx.close_path()

        bat(2.6, 3.4)
        ctx.set_source_rgba(0, 0, 0, 0.45)
        ctx.save()
        ctx.translate(0.8, 2.2)
        ctx.fill_preserve()
        ctx.restore()
        bat(2.4, 3.2)
        ctx.set_source(draw.linear(0, cy - 4, 0, cy + 3, [(0, (0.98, 0.98, 0.97, 1)), (0.45, (0.70, 0.70, 0.69, 1)),
                                                          (1, (0.30, 0.30, 0.30, 1))]))
        ctx.fill()
        draw.circle(ctx, tip[0], tip[1], 3.6)
        ctx.set_source(draw.radial(tip[0], tip[1], 3.6, [(0, (1, 1, 1, 1)), (0.6, (0.72, 0.72, 0.71, 1)),
                                                         (1, (0.30, 0.30, 0.30, 1))],
                                   fx=tip[0] - 1.2, fy=tip[1] - 1.4))
        ctx.fill()
    return draw.strip(40, 30, 2, paint, s)


def slide(s=1):
    """110: a vertical slide switch with its grip at the top, middle or bottom (28 x 84 frames)."""
    def paint(ctx, k):
        cx = 14.0
        draw.round_rect(ctx, cx - 3.5, 5, 7, 74, 3.5)
        ctx.set_source(draw.linear(cx - 3.5, 0, cx + 3.5, 0, [(0, (0, 0, 0, 1)), (1, (0.14, 0.14, 0.14, 1))]))
        ctx.fill()
        draw.round_rect(ctx, cx - 3.5, 5, 7, 74, 3.5)
        ctx.set_line_width(0.8)
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.stroke()
        cy = 14.0 + 28.0 * k
        draw.round_rect(ctx, cx - 10 + 1.0, cy - 8 + 2.0, 20, 16, 3)
        ctx.set_source_rgba(0, 0, 0, 0.55)
        ctx.fill()
        draw.round_rect(ctx, cx - 10, cy - 8, 20, 16, 3)
        ctx.set_source(draw.linear(0, cy - 8, 0, cy + 8, [(0, (0.88, 0.88, 0.86, 1)), (0.5, (0.62, 0.62, 0.61, 1)),
                                                          (1, (0.38, 0.38, 0.38, 1))]))
        ctx.fill()
        ctx.set_line_width(0.8)
        for dy in (-5.0, -3.0, 3.0, 5.0):
            ctx.set_source_rgba(0, 0, 0, 0.35)
            ctx.move_to(cx - 7, cy + dy)
            ctx.line_to(cx + 7, cy + dy)
            ctx.stroke()
        ctx.set_line_width(1.8)
        ctx.set_source_rgb(0.93, 0.36, 0.12)
        ctx.move_to(cx - 8, cy)
        ctx.line_to(cx + 8, cy)
        ctx.stroke()
    return draw.strip(28, 84, 3, paint, s)


def lamp_button(s=1):
    """111: a square push button whose amber lamp is dark (off) or lit (40 x 30 frames)."""
    def paint(ctx, k):
        if k == 1:
            draw.round_rect(ctx, 2, 0.5, 36, 29, 9)
            ctx.set_source(draw.radial(20, 15, 20, [(0, AMBER + (0.55,)), (0.6, AMBER + (0.18,)), (1, AMBER + (0.0,))]))
            ctx.fill()
        draw.round_rect(ctx, 7.5, 4.5, 26, 23, 4)
        ctx.set_source_rgba(0, 0, 0, 0.6)
        ctx.fill()
        draw.round_rect(ctx, 7, 3.5, 26, 22, 4)
        ctx.set_source(draw.linear(0, 3.5, 0, 25.5, [(0, (0.80, 0.80, 0.78, 1)), (1, (0.30, 0.30, 0.30, 1))]))
        ctx.fill()
        draw.round_rect(ctx, 9.5, 6, 21, 17, 2.5)
        if k == 1:
            ctx.set_source(draw.radial(20, 14.5, 13, [(0, (1.0, 0.95, 0.75, 1)), (0.45, AMBER + (1,)),
                                                      (1, (0.85, 0.42, 0.05, 1))]))
        else:
            ctx.set_source(draw.radial(20, 14.5, 13, [(0, (0.36, 0.26, 0.12, 1)), (1, (0.16, 0.11, 0.05, 1))]))
        ctx.fill()
        draw.round_rect(ctx, 11, 7.2, 18, 5, 2)
        ctx.set_source_rgba(1, 1, 1, 0.28 if k == 1 else 0.16)
        ctx.fill()
    return draw.strip(40, 30, 2, paint, s)
