"""Film-strip knobs: 97 frames, pointer from lower left (frame 0) over the top (48) to lower right (96).

The light stays fixed at the top left while the skirt's flutes and the pointer turn with the value.
"""

import math

import cairo
import numpy as np

import draw

FRAMES = 97
SWEEP_DEG = 270.0
POINTER = (0.93, 0.36, 0.12)


def pointer_angle(k):
    """Mathematical angle (degrees, counter-clockwise from the right) of the pointer in frame k."""
    return 225.0 - SWEEP_DEG * k / (FRAMES - 1)


def _cap_texture(size, radius, seed, s):
    """Spun aluminium: fine concentric rings, lit from the top left (size and radius in pixels at
    scale s; the rings keep their spacing on the panel)."""
    rng = np.random.default_rng(seed)
    yy, xx = np.mgrid[0:size, 0:size] + 0.5
    c = size / 2.0
    r = np.hypot(xx - c, yy - c)
    rings = rng.standard_normal(int(radius / s * 8) + 2)
    rings = draw.blur_1d(rings, 1, axis=0)
    ring = np.interp(r / s * 8, np.arange(len(rings)), rings)
    lit = 0.5 - 0.5 * ((xx - c) + (yy - c)) / (radius * 2.0)
    ang = np.arctan2(yy - c, xx - c)
    sheen = 0.07 * np.cos(2 * (ang + math.pi / 4))       # the anisotropic glint of spun metal
    lum = 0.56 + 0.22 * lit + sheen + 0.025 * ring
    rgb = np.repeat(lum[..., None], 3, axis=2) * np.array([1.0, 1.0, 1.025])
    alpha = np.clip(radius - r + 0.5, 0.0, 1.0)
    return draw.array_surface(rgb, alpha)


def _spoke(ctx, c, angle, inner, outer):
    """A path along the radius at `angle` (counter-clockwise from the right) around the centre (c, c),
    from `inner` to `outer`."""
    ctx.move_to(c + math.cos(angle) * inner, c - math.sin(angle) * inner)
    ctx.line_to(c + math.cos(angle) * outer, c - math.sin(angle) * outer)


def _rim(ctx, c, radius, width, extent, stops):
    """A ring of `radius` around (c, c), stroked with a gradient from the top left to the bottom right
    of the square of half-side `extent`: light above, shade below."""
    draw.circle(ctx, c, c, radius)
    ctx.set_line_width(width)
    ctx.set_source(draw.linear(c - extent, c - extent, c + extent, c + extent, stops))
    ctx.stroke()


def _frame(ctx, size, k, cap_surface, scale):
    c = size / 2.0
    s = size / 80.0
    skirt, cap = 31.0 * s, 24.0 * s
    theta = math.radians(pointer_angle(k))

    # Soft shadow on the panel below and right of the knob.
    circle_shadow = draw.radial(c + 1.8 * s, c + 2.8 * s, skirt + 5 * s,
                                [(0, (0, 0, 0, 0.65)), (0.80, (0, 0, 0, 0.45)), (1, (0, 0, 0, 0))])
    ctx.set_source(circle_shadow)
    draw.circle(ctx, c + 1.8 * s, c + 2.8 * s, skirt + 5 * s)
    ctx.fill()

    # Black skirt with a light rim at the top left.
    draw.circle(ctx, c, c, skirt)
    ctx.set_source(draw.radial(c, c, skirt, [(0, (0.16, 0.16, 0.17, 1)), (0.85, (0.10, 0.10, 0.11, 1)),
                                             (1, (0.05, 0.05, 0.05, 1))], fx=c - 8 * s, fy=c - 10 * s))
    ctx.fill()
    flutes = 28
    for i in range(flutes):
        phi = theta + 2 * math.pi * i / flutes
        light = max(0.0, math.cos(phi - math.radians(135)))
        g = 0.10 + 0.30 * light ** 1.5
        ctx.set_source_rgba(g, g, g * 1.03, 1)
        ctx.set_line_width(2.2 * s)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        _spoke(ctx, c, phi, cap + 2.5 * s, skirt - 1.4 * s)
        ctx.stroke()
    _rim(ctx, c, skirt - 0.4 * s, 0.9 * s, skirt,
         [(0, (1, 1, 1, 0.30)), (0.5, (1, 1, 1, 0.04)), (1, (0, 0, 0, 0.5))])

    # Skirt index line, turning with the knob.
    ctx.set_line_width(1.6 * s)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_source_rgba(*draw.INK_CREAM, 1)
    _spoke(ctx, c, theta, cap + 1.5 * s, skirt - 0.8 * s)
    ctx.stroke()

    # Aluminium cap with a bevelled edge.
    draw.circle(ctx, c + 0.6 * s, c + 1.0 * s, cap + 0.6 * s)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.fill()
    draw.paint_pixels(ctx, cap_surface, 0, 0, scale)
    _rim(ctx, c, cap - 0.5 * s, 1.0 * s, cap,
         [(0, (1, 1, 1, 0.55)), (0.5, (1, 1, 1, 0.0)), (1, (0, 0, 0, 0.35))])

    # Engraved pointer, filled with orange paint.
    x0, y0 = c + math.cos(theta) * 6.0 * s, c - math.sin(theta) * 6.0 * s
    x1, y1 = c + math.cos(theta) * (cap - 2.2 * s), c - math.sin(theta) * (cap - 2.2 * s)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(3.4 * s)
    ctx.set_source_rgba(0.15, 0.10, 0.08, 0.55)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()
    ctx.set_line_width(2.4 * s)
    ctx.set_source_rgb(*POINTER)
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    ctx.stroke()


def knob_strip(size, seed, s=1):
    cap = _cap_texture(draw.px(size, s), 24.0 * size / 80.0 * s, seed, s)
    return draw.strip(size, size, FRAMES, lambda ctx, k: _frame(ctx, size, k, cap, s), s)


def knob_images(s=1):
    return {102: knob_strip(80, 7, s), 103: knob_strip(60, 11, s)}


def skirt_radius(size):
    """Outer radius of the knob body; the printed scale starts just outside it."""
    return 31.0 * size / 80.0
