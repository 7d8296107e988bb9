/*
 * Builds a class file by appending length-prefixed records for the character, its spells, the
 * automap and the kit items. Each record starts zeroed and then has its fields set at fixed
 * offsets. The later records name the character's id, 50000, as their holder and take their own
 * ids from one rising counter.
 */
#include "qcl_writer.h"

#include <cstring>

static void put32(std::vector<u8> &b, size_t at, u32 v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (u8)(v >> (8 * i));
}

static void put_text(std::vector<u8> &b, size_t at, const std::string &s, size_t most)
{
    // Adds no terminator; after a shorter text the zeroed buffer supplies it.
    memcpy(&b[at], s.data(), s.size() < most ? s.size() : most);
}

// A record with its length in front; the head's id, -1 at 37 and holder.
static std::vector<u8> record(u8 kind, u32 payload, u32 id, u32 holder)
{
    std::vector<u8> r(4 + 61 + payload, 0);
    // The length leaves out its own four bytes: the character record stores 61 + 791 = 852 and
    // takes 856.
    put32(r, 0, 61 + payload);
    r[4] = kind;
    put32(r, 4 + 29, id);
    put32(r, 4 + 37, 0xFFFFFFFFu);
    put32(r, 4 + 57, holder);
    return r;
}

std::vector<u8> qcl_write(const DemoClassDesc &c)
{
    std::vector<u8> out;
    std::vector<u8> ch = record(3, 791, 50000, 0);
    ch[4 + 19] = 1;
    // Payload offsets count from here, past the length and the 61-byte head.
    const size_t p = 4 + 61;
    put_text(ch, p, c.character, 31);
    for (int i = 0; i < 8; i++) {
        put32(ch, p + 32 + 4 * i, 50);
        put32(ch, p + 64 + 4 * i, (u32)c.attributes[i]);
    }
    put32(ch, p + 110, (u32)c.health);
    for (int s = 0; s < 21; s++) {
        put32(ch, p + 114 + 12 * s, 5);
        put32(ch, p + 122 + 12 * s, (u32)c.skills[s]);
    }
    std::vector<u8> block(56, 0);
    put_text(block, 0, c.name, 23);
    block[24] = c.resists;
    block[25] = c.immune;
    for (int k = 0; k < 6; k++) block[26 + k] = c.advantages[k];
    put32(block, 32, (u32)c.magery);
    block[36] = c.adrenaline_rush;
    block[37] = c.low_tolerance;
    block[38] = c.critical_weakness;
    block[39] = c.no_spell_point_potions;
    block[40] = c.forbidden_weapons;
    block[41] = c.armour;
    block[42] = c.spare_advantage;
    block[43] = c.material;
    memcpy(&block[44], c.class_skills, 12);
    // The same 56-byte block is stored twice, back to back: 378 + 56 = 434.
    memcpy(&ch[p + 378], block.data(), 56);
    memcpy(&ch[p + 434], block.data(), 56);
    put32(ch, p + 522, (u32)c.points);
    ch[p + 671] = (u8)(c.level < 1 ? 1 : c.level);
    out.insert(out.end(), ch.begin(), ch.end());

    u32 id = 75536;
    for (const std::vector<u8> &spell : c.spells) {
        std::vector<u8> r = record(9, 119, id++, 50000);
        r[4 + 20] = 2;
        // A longer spell is cut to the payload's 119 bytes, and a shorter one leaves zeros behind
        // it.
        memcpy(&r[p], spell.data(), spell.size() < 119 ? spell.size() : 119);
        out.insert(out.end(), r.begin(), r.end());
    }
    std::vector<u8> map = record(51, 1205, id++, 50000);
    map[4 + 1] = 40;
    map[4 + 3] = 30;
    out.insert(out.end(), map.begin(), map.end());
    for (const DemoClassItem &it : c.items) {
        std::vector<u8> r = record(2, 755, id++, 50000);
        r[4 + 20] = it.list ? 16 : 0;
        put_text(r, p, it.name, 31);
        r[p + 32] = (u8)it.base;
        put_text(r, p + 34, it.picture, 9);
        put32(r, p + 43, (u32)it.condition);
        put32(r, p + 47, (u32)it.condition);
        r[p + 51] = (u8)it.material;
        r[p + 52] = (u8)(it.material >> 8);
        r[p + 57] = it.number;
        if (it.base == 22) put32(r, p + 62, (u32)it.quantity);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}
