// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BuildPaths.h"
#include "ui/settings/LicenseEntry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace licenses_tests {

using namespace wexly;

namespace {

// Standard error and the exit code are not looked at, so a program that cannot start, or that
// prints only an error, gives an empty string. The callers treat that as nothing found. The wait
// ends after 30 seconds.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that cannot be opened gives the same empty string as an empty one, so an unreadable
// package.json becomes an empty JSON object further down and is caught by the assertion on its
// dependencies.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pointer leads into the caller's list and holds only while that list is unchanged. The first
// entry of the name wins; null means there is none.
const LicenseEntry* entryNamed(const QList<LicenseEntry>& entries, const QString& name)
{
    for (const LicenseEntry& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The package that owns a library file, through the file or the path it resolves to.
QString owner(const QString& path)
{
    // dpkg knows a file by the path its package recorded, which can differ from the one ldd prints
    // when a directory such as /lib is a link, so the resolved path is the second try.
    for (const QString& candidate : {path, QFileInfo(path).canonicalFilePath()}) {
        const QString found = output(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), candidate});
        // dpkg-query reports a miss on standard error, so no output means no owner. From
        // "libqt6core6:amd64: /usr/lib/..." the cut at the first colon leaves "libqt6core6"; the
        // cut at the comma keeps the first of several owners.
        if (!found.isEmpty())
            return found.section(u':', 0, 0).section(u',', 0, 0).trimmed();
    }
    return {};
}

class LicensesTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on a built
    // executable and a list with entries.
    void SetUp() override
    {
        executable = build::program("wexly");
        ASSERT_FALSE(executable.isEmpty());
        entries = LicenseEntry::load(QFileInfo(executable).absolutePath() + QStringLiteral("/Licenses.json"));
        ASSERT_FALSE(entries.isEmpty()) << "no readable Licenses.json beside " << executable.toStdString();
    }
    QString executable;
    QList<LicenseEntry> entries;
};

TEST_F(LicensesTest, EveryLibraryTheExecutableLinksHasItsPackagesEntry)
{
    // readelf names only the libraries the executable links directly, while ldd also lists those
    // they pull in. The first therefore decides what is checked, and the second only supplies
    // paths.
    const QString dynamic = output(QStringLiteral("readelf"), {QStringLiteral("-d"), executable});
    QStringList needed;
    static const QRegularExpression line(QStringLiteral(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"));
    for (auto it = line.globalMatch(dynamic); it.hasNext();)
        needed << it.next().captured(1);
    // Without this, empty output from readelf would leave the loop below nothing to check.
    ASSERT_GT(needed.size(), 5);
    QHash<QString, QString> resolved;
    for (const QString& l : output(QStringLiteral("ldd"), {executable}).split(u'\n')) {
        // "libz.so.1 => /lib/libz.so.1 (0x7f...)" splits into four parts, with the name at 0 and
        // the path at 2. Lines without an arrow are passed over.
        const QStringList parts = l.simplified().split(u' ', Qt::SkipEmptyParts);
        if (parts.size() >= 3 && parts[1] == u"=>")
            resolved.insert(parts[0], parts[2]);
    }
    const QStringList runtime{QStringLiteral("libc6"), QStringLiteral("libstdc++6"), QStringLiteral("libgcc-s1")};
    int checked = 0;
    for (const QString& library : std::as_const(needed)) {
        // ldd usually prints the loader without an arrow, so it would have no path in the map.
        if (library.startsWith(u"ld-linux"))
            continue;
        ASSERT_TRUE(resolved.contains(library)) << library.toStdString();
        const QString package = owner(resolved.value(library));
        ASSERT_FALSE(package.isEmpty()) << library.toStdString();
        if (runtime.contains(package))
            continue;
        const LicenseEntry* entry = entryNamed(entries, package);
        ASSERT_TRUE(entry) << library.toStdString() << " of " << package.toStdString() << " has no licence";
        EXPECT_EQ(entry->group, QStringLiteral("ライブラリ"));
        EXPECT_FALSE(entry->license.isEmpty());
        EXPECT_FALSE(entry->version.isEmpty());
        // The format has no line break, so the output can be compared with the version as it
        // stands.
        EXPECT_EQ(entry->version, output(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), package}));
        ++checked;
    }
    // This counts libraries, not packages, and leaves out the loader and the runtime packages,
    // which the earlier count includes.
    EXPECT_GT(checked, 5);
    EXPECT_TRUE(entryNamed(entries, QStringLiteral("libqt6core6"))) << "Qt is listed";
}

// A Debian text is its copyright file's licence paragraph, or a common licence, or both; the
// first line of the text is found in one of them.
TEST_F(LicensesTest, DebianTextsComeFromTheirSources)
{
    for (const LicenseEntry& entry : std::as_const(entries)) {
        if (entry.group != u"ライブラリ" && entry.group != u"フォント")
            continue;
        const QString copyright = fileText(QStringLiteral("/usr/share/doc/") + entry.name + QStringLiteral("/copyright"));
        ASSERT_FALSE(copyright.isEmpty()) << entry.name.toStdString();
        const QString first = entry.text.trimmed().section(u'\n', 0, 0).trimmed();
        ASSERT_FALSE(first.isEmpty()) << entry.name.toStdString();
        bool found = copyright.contains(first);
        // A common licence must equal the entry's text as a whole; a shared first line is not
        // enough.
        for (const QString& common : QDir(QStringLiteral("/usr/share/common-licenses")).entryList(QDir::Files))
            if (!found && entry.text == fileText(QStringLiteral("/usr/share/common-licenses/") + common))
                found = true;
        EXPECT_TRUE(found) << entry.name.toStdString() << ": " << first.toStdString();
        if (!entry.url.isEmpty()) {
            EXPECT_TRUE(entry.url.startsWith(u"https://")) << entry.url.toStdString();
        }
    }
    // The loop above sees only entries that exist, so a font missing from the list has to be asked
    // for by name.
    for (const char* font : {"fonts-noto-cjk", "fonts-motoya-l-maruberi", "fonts-klee"}) {
        const LicenseEntry* entry = entryNamed(entries, QString::fromUtf8(font));
        ASSERT_TRUE(entry) << font;
        EXPECT_EQ(entry->group, QStringLiteral("フォント"));
    }
}

// Every npm package the build bundles has its entry, with its own LICENSE text.
TEST_F(LicensesTest, EveryBundledNpmPackageHasItsOwnLicenceText)
{
    int checked = 0;
    for (const char* set : {"icons", "file-icons"}) {
        const QString folder = build::testData("/../third_party/") + QString::fromUtf8(set);
        const QJsonObject manifest = QJsonDocument::fromJson(fileText(folder + QStringLiteral("/package.json")).toUtf8()).object();
        const QJsonObject dependencies = manifest.value(QStringLiteral("dependencies")).toObject();
        ASSERT_FALSE(dependencies.isEmpty()) << set;
        // A scoped name such as "@scope/name" also works as a path, since npm nests its folder the
        // same way.
        for (const QString& name : dependencies.keys()) {
            const QString package = folder + QStringLiteral("/node_modules/") + name;
            const LicenseEntry* entry = entryNamed(entries, name);
            ASSERT_TRUE(entry) << name.toStdString();
            EXPECT_EQ(entry->group, QStringLiteral("アイコン"));
            EXPECT_EQ(entry->text, fileText(package + QStringLiteral("/LICENSE"))) << name.toStdString();
            const QJsonObject own = QJsonDocument::fromJson(fileText(package + QStringLiteral("/package.json")).toUtf8()).object();
            EXPECT_EQ(entry->version, own.value(QStringLiteral("version")).toString());
            EXPECT_EQ(entry->license, own.value(QStringLiteral("license")).toString());
            ++checked;
        }
    }
    // Each set must have at least one dependency, so two in all means exactly one per set.
    // Bundling another package changes this number.
    EXPECT_EQ(checked, 2);
}

// A licence that cannot be read stops the script: no entry is guessed.
TEST_F(LicensesTest, TheScriptFailsOnAnUnreadableLicence)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir().mkpath(folder.filePath(QStringLiteral("pkg")));
    QFile manifest(folder.filePath(QStringLiteral("pkg/package.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // Name, version and licence identifier are all present and only the licence text is lacking,
    // so the identifier alone must not be enough for an entry.
    manifest.write(R"({"name":"nameless-licence","version":"1.0.0","license":"MIT"})");
    // Closing writes out the buffered text before the script reads the file.
    manifest.close();
    const QString out = folder.filePath(QStringLiteral("Licenses.json"));
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {build::testData("/../scripts/licenses.py"), QStringLiteral("--binary"), executable,
                  QStringLiteral("--out"), out, QStringLiteral("--npm"), QStringLiteral("アイコン=") + folder.filePath(QStringLiteral("pkg"))});
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_NE(script.exitCode(), 0);
    // A non-zero exit code could come from any failure; the message ties it to the absent text.
    EXPECT_TRUE(QString::fromUtf8(script.readAllStandardError()).contains(QStringLiteral("no licence text")));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace

} // namespace licenses_tests
