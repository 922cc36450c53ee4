// The files of an installation folder: what carries over, backups of what a
// carry-over replaces, undoing it all, and removing an installation.
#include "installer/core/fileops.h"
#include "installer/core/installation.h"
#include "guards.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace kelbrin;
using namespace kelbrin::install;
using namespace kelbrin::test;
namespace fs = std::filesystem;

namespace {

// Every file and folder under dir with its bytes ("/" for a folder).
std::map<std::string, std::string> tree(const std::string& dir)
{
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        all[e.path().string().substr(dir.size())] = e.is_directory() ? std::string("/") : readBytes(e.path().string());
    return all;
}

void fill(const std::string& dir, const std::map<std::string, std::string>& files)
{
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) {
        if (bytes == "/")
            fs::create_directories(dir + name);
        else
            writeBytes(dir + name, bytes);
    }
}

const std::map<std::string, std::string> kOld = {
    {"Tovane", "program"}, {"Tovane.ini", "settings"}, {"Tovane.lck", ""},    {"Custom.dat", "customers"},
    {"Save.old", "save"},  {"Uninst", "uninstaller"},  {"notes.txt", "mine"}, {"Custom.dat.bak", "backup"},
};

} // namespace

TEST(Installation, WhatCarriesOverAndWhatItWouldReplace)
{
    TempDir dir;
    const std::string from = dir.path() + "/old/";
    const std::string to = dir.path() + "/new/";
    fill(from, kOld);
    fill(to, {{"Tovane", "its program"}, {"Custom.dat", "its customers"}, {"Regist.dat", "its company"}});
    EXPECT_EQ(CarriedNames(from), (std::vector<std::string>{"Custom.dat", "Save.old", "Tovane", "Tovane.ini"}));
    EXPECT_EQ(NamesThatWouldBeReplaced(from, to), std::vector<std::string>{"Custom.dat"});
    EXPECT_TRUE(NamesThatWouldBeReplaced(from, dir.path() + "/missing/").empty());
}

TEST(Installation, BackupNamesNeverReplaceABackup)
{
    TempDir dir;
    const std::string f = dir.file("Custom.dat");
    EXPECT_EQ(BackupName(f), f + ".bak");
    writeBytes(f + ".bak", "");
    EXPECT_EQ(BackupName(f), f + ".2.bak");
    writeBytes(f + ".2.bak", "");
    EXPECT_EQ(BackupName(f), f + ".3.bak");
}

TEST(Installation, ACarryOverKeepsWhatItReplacesAndIsUndoneWhole)
{
    struct Case {
        const char* name;
        bool targetThere; // with data of its own; else made with its parents
    } cases[] = {{"into a folder with data of its own", true}, {"into a folder made for it", false}};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string from = dir.path() + "/old/";
        fill(from, kOld);
        const std::string to = dir.path() + "/a/b/new/";
        if (c.targetThere)
            fill(to, {{"Custom.dat", "its customers"}, {"Custom.dat.bak", "its backup"}});
        const auto before = tree(dir.path());

        TargetChanges changes;
        changes.madeFolders(MakeDirectoryPathNoting(to));
        EXPECT_TRUE(CarryOver(from, to, changes).empty()) << c.name;
        EXPECT_EQ(readBytes(to + "Custom.dat"), "customers") << c.name;
        if (c.targetThere) {
            EXPECT_EQ(readBytes(to + "Custom.dat.2.bak"), "its customers") << c.name;
            EXPECT_EQ(readBytes(to + "Custom.dat.bak"), "its backup") << c.name;
        }
        EXPECT_EQ(readBytes(to + "Tovane.ini"), "settings") << c.name;
        EXPECT_FALSE(fs::exists(to + "Tovane.lck")) << "the lock file belongs to its folder";
        EXPECT_FALSE(fs::exists(to + "Uninst")) << c.name;

        changes.undo();
        EXPECT_EQ(tree(dir.path()), before) << c.name;
        changes.undo(); // the changes are forgotten: nothing more happens
        EXPECT_EQ(tree(dir.path()), before) << c.name;
    }
}

TEST(Installation, FilesThatCannotBeCarriedAreListedWithTheReason)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> old;
        std::map<std::string, std::string> target;
        rlim_t limit;
        std::vector<FileFailure> failures;
    } cases[] = {
        {"a folder named like a data file",
         {{"Group.dat", "/"}, {"Custom.dat", "c"}},
         {},
         0,
         {{"Group.dat", "Is a directory"}}},
        {"a folder where the copy goes",
         {{"Group.dat", "g"}, {"Custom.dat", "c"}},
         {{"Custom.dat", "/"}},
         0,
         {{"Custom.dat", "Is a directory"}}},
        {"the disk full part-way",
         {{"Custom.dat", std::string(8000, 'c')}, {"Group.dat", "g"}},
         {},
         4096,
         {{"Custom.dat", "File too large"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string from = dir.path() + "/old/";
        const std::string to = dir.path() + "/new/";
        fill(from, c.old);
        fill(to, c.target);
        const auto before = tree(dir.path());
        TargetChanges changes;
        std::vector<FileFailure> failures;
        {
            std::optional<FileSizeLimitGuard> full;
            if (c.limit)
                full.emplace(c.limit);
            failures = CarryOver(from, to, changes);
        }
        EXPECT_EQ(failures, c.failures) << c.name;
        changes.undo();
        EXPECT_EQ(tree(dir.path()), before) << c.name;
    }
}

TEST(Installation, RemovingAnInstallationKeepsTheDataWhenAsked)
{
    struct Case {
        const char* name;
        bool keepData;
        std::vector<std::string> left; // "" alone: the folder is gone
    } cases[] = {
        {"data kept", true, {"Custom.dat", "Custom.dat.bak", "Save.old", "Tovane.ini", "Tovane.lck", "notes.txt"}},
        {"data removed, another file keeps the folder", false, {"Custom.dat.bak", "notes.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string d = dir.path() + "/inst/";
        fill(d, kOld);
        EXPECT_TRUE(RemoveInstallation(d, c.keepData).empty()) << c.name;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(d))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.name;
    }
    TempDir dir;
    const std::string d = dir.path() + "/inst/";
    fill(d, {{"Tovane", "p"}, {"Uninst", "u"}, {"Custom.dat", "c"}, {"Tovane.lck", ""}});
    EXPECT_TRUE(RemoveInstallation(d, false).empty());
    EXPECT_FALSE(fs::exists(d)) << "an emptied folder goes";
    fill(d, {{"Tovane", "/"}, {"Tovane/x", "x"}});
    EXPECT_EQ(RemoveInstallation(d, true), (std::vector<FileFailure>{{"Tovane", "Is a directory"}}));
}
