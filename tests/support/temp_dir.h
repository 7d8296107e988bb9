// A fresh temporary folder for one test, removed with its contents at the end.
#pragma once

#include <string>

struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// Whole-file helpers for fixtures and checks.
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &data);
