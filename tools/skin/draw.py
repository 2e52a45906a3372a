"""Small drawing helpers shared by the skin generator: surfaces, textures, text and PNG output."""

import math

import cairo
import numpy as np

from layout import px  # noqa: F401  (re-exported for the image modules)

FONT_SANS = "Liberation Sans"
FONT_SERIF = "Liberation Serif"

INK_CREAM = (0.91, 0.88, 0.80)
INK_DIM = (0.70, 0.68, 0.62)


def snap(v, s):
    """v moved to the nearest whole pixel at scale s (still in panel units)."""
    return round(v * s) / s


def surface(w, h, opaque=False):
    fmt = cairo.FORMAT_RGB24 if opaque else cairo.FORMAT_ARGB32
    surf = cairo.ImageSurface(fmt, w, h)
    ctx = cairo.Context(surf)
    opts = cairo.FontOptions()
    opts.set_antialias(cairo.ANTIALIAS_GRAY)
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(opts)
    return surf, ctx


def array_surface(rgb, alpha=None):
    """An ARGB32 surface from float arrays: rgb (h, w, 3) in 0..1, alpha (h, w) in 0..1."""
    h, w, _ = rgb.shape
    a = np.ones((h, w)) if alpha is None else np.clip(alpha, 0.0, 1.0)
    pre = np.clip(rgb, 0.0, 1.0) * a[..., None]
    data = np.zeros((h, w, 4), dtype=np.uint8)
    data[..., 0] = np.round(pre[..., 2] * 255)
    data[..., 1] = np.round(pre[..., 1] * 255)
    data[..., 2] = np.round(pre[..., 0] * 255)
    data[..., 3] = np.round(a * 255)
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    buf = np.zeros((h, stride), dtype=np.uint8)
    buf[:, :w * 4] = data.reshape(h, w * 4)
    return cairo.ImageSurface.create_for_data(bytearray(buf.tobytes()), cairo.FORMAT_ARGB32, w, h, stride)


def blur_1d(a, radius, axis):
    """Box blur applied three times (close to a Gaussian), wrapping at the edges."""
    for _ in range(3):
        acc = np.zeros_like(a)
        for d in range(-radius, radius + 1):
            acc += np.roll(a, d, axis=axis)
        a = acc / (2 * radius + 1)
    return a


def brushed_metal(w, h, seed, base=0.74, depth=0.06, streak=12):
    """Horizontal brushed aluminium: long streaks (`streak` pixels of blur), a soft vertical sheen."""
    rng = np.random.default_rng(seed)
    streaks = blur_1d(rng.standard_normal((h, w)), streak, axis=1)
    streaks /= np.abs(streaks).max() + 1e-9
    fine = rng.standard_normal((h, w)) * 0.25
    y = np.linspace(-1.0, 1.0, h)[:, None]
    sheen = 0.05 * np.cos(y * 2.2)
    lum = base + depth * streaks + 0.012 * fine + sheen
    return np.repeat(lum[..., None], 3, axis=2) * np.array([1.0, 1.0, 1.03])


def enamel(w, h, seed, colour=(0.150, 0.160, 0.165), grain_radius=1):
    """Dark stove enamel: a faint fine grain and a gentle light fall-off towards the bottom."""
    rng = np.random.default_rng(seed)
    grain = blur_1d(rng.standard_normal((h, w)), grain_radius, axis=0)
    grain = blur_1d(grain, grain_radius, axis=1)
    y = np.linspace(0.0, 1.0, h)[:, None]
    x = np.linspace(-1.0, 1.0, w)[None, :]
    light = 1.06 - 0.10 * y - 0.03 * x * x
    rgb = np.empty((h, w, 3))
    for i in range(3):
        rgb[..., i] = colour[i] * light + 0.010 * grain
    return rgb


def set_font(ctx, size, bold=False, family=FONT_SANS, italic=False):
    ctx.select_font_face(family, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)


def text(ctx, s, x, y, size, colour=INK_CREAM, align="centre", bold=False, family=FONT_SANS,
         italic=False, engraved=True, alpha=1.0, spacing=0.0):
    """Draws s with its vertical centre on y; align picks which end of the text sits on x."""
    set_font(ctx, size, bold, family, italic)
    ext = ctx.text_extents(s)
    width = ext.x_advance + spacing * (len(s) - 1)
    if align == "centre":
        x0 = x - width / 2.0
    elif align == "right":
        x0 = x - width
    else:
        x0 = x
    cap = ctx.text_extents("H").height
    y0 = y + cap / 2.0

    def run(dx, dy):
        # Glyph outlines as paths: exact sub-pixel positions, so letter-spaced text stays even.
        ctx.new_path()
        cx = x0 + dx
        for ch in s:
            ctx.move_to(cx, y0 + dy)
            ctx.text_path(ch)
            cx += ctx.text_extents(ch).x_advance + spacing
        ctx.fill()
    if engraved:
        ctx.set_source_rgba(0, 0, 0, 0.55 * alpha)
        run(0.0, -0.8)
        ctx.set_source_rgba(1, 1, 1, 0.07 * alpha)
        run(0.0, 0.8)
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)
    run(0.0, 0.0)
    return width


def circle(ctx, x, y, r):
    ctx.new_path()
    ctx.arc(x, y, r, 0, 2 * math.pi)
    ctx.close_path()


def round_rect(ctx, x, y, w, h, r):
    ctx.new_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def radial(x, y, r, stops, fx=None, fy=None):
    g = cairo.RadialGradient(x if fx is None else fx, y if fy is None else fy, 0, x, y, r)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def linear(x0, y0, x1, y1, stops):
    g = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        g.add_color_stop_rgba(off, *col)
    return g


def paint_pixels(ctx, image, x, y, s):
    """Paints an image made at the output's own resolution with its top left at panel point (x, y)."""
    ctx.save()
    ctx.scale(1.0 / s, 1.0 / s)
    ctx.set_source_surface(image, x * s, y * s)
    ctx.paint()
    ctx.restore()


def strip(w, h, frames, paint, s, opaque=False):
    """A film strip of `frames` frames of w x h panel units, each painted in panel units at scale s."""
    fw, fh = px(w, s), px(h, s)
    surf, ctx = surface(fw, fh * frames, opaque)
    for k in range(frames):
        ctx.save()
        ctx.rectangle(0, k * fh, fw, fh)
        ctx.clip()
        ctx.translate(0, k * fh)
        ctx.scale(s, s)
        paint(ctx, k)
        ctx.restore()
    return surf


def screw(ctx, x, y, r=5.0, slot_angle=0.6):
    """A countersunk slotted screw head lit from the top left."""
    circle(ctx, x + 0.6, y + 0.9, r + 1.0)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.fill()
    circle(ctx, x, y, r)
    ctx.set_source(radial(x, y, r, [(0, (0.86, 0.86, 0.84, 1)), (0.7, (0.62, 0.62, 0.60, 1)),
                                    (1, (0.36, 0.36, 0.35, 1))], fx=x - r * 0.4, fy=y - r * 0.4))
    ctx.fill()
    dx, dy = math.cos(slot_angle) * r * 0.85, math.sin(slot_angle) * r * 0.85
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(1.3)
    ctx.set_source_rgba(0.12, 0.12, 0.12, 0.9)
    ctx.move_to(x - dx, y - dy)
    ctx.line_to(x + dx, y + dy)
    ctx.stroke()
    ctx.set_line_width(0.6)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.move_to(x - dx + 0.5, y - dy + 0.7)
    ctx.line_to(x + dx + 0.5, y + dy + 0.7)
    ctx.stroke()


def save(surf, path):
    surf.flush()
    surf.write_to_png(path)
