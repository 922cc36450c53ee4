#pragma once
// Runs the Debian tools the compressed files are checked against.
#include <cstdlib>
#include <string>

namespace kelbrin::test {

inline std::string shellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Exit status of a shell command line (-1 when it could not run).
inline int runShell(const std::string& command)
{
    const int rc = std::system(command.c_str());
    if (rc == -1 || !WIFEXITED(rc))
        return -1;
    return WEXITSTATUS(rc);
}

inline bool haveTool(const std::string& name) { return runShell("command -v " + name + " >/dev/null 2>&1") == 0; }

} // namespace kelbrin::test
