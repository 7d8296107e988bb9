#include <gtest/gtest.h>

#include <vector>

#include "saves/thumb.h"

namespace {

struct PixelCase {
    u16 raw;
    u8 r, g, b;
};

// Each channel is taken from its own bits, bit 15 is ignored, and 5 bits widen
// to the full 8-bit range.
const PixelCase kPixels[] = {
    {0x0000, 0, 0, 0},
    {0x7FFF, 255, 255, 255},
    {0xFFFF, 255, 255, 255},
    {0x7C00, 255, 0, 0},
    {0x03E0, 0, 255, 0},
    {0x001F, 0, 0, 255},
    {(u16)((1u << 10) | (16u << 5) | 30u), 8, 132, 247},
};

TEST(Thumb, ChannelsWidenFromTheirOwnBits) {
    std::vector<u8> raw(THUMB_RAW_BYTES, 0);
    std::vector<u8> rgb(THUMB_RGB_BYTES, 0xAA);
    u32 n = sizeof kPixels / sizeof kPixels[0];
    // The cases go to the first and the last pixels, so an off-by-one in the
    // walk shows as a wrong pixel at either end.
    for (u32 i = 0; i < n; i++) {
        u32 at = i;
        u32 last = THUMB_PIXELS - 1 - i;
        for (u32 p : {at, last}) {
            raw[p * 2] = (u8)(kPixels[i].raw & 0xFF);
            raw[p * 2 + 1] = (u8)(kPixels[i].raw >> 8);
        }
    }
    thumb_rgb555_to_rgb(raw.data(), rgb.data());
    for (u32 i = 0; i < n; i++) {
        for (u32 p : {i, THUMB_PIXELS - 1 - i}) {
            EXPECT_EQ(rgb[p * 3 + 0], kPixels[i].r) << "case " << i << " pixel " << p;
            EXPECT_EQ(rgb[p * 3 + 1], kPixels[i].g) << "case " << i << " pixel " << p;
            EXPECT_EQ(rgb[p * 3 + 2], kPixels[i].b) << "case " << i << " pixel " << p;
        }
    }
    // A pixel between the cases stays black.
    u32 mid = THUMB_PIXELS / 2;
    EXPECT_EQ(rgb[mid * 3], 0);
}

}  // namespace
