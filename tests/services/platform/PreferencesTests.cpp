// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FakeClock.h"
#include "services/platform/FilePreferences.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace preferences_tests {

using namespace wexly;

namespace {

const QString domain = QStringLiteral("io.wexly.Wexly");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

JSONObject fileObject(const QString& path)
{
    const auto value = JSONValue::parse(QByteArrayView(readFile(path)));
    return value && value->isObject() ? value->object() : JSONObject{};
}

mode_t modeOf(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

} // namespace

TEST(FilePreferencesTest, TypedValuesRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/config/Wexly";
    FakeClock clock;
    const JSONObject nested{{"dock", "bottom"}, {"split", 0.25}};
    {
        FilePreferences preferences(folder, domain, &clock);
        preferences.setBool("editor.minimap", true);
        preferences.setDouble("editor.fontSize", 12.5);
        preferences.setInteger("editor.tabWidth", 8);
        preferences.setString("humanName", QString::fromUtf8("山田 花子"));
        preferences.setStringArray("AppleLanguages", {"en"});
        preferences.setObject("terminal./home/me/a.b/project.dock", JSONValue(nested));
        preferences.setString("gone", "soon");
        preferences.removeObject("gone");
    } // the destructor flushes
    FilePreferences reopened(folder, domain, &clock);
    EXPECT_EQ(reopened.storedBool("editor.minimap"), true);
    EXPECT_EQ(reopened.doubleValue("editor.fontSize"), 12.5);
    EXPECT_EQ(reopened.integerValue("editor.tabWidth"), 8);
    EXPECT_EQ(reopened.object("editor.tabWidth"), JSONValue(8));
    EXPECT_EQ(reopened.stringValue("humanName"), QString::fromUtf8("山田 花子"));
    EXPECT_EQ(reopened.stringArray("AppleLanguages"), QStringList{"en"});
    EXPECT_EQ(reopened.object("terminal./home/me/a.b/project.dock"), JSONValue(nested));
    EXPECT_FALSE(reopened.object("gone"));
    EXPECT_EQ(reopened.dictionaryRepresentation().size(), 6);
}

TEST(FilePreferencesTest, RegisteredDefaultsAnswerButAreNeverWritten)
{
    QTemporaryDir dir;
    FakeClock clock;
    FilePreferences preferences(dir.path(), domain, &clock);
    preferences.registerDefaults({{"NSApplicationCrashOnExceptions", true}, {"editor.tabWidth", 2}});
    preferences.setInteger("editor.tabWidth", 4);
    EXPECT_TRUE(preferences.boolValue("NSApplicationCrashOnExceptions"));
    EXPECT_EQ(preferences.integerValue("editor.tabWidth"), 4);
    const JSONObject all = preferences.dictionaryRepresentation();
    EXPECT_EQ(all.value(u"NSApplicationCrashOnExceptions"), JSONValue(true));
    EXPECT_EQ(all.value(u"editor.tabWidth"), JSONValue(4));
    preferences.removeObject("editor.tabWidth");
    EXPECT_EQ(preferences.integerValue("editor.tabWidth"), 2);
    preferences.setBool("other", false);
    preferences.flush();
    EXPECT_EQ(fileObject(preferences.filePath()), (JSONObject{{"other", false}}));
    EXPECT_EQ(preferences.persistentDomain(domain), (JSONObject{{"other", false}}));
}

// The platform's readings of stored values of every type.
TEST(PreferencesTest, ReadingsOfEveryStoredType)
{
    struct Case {
        JSONValue stored;
        bool asBool;
        double asDouble;
        qint64 asInteger;
        std::optional<QString> asString;
    };
    const Case cases[] = {
        {true, true, 1, 1, "1"},
        {false, false, 0, 0, "0"},
        {1, true, 1, 1, "1"},
        {0, false, 0, 0, "0"},
        {-2.75, true, -2.75, -2, "-2.75"},
        {1e300, true, 1e300, std::numeric_limits<qint64>::max(), "1e+300"},
        {"YES", true, 0, 0, "YES"},
        {"true", true, 0, 0, "true"},
        {"  t", true, 0, 0, "  t"},
        {"no", false, 0, 0, "no"},
        {"false", false, 0, 0, "false"},
        {"0", false, 0, 0, "0"},
        {"-007", true, -7, -7, "-007"},
        {"  14.5pt", true, 14.5, 14, "  14.5pt"},
        {".5", false, 0.5, 0, ".5"},
        {"1e3x", true, 1000, 1, "1e3x"},
        {"", false, 0, 0, ""},
        {"on", false, 0, 0, "on"},
        {JSONValue(JSONArray{"en"}), false, 0, 0, std::nullopt},
        {JSONValue(JSONObject{{"a", 1}}), false, 0, 0, std::nullopt},
        {nullptr, false, 0, 0, std::nullopt},
    };
    MemoryPreferences preferences;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.encodedString().toStdString());
        preferences.setObject("key", c.stored);
        EXPECT_EQ(preferences.boolValue("key"), c.asBool);
        EXPECT_EQ(preferences.doubleValue("key"), c.asDouble);
        EXPECT_EQ(preferences.integerValue("key"), c.asInteger);
        EXPECT_EQ(preferences.stringValue("key"), c.asString);
        EXPECT_EQ(preferences.storedBool("key").has_value(), c.stored.isBool());
    }
    EXPECT_FALSE(preferences.boolValue("absent"));
    EXPECT_EQ(preferences.doubleValue("absent"), 0);
    EXPECT_FALSE(preferences.stringValue("absent"));
    preferences.setObject("mixed", JSONValue(JSONArray{"en", 1}));
    EXPECT_FALSE(preferences.stringArray("mixed"));
}

TEST(FilePreferencesTest, WritesWithinTheMergeWindowBecomeOneDiskWrite)
{
    QTemporaryDir dir;
    FakeClock clock;
    FilePreferences preferences(dir.path(), domain, &clock);
    for (int i = 0; i < 100; ++i)
        preferences.setDouble("canvas.split", i / 100.0); // a drag
    preferences.setBool("diff.sideBySide", false);
    EXPECT_EQ(preferences.diskWriteCount(), 0);
    EXPECT_FALSE(QFile::exists(preferences.filePath()));
    clock.advance(FilePreferences::mergeWindowMs - 1);
    EXPECT_EQ(preferences.diskWriteCount(), 0);
    clock.advance(1);
    EXPECT_EQ(preferences.diskWriteCount(), 1);
    EXPECT_EQ(fileObject(preferences.filePath()), (JSONObject{{"canvas.split", 0.99}, {"diff.sideBySide", false}}));
    clock.advance(10000);
    EXPECT_EQ(preferences.diskWriteCount(), 1); // nothing changed since
    preferences.setBool("diff.sideBySide", true);
    preferences.flush();
    preferences.flush();
    EXPECT_EQ(preferences.diskWriteCount(), 2);
}

// A write puts in only the keys changed here, so another process's keys survive, and a
// key this process removed goes.
TEST(FilePreferencesTest, TwoProcessesWritingDifferentKeysKeepBoth)
{
    QTemporaryDir dir;
    FakeClock clock;
    {
        FilePreferences seed(dir.path(), domain, &clock);
        seed.setString("shared", "seed");
        seed.setString("removedByChild0", "x");
    }
    constexpr int writers = 2, keysPerWriter = 40;
    pid_t children[writers];
    for (int w = 0; w < writers; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            FakeClock childClock; // no timers of the parent's event loop in the child
            FilePreferences preferences(dir.path(), domain, &childClock);
            if (w == 0)
                preferences.removeObject("removedByChild0");
            for (int k = 0; k < keysPerWriter; ++k) {
                preferences.setInteger(QStringLiteral("writer%1/key%2").arg(w).arg(k), k);
                preferences.flush();
            }
            ::_exit(preferences.diskWriteCount() == keysPerWriter ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const JSONObject onDisk = fileObject(dir.path() + "/" + domain + ".json");
    EXPECT_EQ(onDisk.size(), 1 + writers * keysPerWriter);
    EXPECT_EQ(onDisk.value(u"shared"), JSONValue("seed"));
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keysPerWriter; ++k)
            EXPECT_EQ(onDisk.value(QStringLiteral("writer%1/key%2").arg(w).arg(k)), JSONValue(k));
    }
}

TEST(FilePreferencesTest, KilledWhileWritingLeavesAReadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + domain + ".json";
    const QString big(200000, u'x');
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FakeClock childClock;
            FilePreferences preferences(dir.path(), domain, &childClock);
            for (int i = 0;; ++i) {
                preferences.setString("blob", big + QString::number(i));
                preferences.setInteger("counter", i);
                preferences.flush();
            }
        }
        ::usleep(20000 + 7000 * round);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        FakeClock clock;
        FilePreferences reader(dir.path(), domain, &clock);
        if (QFile::exists(path)) {
            EXPECT_TRUE(JSONValue::parse(QByteArrayView(readFile(path))).has_value()) << "round " << round;
            EXPECT_TRUE(reader.object("counter").has_value());
        }
    }
    EXPECT_TRUE(QFile::exists(path));
}

TEST(FilePreferencesTest, PrivateModesUnderAnyUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(077), mode_t(0277)}) {
        SCOPED_TRACE(mask);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/config/Wexly/Wexly";
        const mode_t previous = ::umask(mask);
        {
            FakeClock clock;
            FilePreferences preferences(folder, domain, &clock);
            preferences.setBool("x", true);
            preferences.flush();
            EXPECT_EQ(preferences.diskWriteCount(), 1);
        }
        ::umask(previous);
        EXPECT_EQ(modeOf(folder), mode_t(0700));
        EXPECT_EQ(modeOf(dir.path() + "/config"), mode_t(0700));
        EXPECT_EQ(modeOf(folder + "/" + domain + ".json"), mode_t(0600));
    }
    // A folder of ours with loose modes is tightened at the next write.
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    FakeClock clock;
    FilePreferences preferences(dir.path(), domain, &clock);
    preferences.setBool("x", true);
    preferences.flush();
    EXPECT_EQ(modeOf(dir.path()), mode_t(0700));
}

TEST(FilePreferencesTest, NeverReadsOrWritesThroughALink)
{
    QTemporaryDir dir;
    const QString outside = dir.path() + "/outside.json";
    writeFile(outside, R"({"editor.fontSize": 20})");
    QDir().mkpath(dir.path() + "/config");
    const QString path = dir.path() + "/config/" + domain + ".json";
    ASSERT_TRUE(QFile::link(outside, path));
    FakeClock clock;
    {
        FilePreferences preferences(dir.path() + "/config", domain, &clock);
        EXPECT_FALSE(preferences.object("editor.fontSize"));
        preferences.setBool("x", true);
        preferences.flush();
        EXPECT_EQ(preferences.diskWriteCount(), 1);
    }
    EXPECT_EQ(readFile(outside), R"({"editor.fontSize": 20})");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(fileObject(path), (JSONObject{{"x", true}}));

    // A linked folder is not written into at all.
    QDir().mkpath(dir.path() + "/elsewhere");
    ASSERT_TRUE(QFile::link(dir.path() + "/elsewhere", dir.path() + "/linked"));
    {
        FilePreferences preferences(dir.path() + "/linked", domain, &clock);
        preferences.setBool("x", true);
        preferences.flush();
        EXPECT_EQ(preferences.diskWriteCount(), 0);
    }
    EXPECT_TRUE(QDir(dir.path() + "/elsewhere").isEmpty());
}

TEST(FilePreferencesTest, DamagedFileReadsAsEmptyAndIsMovedAsideBeforeAWrite)
{
    const QByteArray damaged[] = {"not json", "", "[1, 2]", "{\"a\": 1", "\"text\"", "{\"a\": \xff}"};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + domain + ".json";
        writeFile(path, bytes);
        FakeClock clock;
        FilePreferences preferences(dir.path(), domain, &clock);
        EXPECT_TRUE(preferences.dictionaryRepresentation().isEmpty());
        EXPECT_EQ(readFile(path), bytes); // reading changes nothing
        preferences.setBool("x", true);
        preferences.flush();
        EXPECT_EQ(fileObject(path), (JSONObject{{"x", true}}));
        const QStringList aside = QDir(dir.path()).entryList({domain + ".json.damaged-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(dir.path() + "/" + aside.first()), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
    }
}

TEST(FilePreferencesTest, SiblingDomainsAreSiblingFiles)
{
    QTemporaryDir dir;
    FakeClock clock;
    FilePreferences preferences(dir.path(), domain, &clock);
    const QString old = QStringLiteral("com.wexly.WexlyBoards");
    EXPECT_FALSE(preferences.persistentDomain(old));
    preferences.setPersistentDomain({{"editor.fontSize", 14}}, old);
    EXPECT_EQ(fileObject(dir.path() + "/" + old + ".json"), (JSONObject{{"editor.fontSize", 14}}));
    EXPECT_EQ(preferences.persistentDomain(old), (JSONObject{{"editor.fontSize", 14}}));
    EXPECT_FALSE(preferences.object("editor.fontSize"));

    // Replacing the own domain drops keys that were on disk.
    writeFile(dir.path() + "/" + domain + ".json", R"({"stale": 1})");
    preferences.setPersistentDomain({{"migratedFrom", old}}, domain);
    EXPECT_EQ(preferences.stringValue("migratedFrom"), old);
    preferences.flush();
    EXPECT_EQ(fileObject(preferences.filePath()), (JSONObject{{"migratedFrom", old}}));

    for (const QString& bad : {QString("../x"), QString(".."), QString()})
        EXPECT_FALSE(preferences.persistentDomain(bad));
}

// The file store reads lazily; whatever it was asked, it answers as the in-memory store does.
TEST(FilePreferencesTest, AnswersLikeTheMemoryStoreBeforeAndAfterWrites)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/" + domain + ".json", R"({
        "mcp.external./a": false, "mcp.external./b": true, "mcp.external./c": {"x": [1, "y"]},
        "editor.fontSize": 13.5, "big": 123456789012345678901234567890, "dup": 1, "dup": 2,
        "keep": "日本語", "gone": true})");
    writeFile(dir.path() + "/big.json", R"({"big": 123456789012345678901234567890})");
    FakeClock clock;
    FilePreferences file(dir.path(), domain, &clock);
    MemoryPreferences memory(domain);
    memory.setPersistentDomain(*FilePreferences(dir.path(), domain, &clock).persistentDomain(domain), domain);
    EXPECT_EQ(memory.object("dup"), JSONValue(2)); // a repeated key keeps its last value
    EXPECT_EQ(FilePreferences(dir.path(), "big", &clock).doubleValue("big"), 1.2345678901234568e29);

    for (Preferences* p : {static_cast<Preferences*>(&file), static_cast<Preferences*>(&memory)}) {
        p->registerDefaults({{"mcp.external./default", true}, {"mcp.external./b", false}, {"other", 1}});
        p->setBool("mcp.external./set", true);
        p->removeObject("gone");
        p->removeObject("mcp.external./a");
    }
    const auto visited = [](const Preferences& p, QStringView prefix, int stopAfter = -1) {
        QMap<QString, QString> seen;
        p.forEachKey(prefix, [&](const QString& key, const JSONValue& value) {
            seen.insert(key, value.encodedString());
            return int(seen.size()) != stopAfter;
        });
        return seen;
    };
    const auto compare = [&] {
        for (const char* key : {"mcp.external./a", "mcp.external./b", "mcp.external./c", "mcp.external./set",
                                "mcp.external./default", "editor.fontSize", "big", "dup", "keep", "gone", "other", "absent"})
            EXPECT_EQ(file.object(key), memory.object(key)) << key;
        EXPECT_EQ(visited(file, u"mcp.external."), visited(memory, u"mcp.external."));
        EXPECT_EQ(visited(file, u"mcp.external.").keys(),
                  (QStringList{"mcp.external./b", "mcp.external./c", "mcp.external./default", "mcp.external./set"}));
        EXPECT_EQ(visited(file, u"mcp.external.", 1).size(), 1);
        EXPECT_EQ(visited(file, u"nothing").size(), 0);
    };
    compare();
    EXPECT_EQ(file.dictionaryRepresentation(), memory.dictionaryRepresentation()); // now whole in memory
    compare();
    file.flush();
    compare();
    EXPECT_EQ(FilePreferences(dir.path(), domain, &clock).persistentDomain(domain), memory.persistentDomain(domain));
}

// A write reads the file again only when someone else replaced it since.
TEST(FilePreferencesTest, AWriteMergesWithAFileReplacedMeanwhile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + domain + ".json";
    writeFile(path, R"({"a": 1})");
    FakeClock clock;
    FilePreferences preferences(dir.path(), domain, &clock);
    preferences.setInteger("b", 2);
    preferences.flush();
    EXPECT_EQ(fileObject(path), (JSONObject{{"a", 1}, {"b", 2}}));
    for (const QByteArray& outside : {QByteArray(R"({"a": 1, "b": 2, "c": 3})"), QByteArray(R"({"b": 2, "d": 4})")}) {
        QSaveFile other(path); // another program's write: a new file in the old one's place
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(outside);
        ASSERT_TRUE(other.commit());
        preferences.setInteger("e", 5);
        preferences.flush();
    }
    EXPECT_EQ(fileObject(path), (JSONObject{{"b", 2}, {"d", 4}, {"e", 5}}));
    // Rewritten in place, same size: still told apart.
    QFile inPlace(path);
    ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
    const QByteArray bytes = inPlace.readAll();
    QByteArray changed = bytes;
    changed.replace("\"d\": 4", "\"d\": 6");
    ASSERT_EQ(changed.size(), bytes.size());
    inPlace.seek(0);
    inPlace.write(changed);
    inPlace.close();
    preferences.setInteger("f", 6);
    preferences.flush();
    EXPECT_EQ(fileObject(path).value(u"d"), JSONValue(6));
}

TEST(FilePreferencesTest, DamagedFilesWithinOneMillisecondAreEachKeptAside)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + domain + ".json";
    FakeClock clock;
    for (const QByteArray& damaged : {QByteArray("first"), QByteArray("second")}) {
        writeFile(path, damaged);
        FilePreferences preferences(dir.path(), domain, &clock);
        preferences.setBool("x", true);
        preferences.flush();
        EXPECT_EQ(fileObject(path), (JSONObject{{"x", true}}));
    }
    QList<QByteArray> kept;
    for (const QString& name : QDir(dir.path()).entryList({domain + ".json.damaged-*"}, QDir::Files | QDir::Hidden))
        kept.append(readFile(dir.path() + "/" + name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (QList<QByteArray>{"first", "second"}));
}

TEST(FilePreferencesTest, AWriteTheNextStartCouldNotReadIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + domain + ".json";
    FakeClock clock;
    {
        FilePreferences preferences(dir.path(), domain, &clock);
        preferences.setInteger("editor.fontSize", 14);
        preferences.flush();
    }
    const QByteArray before = readFile(path);
    {
        // A value that takes the file past the 64 MiB the reader takes.
        FilePreferences preferences(dir.path(), domain, &clock);
        preferences.setString("huge", QString(65 << 20, u'x'));
        preferences.flush();
        EXPECT_EQ(preferences.diskWriteCount(), 0);
        EXPECT_EQ(readFile(path), before);
    }
    FilePreferences next(dir.path(), domain, &clock);
    EXPECT_EQ(next.object("editor.fontSize"), JSONValue(14));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{domain + ".json"});
}

// The process-wide store outlives the statics of the file locks and the clock it writes with:
// a change still pending as the process exits must not take it down (a damaged file, moved
// aside under the clock's time, is the longest path).
TEST(FilePreferencesTest, AChangeStillPendingAtExitEndsTheProcessCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Preferences::setStandard(nullptr);
            Clock::setShared(nullptr);
            Preferences& standard = Preferences::standard();
            standard.setBool("first", true);
            standard.flush();
            const QString path = dynamic_cast<FilePreferences&>(standard).filePath();
            QFile::remove(path);
            writeFile(path, "not json");
            standard.setBool("second", true);
            // The program's own flush as it ends, then a change after it.
            standard.flush();
            const QStringList aside =
                QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + ".damaged-*"}, QDir::Files | QDir::Hidden);
            if (fileObject(path) != JSONObject{{"second", true}} || aside.size() != 1)
                std::exit(3);
            standard.setBool("third", true);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace preferences_tests
