/*
 * Reads a level as nested chunks, each a 4-byte tag, a 4-byte little-endian length and that many
 * bytes of content. Kv6Iter walks one layer of them, and the readers open a chunk's content with a
 * new iterator. kv6_parse_level counts the records of a kind, allocates them in the arena and
 * fills them in a second walk. Objects, flats and lights keep their raw chunk, which the mode
 * filter reopens and from which kv6_parse_logic can read the logic. Those chunks point into the
 * file's bytes, which must therefore outlive the LevelFile.
 */
#include "gamedata/kv6.h"

#include <cmath>
#include <cstring>

// These are compared with load_u32 of a chunk's first four bytes, so both must pack the letters in
// the same order.
static constexpr u32 TAG_GNRL = kv6_tag("GNRL");
static constexpr u32 TAG_LFIL = kv6_tag("LFIL");
static constexpr u32 TAG_OBJS = kv6_tag("OBJS");
static constexpr u32 TAG_OBJD = kv6_tag("OBJD");
static constexpr u32 TAG_FLAS = kv6_tag("FLAS");
static constexpr u32 TAG_FLAD = kv6_tag("FLAD");
static constexpr u32 TAG_LITS = kv6_tag("LITS");
static constexpr u32 TAG_LITD = kv6_tag("LITD");
static constexpr u32 TAG_VIEW = kv6_tag("VIEW");
static constexpr u32 TAG_BBOX = kv6_tag("BBOX");
static constexpr u32 TAG_WATR = kv6_tag("WATR");
static constexpr u32 TAG_IDNB = kv6_tag("IDNB");
static constexpr u32 TAG_IDFI = kv6_tag("IDFI");
static constexpr u32 TAG_IDTY = kv6_tag("IDTY");
static constexpr u32 TAG_POSI = kv6_tag("POSI");
static constexpr u32 TAG_ANGS = kv6_tag("ANGS");
static constexpr u32 TAG_SELE = kv6_tag("SELE");
static constexpr u32 TAG_FILN = kv6_tag("FILN");
static constexpr u32 TAG_SCAL = kv6_tag("SCAL");
static constexpr u32 TAG_AMBI = kv6_tag("AMBI");
static constexpr u32 TAG_RADI = kv6_tag("RADI");
static constexpr u32 TAG_BRIT = kv6_tag("BRIT");
static constexpr u32 TAG_STRU = kv6_tag("STRU");
static constexpr u32 TAG_CTRL = kv6_tag("CTRL");
static constexpr u32 TAG_LINK = kv6_tag("LINK");
static constexpr u32 TAG_RAWD = kv6_tag("RAWD");

static u32 load_u32(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// Reads the same four bytes as two's complement: FF FF FF FF is -1.
static i32 load_i32(const u8 *p)
{
    return (i32)load_u32(p);
}

void kv6_iter_init(Kv6Iter *iter, const u8 *data, u64 length)
{
    iter->data = data;
    // Null data counts as empty, so walking an absent container ends at once and without an error.
    iter->size = data ? length : 0;
    iter->pos = 0;
    iter->error = 0;
}

// False means either the end or a broken chunk, and iter->error tells which. Once set, the error
// stops all further steps. The chunk is cleared first, so after false it holds nothing from the
// step before.
bool kv6_iter_next(Kv6Iter *iter, Kv6Chunk *chunk)
{
    *chunk = {};
    if (iter->error || iter->pos >= iter->size) return false;
    u64 left = iter->size - iter->pos;
    // One to seven bytes left over cannot hold a tag and a length.
    if (left < 8) {
        iter->error = 1;
        return false;
    }
    const u8 *head = iter->data + iter->pos;
    u32 length = load_u32(head + 4);
    // The length is compared with what is left and not added to the position: with 20 bytes left,
    // 12 fits and 13 is an error.
    if ((u64)length > left - 8) {
        iter->error = 1;
        return false;
    }
    chunk->tag = load_u32(head);
    chunk->data = head + 8;
    chunk->length = length;
    // Chunks follow each other without padding: a content of 5 bytes moves the position by 13.
    iter->pos += 8 + (u64)length;
    return true;
}

// Counts only in the given layer and does not look inside chunks. The error is set both for a
// sequence that breaks off and for more than KV6_MAX_RECORDS matches, so callers can size an array
// by the count once they have checked it.
u32 kv6_count_tag(const u8 *data, u64 length, u32 tag, bool *error)
{
    *error = false;
    Kv6Iter it;
    kv6_iter_init(&it, data, length);
    Kv6Chunk c;
    u32 count = 0;
    while (kv6_iter_next(&it, &c)) {
        if (c.tag != tag) continue;
        if (++count > KV6_MAX_RECORDS) {
            *error = true;
            return count;
        }
    }
    if (it.error) *error = true;
    return count;
}

// Returns the first match and leaves what follows it unread. A sequence that breaks before the
// match looks the same as one without the tag. On false the child is cleared, so it can be walked
// or counted as an empty container.
bool kv6_find_child(const Kv6Chunk *container, u32 tag, Kv6Chunk *child)
{
    Kv6Iter it;
    kv6_iter_init(&it, container->data, container->length);
    while (kv6_iter_next(&it, child)) {
        if (child->tag == tag) return true;
    }
    *child = {};
    return false;
}

// Needs both a RAWD and a 4-byte IDNB, in either order; other children are skipped. The record's
// data points into the chunk and is not copied. On failure the record is cleared again.
bool kv6_read_logic_record(const Kv6Chunk *chunk, LogicRecord *record)
{
    *record = {};
    Kv6Iter it;
    kv6_iter_init(&it, chunk->data, chunk->length);
    Kv6Chunk c;
    bool has_rawd = false;
    bool has_idnb = false;
    while (kv6_iter_next(&it, &c)) {
        if (c.tag == TAG_RAWD) {
            has_rawd = true;
            record->data = c.data;
            record->length = c.length;
        } else if (c.tag == TAG_IDNB) {
            // When the tag is repeated the last one decides, so a wrong-sized one after a good one
            // makes the record fail.
            has_idnb = c.length == 4;
            if (has_idnb) record->id = load_i32(c.data);
        }
    }
    // A record whose children break off cannot be trusted even when the
    // pieces read so far look whole.
    if (it.error || !has_rawd || !has_idnb) {
        *record = {};
        return false;
    }
    return true;
}

// Both the type and the number must be present with 4 bytes each. As in a logic record, the last
// of repeated children decides.
static bool read_link(const Kv6Chunk *chunk, LogicLink *link)
{
    *link = {};
    Kv6Iter it;
    kv6_iter_init(&it, chunk->data, chunk->length);
    Kv6Chunk c;
    bool has_type = false;
    bool has_number = false;
    while (kv6_iter_next(&it, &c)) {
        if (c.tag == TAG_IDTY) {
            has_type = c.length == 4;
            if (has_type) link->type = load_i32(c.data);
        } else if (c.tag == TAG_IDNB) {
            has_number = c.length == 4;
            if (has_number) link->number = load_i32(c.data);
        }
    }
    return !it.error && has_type && has_number;
}

// Reads a known child of the given size into out; false on a size mismatch.
static bool read_ints(const Kv6Chunk *c, i32 *out, u32 count)
{
    // The size must match exactly: three integers need 12 bytes, and 16 are refused as well as 8.
    if (c->length != 4 * count) return false;
    for (u32 i = 0; i < count; i++) out[i] = load_i32(c->data + 4 * i);
    return true;
}

// A position far beyond any level is brought to the edge of the range, so
// every position the world is given converts to whole numbers and back.
static bool read_position(const Kv6Chunk *c, i32 out[3])
{
    if (!read_ints(c, out, 3)) return false;
    for (u32 i = 0; i < 3; i++) out[i] = out[i] < -KV6_POSITION_LIMIT ? -KV6_POSITION_LIMIT
                                         : out[i] > KV6_POSITION_LIMIT  ? KV6_POSITION_LIMIT
                                                                        : out[i];
    return true;
}

static char *copy_name(Arena *arena, const u8 *data, u64 limit)
{
    // The limit ends the name when a slot is filled to its last byte without a NUL.
    u64 n = 0;
    while (n < limit && data[n] != 0) n++;
    char *s = (char *)arena_alloc(arena, n + 1, 1);
    if (!s) return nullptr;
    memcpy(s, data, n);
    return s;
}

// Only IDFI, the index of the model name, is required; other fields keep their cleared values when
// their chunk is missing. Unknown tags are skipped, but a known one of the wrong size fails the
// object.
static Status read_object(const Kv6Chunk *objd, LevelObject *o)
{
    *o = {};
    o->raw = *objd;
    bool has_file = false;
    Kv6Iter it;
    kv6_iter_init(&it, objd->data, objd->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        bool ok = true;
        if (c.tag == TAG_IDNB) ok = read_ints(&c, &o->id, 1);
        else if (c.tag == TAG_IDFI) {
            i32 index = 0;
            ok = read_ints(&c, &index, 1);
            // A negative index turns into a huge one, -1 into 4294967295, and is refused by the
            // range check in parse_gnrl.
            o->model_index = (u32)index;
            has_file = true;
        } else if (c.tag == TAG_POSI) ok = read_position(&c, o->pos);
        else if (c.tag == TAG_ANGS) ok = read_ints(&c, o->angles, 3);
        else if (c.tag == TAG_SELE) ok = read_ints(&c, &o->sele, 1);
        if (!ok) return STATUS_MALFORMED_DATA;
    }
    if (it.error || !has_file) return STATUS_MALFORMED_DATA;
    return STATUS_OK;
}

// No child is required here. The image name starts as "" so that a flat without FILN still has a
// string and not a null pointer.
static Status read_flat(const Kv6Chunk *flad, Arena *arena, LevelFlat *f)
{
    *f = {};
    f->raw = *flad;
    f->image_name = "";
    Kv6Iter it;
    kv6_iter_init(&it, flad->data, flad->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        bool ok = true;
        if (c.tag == TAG_IDNB) ok = read_ints(&c, &f->id, 1);
        else if (c.tag == TAG_FILN) {
            f->image_name = copy_name(arena, c.data, c.length);
            if (!f->image_name) return STATUS_OUT_OF_MEMORY;
        } else if (c.tag == TAG_POSI) ok = read_position(&c, f->pos);
        else if (c.tag == TAG_SCAL) ok = read_ints(&c, &f->scale, 1);
        else if (c.tag == TAG_AMBI) ok = read_ints(&c, &f->ambient, 1);
        else if (c.tag == TAG_SELE) ok = read_ints(&c, &f->sele, 1);
        if (!ok) return STATUS_MALFORMED_DATA;
    }
    return it.error ? STATUS_MALFORMED_DATA : STATUS_OK;
}

// Follows the same rules as a flat: missing children keep the cleared values, and a known child of
// the wrong size or a broken sequence fails the light.
static Status read_light(const Kv6Chunk *litd, LevelLight *l)
{
    *l = {};
    l->raw = *litd;
    Kv6Iter it;
    kv6_iter_init(&it, litd->data, litd->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        bool ok = true;
        if (c.tag == TAG_IDNB) ok = read_ints(&c, &l->id, 1);
        else if (c.tag == TAG_IDTY) ok = read_ints(&c, &l->type, 1);
        else if (c.tag == TAG_POSI) ok = read_position(&c, l->pos);
        else if (c.tag == TAG_RADI) ok = read_ints(&c, &l->radius, 1);
        else if (c.tag == TAG_BRIT) ok = read_ints(&c, &l->brightness, 1);
        if (!ok) return STATUS_MALFORMED_DATA;
    }
    return it.error ? STATUS_MALFORMED_DATA : STATUS_OK;
}

// Views keep no raw chunk, so unlike the other records they cannot be reopened for their logic.
static Status read_view(const Kv6Chunk *view, LevelView *v)
{
    *v = {};
    Kv6Iter it;
    kv6_iter_init(&it, view->data, view->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        bool ok = true;
        if (c.tag == TAG_IDNB) ok = read_ints(&c, &v->id, 1);
        else if (c.tag == TAG_IDTY) ok = read_ints(&c, &v->type, 1);
        else if (c.tag == TAG_POSI) ok = read_position(&c, v->pos);
        else if (c.tag == TAG_ANGS) ok = read_ints(&c, v->angles, 3);
        else if (c.tag == TAG_AMBI) ok = read_ints(&c, &v->ambient, 1);
        if (!ok) return STATUS_MALFORMED_DATA;
    }
    return it.error ? STATUS_MALFORMED_DATA : STATUS_OK;
}

// Counts the chunks of a tag in a sequence and allocates that many records
// (at least one, so callers never hold a null array).
static Status alloc_records(const u8 *data, u64 length, u32 tag, u64 record_size, Arena *arena, void **out,
                            u32 *count)
{
    *out = nullptr;
    *count = 0;
    bool error = false;
    // This walk covers the whole sequence, so a break anywhere in it is reported before anything
    // is allocated.
    u32 n = kv6_count_tag(data, length, tag, &error);
    if (error) return STATUS_MALFORMED_DATA;
    u64 bytes = (u64)(n ? n : 1) * record_size;
    *out = arena_alloc(arena, bytes, 8);
    if (!*out) return STATUS_OUT_OF_MEMORY;
    *count = n;
    return STATUS_OK;
}

// LFIL and OBJS must be there; the flats, lights, views, box and water may be missing. Each count
// is stored after its records are filled. A failure returns at once and leaves the level partly
// filled, which kv6_parse_level then clears.
static Status parse_gnrl(const Kv6Chunk *gnrl, Arena *arena, LevelFile *level)
{
    Kv6Chunk lfil, objs;
    if (!kv6_find_child(gnrl, TAG_LFIL, &lfil) || !kv6_find_child(gnrl, TAG_OBJS, &objs))
        return STATUS_MALFORMED_DATA;

    // LFIL holds no chunks but a plain row of KV6_NAME_SLOT-byte names, so its length must be a
    // whole number of slots.
    if (lfil.length % KV6_NAME_SLOT != 0 || (u64)lfil.length > (u64)KV6_MAX_RECORDS * KV6_NAME_SLOT)
        return STATUS_MALFORMED_DATA;
    u32 names = lfil.length / KV6_NAME_SLOT;
    level->model_names = (const char **)arena_alloc(arena, (u64)(names ? names : 1) * sizeof(char *), 8);
    if (!level->model_names) return STATUS_OUT_OF_MEMORY;
    for (u32 i = 0; i < names; i++) {
        level->model_names[i] = copy_name(arena, lfil.data + (u64)i * KV6_NAME_SLOT, KV6_NAME_SLOT);
        if (!level->model_names[i]) return STATUS_OUT_OF_MEMORY;
    }
    level->model_name_count = names;

    Status st;
    void *records;
    u32 count;
    Kv6Iter it;
    Kv6Chunk c;

    st = alloc_records(objs.data, objs.length, TAG_OBJD, sizeof(LevelObject), arena, &records, &count);
    if (st != STATUS_OK) return st;
    level->objects = (LevelObject *)records;
    kv6_iter_init(&it, objs.data, objs.length);
    // i advances only on a matching chunk, so the array is filled without gaps and in file order,
    // whatever lies between the records.
    for (u32 i = 0; i < count;) {
        if (!kv6_iter_next(&it, &c)) return STATUS_MALFORMED_DATA;
        if (c.tag != TAG_OBJD) continue;
        st = read_object(&c, &level->objects[i++]);
        if (st != STATUS_OK) return st;
    }
    level->object_count = count;
    // Once this passes, model_index can be used on model_names without another check.
    for (u32 i = 0; i < count; i++) {
        if (level->objects[i].model_index >= level->model_name_count) return STATUS_MALFORMED_DATA;
    }

    Kv6Chunk flas;
    // Without FLAS the cleared chunk counts as empty: flats is still allocated, with a count of 0.
    bool has_flas = kv6_find_child(gnrl, TAG_FLAS, &flas);
    st = alloc_records(flas.data, flas.length, TAG_FLAD, sizeof(LevelFlat), arena, &records, &count);
    if (st != STATUS_OK) return st;
    level->flats = (LevelFlat *)records;
    kv6_iter_init(&it, flas.data, flas.length);
    for (u32 i = 0; has_flas && i < count;) {
        if (!kv6_iter_next(&it, &c)) return STATUS_MALFORMED_DATA;
        if (c.tag != TAG_FLAD) continue;
        st = read_flat(&c, arena, &level->flats[i++]);
        if (st != STATUS_OK) return st;
    }
    level->flat_count = count;

    Kv6Chunk lits;
    // A missing LITS is treated the same way.
    bool has_lits = kv6_find_child(gnrl, TAG_LITS, &lits);
    st = alloc_records(lits.data, lits.length, TAG_LITD, sizeof(LevelLight), arena, &records, &count);
    if (st != STATUS_OK) return st;
    level->lights = (LevelLight *)records;
    kv6_iter_init(&it, lits.data, lits.length);
    for (u32 i = 0; has_lits && i < count;) {
        if (!kv6_iter_next(&it, &c)) return STATUS_MALFORMED_DATA;
        if (c.tag != TAG_LITD) continue;
        st = read_light(&c, &level->lights[i++]);
        if (st != STATUS_OK) return st;
    }
    level->light_count = count;

    // Counting the views walks all of GNRL, so a truncated chunk anywhere
    // in it is caught here.
    st = alloc_records(gnrl->data, gnrl->length, TAG_VIEW, sizeof(LevelView), arena, &records, &count);
    if (st != STATUS_OK) return st;
    level->views = (LevelView *)records;
    // The views lie directly in GNRL among the other containers, so this walk passes over those
    // too.
    kv6_iter_init(&it, gnrl->data, gnrl->length);
    for (u32 i = 0; i < count;) {
        if (!kv6_iter_next(&it, &c)) return STATUS_MALFORMED_DATA;
        if (c.tag != TAG_VIEW) continue;
        st = read_view(&c, &level->views[i++]);
        if (st != STATUS_OK) return st;
    }
    level->view_count = count;

    Kv6Chunk bbox, watr;
    // A missing box leaves has_bbox at 0; one that does not hold six integers fails the level.
    if (kv6_find_child(gnrl, TAG_BBOX, &bbox)) {
        if (!read_ints(&bbox, level->bbox, 6)) return STATUS_MALFORMED_DATA;
        level->has_bbox = 1;
    }
    if (kv6_find_child(gnrl, TAG_WATR, &watr)) {
        if (!read_ints(&watr, &level->water, 1)) return STATUS_MALFORMED_DATA;
    }
    return STATUS_OK;
}

// The file must begin with GNRL, and whatever follows that chunk is not read. On failure the level
// is cleared, so no half-read arrays are left in it; what was taken from the arena is not given
// back here.
Status kv6_parse_level(const u8 *bytes, u64 length, Arena *arena, LevelFile *level)
{
    *level = {};
    if (!bytes || length == 0) return STATUS_MALFORMED_DATA;
    Kv6Iter it;
    kv6_iter_init(&it, bytes, length);
    Kv6Chunk gnrl;
    if (!kv6_iter_next(&it, &gnrl) || gnrl.tag != TAG_GNRL) return STATUS_MALFORMED_DATA;
    Status st = parse_gnrl(&gnrl, arena, level);
    if (st != STATUS_OK) *level = {};
    return st;
}

// Reads the logic directly inside one raw chunk, such as an object's. STRU and CTRL records and
// links go into separate arrays, each in file order, and one unreadable record fails the whole
// set. The records still point into the raw bytes.
Status kv6_parse_logic(const Kv6Chunk *raw, Arena *arena, ObjectLogic *logic)
{
    *logic = {};
    bool e1 = false, e2 = false, e3 = false;
    u32 n_stru = kv6_count_tag(raw->data, raw->length, TAG_STRU, &e1);
    u32 n_ctrl = kv6_count_tag(raw->data, raw->length, TAG_CTRL, &e2);
    u32 n_link = kv6_count_tag(raw->data, raw->length, TAG_LINK, &e3);
    if (e1 || e2 || e3) return STATUS_MALFORMED_DATA;

    // Built apart from the caller's logic, which stays cleared unless everything is read.
    ObjectLogic out = {};
    out.stru = (LogicRecord *)arena_alloc(arena, (u64)(n_stru ? n_stru : 1) * sizeof(LogicRecord), 8);
    out.ctrl = (LogicRecord *)arena_alloc(arena, (u64)(n_ctrl ? n_ctrl : 1) * sizeof(LogicRecord), 8);
    out.links = (LogicLink *)arena_alloc(arena, (u64)(n_link ? n_link : 1) * sizeof(LogicLink), 8);
    if (!out.stru || !out.ctrl || !out.links) return STATUS_OUT_OF_MEMORY;

    Kv6Iter it;
    kv6_iter_init(&it, raw->data, raw->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        // The counters cannot pass their arrays, because the counts above came from the same
        // chunks.
        if (c.tag == TAG_STRU) {
            if (!kv6_read_logic_record(&c, &out.stru[out.stru_count++])) return STATUS_MALFORMED_DATA;
        } else if (c.tag == TAG_CTRL) {
            if (!kv6_read_logic_record(&c, &out.ctrl[out.ctrl_count++])) return STATUS_MALFORMED_DATA;
        } else if (c.tag == TAG_LINK) {
            if (!read_link(&c, &out.links[out.link_count++])) return STATUS_MALFORMED_DATA;
        }
    }
    if (it.error) return STATUS_MALFORMED_DATA;
    *logic = out;
    return STATUS_OK;
}

// With several records of the same id the first is returned.
const LogicRecord *kv6_find_stru(const ObjectLogic *logic, i32 id)
{
    for (u32 i = 0; i < logic->stru_count; i++) {
        if (logic->stru[i].id == id) return &logic->stru[i];
    }
    return nullptr;
}

// Integer i needs 4 * (i + 1) bytes, so i = 2 needs 12. A null record or one too short gives 0,
// which the caller cannot tell from a stored 0.
i32 kv6_rawd_int(const LogicRecord *record, u32 i)
{
    if (!record || (u64)record->length < 4 * ((u64)i + 1)) return 0;
    return load_i32(record->data + 4 * (u64)i);
}

// One matching STRU id is enough; CTRL records and links are not looked at.
bool kv6_logic_is_special(const ObjectLogic *logic)
{
    for (u32 i = 0; i < logic->stru_count; i++) {
        i32 id = logic->stru[i].id;
        if (id == 105 || id == 107 || id == 115 || id == 116) return true;
    }
    return false;
}

// Gives -1 when no readable STRU record has the id KV6_STRU_MODE, otherwise 0 or 1. Unreadable
// records are skipped here, though they would fail kv6_parse_logic. The last matching record
// decides: values 0 and then 5 give 1.
i32 kv6_stru122_mode(const Kv6Chunk *raw)
{
    i32 mode = -1;
    Kv6Iter it;
    kv6_iter_init(&it, raw->data, raw->length);
    Kv6Chunk c;
    while (kv6_iter_next(&it, &c)) {
        if (c.tag != TAG_STRU) continue;
        LogicRecord r;
        if (!kv6_read_logic_record(&c, &r) || r.id != KV6_STRU_MODE) continue;
        // Data shorter than 4 bytes counts as 0.
        mode = (r.length >= 4 && load_u32(r.data) != 0) ? 1 : 0;
    }
    return mode;
}

// A chunk without a mode record is kept in both modes. Any nonzero mode counts as 1, so 7 keeps
// the same chunks as 1.
static bool keep_for_mode(const Kv6Chunk *raw, i32 mode)
{
    i32 m = kv6_stru122_mode(raw);
    return m == -1 || m == (mode != 0 ? 1 : 0);
}

// Drops the objects, flats and lights of the other mode and returns how many went; views stay. The
// arrays are packed in place, so places in them change, and a record dropped for one mode is not
// brought back by a call with the other.
u32 kv6_filter_by_mode(LevelFile *level, i32 mode)
{
    u32 removed = 0;
    u32 kept = 0;
    for (u32 i = 0; i < level->object_count; i++) {
        // kept never passes i, so no unread record is overwritten: of three with the middle one
        // dropped, the third moves to place 1.
        if (keep_for_mode(&level->objects[i].raw, mode)) level->objects[kept++] = level->objects[i];
    }
    removed += level->object_count - kept;
    level->object_count = kept;
    kept = 0;
    for (u32 i = 0; i < level->flat_count; i++) {
        if (keep_for_mode(&level->flats[i].raw, mode)) level->flats[kept++] = level->flats[i];
    }
    removed += level->flat_count - kept;
    level->flat_count = kept;
    kept = 0;
    for (u32 i = 0; i < level->light_count; i++) {
        if (keep_for_mode(&level->lights[i].raw, mode)) level->lights[kept++] = level->lights[i];
    }
    removed += level->light_count - kept;
    level->light_count = kept;
    return removed;
}

// Angles are in 2048ths of a turn, so 512 is a quarter. Angles of 0 give the identity matrix, and
// {0, 512, 0} gives the rows 0 0 -1, 0 1 0 and 1 0 0, apart from rounding.
void kv6_angles_to_matrix(const i32 angles[3], Mat3 *matrix)
{
    const f64 unit = 0.0030679615757712823;  // 2 pi / 2048
    // The remainder keeps the sign, which sine and cosine accept: 2560 becomes 512, and -512 stays
    // a quarter turn back.
    f64 t0 = (f64)(angles[0] % 2048) * unit;
    f64 t1 = (f64)(angles[1] % 2048) * unit;
    f64 t2 = (f64)(angles[2] % 2048) * unit;
    f64 c0 = cos(t0), s0 = sin(t0);
    f64 c1 = cos(t1), s1 = sin(t1);
    f64 c2 = cos(t2), s2 = sin(t2);
    f64 m[9] = {
        c1 * c2 + s0 * s1 * s2, -c0 * s2, s0 * c1 * s2 - s1 * c2,
        c1 * s2 - s0 * s1 * c2, c0 * c2,  -s1 * s2 - s0 * c1 * c2,
        c0 * s1,                s0,       c0 * c1,
    };
    // The products are worked out in f64 and rounded to f32 once, here.
    for (int i = 0; i < 9; i++) matrix->m[i] = (f32)m[i];
}
