#!/usr/bin/env python3
"""Packs PNG images into an ICO or ICNS file, and checks that PNG files are what the icon group takes.

  pack_icons.py --ico OUT.ico A.png B.png ...      ICO with one PNG-compressed entry a file, in the given order
  pack_icons.py --icns OUT.icns TYPE=A.png ...     ICNS with one PNG element a file (TYPE such as ic07)
  pack_icons.py --check A.png ...                  each must be square 8-bit RGBA, not interlaced
"""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_header(data, name):
    """Returns (width, height, bit depth, colour type, interlace) from the IHDR chunk."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"{name}: not a PNG file")
    width, height, depth, colour, _compression, _filter, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return width, height, depth, colour, interlace


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    png_header(data, path)
    return data


def write_ico(out, paths):
    images = [read_png(p) for p in paths]
    directory = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 = icon, count
    offset = 6 + 16 * len(images)
    for path, data in zip(paths, images):
        width, height, *_ = png_header(data, path)
        if width > 256 or height > 256:
            sys.exit(f"{path}: an ICO entry is at most 256 x 256")
        # width and height of 256 are stored as 0; no palette; 1 plane, 32 bits a pixel.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(directory + b"".join(images))


def write_icns(out, elements):
    body = b""
    for element in elements:
        kind, _, path = element.partition("=")
        if len(kind) != 4 or not path:
            sys.exit(f"{element}: expected TYPE=FILE with a four-letter TYPE")
        data = read_png(path)
        body += kind.encode("ascii") + struct.pack(">I", 8 + len(data)) + data
    with open(out, "wb") as f:
        f.write(b"icns" + struct.pack(">I", 8 + len(body)) + body)


def check(paths):
    for path in paths:
        width, height, depth, colour, interlace = png_header(read_png(path), path)
        if width != height or depth != 8 or colour != 6 or interlace != 0:
            sys.exit(f"{path}: {width}x{height}, depth {depth}, colour type {colour}, interlace {interlace};"
                     " expected square 8-bit RGBA (colour type 6), not interlaced")


def main(argv):
    if len(argv) >= 3 and argv[0] == "--ico":
        write_ico(argv[1], argv[2:])
    elif len(argv) >= 3 and argv[0] == "--icns":
        write_icns(argv[1], argv[2:])
    elif len(argv) >= 2 and argv[0] == "--check":
        check(argv[1:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
