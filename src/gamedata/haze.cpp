/*
 * Builds the fog colour from three separate 16-bit entries, one per component; five bits of 31
 * become 1.0.
 */
#include "gamedata/haze.h"

Status haze_parse(const u8 *bytes, u64 length, f32 rgb[3])
{
    if (bytes == nullptr || length < HAZE_FILE_SIZE) return STATUS_MALFORMED_DATA;
    u16 red = (u16)(bytes[64] | bytes[65] << 8);
    u16 green = (u16)(bytes[4160] | bytes[4161] << 8);
    rgb[0] = (f32)((red >> 10) & 31) / 31.0f;
    rgb[1] = (f32)((green >> 5) & 31) / 31.0f;
    rgb[2] = (f32)(bytes[8256] & 31) / 31.0f;
    return STATUS_OK;
}
