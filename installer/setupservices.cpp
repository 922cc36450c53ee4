#include "installer/setupservices.h"

#include "installer/core/fileops.h"

namespace kelbrin::setup {

namespace {

std::function<bool(const std::string&)>& removableTest()
{
    static std::function<bool(const std::string&)> test;
    return test;
}

} // namespace

QString ApplicationTitle() { return QStringLiteral("Kelbrinｲﾝｽﾄｰﾗ"); }

bool OnMount(const std::string& path, const std::vector<RemovableMount>& mounts)
{
    const std::string p = install::AbsolutePath(path);
    for (const RemovableMount& m : mounts) {
        const std::string mount = install::AbsolutePath(m.path);
        if (p == mount || mount == "/" || p.rfind(mount + "/", 0) == 0)
            return true;
    }
    return false;
}

bool IsOnRemovableMedium(const std::string& path)
{
    if (removableTest())
        return removableTest()(path);
    return OnMount(path, LinuxRemovableMedia().removableMounts());
}

RemovableTestOverride::RemovableTestOverride(std::function<bool(const std::string&)> test)
    : previous_(std::move(removableTest()))
{
    removableTest() = std::move(test);
}

RemovableTestOverride::~RemovableTestOverride() { removableTest() = std::move(previous_); }

} // namespace kelbrin::setup
