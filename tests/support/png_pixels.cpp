/*
 * Reads pictures by running ImageMagick in a shell and parsing the text it prints. A command that
 * cannot start gives an empty string, which then fails to parse and becomes the caller's fallback,
 * -1 or 0. The exit status is not looked at.
 */
#include "support/png_pixels.h"

#include <cstdio>

static std::string run(const std::string &cmd)
{
    std::string out;
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
    return out;
}

long png_pixel(const std::string &png, int x, int y)
{
    std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    // fx channels run from 0 to 1, so adding .5 before int rounds to the nearest byte: 0.5 becomes
    // 128.
    std::string out = run("convert '" + png + "' -format '%[fx:int(255*" + p + ".r+.5)],%[fx:int(255*" + p +
                          ".g+.5)],%[fx:int(255*" + p + ".b+.5)]' info: 2>/dev/null");
    unsigned r, g, b;
    if (sscanf(out.c_str(), "%u,%u,%u", &r, &g, &b) != 3) return -1;
    return (long)(r << 16 | g << 8 | b);
}

int png_count_colour(const std::string &png, long rgb, int x, int y, int w, int h)
{
    char hex[16];
    snprintf(hex, sizeof hex, "#%06lX", rgb);
    std::string crop = w > 0 ? " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                                   std::to_string(y)
                             : "";
    // The txt: form has one line for each pixel, so counting matching lines counts pixels.
    std::string out = run("convert '" + png + "'" + crop + " txt:- 2>/dev/null | grep -ci '" + hex + "'");
    int n = 0;
    if (sscanf(out.c_str(), "%d", &n) != 1) n = 0;
    return n;
}

long png_differing_pixels(const std::string &a, const std::string &b, int fuzz_percent)
{
    // compare writes its metric to standard error, hence 2>&1.
    std::string out = run("compare -metric AE -fuzz " + std::to_string(fuzz_percent) + "% '" + a + "' '" + b +
                          "' null: 2>&1");
    long n = -1;
    if (sscanf(out.c_str(), "%ld", &n) != 1) n = -1;
    return n;
}
