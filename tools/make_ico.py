#!/usr/bin/python3
"""Puts PNG icons into one Windows icon file, each entry the PNG itself.

    make_ico.py OUT.ico ICON.png...

Windows reads PNG entries at every size; each is given by its own header.
"""
import struct
import sys


def size_of(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("not a PNG")
    return struct.unpack(">II", png[16:24])


def main():
    out, files = sys.argv[1], sys.argv[2:]
    icons = []
    for name in files:
        with open(name, "rb") as f:
            png = f.read()
        width, height = size_of(png)
        if width > 256 or height > 256:
            raise SystemExit(f"{name}: larger than an icon may be")
        icons.append((width, height, png))
    icons.sort(key=lambda icon: icon[0])
    data = struct.pack("<HHH", 0, 1, len(icons))
    offset = 6 + 16 * len(icons)
    for width, height, png in icons:
        # 256 is written as 0.
        data += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1,
                            32, len(png), offset)
        offset += len(png)
    data += b"".join(png for _, _, png in icons)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
