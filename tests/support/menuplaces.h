#pragma once
// Where a desktop's application menu shows each entry, over a test's root:
// a distribution's menu layout (lxde-, gnome-: Debian's lxmenu-data and
// gnome-menus) is copied into the root as its applications.menu, and the
// menu is read as the desktops read it (python3-xdg, by the freedesktop menu
// rules: the merged menus of applications-merged/, the entries of every
// applications/ folder, each entry in the menus its categories or its file
// name put it, the catch-all menus for those left over). python3-xdg looks
// for merged menus beside the menu file's own name ("<name>-merged"), the
// desktops in applications-merged/: under the name applications.menu the two
// are one.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelbrin::test {

struct MenuPlace {
    std::string menu;  // "Office", "口座振替"
    std::string entry; // the desktop entry's id, "Kelbrin.desktop"
    bool operator==(const MenuPlace&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const MenuPlace& p) { return out << p.menu << "/" << p.entry; }
};

// The places of the entries whose id contains `id`, or why they could not be
// read (second).
inline std::pair<std::vector<MenuPlace>, std::string> MenuPlaces(const std::string& root, const std::string& home,
                                                                 const std::string& layout, const std::string& id)
{
    namespace fs = std::filesystem;
    const std::string menus = root + "/etc/xdg/menus";
    fs::create_directories(menus);
    std::error_code ec;
    fs::copy_file("/etc/xdg/menus/" + layout + "applications.menu", menus + "/applications.menu",
                  fs::copy_options::overwrite_existing, ec);
    if (ec)
        return {{}, "no menu layout " + layout + " (" + ec.message() + ")"};
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QString::fromStdString(root + "/etc/xdg"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root + home + "/.config"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"),
               QString::fromStdString(root + "/usr/local/share:" + root + "/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(root + home + "/.local/share"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KELBRIN_MENU_PLACES), QString()});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0)
        return {{}, "the menu could not be read: " + p.readAllStandardError().toStdString()};
    std::vector<MenuPlace> places;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const std::string menu = line.section(QLatin1Char('\t'), 0, 0).toStdString();
        const std::string entry = line.section(QLatin1Char('\t'), 1).toStdString();
        if (entry.find(id) != std::string::npos)
            places.push_back({menu, entry});
    }
    return {places, {}};
}

} // namespace kelbrin::test
