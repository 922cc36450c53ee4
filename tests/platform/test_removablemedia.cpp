#include "platform/removablemedia.h"

#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace kelbrin;
namespace fs = std::filesystem;

namespace {

// A tree of the files the backend reads: proc/self/mountinfo and the block
// devices under sys/, laid out as the kernel lays them out (the entries of
// sys/dev/block are links into sys/devices/, a partition's folder lies inside
// its disk's folder).
class SysTree {
public:
    // A whole disk `name` with device numbers major:minor and its removable flag.
    void disk(const std::string& name, int major, int minor, bool removable)
    {
        const std::string dir = devices() + "/" + name;
        fs::create_directories(dir);
        test::writeBytes(dir + "/removable", removable ? "1\n" : "0\n");
        link(major, minor, "../../devices/virtual/block/" + name);
    }
    // A partition `part` of disk `name`; partitions carry no removable flag.
    void partition(const std::string& name, const std::string& part, int major, int minor)
    {
        const std::string dir = devices() + "/" + name + "/" + part;
        fs::create_directories(dir);
        test::writeBytes(dir + "/partition", "1\n");
        link(major, minor, "../../devices/virtual/block/" + name + "/" + part);
    }
    // One mountinfo line: device major:minor mounted at point (as mountinfo writes it).
    void mount(int major, int minor, const std::string& point, const std::string& fsType = "vfat")
    {
        mountinfo_ += std::to_string(++id_) + " 1 " + std::to_string(major) + ":" + std::to_string(minor) + " / " +
                      point + " rw,relatime shared:1 - " + fsType + " /dev/x rw\n";
    }
    std::string root() const { return dir_.path(); }

    LinuxRemovableMedia backend(std::map<std::string, std::uint64_t> sizes)
    {
        fs::create_directories(dir_.path() + "/proc/self");
        test::writeBytes(dir_.path() + "/proc/self/mountinfo", mountinfo_);
        return LinuxRemovableMedia(dir_.path(), [sizes](const std::string& path) -> std::optional<std::uint64_t> {
            if (const auto it = sizes.find(path); it != sizes.end())
                return it->second;
            return std::nullopt; // no medium: the size cannot be asked
        });
    }

private:
    std::string devices() const { return dir_.path() + "/sys/devices/virtual/block"; }
    void link(int major, int minor, const std::string& target)
    {
        fs::create_directories(dir_.path() + "/sys/dev/block");
        fs::create_symlink(target,
                           dir_.path() + "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor));
    }

    test::TempDir dir_;
    std::string mountinfo_ = "21 1 0:20 / /proc rw - proc proc rw\n22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id_ = 100;
};

constexpr std::uint64_t kFloppy = 1'457'664;

} // namespace

TEST(RemovableMedia, TheFloppyIsTheFirstRemovableMountOfAtMostOnePointFiveMillionBytes)
{
    struct Case {
        const char* name;
        std::function<void(SysTree&)> build;
        std::map<std::string, std::uint64_t> sizes; // by mount point; missing: no medium
        std::optional<std::string> floppy;          // mount point
    };
    const Case cases[] = {
        {"two removable drives, the first without a medium",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.disk("sdc", 8, 32, true);
             t.mount(8, 16, "/media/a");
             t.mount(8, 32, "/media/b");
         },
         {{"/media/b", kFloppy}},
         "/media/b"},
        {"a 100 MB stick only",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.mount(8, 16, "/media/stick");
         },
         {{"/media/stick", 100'000'000}},
         std::nullopt},
        {"a partition of a removable disk",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.partition("sdb", "sdb1", 8, 17);
             t.mount(8, 17, "/media/floppy");
         },
         {{"/media/floppy", kFloppy}},
         "/media/floppy"},
        {"a partition of a fixed disk",
         [](SysTree& t) {
             t.disk("sda", 8, 0, false);
             t.partition("sda", "sda2", 8, 2);
             t.mount(8, 2, "/boot/efi");
         },
         {{"/boot/efi", kFloppy}},
         std::nullopt},
        {"a small fixed file system is no floppy",
         [](SysTree& t) {
             t.disk("loop0", 7, 0, false);
             t.mount(7, 0, "/snap/x");
         },
         {{"/snap/x", kFloppy}},
         std::nullopt},
        {"first in byte order of the mount points, not in mount order",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.disk("sdc", 8, 32, true);
             t.mount(8, 16, "/media/b");
             t.mount(8, 32, "/media/B");
         },
         {{"/media/b", kFloppy}, {"/media/B", kFloppy}},
         "/media/B"},
        {"a larger medium is passed over for a floppy after it",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.disk("sdc", 8, 32, true);
             t.mount(8, 16, "/media/a");
             t.mount(8, 32, "/media/z");
         },
         {{"/media/a", 100'000'000}, {"/media/z", kFloppy}},
         "/media/z"},
        {"exactly 1,500,000 bytes",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.mount(8, 16, "/media/a");
         },
         {{"/media/a", 1'500'000}},
         "/media/a"},
        {"1,500,001 bytes",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.mount(8, 16, "/media/a");
         },
         {{"/media/a", 1'500'001}},
         std::nullopt},
        {"a mount point with a space, escaped in the mount table",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.mount(8, 16, "/media/USB\\040FLOPPY");
         },
         {{"/media/USB FLOPPY", kFloppy}},
         "/media/USB FLOPPY"},
        {"a point mounted over by a fixed disk",
         [](SysTree& t) {
             t.disk("sdb", 8, 16, true);
             t.disk("sda", 8, 0, false);
             t.mount(8, 16, "/mnt");
             t.mount(8, 0, "/mnt", "ext4");
         },
         {{"/mnt", kFloppy}},
         std::nullopt},
        {"no removable mount at all", [](SysTree&) {}, {{"/", kFloppy}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SysTree tree;
        c.build(tree);
        std::map<std::string, std::uint64_t> sizes;
        for (const auto& [point, size] : c.sizes)
            sizes[tree.root() + point] = size;
        LinuxRemovableMedia media = tree.backend(sizes);
        const std::optional<std::string> got = media.floppyRoot();
        const std::optional<std::string> want =
            c.floppy ? std::optional<std::string>(tree.root() + *c.floppy) : std::nullopt;
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(RemovableMedia, AMountTableThatCannotBeReadGivesNoFloppy)
{
    test::TempDir empty;
    LinuxRemovableMedia media(empty.path(), [](const std::string&) { return std::optional<std::uint64_t>(1000); });
    EXPECT_TRUE(media.removableMounts().empty());
    EXPECT_EQ(media.floppyRoot(), std::nullopt);
}

TEST(RemovableMedia, StatvfsSizeOfAFolderAndOfNothing)
{
    test::TempDir dir;
    const std::optional<std::uint64_t> size = LinuxRemovableMedia::StatvfsSize(dir.path());
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(*size, 0u);
    EXPECT_EQ(LinuxRemovableMedia::StatvfsSize(dir.file("missing/deeper")), std::nullopt);
}

TEST(RemovableMedia, FakeInstallsItselfForItsScope)
{
    RemovableMediaService* before = &CurrentRemovableMedia();
    {
        FakeRemovableMedia fake(std::string("/media/fd"));
        EXPECT_EQ(&CurrentRemovableMedia(), &fake);
        EXPECT_EQ(FindFloppyDrive(), std::string("/media/fd"));
        EXPECT_EQ(fake.asked, 1);
    }
    EXPECT_EQ(&CurrentRemovableMedia(), before);
}

TEST(RemovableMedia, TheFolderSettingStandsForTheFloppy)
{
    test::ProgramDir program;
    FakeRemovableMedia fake(std::string("/media/fd"));
    EXPECT_EQ(FloppyFolder(), "");
    BankMedium m = CurrentBankMedium();
    EXPECT_FALSE(m.isFolder);
    EXPECT_EQ(m.root, std::string("/media/fd"));

    const std::string folder = " /srv/bank upload/振替 ";
    SetFloppyFolder(folder);
    EXPECT_EQ(FloppyFolder(), folder);
    m = CurrentBankMedium();
    EXPECT_TRUE(m.isFolder);
    EXPECT_EQ(m.root, folder);
    EXPECT_EQ(fake.asked, 1); // the floppy is not looked for while a folder is set

    SetFloppyFolder("");
    EXPECT_EQ(FloppyFolder(), "");
    EXPECT_FALSE(CurrentBankMedium().isFolder);
}
