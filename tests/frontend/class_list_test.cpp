// The class list over the demo installation and a classes folder of the
// test's own: a class the editor could not have made, and a file that is no
// class, are left out of the list and named, in the log and on screen, once
// each; a listed class that has changed on disk since is not opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/path.h"
#include "creation_fixture.h"
#include "support/temp_dir.h"

namespace {

// A class file the editor would write, changed as the case asks.
std::string class_file(const std::function<void(ClassDefinition &)> &change)
{
    ClassDefinition c;
    classdef_init(&c);
    snprintf(c.name, sizeof c.name, "Odd");
    change(c);
    ClassBuildInput in{&c, nullptr, "Who", 0, 1, 0, 1, 1, nullptr, 0, nullptr};
    u8 *buf = nullptr;
    u64 len = 0;
    EXPECT_EQ(classdef_build_file(&in, &buf, &len), STATUS_OK);
    std::string bytes((const char *)buf, len);
    free(buf);
    return bytes;
}

TEST(ClassList, ClassesItCannotPlayAreNamedAndLeftOut)
{
    Demo d;
    TempDir dir;
    d.classes_dir = dir.file("classes");
    ASSERT_EQ(path_make_dirs(d.classes_dir.c_str()), STATUS_OK);
    std::string good = class_file([](ClassDefinition &) {});
    const struct {
        u32 number;
        std::string bytes;
        const char *said;  // null: listed
    } files[] = {
        {3, good, nullptr},
        {5, class_file([](ClassDefinition &c) { c.health = -5; }), "health outside the editor's limits"},
        {6, class_file([](ClassDefinition &c) { c.attributes[1] = 2147483647; c.magery = 768; }),
         "attributes outside the editor's limits"},
        {7, class_file([](ClassDefinition &c) { c.magery = 12345; }), "magery outside the editor's limits"},
        {8, class_file([](ClassDefinition &c) { c.skills[4] = 90; }), "skills outside the editor's limits"},
        {9, class_file([](ClassDefinition &c) { c.material = 12; }), "material limit outside the editor's limits"},
        {10, good.substr(0, good.size() / 2), "not a class file"},
        {11, "", "not a class file"},
        {12, good.substr(0, 60), "not a class file"},
        {13, class_file([](ClassDefinition &c) { c.level = -4; }), nullptr},  // read as level 1
    };
    for (const auto &f : files) {
        char name[32];
        snprintf(name, sizeof name, "/CLASS%03u.QCL", f.number);
        write_file(d.classes_dir + name, f.bytes);
    }
    ClassFilesReported reported{};
    FrontendContext ctx = d.context();
    ctx.class_files_reported = &reported;
    FrontendState s = on_screen(d, FRONTEND_CLASS_CHOICE);
    testing::internal::CaptureStderr();
    class_list_build(&s, &ctx);
    class_list_build(&s, &ctx);  // the list opened again
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(s.class_count, 2u + 3u) << "the two playable ones, then the demo's three";
    EXPECT_EQ(s.classes[0].number, 3);
    EXPECT_EQ(s.classes[1].number, 13);
    for (const auto &f : files) {
        if (!f.said) continue;
        char name[32];
        snprintf(name, sizeof name, "CLASS%03u.QCL", f.number);
        std::string path = d.classes_dir + "/" + name;
        size_t at = log.find(path + ": " + f.said);
        EXPECT_NE(at, std::string::npos) << name << "\n" << log;
        EXPECT_EQ(log.find(path + ":", at + 1), std::string::npos) << "once: " << name;
        u32 shown = 0;
        for (const std::string &m : d.posted) shown += m.rfind(std::string(name) + " is not listed: " + f.said, 0) == 0;
        EXPECT_EQ(shown, 1u) << name;
    }
    EXPECT_EQ(d.posted.size(), 8u);
    // A class the list took that is out of bounds by the time it is chosen
    // is not opened, and the player is told.
    write_file(d.classes_dir + "/CLASS003.QCL", class_file([](ClassDefinition &c) { c.health = 500; }));
    s.screen = FRONTEND_CLASS_LIST;
    s.class_selected = 0;
    SDL_Event choose = key_event(SDLK_RETURN);
    frontend_handle_event(&s, &ctx, &choose, 0, 0);
    EXPECT_EQ(s.screen, FRONTEND_CLASS_LIST);
    EXPECT_EQ(d.posted.back(), "The class cannot be read.");
}

}  // namespace
