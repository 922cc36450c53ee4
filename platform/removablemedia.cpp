#include "platform/removablemedia.h"

#include "foundation/settings.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/statvfs.h>

namespace kelbrin {

namespace {

RemovableMediaService*& installed()
{
    static RemovableMediaService* s = nullptr;
    return s;
}

LinuxRemovableMedia& platformMedia()
{
    static LinuxRemovableMedia m;
    return m;
}

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string unescapeMountPath(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string oct = field.substr(i + 1, 3);
            if (oct.size() == 3 && std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::optional<std::string> readFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

constexpr std::string_view kFloppySection = setting::kFloppy;
constexpr std::string_view kFolderKey = "Folder";

} // namespace

RemovableMediaService& CurrentRemovableMedia()
{
    RemovableMediaService* s = installed();
    return s ? *s : platformMedia();
}

RemovableMediaService* InstallRemovableMedia(RemovableMediaService* service)
{
    RemovableMediaService* old = installed();
    installed() = service;
    return old;
}

// ---------------------------------------------------------------------------

LinuxRemovableMedia::LinuxRemovableMedia(std::string root, SizeOf sizeOf)
    : root_(std::move(root)), sizeOf_(sizeOf ? std::move(sizeOf) : SizeOf(&LinuxRemovableMedia::StatvfsSize))
{
}

std::optional<std::uint64_t> LinuxRemovableMedia::StatvfsSize(const std::string& path)
{
    struct statvfs st { };
    if (::statvfs(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(st.f_blocks) * static_cast<std::uint64_t>(st.f_frsize);
}

bool LinuxRemovableMedia::isRemovable(unsigned major, unsigned minor) const
{
    if (major == 0)
        return false; // no block device (tmpfs, proc, network file systems)
    const std::string dev = root_ + "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    if (const auto v = readFirstLine(dev + "/removable"))
        return *v == "1";
    // A partition has no flag of its own; the disk it belongs to is the
    // folder above it (the device's entry is a link into that disk's folder).
    if (readFirstLine(dev + "/partition"))
        if (const auto v = readFirstLine(dev + "/../removable"))
            return *v == "1";
    return false;
}

std::vector<RemovableMount> LinuxRemovableMedia::removableMounts() const
{
    std::ifstream in(root_ + "/proc/self/mountinfo");
    // A later mount on the same point covers the earlier one.
    std::map<std::string, std::pair<unsigned, unsigned>> byPoint;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devNo, mountRoot, mountPoint;
        if (!(fields >> id >> parent >> devNo >> mountRoot >> mountPoint))
            continue;
        const std::size_t colon = devNo.find(':');
        if (colon == std::string::npos)
            continue;
        unsigned major = 0, minor = 0;
        try {
            major = static_cast<unsigned>(std::stoul(devNo.substr(0, colon)));
            minor = static_cast<unsigned>(std::stoul(devNo.substr(colon + 1)));
        } catch (const std::exception&) {
            continue;
        }
        byPoint[unescapeMountPath(mountPoint)] = {major, minor};
    }
    std::vector<RemovableMount> out; // std::map keeps the byte order of the points
    for (const auto& [point, dev] : byPoint)
        if (isRemovable(dev.first, dev.second))
            out.push_back(RemovableMount{point, root_ + point});
    return out;
}

std::optional<std::string> LinuxRemovableMedia::floppyRoot()
{
    for (const RemovableMount& m : removableMounts()) {
        const std::optional<std::uint64_t> size = sizeOf_(m.path);
        if (size && *size <= kMaxFloppyBytes)
            return m.path;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------

FakeRemovableMedia::FakeRemovableMedia(std::optional<std::string> r) : root(std::move(r))
{
    previous_ = InstallRemovableMedia(this);
}

FakeRemovableMedia::~FakeRemovableMedia() { InstallRemovableMedia(previous_); }

std::optional<std::string> FakeRemovableMedia::floppyRoot()
{
    ++asked;
    return root;
}

// ---------------------------------------------------------------------------

std::optional<std::string> FindFloppyDrive() { return CurrentRemovableMedia().floppyRoot(); }

std::string FloppyFolder()
{
    return ini::ReadString(SettingsPath(), kFloppySection, kFolderKey).value_or(std::string());
}

void SetFloppyFolder(const std::string& folder)
{
    // Quoted, so that spaces at either end survive the reader's trimming; it
    // takes one pair of quotes off again.
    ini::WriteString(SettingsPath(), kFloppySection, kFolderKey, folder.empty() ? folder : '"' + folder + '"');
}

BankMedium CurrentBankMedium()
{
    BankMedium m;
    const std::string folder = FloppyFolder();
    if (!folder.empty()) {
        m.isFolder = true;
        m.root = folder;
        return m;
    }
    m.root = FindFloppyDrive();
    return m;
}

} // namespace kelbrin
