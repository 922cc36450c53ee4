// The Debian package as the build made it (ctest's fixture runs cpack first):
// its control fields and files, what lintian, AppStream and the desktop-entry
// validator say of it, and the program unpacked into a temporary root
// (dpkg-deb -x) started from there as a user would, with a home of its own.
#include "menuplaces.h"
#include "platform/instancelock.h"
#include "tempdir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace kelbrin;
using kelbrin::test::TempDir;
using kelbrin::test::writeBytes;
namespace fs = std::filesystem;

namespace {

const std::string kPackage = KELBRIN_DEB_FILE;
const std::string kAppId = KELBRIN_APP_ID;

struct ToolRun {
    int exitCode = -1; // -1: could not start or did not end
    QString out, err;
};

ToolRun run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    ToolRun r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(10000);
        return r;
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

std::string bytesOf(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
}

// The package unpacked into a temporary root, as dpkg would install it.
class Unpacked {
public:
    Unpacked()
    {
        const ToolRun r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), QString::fromStdString(kPackage),
                                                           QString::fromStdString(root.path())});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    std::string path(const std::string& inside) const { return root.path() + inside; }

    // Every file and link with its size: what the program must leave as it is.
    std::map<std::string, std::uintmax_t> tree() const
    {
        std::map<std::string, std::uintmax_t> t;
        for (const auto& e : fs::recursive_directory_iterator(root.path()))
            t[e.path().string()] = e.is_regular_file() && !e.is_symlink() ? e.file_size() : 0;
        return t;
    }

    TempDir root;
};

// A user of the installed program: a home of his own and nothing of the
// machine's XDG folders.
struct User {
    TempDir home;
    QProcessEnvironment env() const
    {
        QProcessEnvironment e;
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
        e.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
        return e;
    }
};

// What the start-up probe printed: "shown" and the messages, in order.
QStringList said(const ToolRun& r)
{
    QStringList lines;
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        if (line == QStringLiteral("shown") || line.startsWith(QStringLiteral("message: ")))
            lines << line;
    return lines;
}

std::string dpkgArchitecture()
{
    return run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed().toStdString();
}

} // namespace

TEST(Package, ItsNameAndControlFieldsNameWhatItNeeds)
{
    EXPECT_EQ(fs::path(kPackage).filename().string(),
              "kelbrin_" + std::string(KELBRIN_VERSION) + "_" + dpkgArchitecture() + ".deb");
    auto field = [](const char* name) {
        return run(QStringLiteral("dpkg-deb"),
                   {QStringLiteral("-f"), QString::fromStdString(kPackage), QString::fromLatin1(name)})
            .out.trimmed();
    };
    EXPECT_EQ(field("Package"), QStringLiteral("kelbrin"));
    EXPECT_EQ(field("Version"), QStringLiteral(KELBRIN_VERSION));
    EXPECT_EQ(field("Architecture").toStdString(), dpkgArchitecture());
    EXPECT_EQ(field("Recommends"), QStringLiteral("fcitx5-mozc | ibus-mozc"));
    QStringList depends;
    for (const QString& d : field("Depends").split(QLatin1Char(',')))
        depends << d.trimmed().section(QLatin1Char(' '), 0, 0);
    // Named by hand (used without being linked), and found in the binary.
    for (const char* needed : {"fonts-ipafont-gothic", "qt6-translations-l10n", "libcups2", "libc6", "libstdc++6",
                               "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6"})
        EXPECT_TRUE(depends.contains(QLatin1String(needed))) << needed << " in " << depends.join(' ').toStdString();
    EXPECT_TRUE(depends.filter(QRegularExpression(QStringLiteral("^libicu\\d+$"))).size() == 1)
        << depends.join(' ').toStdString();
}

TEST(Package, ItsFilesLieUnderUsrWhereDebianWantsThem)
{
    const ToolRun listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), QString::fromStdString(kPackage)});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    std::set<std::string> paths;
    std::string link;
    for (const QString& line : listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root 465 2027-01-04 12:30 ./usr/share/…" or "… ./usr/bin/kelbrin -> …"
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(parts.size(), 6) << line.toStdString();
        EXPECT_EQ(parts[1], QStringLiteral("root/root")) << line.toStdString();
        std::string path = parts[5].toStdString();
        if (path.ends_with('/'))
            path.pop_back();
        paths.insert(path);
        if (parts.size() == 8 && parts[6] == QStringLiteral("->") && path == "./usr/bin/kelbrin")
            link = parts[7].toStdString();
    }
    for (const std::string& p : paths) {
        EXPECT_TRUE(p == "./usr" || p.starts_with("./usr/")) << p;
        EXPECT_FALSE(p.starts_with("./usr/local")) << p;
    }
    for (const std::string& needed : std::vector<std::string>{
             "./usr/bin/kelbrin", "./usr/lib/kelbrin/Tovane", "./usr/share/kelbrin/BankCode.dat",
             "./usr/share/kelbrin/Holiday.dat", "./usr/share/applications/" + kAppId + ".desktop",
             "./usr/share/metainfo/" + kAppId + ".metainfo.xml",
             "./usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg", "./usr/share/man/man1/kelbrin.1.gz",
             "./usr/share/doc/kelbrin/copyright", "./usr/share/doc/kelbrin/changelog.gz"})
        EXPECT_TRUE(paths.count(needed)) << needed;
    EXPECT_EQ(link, "../lib/kelbrin/Tovane");

    Unpacked unpacked;
    EXPECT_EQ(bytesOf(unpacked.path("/usr/share/kelbrin/BankCode.dat")),
              bytesOf(KELBRIN_SOURCE_DIR "/data/BankCode.dat"));
    EXPECT_EQ(bytesOf(unpacked.path("/usr/share/kelbrin/Holiday.dat")),
              bytesOf(KELBRIN_SOURCE_DIR "/data/Holiday.dat"));
}

TEST(Package, LintianFindsNoError)
{
    const ToolRun r =
        run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"), QStringLiteral("error"),
                                        QStringLiteral("--no-tag-display-limit"), QString::fromStdString(kPackage)});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    for (const QString& line : r.out.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.startsWith(QStringLiteral("E:"))) << line.toStdString();
}

TEST(Package, TheMenuEntryAndTheMetadataPassTheirValidators)
{
    Unpacked unpacked;
    const std::string entry = unpacked.path("/usr/share/applications/" + kAppId + ".desktop");
    const std::string metainfo = unpacked.path("/usr/share/metainfo/" + kAppId + ".metainfo.xml");
    const ToolRun desktop = run(QStringLiteral("desktop-file-validate"), {QString::fromStdString(entry)});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_EQ(desktop.out + desktop.err, QString());
    const ToolRun appstream =
        run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), QString::fromStdString(metainfo)});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString() << appstream.err.toStdString();
    // The metadata, the entry and the icon as a software centre puts them together.
    const ToolRun tree =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"),
                                             QString::fromStdString(unpacked.root.path())});
    EXPECT_EQ(tree.exitCode, 0) << tree.out.toStdString() << tree.err.toStdString();

    // What the validators take on trust: one id everywhere, both languages.
    QFile file(QString::fromStdString(metainfo));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    std::map<std::string, std::set<std::string>> languages; // element -> xml:lang values ("" for none)
    std::string id, launchable, contentRating;
    std::vector<std::string> path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            path.push_back(xml.name().toString().toStdString());
            const std::string lang = xml.attributes().value(QStringLiteral("xml:lang")).toString().toStdString();
            std::string where;
            for (const std::string& p : path)
                where += "/" + p;
            languages[where].insert(lang);
            if (where == "/component/content_rating")
                contentRating = xml.attributes().value(QStringLiteral("type")).toString().toStdString();
            if (where == "/component/id")
                id = xml.readElementText().toStdString(), path.pop_back();
            else if (where == "/component/launchable")
                launchable = xml.readElementText().toStdString(), path.pop_back();
        } else if (xml.isEndElement()) {
            path.pop_back();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id, kAppId);
    EXPECT_EQ(launchable, kAppId + ".desktop");
    EXPECT_EQ(contentRating, "oars-1.1");
    const std::set<std::string> both{"", "ja"};
    for (const char* element : {"/component/summary", "/component/description/p", "/component/description/ul/li",
                                "/component/screenshots/screenshot/caption"})
        EXPECT_EQ(languages[element], both) << element;
    const std::string text = bytesOf(entry);
    EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nComment[ja]="), std::string::npos) << text;
}

// The package's entry stands once in the menus of two desktops: under
// Office, where its category puts it.
TEST(Package, ItsEntryStandsOnceInTheMenu)
{
    Unpacked unpacked;
    for (const char* layout : {"lxde-", "gnome-"}) {
        const auto [places, problem] = kelbrin::test::MenuPlaces(unpacked.root.path(), "/home/u", layout, "elbrin");
        ASSERT_EQ(problem, "") << layout;
        EXPECT_EQ(places, std::vector<kelbrin::test::MenuPlace>({{"Office", kAppId + ".desktop"}})) << layout;
    }
}

// Started from the unpacked root, the program makes the user's data folder
// with the two tables, writes nothing into its own folders, and keeps what
// the user's folder holds at the next start.
TEST(Package, TheUnpackedProgramStartsAndMakesTheUsersDataFolder)
{
    struct Case {
        const char* name;
        const char* dataHome; // XDG_DATA_HOME under the home, nullptr: unset
        std::string folder;   // under the home
    } cases[] = {
        {"by default", nullptr, "/.local/share/Kelbrin/"},
        {"under the user's data home", "/data", "/data/Kelbrin/"},
    };
    Unpacked unpacked;
    const auto before = unpacked.tree();
    for (const Case& c : cases) {
        User user;
        QProcessEnvironment env = user.env();
        if (c.dataHome)
            env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(user.home.path() + c.dataHome));
        const QString program = QString::fromStdString(unpacked.path("/usr/bin/kelbrin"));
        const ToolRun first = run(program, {}, env);
        EXPECT_EQ(first.exitCode, 0) << c.name << ": " << first.err.toStdString();
        EXPECT_EQ(said(first), QStringList({QStringLiteral("shown")})) << c.name << ": " << first.out.toStdString();
        const std::string folder = user.home.path() + c.folder;
        for (const char* table : {"BankCode.dat", "Holiday.dat"})
            EXPECT_EQ(bytesOf(folder + table), bytesOf(unpacked.path("/usr/share/kelbrin/") + table))
                << c.name << ": " << table;
        EXPECT_TRUE(fs::exists(folder + "Tovane.lck")) << c.name;
        EXPECT_TRUE(fs::exists(folder + "Tovane.ini")) << c.name;
        EXPECT_TRUE(unpacked.tree() == before) << c.name;

        writeBytes(folder + "BankCode.dat", std::string("ﾃｽﾄ\r\n9999\r\nﾎﾝﾃﾝ\r\n001\r\n") + '\0');
        const ToolRun second = run(program, {}, env);
        EXPECT_EQ(said(second), QStringList({QStringLiteral("shown")})) << c.name << ": " << second.out.toStdString();
        EXPECT_EQ(bytesOf(folder + "BankCode.dat"), std::string("ﾃｽﾄ\r\n9999\r\nﾎﾝﾃﾝ\r\n001\r\n") + '\0') << c.name;
    }
}

// An office names its shared folder for every user: the program works
// there (the first tables put in), one at a time; a folder that is not there
// (a share not mounted) stops it with the reason, and nothing is made.
TEST(Package, AnOfficesFolderNamedForEveryUserHoldsTheDataAndItsLock)
{
    Unpacked unpacked;
    TempDir office;
    TempDir xdg;
    fs::create_directories(xdg.path() + "/Kelbrin");
    const std::string shared = office.path() + "/口座振替";
    writeBytes(xdg.path() + "/Kelbrin/Kelbrin.ini", "[DATA]\nFolder=" + shared + "\n");
    User user;
    QProcessEnvironment env = user.env();
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QString::fromStdString(xdg.path()));
    const QString program = QString::fromStdString(unpacked.path("/usr/bin/kelbrin"));

    const ToolRun missing = run(program, {}, env);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(said(missing),
              QStringList({QString::fromStdString("message: データフォルダ「" + shared + "/」が見つかりません。 " +
                                                  xdg.path() + "/Kelbrin/Kelbrin.ini の指定を確かめてください。")}))
        << missing.out.toStdString();
    EXPECT_FALSE(fs::exists(shared));

    fs::create_directory(shared);
    const ToolRun first = run(program, {}, env);
    EXPECT_EQ(said(first), QStringList({QStringLiteral("shown")}))
        << first.out.toStdString() << first.err.toStdString();
    EXPECT_EQ(bytesOf(shared + "/BankCode.dat"), bytesOf(unpacked.path("/usr/share/kelbrin/BankCode.dat")));
    EXPECT_EQ(bytesOf(shared + "/Holiday.dat"), bytesOf(unpacked.path("/usr/share/kelbrin/Holiday.dat")));
    EXPECT_FALSE(fs::exists(user.home.path() + "/.local/share/Kelbrin"));

    // Another clerk's program holds the folder: this one asks (the probe
    // answers No) and ends.
    PlatformInstanceLock other;
    ASSERT_EQ(other.tryLock(shared), FolderLock::Taken);
    const ToolRun second = run(program, {}, env);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(said(second), QStringList({QStringLiteral("message: Kelbrinは他で使用中です。参照のみで開きますか？")}))
        << second.out.toStdString();
}
