// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "services/project/DroppedItem.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace dropped_item_tests {

using namespace wexly;
using namespace wexly::test;

namespace {

// Checks what becomes of dropped things: text may name a file or a database row, files and
// received copies carry their path, and web items have no local file. Whether text names a file is
// decided against the project root handed to fileURL. Kept bytes go to a folder of their own below
// the runtime directory, and discard takes that folder away again. The tests that use the drop
// folder set XDG_RUNTIME_DIR for the process before they ask for it.
TEST(DroppedItem, textNamesAFileOnlyWhenItIsAShortLineThatExistsAndStaysInside)
{
    TempTree tree;
    QTemporaryDir outside;
    tree.write(QStringLiteral("project/src/main.cpp"), "int main() {}");
    tree.write(QStringLiteral("elsewhere/notes.txt"), "n");
    // The link lies in the project but its target does not, so out/notes.txt exists and must still
    // be refused.
    tree.link(QStringLiteral("project/out"), tree.path(QStringLiteral("elsewhere")));
    const QString root = tree.path(QStringLiteral("project"));
    const QString absolute = tree.path(QStringLiteral("elsewhere/notes.txt"));
    const QString longName = QStringLiteral("project/") + QString(1015, u'a');

    struct Case {
        QString text;
        std::optional<QString> file;
    };
    // Folders count as files here, as "src" shows. The line break at the end rules out a path that
    // exists without it. The last entry has 1023 bytes, within the length limit, and fails because
    // nothing of that name exists.
    const Case cases[] = {
        {QStringLiteral("src/main.cpp"), root + QStringLiteral("/src/main.cpp")},
        {QStringLiteral("src"), root + QStringLiteral("/src")},
        {absolute, absolute}, // absolute paths name what exists anywhere
        {QStringLiteral("src/missing.cpp"), std::nullopt},
        {QStringLiteral("../elsewhere/notes.txt"), std::nullopt},
        {QStringLiteral("out/notes.txt"), std::nullopt}, // a link leading out
        {QStringLiteral("~/notes.txt"), std::nullopt},
        {QStringLiteral("src/main.cpp\n"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("hello world"), std::nullopt},
        {QStringLiteral("/") + QString(1022, u'x'), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DroppedItem::fromText(c.text).fileURL(root), c.file) << c.text.left(60).toStdString();

    // The byte limit: 1023 UTF-8 bytes are read as a path, 1024 are not. Five folders of 60
    // three-byte characters and their slashes take 905 bytes.
    QString folders;
    // One file name can usually have no more than 255 bytes, so the length is spread over folders
    // of 180 bytes each. The whole path has just 423 characters, which shows that the limit counts
    // bytes.
    for (int i = 0; i < 5; ++i)
        folders += QString(60, QChar(0x3042 + i)) + u'/';
    const QString within = folders + QString(118, u'b');
    ASSERT_EQ(within.toUtf8().size(), 1023);
    tree.write(QStringLiteral("project/") + within, "x");
    // The longer file is created too, so its refusal below can come from its length alone.
    tree.write(QStringLiteral("project/") + within + u'c', "x");
    EXPECT_EQ(DroppedItem::fromText(within).fileURL(root), root + u'/' + within);
    EXPECT_FALSE(DroppedItem::fromText(within + u'c').fileURL(root)) << "1024 bytes";

    // Items made from a file or a received copy return their path as it is: neither of these
    // exists or lies in the project.
    EXPECT_EQ(DroppedItem::fromFile(QStringLiteral("/any/where")).fileURL(root), QStringLiteral("/any/where"));
    EXPECT_EQ(DroppedItem::fromReceived(QStringLiteral("/r/x.png")).fileURL(root), QStringLiteral("/r/x.png"));
    EXPECT_FALSE(DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.com/a.png"))).fileURL(root));
}

// The prefix must stand at the very start in lower case, and nothing has to follow it.
TEST(DroppedItem, databaseRowsAreTextsWithTheirPrefix)
{
    EXPECT_TRUE(DroppedItem::fromText(QStringLiteral("tsry-db:1234")).isDatabaseRow());
    EXPECT_TRUE(DroppedItem::fromText(QStringLiteral("tsry-db:")).isDatabaseRow());
    EXPECT_FALSE(DroppedItem::fromText(QStringLiteral(" tsry-db:1234")).isDatabaseRow());
    EXPECT_FALSE(DroppedItem::fromText(QStringLiteral("TSRY-DB:1")).isDatabaseRow());
    // A file of that name is no row: the kind of item counts as well as its text.
    EXPECT_FALSE(DroppedItem::fromFile(QStringLiteral("tsry-db:1")).isDatabaseRow());
}

TEST(DroppedItem, keptCopiesLiveInAPrivateFolderUntilDiscarded)
{
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const std::optional<QString> drops = DroppedItem::temporaryFolder();
    ASSERT_TRUE(drops);
    // The expected path is cleaned first because the returned one is in normal form.
    EXPECT_EQ(*drops, QDir::cleanPath(runtime.path()) + QStringLiteral("/WexlyDrops"));
    EXPECT_EQ(TempTree::mode(*drops), 0700);

    const auto kept = DroppedItem::keep("png bytes", QStringLiteral(".hidden.png"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->kind, DroppedItem::Kind::received);
    EXPECT_TRUE(kept->path.startsWith(*drops + u'/'));
    // A name with a leading dot would hide the copy, so it becomes "dropped" and keeps its suffix.
    EXPECT_TRUE(kept->path.endsWith(QStringLiteral("/dropped.png")));
    EXPECT_EQ(TempTree::mode(kept->path), 0600);
    QFile copy(kept->path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "png bytes");
    const QString folder = QFileInfo(kept->path).path();
    // The copy's folder is named by a UUID, so two drops with the same file name do not collide.
    EXPECT_FALSE(QUuid::fromString(QFileInfo(folder).fileName()).isNull());

    // Paths outside the kept copies' folders are left alone.
    TempTree tree;
    tree.write(QStringLiteral("mine/file.txt"), "keep");
    // The second path starts with the drop folder but climbs out through "..". The third lies
    // directly in it, so deleting its parent would remove the drop folder with every kept copy.
    for (const QString& other : {tree.path(QStringLiteral("mine/file.txt")), *drops + QStringLiteral("/../x/y"),
                                 *drops + QStringLiteral("/file-in-drops")}) {
        DroppedItem::discard(other);
        EXPECT_TRUE(QFileInfo::exists(*drops));
    }
    EXPECT_TRUE(tree.exists(QStringLiteral("mine/file.txt")));
    EXPECT_TRUE(QFileInfo::exists(kept->path));

    DroppedItem::discard(kept->path);
    // The copy's own folder goes with the file, while the shared drop folder stays for later
    // drops.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(*drops));
    DroppedItem::discard(kept->path); // gone already: ignored
}

TEST(DroppedItem, aSharedDropFolderIsNotUsed)
{
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    QTemporaryDir elsewhere;
    // Someone put a link where the drop folder goes.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(runtime.path() + QStringLiteral("/WexlyDrops")).constData()),
              0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_FALSE(DroppedItem::temporaryFolder());
    EXPECT_FALSE(DroppedItem::keep("x", QStringLiteral("a.png")));
    // The link's target is still empty, so nothing was written through it before the refusal.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(DroppedItem, readableNamesHideNoDotFiles)
{
    struct Case {
        const char* name;
        const char* readable;
    };
    // The last part of the path is used. ".profile" has no further suffix to keep and becomes
    // plain "dropped", as do the empty name and "..", which give no usable file name.
    const Case cases[] = {
        {"photo.png", "photo.png"}, {".hidden.png", "dropped.png"}, {".profile", "dropped"},
        {"a/b/../c.txt", "c.txt"},  {"", "dropped"},                {"..", "dropped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DroppedItem::readableName(QString::fromUtf8(c.name)), QString::fromUtf8(c.readable)) << c.name;
}

} // namespace

} // namespace dropped_item_tests
