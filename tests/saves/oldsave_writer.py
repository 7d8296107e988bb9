#!/usr/bin/env python3
"""An independent writer of the original game's saved games, made from the
documented record layout (docs/formats/old-records.md): SAVETREE.DAT,
SAVEVARS.DAT and SAVENAME.DAT in a folder.

Usage: oldsave_writer.py DESCRIPTION.json OUT_FOLDER

The description (every key optional) holds "character" (name, female, race,
hair, eyes, mouth, level, points, health, health_max, spell_points,
spell_points_max, attributes, skills, skill_uses, class, position, angles,
hotkeys, secondary, level_id), "spells" ([number, name]), "items" (id,
holder, base, condition, condition_max, quantity, material, picture,
position, worn), "objects" (kind 6 or 33, id, holder, position, angles,
gone), "creatures" (id, kind, position, angle, health, health_max,
attributes, skill, summoned, summoner, payload), "effects" (spell, attributes, tick_damage,
tick_last, tick_ms, icon, until, flags, pools), "automap" (the seen cells'
indexes), "globals" ([id, value]), "speakers" ([id, [[id, value]...]]),
"name" (the slot's name), and "damage": "short_vars", "small_header",
"no_character", "character_kind", "record_too_long", "record_too_short".

Records are written items first and the character last, so holders come
after what they hold, as no writer of ours lays them out.
"""
import json
import os
import struct
import sys

HEAD = 61
VARS_SIZE = 34805


def record(kind, payload_len, ident, holder=0, position=(0, 0, 0), angles=(0, 0, 0)):
    body = bytearray(HEAD + payload_len)
    body[0] = kind
    struct.pack_into("<hhh", body, 1, *angles)
    struct.pack_into("<iii", body, 7, *position)
    struct.pack_into("<i", body, 29, ident)
    struct.pack_into("<i", body, 57, holder)
    return body


def character(c, kind):
    r = record(kind, 791, 50000, 0, c.get("position", (0, 0, 0)), c.get("angles", (0, 0, 0)))
    p = HEAD
    name = c.get("name", "").encode("latin-1")[:32]
    r[p:p + len(name)] = name
    attrs = c.get("attributes", [40] * 8)
    for i in range(8):
        struct.pack_into("<i", r, p + 32 + 4 * i, attrs[i] + 5)  # current, with a bonus
        struct.pack_into("<i", r, p + 64 + 4 * i, attrs[i])
    struct.pack_into("<HHH", r, p + 96, c.get("spell_points", 0), c.get("spell_points_max", 0),
                     c.get("spell_points_max", 0))
    struct.pack_into("<iii", r, p + 102, c.get("health", 10), c.get("health_max", 10), c.get("health_max", 10))
    skills = c.get("skills", [0] * 21)
    uses = c.get("skill_uses", [0] * 21)
    for s in range(21):
        struct.pack_into("<iii", r, p + 114 + 12 * s, skills[s] + 1, uses[s], skills[s])
    struct.pack_into("<i", r, p + 374, c.get("level", 1))
    cls = c.get("class", "").encode("latin-1")[:23]
    r[p + 378:p + 378 + len(cls)] = cls
    struct.pack_into("<i", r, p + 410, 256)
    hot = c.get("hotkeys", [0] * 8)
    r[p + 510:p + 518] = bytes(hot)
    struct.pack_into("<i", r, p + 522, c.get("points", 0))
    struct.pack_into("<I", r, p + 550, 8 if c.get("female") else 0)
    struct.pack_into("<i", r, p + 554, 50000)
    r[p + 574] = c.get("hair", 0)
    r[p + 575] = c.get("eyes", 0)
    r[p + 576] = c.get("mouth", 0)
    r[p + 605] = c.get("race", 1)
    struct.pack_into("<i", r, p + 612, c.get("secondary", 0))
    struct.pack_into("<I", r, p + 664, c.get("level_id", 0))
    r[p + 671] = 1
    return r


def spell(number, name, ident):
    r = record(9, 119, ident, 50000)
    n = name.encode("latin-1")[:31]
    r[HEAD:HEAD + len(n)] = n
    r[HEAD + 32] = number
    return r


def item(it):
    r = record(2, 755, it["id"], it.get("holder", 50000), it.get("position", (0, 0, 0)))
    if it.get("worn"):
        r[20] |= 32
    p = HEAD
    struct.pack_into("<H", r, p + 32, it.get("base", 0))
    pic = it.get("picture", "").encode("latin-1")[:9]
    r[p + 34:p + 34 + len(pic)] = pic
    struct.pack_into("<ii", r, p + 43, it.get("condition", 0), it.get("condition_max", 0))
    struct.pack_into("<H", r, p + 51, it.get("material", 0))
    struct.pack_into("<i", r, p + 62, it.get("quantity", 0))
    return r


def level_object(o):
    r = record(o.get("kind", 6), 16, o["id"], o.get("holder", 1), o.get("position", (0, 0, 0)),
               o.get("angles", (0, 0, 0)))
    if o.get("gone"):
        r[20] |= 2
    return r


def creature(m):
    size = m.get("payload", 600)
    full = character({"attributes": m.get("attributes", [30] * 8), "health": m.get("health", 10),
                      "health_max": m.get("health_max", 10)}, 18)
    r = record(18, size, m["id"], m.get("holder", 1), m.get("position", (0, 0, 0)), (0, m.get("angle", 0), 0))
    r[HEAD:] = full[HEAD:HEAD + size] + bytes(max(0, size - 791))
    p = HEAD
    if size >= 118:
        struct.pack_into("<i", r, p + 114, m.get("skill", 0))
    if size >= 554:
        struct.pack_into("<I", r, p + 550, 16 if m.get("summoned") else 0)
    if size >= 558:
        struct.pack_into("<i", r, p + 554, m.get("summoner", 0))
    if size >= 594:
        struct.pack_into("<i", r, p + 590, m.get("kind", 0))
    return r


def effect(e, ident):
    r = record(66, 448, ident, 50000)
    p = HEAD
    n = e["spell"].encode("latin-1")[:31]
    r[p:p + len(n)] = n
    for k, a in enumerate(e.get("attributes", [])):
        struct.pack_into("<i", r, p + 34 + 12 * k, a)
    struct.pack_into("<iII", r, p + 404, e.get("tick_damage", 0), e.get("tick_last", 0), e.get("tick_ms", 0))
    r[p + 416] = e.get("icon", 0)
    struct.pack_into("<II", r, p + 420, e.get("until", 0), e.get("flags", 0))
    struct.pack_into("<iii", r, p + 436, *e.get("pools", (0, 0, 0)))
    return r


def automap(cells):
    r = record(51, 1205, 60000, 50000, angles=(40, 30, 0))
    for c in cells:
        r[HEAD + c] = 1
    return r


def main():
    d = json.load(open(sys.argv[1]))
    out = sys.argv[2]
    damage = d.get("damage", "")
    os.makedirs(out, exist_ok=True)
    records = []
    for it in d.get("items", []):
        records.append(item(it))
    for o in d.get("objects", []):
        records.append(level_object(o))
    for m in d.get("creatures", []):
        records.append(creature(m))
    ident = 70000
    for number, name in d.get("spells", []):
        records.append(spell(number, name, ident))
        ident += 1
    for e in d.get("effects", []):
        records.append(effect(e, ident))
        ident += 1
    if d.get("automap") is not None:
        records.append(automap(d["automap"]))
    if damage != "no_character":
        records.append(character(d.get("character", {}), 6 if damage == "character_kind" else 3))

    tree = bytearray(struct.pack("<I", 255 if damage == "small_header" else 4096))
    for i, r in enumerate(records):
        length = len(r)
        if damage == "record_too_long" and i == len(records) - 1:
            length += 100
        if damage == "record_too_short" and i == 0:
            length = 60
        tree += struct.pack("<I", length) + r
    tree += struct.pack("<I", 0)
    open(os.path.join(out, "SAVETREE.DAT"), "wb").write(tree)

    v = bytearray(VARS_SIZE)
    globals_ = d.get("globals", [])
    struct.pack_into("<I", v, 15233, len(globals_))
    for i, (gid, value) in enumerate(globals_):
        struct.pack_into("<Ii", v, 15237 + 8 * i, gid, value)
    for k, (sid, locals_) in enumerate(d.get("speakers", [])):
        struct.pack_into("<I", v, 17285 + 68 * k, sid)
        for j, (lid, value) in enumerate(locals_):
            struct.pack_into("<Ii", v, 17285 + 68 * k + 4 + 8 * j, lid, value)
    if damage == "short_vars":
        v = v[:VARS_SIZE - 1]
    open(os.path.join(out, "SAVEVARS.DAT"), "wb").write(v)
    open(os.path.join(out, "SAVENAME.DAT"), "wb").write(d.get("name", "Old save").encode("latin-1") + b"\0")


if __name__ == "__main__":
    main()
