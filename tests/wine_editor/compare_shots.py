#!/usr/bin/python3
"""Pixel-for-pixel comparison of two screenshots (binary PPM or PNG), and PPM to PNG conversion.

usage: compare_shots.py compare A B      prints "N of M pixels differ" (and where); exit 0 only when N is 0
       compare_shots.py png IN.ppm OUT.png
Alpha is ignored: a window shows no transparency. Exit 2 on unreadable input.
"""
import sys

import cairo
import numpy


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Header: "P6", width, height, maxval, separated by whitespace, then one whitespace byte.
    fields, pos = [], 0
    while len(fields) < 4:
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        if start == pos:
            raise ValueError("truncated PPM header")
        fields.append(data[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    if width <= 0 or height <= 0 or len(pixels) != width * height * 3:
        raise ValueError(f"PPM of {width} x {height} with {len(pixels)} bytes of pixels")
    return numpy.frombuffer(pixels, dtype=numpy.uint8).reshape(height, width, 3)


def read_png(path):
    surface = cairo.ImageSurface.create_from_png(path)
    width, height, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    if surface.get_format() not in (cairo.FORMAT_RGB24, cairo.FORMAT_ARGB32):
        raise ValueError("PNG decodes to an unexpected format")
    words = numpy.frombuffer(surface.get_data(), dtype="<u4").reshape(height, stride // 4)[:, :width]
    rgb = numpy.empty((height, width, 3), dtype=numpy.uint8)
    for channel, shift in enumerate((16, 8, 0)):
        rgb[:, :, channel] = (words >> shift) & 0xFF
    return rgb


def read_image(path):
    with open(path, "rb") as f:
        magic = f.read(8)
    if magic.startswith(b"\x89PNG"):
        return read_png(path)
    return read_ppm(path)


def write_png(rgb, path):
    height, width, _ = rgb.shape
    surface = cairo.ImageSurface(cairo.FORMAT_RGB24, width, height)
    stride = surface.get_stride()
    words = numpy.zeros((height, stride // 4), dtype="<u4")
    words[:, :width] = (rgb[:, :, 0].astype("<u4") << 16) | (rgb[:, :, 1].astype("<u4") << 8) | rgb[:, :, 2]
    surface.get_data()[:] = words.tobytes()
    surface.mark_dirty()
    surface.write_to_png(path)


def compare(a_path, b_path):
    a, b = read_image(a_path), read_image(b_path)
    if a.shape != b.shape:
        print(f"sizes differ: {a.shape[1]} x {a.shape[0]} against {b.shape[1]} x {b.shape[0]}")
        return 1
    differ = numpy.any(a != b, axis=2)
    count, total = int(differ.sum()), differ.size
    if count == 0:
        print(f"0 of {total} pixels differ")
        return 0
    rows, cols = numpy.nonzero(differ)
    print(f"{count} of {total} pixels differ, within x {cols.min()}..{cols.max()}, y {rows.min()}..{rows.max()}")
    return 1


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "compare":
            return compare(argv[2], argv[3])
        if len(argv) == 4 and argv[1] == "png":
            write_png(read_image(argv[2]), argv[3])
            return 0
    except (OSError, ValueError, MemoryError, cairo.Error) as error:
        print(f"cannot read: {error}")
        return 2
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
