/*
 * Builds a tree of nodes from the file paths, gives each node a sector, then fills one image
 * buffer. The order matters: folders are numbered first, then table and folder sizes are taken,
 * which depend on names alone, then addresses are handed out, and after that the same tables and
 * records are built again with the real addresses in them. The image holds 16 empty sectors, two
 * descriptors, the little-endian and big-endian path tables, the folders and then the file
 * contents. Apart from the tree, one function wraps finished sectors into raw ones and another
 * formats a cue sheet.
 */
#include "iso_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

static constexpr u32 SECTOR = 2048;
static constexpr u32 FIRST_FREE_SECTOR = 18;  // after the system area, PVD and terminator

struct IsoNode {
    std::string name;
    bool is_dir = false;
    // Borrowed from the caller's file list, which must outlive the tree; stays null for folders.
    const std::vector<u8> *data = nullptr;
    // The nodes live on the heap, so the raw pointers kept in parent and in the folder lists stay
    // valid while the maps grow.
    std::map<std::string, std::unique_ptr<IsoNode>> children;  // sorted by name
    IsoNode *parent = nullptr;
    u32 lba = 0;
    // In bytes: the exact length for a file, a whole number of sectors for a folder.
    u32 size = 0;
    u16 number = 0;  // folders: place in the path table, from 1
};

// Writes the value twice, little-endian and then big-endian: 2048 becomes 00 08 08 00.
static void both16(u8 *p, u32 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
    p[2] = (u8)(v >> 8);
    p[3] = (u8)v;
}

static void le32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; i++) p[i] = (u8)(v >> (8 * i));
}

static void be32(u8 *p, u32 v)
{
    for (int i = 0; i < 4; i++) p[i] = (u8)(v >> (24 - 8 * i));
}

static void both32(u8 *p, u32 v)
{
    le32(p, v);
    be32(p + 4, v);
}

static std::string record_name(const IsoNode *n)
{
    return n->is_dir ? n->name : n->name + ";1";
}

// One directory record; name is the raw identifier bytes.
static std::vector<u8> dir_record(const IsoNode *target, const std::string &name)
{
    // 33 fixed bytes plus the identifier, rounded up to even: "A.TXT;1" gives 40, a folder "AB"
    // gives 35 and so 36. The result is stored in one byte, so an identifier can have at most 221
    // bytes.
    u32 length = 33 + (u32)name.size();
    if (length % 2) length++;
    std::vector<u8> r(length, 0);
    r[0] = (u8)length;
    // Address and size are read at the time of the call, so a record built before the layout is
    // done has the right length but not yet the right contents.
    both32(&r[2], target->lba);
    both32(&r[10], target->size);
    // 2000-01-01 00:00:00, GMT offset 0
    r[18] = 100;
    r[19] = 1;
    r[20] = 1;
    r[25] = target->is_dir ? 2 : 0;
    both16(&r[28], 1);
    r[32] = (u8)name.size();
    memcpy(&r[33], name.data(), name.size());
    return r;
}

// The records of a folder laid into sectors: a record never crosses one.
static std::vector<u8> dir_extent(const IsoNode *dir)
{
    std::vector<std::vector<u8>> records;
    // The one-byte identifiers 0 and 1 stand for the folder itself and its parent; the root serves
    // as its own parent.
    records.push_back(dir_record(dir, std::string(1, '\0')));
    records.push_back(dir_record(dir->parent ? dir->parent : dir, std::string(1, '\1')));
    for (const auto &c : dir->children) records.push_back(dir_record(c.second.get(), record_name(c.second.get())));
    std::vector<u8> out;
    for (const auto &r : records) {
        // At a sector boundary this is a full 2048, not 0. With 2040 bytes written the room is 8,
        // so a 40-byte record is pushed to the next sector behind 8 zeros.
        u64 room = SECTOR - out.size() % SECTOR;
        if (r.size() > room) out.resize(out.size() + room, 0);
        out.insert(out.end(), r.begin(), r.end());
    }
    // The recorded size covers whole sectors, and iso_write divides it by SECTOR without rounding.
    out.resize((out.size() + SECTOR - 1) / SECTOR * SECTOR, 0);
    return out;
}

// Fills a fixed field with spaces; longer text is cut and no terminator is written.
static void pad_text(u8 *p, u32 length, const std::string &text)
{
    memset(p, ' ', length);
    memcpy(p, text.data(), std::min<size_t>(text.size(), length));
}

// Path table: folders level by level, each level in order of parent, then name.
static std::vector<IsoNode *> folders_in_table_order(IsoNode *root)
{
    std::vector<IsoNode *> order{root};
    // The list grows while it is walked, which yields the level-by-level order. An index is used
    // because push_back may move the storage.
    for (size_t i = 0; i < order.size(); i++)
        for (auto &c : order[i]->children)
            if (c.second->is_dir) order.push_back(c.second.get());
    // The root gets 1. path_table reads the parent's number, so this has to run before it.
    for (size_t i = 0; i < order.size(); i++) order[i]->number = (u16)(i + 1);
    return order;
}

static std::vector<u8> path_table(const std::vector<IsoNode *> &folders, bool big_endian)
{
    std::vector<u8> t;
    for (const IsoNode *f : folders) {
        // The root is written as a single zero byte and names itself, number 1, as parent. Its
        // entry takes 10 bytes: 8 fixed, 1 name byte and 1 pad byte.
        std::string name = f->parent ? f->name : std::string(1, '\0');
        u8 rec[8] = {};
        rec[0] = (u8)name.size();
        u16 parent = f->parent ? f->parent->number : 1;
        if (big_endian) {
            be32(rec + 2, f->lba);
            rec[6] = (u8)(parent >> 8);
            rec[7] = (u8)parent;
        } else {
            le32(rec + 2, f->lba);
            rec[6] = (u8)parent;
            rec[7] = (u8)(parent >> 8);
        }
        t.insert(t.end(), rec, rec + 8);
        t.insert(t.end(), name.begin(), name.end());
        if (name.size() % 2) t.push_back(0);
    }
    return t;
}

std::vector<u8> iso_write(const std::string &volume_id, const std::vector<IsoWriterFile> &files)
{
    IsoNode root;
    root.is_dir = true;
    for (const IsoWriterFile &f : files) {
        IsoNode *at = &root;
        size_t start = 0;
        for (;;) {
            size_t slash = f.path.find('/', start);
            std::string part = f.path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            // Looks the part up or makes an empty slot for it. For "A/B.TXT", "A" becomes a folder
            // and "B.TXT", with no slash after it, receives the data. When a path occurs twice,
            // the later file's data replaces the earlier one's.
            std::unique_ptr<IsoNode> &child = at->children[part];
            if (!child) {
                child = std::make_unique<IsoNode>();
                child->name = part;
                child->parent = at;
            }
            if (slash == std::string::npos) {
                child->data = &f.data;
                child->size = (u32)f.data.size();
                break;
            }
            child->is_dir = true;
            at = child.get();
            start = slash + 1;
        }
    }

    std::vector<IsoNode *> folders = folders_in_table_order(&root);
    // The addresses in this table are still zero, but its length is final, as it follows from the
    // folder names; both byte orders need the same space.
    std::vector<u8> l_table = path_table(folders, false);  // sizes only, for now
    u32 table_sectors = (u32)((l_table.size() + SECTOR - 1) / SECTOR);
    u32 next = FIRST_FREE_SECTOR;
    u32 l_table_lba = next;
    next += table_sectors;
    u32 m_table_lba = next;
    next += table_sectors;
    // Folder sizes depend only on their records' names, so they are known
    // before any address is.
    for (IsoNode *f : folders) {
        f->size = (u32)dir_extent(f).size();
        f->lba = next;
        next += f->size / SECTOR;
    }
    std::vector<IsoNode *> plain_files;
    for (IsoNode *f : folders)
        for (auto &c : f->children)
            if (!c.second->is_dir) {
                // An empty file takes no sector, so it shares its address with whatever is placed
                // next.
                c.second->lba = next;
                next += (c.second->size + SECTOR - 1) / SECTOR;
                plain_files.push_back(c.second.get());
            }
    u32 total = next;

    // Starts as zeros, so the system area, reserved fields and sector tails need no writing of
    // their own.
    std::vector<u8> image((size_t)total * SECTOR, 0);
    u8 *pvd = &image[16 * SECTOR];
    pvd[0] = 1;
    memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    pad_text(pvd + 8, 32, "");
    pad_text(pvd + 40, 32, volume_id);
    both32(pvd + 80, total);
    both16(pvd + 120, 1);
    both16(pvd + 124, 1);
    both16(pvd + 128, SECTOR);
    both32(pvd + 132, (u32)l_table.size());
    le32(pvd + 140, l_table_lba);
    be32(pvd + 148, m_table_lba);
    std::vector<u8> root_rec = dir_record(&root, std::string(1, '\0'));
    // 34 bytes is the length of a record with a one-byte identifier, which fills the root's fixed
    // slot in the descriptor.
    memcpy(pvd + 156, root_rec.data(), 34);
    pad_text(pvd + 190, 128, "");
    pad_text(pvd + 318, 128, "");
    pad_text(pvd + 446, 128, "");
    pad_text(pvd + 574, 128, "");
    pad_text(pvd + 702, 37, "");
    pad_text(pvd + 739, 37, "");
    pad_text(pvd + 776, 37, "");
    // Sixteen '0' digits and a zero offset byte, already in place, mean that the date is not
    // specified.
    for (u32 at : {813u, 830u, 847u, 864u}) memset(pvd + at, '0', 16);
    pvd[881] = 1;

    u8 *term = &image[17 * SECTOR];
    term[0] = 255;
    memcpy(term + 1, "CD001", 5);
    term[6] = 1;

    // Built again now that the folders have their addresses; the length equals that of the first
    // build, so it fits the reserved sectors.
    l_table = path_table(folders, false);
    std::vector<u8> m_table = path_table(folders, true);
    memcpy(&image[(size_t)l_table_lba * SECTOR], l_table.data(), l_table.size());
    memcpy(&image[(size_t)m_table_lba * SECTOR], m_table.data(), m_table.size());
    for (IsoNode *f : folders) {
        std::vector<u8> extent = dir_extent(f);
        memcpy(&image[(size_t)f->lba * SECTOR], extent.data(), extent.size());
    }
    // Empty files are skipped because their address may equal the total sector count, which would
    // index past the end of the image.
    for (IsoNode *f : plain_files)
        if (f->size) memcpy(&image[(size_t)f->lba * SECTOR], f->data->data(), f->size);
    return image;
}

// The CD's error-detection code: CRC-32 over sync, header and data with the
// reflected polynomial 0xD8018001.
static u32 cd_edc(const u8 *data, u32 length)
{
    static u32 table[256];
    // The table is built on first use. Entry 0 is zero even when built, so entry 1 serves as the
    // mark that it is ready.
    if (!table[1])
        for (u32 i = 0; i < 256; i++) {
            u32 v = i;
            for (int k = 0; k < 8; k++) v = (v >> 1) ^ (v & 1 ? 0xD8018001u : 0);
            table[i] = v;
        }
    u32 edc = 0;
    for (u32 i = 0; i < length; i++) edc = (edc >> 8) ^ table[(edc ^ data[i]) & 0xFF];
    return edc;
}

// Packs two decimal digits into one byte, 59 becoming 0x59; meant for values up to 99.
static u8 bcd(u32 v)
{
    return (u8)((v / 10) << 4 | (v % 10));
}

std::vector<u8> iso_to_raw_mode1(const std::vector<u8> &iso)
{
    static const u8 SYNC[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // A trailing part shorter than a sector is dropped.
    u64 sectors = iso.size() / SECTOR;
    std::vector<u8> raw((size_t)sectors * 2352, 0);
    for (u64 s = 0; s < sectors; s++) {
        u8 *out = &raw[(size_t)s * 2352];
        memcpy(out, SYNC, 12);
        // There are 75 frames to a second, so sector 0 is frame 150 and gets the address 00:02:00,
        // and sector 16 gets 00:02:16.
        u32 frame = (u32)s + 150;  // addresses count from the two-second lead-in
        out[12] = bcd(frame / (60 * 75));
        out[13] = bcd(frame / 75 % 60);
        out[14] = bcd(frame % 75);
        out[15] = 1;
        memcpy(out + 16, &iso[(size_t)s * SECTOR], SECTOR);
        // Covers the 12 sync, 4 header and 2048 data bytes, so it has to come after all of them
        // are in place.
        le32(out + 2064, cd_edc(out, 2064));
    }
    return raw;
}

std::string cue_write(const std::string &bin_name, const std::string &track_type)
{
    return "FILE \"" + bin_name + "\" BINARY\r\n  TRACK 01 " + track_type + "\r\n    INDEX 01 00:00:00\r\n";
}
