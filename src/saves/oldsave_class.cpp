/*
 * Converts a class file to and from a ClassDefinition. Reading parses the record stream into a
 * temporary arena, takes the class from the first record, then gathers spells and items from the
 * records after it. Writing fills one zeroed buffer front to back: the character, the spells, one
 * automap, the items. Offsets on a body count from the record's head, and the payload starts
 * OLD_RECORD_HEAD_SIZE bytes in.
 */
#include <cstdlib>
#include <cstring>

#include "saves/oldsave.h"

// At most `most` characters of a text into a zero-filled field.
static void put_text(u8 *field, const char *text, u32 most)
{
    // No NUL is written: the field must be longer than `most`, so that a zero byte is left to end
    // the text. The 32-byte name field is filled with at most 31.
    memcpy(field, text, strnlen(text, most));
}

static void put_u16(u8 *p, u16 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}

static void put_u32(u8 *p, u32 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 16);
    p[3] = (u8)(v >> 24);
}

static void put_i32(u8 *p, i32 v)
{
    put_u32(p, (u32)v);
}

// The smallest payloads that hold what the reader takes from each kind.
static constexpr u32 CLASS_CHARACTER_MIN_PAYLOAD = 738;
// The last item word needed is the magic-item id at 738, which ends at 742.
static constexpr u32 CLASS_ITEM_MIN_PAYLOAD = 742;

Status oldsave_read_class_file(const u8 *data, u64 length, ClassDefinition *class_def)
{
    memset(class_def, 0, sizeof *class_def);
    Arena arena;
    arena_init(&arena, ARENA_DEFAULT_BLOCK_SIZE);
    OldRecord *records = nullptr;
    u32 count = 0;
    Status st = oldsave_read_stream(data, length, &arena, &records, &count, nullptr);
    if (st == STATUS_OK && (count == 0 || records[0].kind != OLD_RECORD_CHARACTER ||
                            records[0].payload_length < CLASS_CHARACTER_MIN_PAYLOAD))
        st = STATUS_MALFORMED_DATA;
    if (st != STATUS_OK) {
        arena_free(&arena);
        return st;
    }
    // A payload may be shorter than the full 791 bytes; the zeroed buffer makes the missing end
    // read as zeros. One of 738 bytes leaves the last 53 at zero.
    u8 buffer[OLD_CHARACTER_PAYLOAD] = {};
    u32 n = records[0].payload_length < OLD_CHARACTER_PAYLOAD ? records[0].payload_length : OLD_CHARACTER_PAYLOAD;
    memcpy(buffer, records[0].payload, n);
    oldsave_class_from_character(buffer, class_def);
    for (u32 i = 1; i < count; i++) {
        const OldRecord *r = &records[i];
        // Spells and items that are too short or beyond the class's limits are passed over without
        // an error, as are other kinds. Those kept stay in file order.
        if (r->kind == OLD_RECORD_SPELL && r->payload_length >= GX_SPELL_RECORD_SIZE &&
            class_def->spell_count < CLASS_MAX_SPELLS)
            spell_table_unpack_record(r->payload, &class_def->spells[class_def->spell_count++]);
        else if (r->kind == OLD_RECORD_ITEM && r->payload_length >= CLASS_ITEM_MIN_PAYLOAD &&
                 class_def->item_count < CLASS_MAX_ITEMS)
            oldsave_read_item_record(r, &class_def->items[class_def->item_count++]);
    }
    // The records array lives in this arena, so it can be freed only after the loop.
    arena_free(&arena);
    return STATUS_OK;
}

// The head of a record that the character holds.
static u8 *held_record(u8 *at, u32 length, OldRecordKind kind, u32 id)
{
    // The stored length leaves out its own four bytes, which is why callers advance by 4 plus the
    // length.
    put_u32(at, length);
    u8 *body = at + 4;
    body[0] = kind;
    put_u32(body + 29, id);
    put_i32(body + 37, -1);
    put_u32(body + 57, (u32)OLD_CHARACTER_ID);
    return body;
}

static void write_character(const ClassFileContent *c, u8 *at)
{
    const ClassDefinition *cls = c->class_def;
    put_u32(at, CLASS_FILE_CHARACTER_LENGTH);
    u8 *body = at + 4;
    body[0] = OLD_RECORD_CHARACTER;
    body[19] = 1;
    put_u32(body + 29, (u32)OLD_CHARACTER_ID);
    put_i32(body + 37, -1);
    put_i32(body + 41, c->head41);
    u8 *p = body + OLD_RECORD_HEAD_SIZE;
    put_text(p, c->name, 31);
    for (u32 i = 0; i < OLD_ATTRIBUTES; i++) {
        put_i32(p + 32 + 4 * i, 50);
        put_i32(p + 64 + 4 * i, cls->attributes[i]);
    }
    put_i32(p + 110, cls->health);
    for (u32 s = 0; s < OLD_SKILLS; s++) {
        // Skills lie 12 bytes apart, with a word between these two left at zero. Skill 2 gets its
        // 5 at 138 and the class's value at 146.
        put_i32(p + 114 + 12 * s, 5);
        put_i32(p + 122 + 12 * s, cls->skills[s]);
    }
    oldsave_class_block_write(cls, p + OLD_CLASS_BLOCK_OFFSET);
    // The second block directly follows the first (378 + 56 = 434) and is copied from it, so the
    // two agree.
    memcpy(p + OLD_CLASS_BLOCK_COPY_OFFSET, p + OLD_CLASS_BLOCK_OFFSET, OLD_CLASS_BLOCK_SIZE);
    put_i32(p + 522, cls->points);
    p[550] = c->female ? 8 : 0;
    // Hair goes to the byte at 574 and eyes to 575: hair 3 with eyes 5 is the word 0x0503.
    put_u16(p + 574, (u16)(c->hair | (c->eyes << 8)));
    p[576] = c->mouth;
    p[605] = c->race;
    p[671] = (u8)(cls->level >= 1 ? cls->level : 1);
    p[737] = cls->extra;
}

Status oldsave_write_class_file(const ClassFileContent *c, u8 **buffer, u64 *length)
{
    *buffer = nullptr;
    *length = 0;
    if (!c || !c->class_def || (c->spell_count && !c->spells) ||
        (c->item_count && (!c->items || !c->item_head_bytes)))
        return STATUS_INVALID_ARGUMENT;
    // Two spells and three items take 2126 + 368 + 2460 = 4954 bytes. No terminating zero length
    // is counted, since the stream reader also stops at the data's end. The u64 casts keep the
    // products from wrapping at 32 bits.
    u64 size = 4 + (u64)CLASS_FILE_CHARACTER_LENGTH + (4 + (u64)CLASS_FILE_SPELL_LENGTH) * c->spell_count + 4 +
               CLASS_FILE_AUTOMAP_LENGTH + (4 + (u64)CLASS_FILE_ITEM_LENGTH) * c->item_count;
    // Every record starts zero-filled; only its fields are set.
    u8 *out = (u8 *)calloc(1, (size_t)size);
    if (!out) return STATUS_OUT_OF_MEMORY;
    u8 *at = out;
    write_character(c, at);
    at += 4 + CLASS_FILE_CHARACTER_LENGTH;
    // One counter numbers the records in file order. With two spells they get 75536 and 75537, the
    // automap 75538 and the first item 75539.
    u32 id = (u32)CLASS_FILE_FIRST_ID;
    for (u32 i = 0; i < c->spell_count; i++) {
        u8 *body = held_record(at, CLASS_FILE_SPELL_LENGTH, OLD_RECORD_SPELL, id++);
        body[20] = 2;
        memcpy(body + OLD_RECORD_HEAD_SIZE, c->spells + (u64)i * GX_SPELL_RECORD_SIZE, GX_SPELL_RECORD_SIZE);
        at += 4 + CLASS_FILE_SPELL_LENGTH;
    }
    // The automap of a new character: the 40 x 30 grid, nothing seen.
    u8 *map = held_record(at, CLASS_FILE_AUTOMAP_LENGTH, OLD_RECORD_AUTOMAP, id++);
    // The grid's size lies inside the head; the payload stays zero.
    put_u16(map + 1, 40);
    put_u16(map + 3, 30);
    at += 4 + CLASS_FILE_AUTOMAP_LENGTH;
    for (u32 i = 0; i < c->item_count; i++) {
        u8 *body = held_record(at, CLASS_FILE_ITEM_LENGTH, OLD_RECORD_ITEM, id++);
        body[20] = c->item_head_bytes[i];
        memcpy(body + OLD_RECORD_HEAD_SIZE, c->items + (u64)i * OLD_ITEM_PAYLOAD, OLD_ITEM_PAYLOAD);
        at += 4 + CLASS_FILE_ITEM_LENGTH;
    }
    *buffer = out;
    *length = size;
    return STATUS_OK;
}
