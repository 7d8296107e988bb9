// Writes KV6 level files, the inverse of the level reader: chunks of a
// four-letter tag, a little-endian u32 length and the payload. The level
// description names its records field by field; the chunk helpers are
// there for tests that build a broken file on purpose.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

// One logic chunk of a record: "STRU" or "CTRL" (IDNB id, RAWD data) or
// "LINK" (IDTY link_type, IDNB id).
struct DemoKv6Logic {
    const char *tag;
    i32 id;
    std::vector<u8> data;
    i32 link_type;
};

struct DemoKv6Object {
    i32 id;
    i32 model_index;
    i32 pos[3];
    i32 angles[3];
    i32 sele;
    std::vector<DemoKv6Logic> logic;
};

struct DemoKv6Flat {
    i32 id;
    std::string image;  // no FILN chunk when empty
    i32 pos[3];
    i32 scale;
    i32 ambient;
    i32 sele;
    std::vector<DemoKv6Logic> logic;
};

struct DemoKv6Light {
    i32 id;
    i32 type;
    i32 pos[3];
    i32 radius;
    i32 brightness;
    std::vector<DemoKv6Logic> logic;
};

struct DemoKv6View {
    i32 id;
    i32 type;
    i32 pos[3];
    i32 angles[3];
    i32 ambient;
};

struct DemoKv6Level {
    std::vector<std::string> models;  // one 260-byte slot each
    std::vector<DemoKv6Object> objects;
    std::vector<DemoKv6Flat> flats;    // FLAS written only when not empty
    std::vector<DemoKv6Light> lights;  // LITS written only when not empty
    std::vector<DemoKv6View> views;
    bool has_bbox;
    i32 bbox[6];
    bool has_water;
    i32 water;
};

std::vector<u8> kv6_write_level(const DemoKv6Level &level);

// A chunk: tag, u32 LE payload length, payload.
std::vector<u8> kv6_chunk(const char *tag, const std::vector<u8> &payload);
// Little-endian i32 values back to back (RAWD data and fixed-size fields).
std::vector<u8> kv6_ints(const std::vector<i32> &values);
// A CTRL record: its op, its values, and a flag string (such as "R" or
// "RC") after the first 16 bytes when one is given.
DemoKv6Logic kv6_ctrl(i32 op, const std::vector<i32> &values, const char *flags = "");
// A STRU record of the given type holding the values.
DemoKv6Logic kv6_stru(i32 id, const std::vector<i32> &values);
// The chunk of one logic record.
std::vector<u8> kv6_logic_chunk(const DemoKv6Logic &logic);
// Appends b to a.
void kv6_append(std::vector<u8> *a, const std::vector<u8> &b);
