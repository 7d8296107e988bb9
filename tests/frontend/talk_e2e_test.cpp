// A conversation in the real program, driven by injected keys and clicks
// (talk_e2e.sh): the keeper's head moves inside its hole and nowhere else,
// his voice reaches the disk audio driver, a clicked reply leads on, the
// torch he gives is carried, and the story variable his reply set opens
// the next talk with another line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/types.h"
#include "support/picture_mean.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

constexpr int W = 640, H = 480;
// The head's hole in the dialogue's frame.
constexpr int HOLE_X0 = 0, HOLE_Y0 = 60, HOLE_X1 = 319, HOLE_Y1 = 379;

std::vector<u8> rgb_of(const std::string &png)
{
    std::vector<u8> out;
    FILE *f = popen(("convert '" + png + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
    if (!f) return out;
    u8 buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    pclose(f);
    return out;
}

struct Difference {
    int inside = 0, outside = 0;  // pixels that differ in and out of the box
};

Difference differ(const std::vector<u8> &a, const std::vector<u8> &b, int x0, int y0, int x1, int y1)
{
    Difference d;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            size_t i = ((size_t)y * W + x) * 3;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
            bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            (in ? d.inside : d.outside)++;
        }
    return d;
}

std::string read_file(const std::string &path)
{
    std::string out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

// Pixels of the spoken line's blue ink (blue well above red) in a box.
int blue_ink(const std::vector<u8> &rgb, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            const u8 *p = &rgb[((size_t)y * W + x) * 3];
            if (p[2] > p[0] + 80) n++;
        }
    return n;
}

// Samples of 16-bit audio louder than a whisper in [from, to) bytes.
size_t loud_samples(const std::string &raw, size_t from, size_t to)
{
    size_t n = 0;
    for (size_t i = from & ~(size_t)1; i + 1 < to && i + 1 < raw.size(); i += 2) {
        i16 v = (i16)((u8)raw[i] | (u8)raw[i + 1] << 8);
        if (v > 1000 || v < -1000) n++;
    }
    return n;
}

TEST(TalkProgram, HeadVoiceRepliesTheGivenTorchAndTheNextVisit)
{
    TempDir dir;
    ProgramResult r = run_program("/bin/bash",
                                  {VM_SOURCE_DIR "/tests/frontend/talk_e2e.sh", VM_PROGRAM_PATH, VM_DEMO_DIR,
                                   dir.path},
                                  {"XDG_DATA_HOME=" + dir.path}, 240);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    std::vector<u8> play = rgb_of(dir.file("play.png")), head1 = rgb_of(dir.file("head1.png")),
                    head2 = rgb_of(dir.file("head2.png")), reply = rgb_of(dir.file("reply.png")),
                    again = rgb_of(dir.file("again.png"));
    const size_t size = (size_t)W * H * 3;
    ASSERT_TRUE(play.size() == size && head1.size() == size && head2.size() == size && reply.size() == size &&
                again.size() == size)
        << r.out;
    // The talk replaced the view.
    EXPECT_GT(differ(play, head1, 0, 0, W - 1, H - 1).inside, W * H / 4) << r.out;
    // Some frames later only the head has changed.
    Difference moving = differ(head1, head2, HOLE_X0, HOLE_Y0, HOLE_X1, HOLE_Y1);
    EXPECT_GT(moving.inside, 100) << r.out;
    EXPECT_EQ(moving.outside, 0) << r.out;
    // The clicked reply led to another line at the top.
    EXPECT_GT(differ(head2, reply, 0, 0, W - 1, 40).inside, 50) << r.out;
    // The torch is carried: the inventory's first carried row holds it.
    EXPECT_GT(picture_spread(dir.file("carried.png"), 326, 118, 84, 52), 0.01) << r.out;
    // The next visit opens on the torch given: another first line, the
    // replies' box in its place.
    EXPECT_GT(differ(head1, again, 0, 0, W - 1, 40).inside, 50) << r.out;
    EXPECT_GT(differ(play, again, 330, 200, 630, 370).inside, 1000) << r.out;
    // The first talk's "The conversation is over." still shows, under the
    // new line and never over it; the end banner too stood clear of it.
    EXPECT_GT(blue_ink(again, 0, 3, W - 1, 16), 150) << r.out;
    std::vector<u8> over = rgb_of(dir.file("over.png"));
    ASSERT_EQ(over.size(), size);
    EXPECT_GT(blue_ink(over, 0, 13, W - 1, 26), 50) << r.out;
    // Nothing sounded in the lodge before he spoke; his line did.
    std::string raw = read_file(dir.file("voice.raw"));
    size_t before = (size_t)atoll(read_file(dir.file("before_talk.txt")).c_str());
    ASSERT_GT(raw.size(), before + 44100) << r.out;
    EXPECT_EQ(loud_samples(raw, 0, before), 0u);
    EXPECT_GT(loud_samples(raw, before, raw.size()), 20000u);
}

}  // namespace
