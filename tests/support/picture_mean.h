// The mean colour of a rectangle of a picture file, read through
// ImageMagick's convert, for the tests that look at the real program's
// window.
#pragma once

#include <cstdio>
#include <string>

struct PictureMean {
    double r = 0, g = 0, b = 0;
    bool ok = false;
};

inline PictureMean picture_mean_colour(const std::string &path, int x, int y, int w, int h)
{
    PictureMean m;
    std::string cmd = "convert " + path + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                      std::to_string(x) + "+" + std::to_string(y) + " -resize 1x1! -depth 8 txt:- 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return m;
    char line[512];
    while (fgets(line, sizeof line, f)) {
        unsigned r, g, b;
        if (sscanf(line, "0,0: (%u,%u,%u", &r, &g, &b) == 3) {
            m.r = r;
            m.g = g;
            m.b = b;
            m.ok = true;
        }
    }
    pclose(f);
    return m;
}

// One number ImageMagick works out over a rectangle of a picture (an fx
// expression after the crop's own operators), -1 when it cannot be read.
inline double picture_fx(const std::string &path, int x, int y, int w, int h, const std::string &operators,
                         const std::string &fx)
{
    std::string cmd = "convert " + path + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                      std::to_string(x) + "+" + std::to_string(y) + " " + operators + " -format '%[fx:" + fx +
                      "]' info: 2>/dev/null";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    double v = -1;
    if (fscanf(f, "%lf", &v) != 1) v = -1;
    pclose(f);
    return v;
}

// The standard deviation of a rectangle's pixels (0..1): 0 for one flat
// colour, above it where anything is drawn; -1 when it cannot be read.
inline double picture_spread(const std::string &path, int x, int y, int w, int h)
{
    return picture_fx(path, x, y, w, h, "", "standard_deviation");
}

// How far apart the lightest and the darkest grey of a rectangle lie
// (0..1): text shows against its ground only with enough of it; -1 when it
// cannot be read.
inline double picture_contrast(const std::string &path, int x, int y, int w, int h)
{
    return picture_fx(path, x, y, w, h, "+repage -colorspace Gray", "maxima-minima");
}
