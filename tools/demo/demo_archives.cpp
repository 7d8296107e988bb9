// The archives of the demo installation, and its second form: the same
// installation with its game data inside a CD image.
#include "demo_archives.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/strings.h"
#include "iso_writer.h"
#include "kva_writer.h"

namespace fs = std::filesystem;

static constexpr u16 NAMED = 0x100;
static constexpr u16 NUMBERED = 0x200;

struct DemoArchive {
    const char *name;
    const char *path;  // in the installation
    u16 kind;
};

static const DemoArchive DEMO_ARCHIVES[] = {
    {"3D.KVA", "GAMEDATA/3D.KVA", NAMED},     {"KVI.KVA", "GAMEDATA/KVI.KVA", NAMED},
    {"KV6.KVA", "GAMEDATA/KV6.KVA", NAMED},   {"TXT.KVA", "GAMEDATA/TXT.KVA", NAMED},
    {"FLC.KVA", "GAMEDATA/FLC.KVA", NAMED},   {"WAVES.KVA", "WAVES.KVA", NAMED},
    {"VANTH.SND", "GAMEDATA/VANTH.SND", NUMBERED},
};

static std::vector<u8> bytes_of(const std::string &text)
{
    return std::vector<u8>(text.begin(), text.end());
}

// PLACEHOLDERS: an archive that no part of the generator fills yet (the
// talking heads, the voices, the sound bank, for now) gets two labelled
// filler entries, one stored and one compressed, so it opens and both forms
// are read. They are not in any format the game reads and no game code
// looks for them; they go as soon as real entries arrive.
static std::vector<DemoArchiveFile> demo_placeholder_entries(const std::vector<DemoArchiveFile> &real)
{
    std::vector<DemoArchiveFile> files;
    for (const DemoArchive &a : DEMO_ARCHIVES) {
        bool filled = std::any_of(real.begin(), real.end(),
                                  [&](const DemoArchiveFile &f) { return ascii_casecmp(f.archive.c_str(), a.name) == 0; });
        if (filled) continue;
        std::string label = std::string("Placeholder entry of the demo installation's ") + a.name + ".\n";
        std::string plain = a.kind == NUMBERED ? "" : "PLACEHLD.BIN";
        std::string packed = a.kind == NUMBERED ? "" : "PLACEHLD.LZS";
        files.push_back({a.name, plain, 1, bytes_of(label), false});
        // Longer than the LZSS ring, so the compressed form wraps around it.
        std::string repeated;
        for (int i = 0; repeated.size() < 6000; i++) repeated += label + "line " + std::to_string(i) + "\n";
        files.push_back({a.name, packed, 0x8001, bytes_of(repeated), true});
    }
    return files;
}

// A short text of the demo's own, read the way the books are.
static std::vector<DemoArchiveFile> demo_text_entries()
{
    return {{"TXT.KVA", "WELCOME.TXT", 0,
             bytes_of("Welcome to the gatehouse.\r\nThe cellar below has flooded; mind the stairs.\r\n"), true}};
}

std::vector<DemoArchiveFile> demo_archive_contents()
{
    std::vector<DemoArchiveFile> all;
    for (auto part : {demo_text_entries, demo_talk_entries, demo_talking_head_entries, demo_world_entries, demo_item_entries, demo_inventory_entries, demo_sound_entries, demo_screen_entries, demo_creation_entries, demo_creature_entries}) {
        std::vector<DemoArchiveFile> files = part();
        all.insert(all.end(), files.begin(), files.end());
    }
    std::vector<DemoArchiveFile> filler = demo_placeholder_entries(all);
    all.insert(all.end(), filler.begin(), filler.end());
    return all;
}

void demo_write_archive_set(DemoOutput *out, const std::vector<DemoArchiveFile> &files)
{
    for (const DemoArchiveFile &f : files) {
        bool known = std::any_of(std::begin(DEMO_ARCHIVES), std::end(DEMO_ARCHIVES),
                                 [&](const DemoArchive &a) { return ascii_casecmp(a.name, f.archive.c_str()) == 0; });
        if (!known || f.name.size() > 12) {
            fprintf(stderr, "velmorane-demo: bad archive entry %s in %s\n", f.name.c_str(), f.archive.c_str());
            out->ok = false;
        }
    }
    for (const DemoArchive &a : DEMO_ARCHIVES) {
        std::vector<KvaWriterEntry> entries;
        for (const DemoArchiveFile &f : files)
            if (ascii_casecmp(a.name, f.archive.c_str()) == 0)
                entries.push_back({f.name, f.number, f.bytes, f.compressed});
        demo_write(out, a.path, kva_write(a.kind, entries));
    }
}

void demo_write_archives(DemoOutput *out)
{
    demo_write_archive_set(out, demo_archive_contents());
}

// What stays beside the image: install detection looks for these in the
// folder itself.
static bool stays_in_folder(const std::string &relative)
{
    return ascii_casecmp(relative.c_str(), "GAME.EXE") == 0 || ascii_casecmp(relative.c_str(), "GAMEDATA/LEVELS.TXT") == 0;
}

void demo_write_cd_image(DemoOutput *out)
{
    if (!out->ok) return;
    // The generator writes into "<output>.tmp"; the image form goes beside
    // the output as "<output>-cd", built aside first in the same way.
    std::string final_root = out->root;
    if (final_root.size() > 4 && final_root.compare(final_root.size() - 4, 4, ".tmp") == 0)
        final_root.resize(final_root.size() - 4);
    std::string cd_root = final_root + "-cd";
    DemoOutput cd{cd_root + ".tmp", true};
    std::error_code ec;
    fs::remove_all(cd.root, ec);

    std::vector<IsoWriterFile> in_image;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(out->root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) found.push_back(it->path());
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot list %s: %s\n", out->root.c_str(), ec.message().c_str());
        out->ok = false;
        return;
    }
    std::sort(found.begin(), found.end());
    for (const fs::path &p : found) {
        std::string relative = fs::relative(p, out->root).generic_string();
        std::string bytes = [&] {
            FILE *f = fopen(p.c_str(), "rb");
            std::string s;
            if (!f) return s;
            char buf[65536];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
            fclose(f);
            return s;
        }();
        if (stays_in_folder(relative))
            demo_write(&cd, relative, bytes);
        else
            in_image.push_back({"KORVANAT/" + relative, std::vector<u8>(bytes.begin(), bytes.end())});
    }
    // "game.ins" is a cue sheet naming a raw image; "game.qvr" marks the
    // folder as one whose data lies in it.
    demo_write(&cd, "KORVANAT.BIN", iso_to_raw_mode1(iso_write("KORVANATH", in_image)));
    demo_write(&cd, "game.ins", cue_write("KORVANAT.BIN"));
    demo_write(&cd, "game.qvr", std::string("demo installation: game data in game.ins\n"));
    if (!cd.ok) {
        out->ok = false;
        return;
    }
    fs::remove_all(cd_root, ec);
    fs::rename(cd.root, cd_root, ec);
    if (ec) {
        fprintf(stderr, "velmorane-demo: cannot move %s into place: %s\n", cd_root.c_str(), ec.message().c_str());
        out->ok = false;
    }
}
