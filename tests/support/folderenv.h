#pragma once
// An environment for the Linux folder service in tests: the given variables,
// nothing else.
#include "platform/folders.h"

#include <map>
#include <optional>
#include <string>

namespace kelbrin::test {

inline LinuxFolders::Environment EnvironmentOf(std::map<std::string, std::string> vars)
{
    return [vars](const std::string& name) -> std::optional<std::string> {
        if (auto it = vars.find(name); it != vars.end())
            return it->second;
        return std::nullopt;
    };
}

} // namespace kelbrin::test
