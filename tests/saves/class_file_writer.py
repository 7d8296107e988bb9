#!/usr/bin/env python3
"""An independent writer of class files, made from the documented layout
(docs/formats/class-file.md), for checking the program's own writer.

Usage: class_file_writer.py DESCRIPTION.json OUT.QCL

The description holds the class's fields by name, the character's name, sex,
race and face, the head value at offset 41, the spells as hex strings of
their 119-byte records and the kit as [head byte, hex payload] pairs.
"""
import json
import struct
import sys

HEAD = 61


def record(kind, payload_len, ident, holder=None):
    body = bytearray(HEAD + payload_len)
    body[0] = kind
    struct.pack_into("<I", body, 29, ident)
    struct.pack_into("<i", body, 37, -1)
    if holder is not None:
        struct.pack_into("<I", body, 57, holder)
    return body


def class_block(c):
    b = bytearray(56)
    name = c["name"].encode("latin-1")[:23]
    b[0:len(name)] = name
    b[24] = c["resists"]
    b[25] = c["immune"]
    for i, key in enumerate(["acute_hearing", "absorbs_spells", "double_healing",
                             "regenerate_health", "regenerate_sp", "athleticism"]):
        b[26 + i] = c[key]
    struct.pack_into("<i", b, 32, c["magery"])
    b[36] = c["adrenaline_rush"]
    b[37] = c["low_tolerance"]
    b[38] = c["critical_weakness"]
    b[39] = c["no_spell_point_potions"]
    b[40] = c["forbidden_weapons"]
    b[41] = c["armour"]
    b[42] = c["spare_advantage"]
    b[43] = c["material"]
    b[44:56] = bytes(c["class_skills"])
    return b


def main():
    d = json.load(open(sys.argv[1]))
    c = d["class"]
    out = bytearray()

    ch = record(3, 791, 50000)
    ch[19] = 1
    struct.pack_into("<i", ch, 41, d["head41"])
    p = HEAD
    name = d["name"].encode("latin-1")[:31]
    ch[p:p + len(name)] = name
    for i in range(8):
        struct.pack_into("<i", ch, p + 32 + 4 * i, 50)
        struct.pack_into("<i", ch, p + 64 + 4 * i, c["attributes"][i])
    struct.pack_into("<i", ch, p + 110, c["health"])
    for s in range(21):
        struct.pack_into("<iii", ch, p + 114 + 12 * s, 5, 0, c["skills"][s])
    blk = class_block(c)
    ch[p + 378:p + 434] = blk
    ch[p + 434:p + 490] = blk
    struct.pack_into("<i", ch, p + 522, c["points"])
    ch[p + 550] = 8 if d["female"] else 0
    ch[p + 574] = d["hair"]
    ch[p + 575] = d["eyes"]
    ch[p + 576] = d["mouth"]
    ch[p + 605] = d["race"]
    ch[p + 671] = max(1, c["level"])
    ch[p + 737] = c["extra"]
    out += struct.pack("<I", len(ch)) + ch

    ident = 75536
    for hexed in d["spells"]:
        r = record(9, 119, ident, 50000)
        r[20] = 2
        r[HEAD:] = bytes.fromhex(hexed)
        out += struct.pack("<I", len(r)) + r
        ident += 1

    m = record(51, 1205, ident, 50000)
    struct.pack_into("<hh", m, 1, 40, 30)
    out += struct.pack("<I", len(m)) + m
    ident += 1

    for head_byte, hexed in d["items"]:
        r = record(2, 755, ident, 50000)
        r[20] = head_byte
        r[HEAD:] = bytes.fromhex(hexed)
        out += struct.pack("<I", len(r)) + r
        ident += 1

    open(sys.argv[2], "wb").write(out)


if __name__ == "__main__":
    main()
