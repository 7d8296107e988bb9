// Reading pixels of the program's pictures (screenshots, window grabs)
// through ImageMagick, for the tests that check what a screen shows.
#pragma once

#include <string>

// The pixel's colour as 0xRRGGBB, -1 when the picture cannot be read.
long png_pixel(const std::string &png, int x, int y);
// How many pixels of a rectangle (the whole picture for w = 0) have exactly
// this colour.
int png_count_colour(const std::string &png, long rgb, int x = 0, int y = 0, int w = 0, int h = 0);
// How many pixels differ by more than fuzz_percent between two pictures of
// one size (ImageMagick's compare), -1 when they cannot be compared.
long png_differing_pixels(const std::string &a, const std::string &b, int fuzz_percent = 6);
