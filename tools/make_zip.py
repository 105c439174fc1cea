#!/usr/bin/python3
"""Makes a zip whose bytes follow from its files alone: entries in the order
given, each stamped with the same time (in UTC), its mode kept, and no
owner recorded.

    make_zip.py OUT.zip EPOCH FOLDER NAME...

Each NAME is a path inside FOLDER, stored under that name."""
import os
import sys
import time
import zipfile


def main():
    out, epoch, folder, names = (sys.argv[1], int(sys.argv[2]), sys.argv[3],
                                 sys.argv[4:])
    # A zip's times go back no further than 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(out + ".new", "w") as z:
        for name in names:
            path = os.path.join(folder, name)
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode is read
            info.external_attr = (os.stat(path).st_mode & 0o777 | 0o100000) << 16
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(out + ".new", out)


if __name__ == "__main__":
    main()
