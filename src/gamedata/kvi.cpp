/*
 * Reads images from a sequence of tagged chunks and turns their pixel data into one byte per
 * pixel, with helpers that convert palettes and 16-bit colors to 8-bit RGB. Parsing makes two
 * passes with the same walk: the first checks the structure and counts images, the second fills an
 * array of that size and decodes. Within a pass, chunks gather in the current record until a DATA
 * chunk completes it, so BHDR must come before DATA. Pixels go into the caller's arena.
 */
#include "gamedata/kvi.h"

#include <cstring>

static u32 load_u32le(const u8 *p)
{
    return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static u32 load_u32be(const u8 *p)
{
    return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | (u32)p[3];
}

static bool tag_is(const u8 *p, const char *tag)
{
    return memcmp(p, tag, 4) == 0;
}

// Pixels the image's buffer holds: a frame count of 0 still gets one frame,
// so code that reads frame 0 of any image never reads outside it.
static u64 pixel_count(u32 width, u32 height, u32 frames)
{
    return (u64)width * height * (frames ? frames : 1);
}

// The data starts with a table of one u32 per row, whose low 31 bits are an offset from the start
// of the data, table included. The top bit selects packed rows: 0x80000010 is a packed row at byte
// 16, 0x00000010 a plain one of width bytes.
static Status decode_rows(const u8 *data, u64 length, u32 width, u64 rows, u8 *destination)
{
    if (rows * 4 > length) return STATUS_MALFORMED_DATA;
    for (u64 r = 0; r < rows; r++) {
        u32 entry = load_u32le(data + 4 * r);
        u64 offset = entry & 0x7FFFFFFFu;
        u8 *out = destination + r * width;
        if (offset > length) return STATUS_MALFORMED_DATA;
        if (!(entry & 0x80000000u)) {
            if (length - offset < width) return STATUS_MALFORMED_DATA;
            memcpy(out, data + offset, width);
            continue;
        }
        // An empty packed row reads no packets, so its offset may equal the length.
        if (width == 0) continue;
        if (offset >= length) return STATUS_MALFORMED_DATA;
        u64 pos = offset;
        u32 done = 0;
        while (done < width) {
            if (pos >= length) return STATUS_MALFORMED_DATA;
            u8 control = data[pos++];
            // The low seven bits are the run length; the top bit picks a repeated byte over
            // literal ones. 83 07 writes three 7s, while 02 05 06 writes 5 and 6.
            u32 run = control & 0x7F;
            // A packet may not cross the end of its row, which also keeps the writes inside the
            // destination.
            if (run > width - done) return STATUS_MALFORMED_DATA;
            if (control & 0x80) {
                if (pos >= length) return STATUS_MALFORMED_DATA;
                memset(out + done, data[pos++], run);
            } else {
                if (length - pos < run) return STATUS_MALFORMED_DATA;
                memcpy(out + done, data + pos, run);
                pos += run;
            }
            done += run;
        }
    }
    return STATUS_OK;
}

// The destination must hold width * height * frames bytes. Null data counts as empty, so it fails
// as soon as there is a pixel or row to read.
Status kvi_decode_pixels(const u8 *data, u64 length, u16 encoding, u32 width, u32 height, u32 frames,
                         u8 *destination)
{
    if (!data) length = 0;
    u64 total = (u64)width * height * frames;
    if (encoding == KVI_ENCODING_RAW) {
        if (total > KVI_MAX_PIXELS) return STATUS_UNSUPPORTED;
        if (length < total) return STATUS_MALFORMED_DATA;
        if (total) memcpy(destination, data, total);
        return STATUS_OK;
    }
    if (encoding != KVI_ENCODING_ROWS && encoding != KVI_ENCODING_ROWS6) return STATUS_UNSUPPORTED;
    if (total > KVI_MAX_PIXELS) return STATUS_UNSUPPORTED;
    return decode_rows(data, length, width, (u64)height * frames, destination);
}

// One walk over the chunks. Without a set it only counts the images and
// checks the structure; with one it fills the records and decodes pixels.
static Status walk(const u8 *bytes, u64 length, u64 max_pixels, Arena *arena, Image *images, u32 *count)
{
    *count = 0;
    u64 pos = 0;
    // The eight-byte file header is optional; without it the chunks start at byte 0.
    if (length >= 8 && tag_is(bytes, "KVIF")) pos = 8;
    // Set by each chunk and cleared by DATA, so chunks left over after the last image make the
    // walk fail.
    bool open = false;
    bool has_bhdr = false;
    Image scratch;
    Image *img = images ? &images[0] : &scratch;
    memset(img, 0, sizeof *img);
    while (length - pos >= 8) {
        const u8 *head = bytes + pos;
        u32 size = load_u32be(head + 4);
        if (tag_is(head, "END ")) break;
        // The loop condition guarantees eight bytes here, so the subtraction cannot wrap, and pos
        // stays within length.
        if ((u64)size > length - pos - 8) return STATUS_MALFORMED_DATA;
        const u8 *p = head + 8;
        // Chunks follow each other without padding: a 5-byte payload at position 0 puts the next
        // header at 13.
        pos += 8 + (u64)size;
        open = true;
        if (tag_is(head, "BHDR")) {
            if (size != 2 * KVI_BHDR_WORDS || has_bhdr) return STATUS_MALFORMED_DATA;
            for (u32 i = 0; i < KVI_BHDR_WORDS; i++) img->bhdr[i] = (u16)(p[2 * i] | p[2 * i + 1] << 8);
            // Width, height and frame count are each at most 32767, so their product fits easily
            // in a u64.
            if ((img->bhdr[2] | img->bhdr[3] | img->bhdr[7]) & 0x8000) return STATUS_MALFORMED_DATA;
            img->x_offset = (i16)img->bhdr[0];
            img->y_offset = (i16)img->bhdr[1];
            img->width = img->bhdr[2];
            img->height = img->bhdr[3];
            img->kind3 = img->bhdr[4] == 3;
            img->frame_count = img->bhdr[7];
            img->encoding = img->bhdr[12];
            has_bhdr = true;
        } else if (tag_is(head, "IFHD")) {
            if (has_bhdr) return STATUS_MALFORMED_DATA;
        } else if (tag_is(head, "NAME")) {
            u32 n = 0;
            while (n < size && n < sizeof img->name - 1 && p[n] != 0) n++;
            // Clearing first keeps the name terminated and leaves no tail of a longer earlier
            // NAME.
            memset(img->name, 0, sizeof img->name);
            memcpy(img->name, p, n);
        } else if (tag_is(head, "CMAP")) {
            if (size != 768) return STATUS_MALFORMED_DATA;
            memcpy(img->cmap, p, 768);
            img->has_cmap = 1;
        } else if (tag_is(head, "HICL")) {
            if (size != 256) return STATUS_MALFORMED_DATA;
            for (u32 i = 0; i < 128; i++) img->hicl[i] = (u16)(p[2 * i] | p[2 * i + 1] << 8);
            img->has_hicl = 1;
        } else if (tag_is(head, "HTBL")) {
            if (size != KVI_HTBL_SIZE) return STATUS_MALFORMED_DATA;
            // Points into the input, which must therefore outlive the image; the palettes above
            // are copied.
            img->htbl = p;
        } else if (tag_is(head, "DATA")) {
            if (!has_bhdr) return STATUS_MALFORMED_DATA;
            u64 pixels = pixel_count(img->width, img->height, img->frame_count);
            if (pixels > max_pixels) return STATUS_UNSUPPORTED;
            if (images) {
                img->pixels = (u8 *)arena_alloc(arena, pixels ? pixels : 1, 16);
                if (!img->pixels) return STATUS_OUT_OF_MEMORY;
                Status st = kvi_decode_pixels(p, size, img->encoding, img->width, img->height, img->frame_count,
                                              img->pixels);
                if (st != STATUS_OK) return st;
            } else if (img->encoding != KVI_ENCODING_RAW && img->encoding != KVI_ENCODING_ROWS &&
                       img->encoding != KVI_ENCODING_ROWS6) {
                // The counting pass rejects an unknown encoding before any image memory is taken,
                // but damaged pixel data shows up only in the second pass.
                return STATUS_UNSUPPORTED;
            }
            (*count)++;
            open = false;
            has_bhdr = false;
            img = images ? &images[*count] : &scratch;
            // Each image starts from a cleared record, so a palette or name does not carry over to
            // the next one.
            memset(img, 0, sizeof *img);
        }
    }
    if (open) return STATUS_MALFORMED_DATA;
    return STATUS_OK;
}

Status kvi_parse(const u8 *bytes, u64 length, Arena *arena, ImageSet *set)
{
    return kvi_parse_within(bytes, length, KVI_MAX_PIXELS, arena, set);
}

Status kvi_parse_within(const u8 *bytes, u64 length, u64 max_pixels, Arena *arena, ImageSet *set)
{
    *set = {};
    // Callers can lower the per-image pixel limit but not raise it.
    if (max_pixels > KVI_MAX_PIXELS) max_pixels = KVI_MAX_PIXELS;
    if (!bytes) length = 0;
    u32 count = 0;
    Status st = walk(bytes, length, max_pixels, arena, nullptr, &count);
    if (st != STATUS_OK) return st;
    // One spare record: the walk clears the record after the last image.
    Image *images = (Image *)arena_alloc(arena, (u64)(count + 1) * sizeof(Image), 16);
    if (!images) return STATUS_OUT_OF_MEMORY;
    // The same bytes and limit give the same count, so the array is large enough. The set is
    // filled only after this succeeds and stays empty on failure.
    st = walk(bytes, length, max_pixels, arena, images, &count);
    if (st != STATUS_OK) return st;
    set->images = images;
    set->count = count;
    return STATUS_OK;
}

// Scales 0..31 to 0..255, rounding down: 31 gives 255 and 16 gives 131.
static u8 widen5(u32 v)
{
    return (u8)(v * 255 / 31);
}

// Red is in bits 11 to 15, green in 6 to 10, blue in 1 to 5; bit 0 is ignored. 0xF800 gives pure
// red.
void kvi_color16_to_rgb(u16 color, u8 rgb[3])
{
    rgb[0] = widen5((color >> 11) & 31);
    rgb[1] = widen5((color >> 6) & 31);
    rgb[2] = widen5((color >> 1) & 31);
}

// The same fields one bit lower, with bit 15 ignored: 0x7C00 is pure red here.
void color555_to_rgb(u16 color, u8 rgb[3])
{
    rgb[0] = widen5((color >> 10) & 31);
    rgb[1] = widen5((color >> 5) & 31);
    rgb[2] = widen5(color & 31);
}

void kvi_hicolor_rgb(const Image *image, u8 index, u8 rgb[3])
{
    if (!image->has_hicl) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // Two neighbouring indexes share one of the 128 colors: 6 and 7 both use entry 3.
    kvi_color16_to_rgb(image->hicl[index / 2], rgb);
}

Status palette6_to_rgb8(const u8 *palette, u64 length, u8 *rgb)
{
    if (!palette || length < 768) return STATUS_MALFORMED_DATA;
    // Only the low six bits count, so 63 gives 255, 32 gives 129 and 64 wraps to 0.
    for (u32 i = 0; i < 768; i++) rgb[i] = (u8)((palette[i] & 63) * 255 / 63);
    return STATUS_OK;
}

// Expects an eight-byte header whose first u32 equals the whole length, then 768 palette bytes. On
// failure the palette is all zero.
Status palette_parse(const u8 *bytes, u64 length, u8 palette[768])
{
    memset(palette, 0, 768);
    if (!bytes || length < 8 + 768 || load_u32le(bytes) != length) return STATUS_MALFORMED_DATA;
    memcpy(palette, bytes + 8, 768);
    return STATUS_OK;
}
