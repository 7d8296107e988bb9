/*
 * Builds nested chunks from the inside out: a payload is finished in its own buffer and then
 * wrapped, so its length is known when the header is written. kv6_write_level gathers the model
 * names, objects, flats, lights, views and optional fields this way and wraps them in a single
 * GNRL chunk. Logic records, which kv6_ctrl and kv6_stru can prepare, are appended after the fixed
 * fields of the object, flat or light that owns them.
 */
#include "kv6_writer.h"

#include <cstring>

static constexpr u64 NAME_SLOT = 260;

// b must not be the same vector as *a, since a vector cannot insert its own range.
void kv6_append(std::vector<u8> *a, const std::vector<u8> &b)
{
    a->insert(a->end(), b.begin(), b.end());
}

std::vector<u8> kv6_chunk(const char *tag, const std::vector<u8> &payload)
{
    // The tag must have at least four characters; just the first four are written. The length
    // leaves out the 8 header bytes, so a chunk with one int says 4 and takes 12 bytes.
    std::vector<u8> out(tag, tag + 4);
    u32 n = (u32)payload.size();
    for (int i = 0; i < 4; i++) out.push_back((u8)(n >> (8 * i)));
    kv6_append(&out, payload);
    return out;
}

std::vector<u8> kv6_ints(const std::vector<i32> &values)
{
    std::vector<u8> out;
    for (i32 v : values) {
        for (int i = 0; i < 4; i++) out.push_back((u8)((u32)v >> (8 * i)));
    }
    return out;
}

DemoKv6Logic kv6_ctrl(i32 op, const std::vector<i32> &values, const char *flags)
{
    std::vector<u8> data = kv6_ints(values);
    // With flags the values are brought to exactly 16 bytes: fewer than four are padded with
    // zeros, more are cut. One value with "R" gives 4 + 12 + 2 = 18 bytes, counting the closing
    // NUL. Without flags the data keeps its own length. flags must not be null.
    if (flags[0]) {
        data.resize(16, 0);
        data.insert(data.end(), flags, flags + strlen(flags) + 1);
    }
    return DemoKv6Logic{"CTRL", op, data, 0};
}

DemoKv6Logic kv6_stru(i32 id, const std::vector<i32> &values)
{
    return DemoKv6Logic{"STRU", id, kv6_ints(values), 0};
}

std::vector<u8> kv6_logic_chunk(const DemoKv6Logic &logic)
{
    std::vector<u8> body;
    // A LINK has its type before its id and ignores data. Any other tag ignores link_type and gets
    // a RAWD chunk even when data is empty.
    if (strcmp(logic.tag, "LINK") == 0) {
        kv6_append(&body, kv6_chunk("IDTY", kv6_ints({logic.link_type})));
        kv6_append(&body, kv6_chunk("IDNB", kv6_ints({logic.id})));
    } else {
        kv6_append(&body, kv6_chunk("IDNB", kv6_ints({logic.id})));
        kv6_append(&body, kv6_chunk("RAWD", logic.data));
    }
    return kv6_chunk(logic.tag, body);
}

static void append_logic(std::vector<u8> *body, const std::vector<DemoKv6Logic> &logic)
{
    for (const DemoKv6Logic &l : logic) kv6_append(body, kv6_logic_chunk(l));
}

static std::vector<u8> ints3(const i32 v[3])
{
    return kv6_ints({v[0], v[1], v[2]});
}

std::vector<u8> kv6_write_level(const DemoKv6Level &level)
{
    std::vector<u8> gnrl;

    std::vector<u8> names(level.models.size() * NAME_SLOT, 0);
    for (u64 i = 0; i < level.models.size(); i++) {
        const std::string &n = level.models[i];
        // Shorter names are followed by zeros up to the slot's end; a name of 260 bytes or more
        // fills the slot with no NUL.
        memcpy(names.data() + i * NAME_SLOT, n.data(), n.size() < NAME_SLOT ? n.size() : NAME_SLOT);
    }
    kv6_append(&gnrl, kv6_chunk("LFIL", names));

    std::vector<u8> objs;
    for (const DemoKv6Object &o : level.objects) {
        std::vector<u8> b;
        kv6_append(&b, kv6_chunk("IDNB", kv6_ints({o.id})));
        kv6_append(&b, kv6_chunk("IDFI", kv6_ints({o.model_index})));
        kv6_append(&b, kv6_chunk("POSI", ints3(o.pos)));
        kv6_append(&b, kv6_chunk("ANGS", ints3(o.angles)));
        kv6_append(&b, kv6_chunk("SELE", kv6_ints({o.sele})));
        append_logic(&b, o.logic);
        kv6_append(&objs, kv6_chunk("OBJD", b));
    }
    // Like LFIL, this is written even when the level has no entries for it, then with a zero
    // length.
    kv6_append(&gnrl, kv6_chunk("OBJS", objs));

    if (!level.flats.empty()) {
        std::vector<u8> flas;
        for (const DemoKv6Flat &f : level.flats) {
            std::vector<u8> b;
            kv6_append(&b, kv6_chunk("IDNB", kv6_ints({f.id})));
            // The name has no NUL; the chunk length marks its end.
            if (!f.image.empty()) kv6_append(&b, kv6_chunk("FILN", std::vector<u8>(f.image.begin(), f.image.end())));
            kv6_append(&b, kv6_chunk("POSI", ints3(f.pos)));
            kv6_append(&b, kv6_chunk("SCAL", kv6_ints({f.scale})));
            kv6_append(&b, kv6_chunk("AMBI", kv6_ints({f.ambient})));
            kv6_append(&b, kv6_chunk("SELE", kv6_ints({f.sele})));
            append_logic(&b, f.logic);
            kv6_append(&flas, kv6_chunk("FLAD", b));
        }
        kv6_append(&gnrl, kv6_chunk("FLAS", flas));
    }

    if (!level.lights.empty()) {
        std::vector<u8> lits;
        for (const DemoKv6Light &l : level.lights) {
            std::vector<u8> b;
            kv6_append(&b, kv6_chunk("IDNB", kv6_ints({l.id})));
            kv6_append(&b, kv6_chunk("IDTY", kv6_ints({l.type})));
            kv6_append(&b, kv6_chunk("POSI", ints3(l.pos)));
            kv6_append(&b, kv6_chunk("RADI", kv6_ints({l.radius})));
            kv6_append(&b, kv6_chunk("BRIT", kv6_ints({l.brightness})));
            append_logic(&b, l.logic);
            kv6_append(&lits, kv6_chunk("LITD", b));
        }
        kv6_append(&gnrl, kv6_chunk("LITS", lits));
    }

    // Views have no enclosing list chunk: each VIEW goes straight into GNRL, so no views simply
    // means no chunks.
    for (const DemoKv6View &v : level.views) {
        std::vector<u8> b;
        kv6_append(&b, kv6_chunk("IDNB", kv6_ints({v.id})));
        kv6_append(&b, kv6_chunk("IDTY", kv6_ints({v.type})));
        kv6_append(&b, kv6_chunk("POSI", ints3(v.pos)));
        kv6_append(&b, kv6_chunk("ANGS", ints3(v.angles)));
        kv6_append(&b, kv6_chunk("AMBI", kv6_ints({v.ambient})));
        kv6_append(&gnrl, kv6_chunk("VIEW", b));
    }

    // The has_ flags decide, not the values, so a box or water level of zero can be written too.
    if (level.has_bbox) {
        const i32 *b = level.bbox;
        kv6_append(&gnrl, kv6_chunk("BBOX", kv6_ints({b[0], b[1], b[2], b[3], b[4], b[5]})));
    }
    if (level.has_water) kv6_append(&gnrl, kv6_chunk("WATR", kv6_ints({level.water})));
    return kv6_chunk("GNRL", gnrl);
}
