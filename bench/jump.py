#!/usr/bin/env python3
"""The menu jump as a sysop would script it in Python: rewrite the menu code at bytes 28-29 of
NWORK/DOORS.TMP (signed 16 bits, least significant byte first) in place.
Usage: jump.py NODE MENU"""
import os
import struct
import sys

MENUS = {"DOORS": (0, "Doors Menu"), "LOGON": (3, "Logon"), "MAIN": (4, "Main Menu"),
         "FILES": (5, "Files Menu"), "MESSAGE": (6, "Message Menu"), "SYSOP": (7, "Sysop Menu")}
FROM_NAMES = {0: "Doors Menu", 3: "Logon", 4: "Main Menu", 5: "Files Menu", 6: "Mesage Menu",
              7: "Sysop Menu"}


def main():
    node, menu = sys.argv[1], sys.argv[2].upper()
    if menu not in MENUS:
        print("Error: " + menu)
        return 0
    code, to_name = MENUS[menu]
    with open(os.path.join(node, "NWORK", "DOORS.TMP"), "r+b") as record:
        record.seek(28)
        (old,) = struct.unpack("<h", record.read(2).ljust(2, b"\0"))
        record.seek(28)
        record.write(struct.pack("<h", code))
        record.flush()
        os.fdatasync(record.fileno())
    print("Jumping from %s to %s." % (FROM_NAMES.get(old, ""), to_name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
