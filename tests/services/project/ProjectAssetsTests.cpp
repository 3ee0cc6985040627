// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectTestSupport.h"

#include "services/project/ProjectAssets.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace project_assets_tests {

using namespace wexly;
using namespace wexly::test;
using Kind = ProjectAssets::AssetError::Kind;

namespace {

// The first 16 hex digits, or 64 bits, of the SHA-256 digest: "abc" gives ba7816bf8f01cfea. Worked
// out here with Qt alone, so the expected names do not come from the code under test.
QString digestName(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// Tells whether a file was replaced: writing a new file and renaming it over the old one changes
// the inode though the content is the same. A failed stat gives 0, so two missing files would
// compare equal; callers read the file first.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Every entry below a folder, links included, for "nothing landed there".
QStringList entries(const QString& folder)
{
    QStringList found;
    // QDir::System brings in dangling links, pipes and sockets. Without FollowSymlinks a link is
    // listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

TEST(ProjectAssets, relativeInsideProjectComparesStandardisedPaths)
{
    struct Case {
        const char* path;
        std::optional<QString> relative;
    };
    // The dots are resolved before comparing, so "/p/root/../root2/a" is outside although it
    // starts with the root's text. "/p/root2/a.png" shares only the letters and not the folder,
    // and the root itself has no relative path.
    const Case cases[] = {
        {"/p/root/a/b.png", QStringLiteral("a/b.png")}, {"/p/root//a/./b.png", QStringLiteral("a/b.png")},
        {"/p/root", std::nullopt},                      {"/p/root/", std::nullopt},
        {"/p/root2/a.png", std::nullopt},               {"/p/root/../root2/a", std::nullopt},
        {"/p/root/x/../y", QStringLiteral("y")},        {"/elsewhere/a.png", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectAssets::relativeInsideProject(QString::fromUtf8(c.path), QStringLiteral("/p/root")),
                  c.relative)
            << c.path;
    // A trailing slash on the root must not change the result.
    EXPECT_EQ(ProjectAssets::relativeInsideProject(QStringLiteral("/p/root/a"), QStringLiteral("/p/root/")),
              QStringLiteral("a"));
}

TEST(ProjectAssets, fingerprintIsTheDigestPrefixOfRegularFilesThatReadWhole)
{
    TempTree tree;
    tree.write(QStringLiteral("empty"), "");
    tree.write(QStringLiteral("abc"), "abc");
    // Three full chunks and a short one of 17 bytes. The 'y' is the first byte of the second
    // chunk; without it the full chunks would be alike, and reading one twice in place of another
    // would not change the digest.
    QByteArray large(3 * ProjectAssets::fingerprintChunk + 17, 'x');
    large[ProjectAssets::fingerprintChunk] = 'y';
    tree.write(QStringLiteral("large"), large);
    // Opening a pipe for reading normally blocks until a writer comes, and none does here. A
    // fingerprint that just opened it would hang the test instead of failing it.
    tree.fifo(QStringLiteral("pipe"));

    EXPECT_EQ(ProjectAssets::fingerprint(tree.path(QStringLiteral("empty"))), QStringLiteral("e3b0c44298fc1c14"));
    // The expected digits are written out instead of taken from digestName, so a mistake shared by
    // both calculations would show here.
    EXPECT_EQ(ProjectAssets::fingerprint(tree.path(QStringLiteral("abc"))), QStringLiteral("ba7816bf8f01cfea"));
    EXPECT_EQ(ProjectAssets::fingerprint(tree.path(QStringLiteral("large"))), digestName(large));
    EXPECT_FALSE(ProjectAssets::fingerprint(tree.path(QStringLiteral("pipe")))) << "a FIFO is not read";
    EXPECT_FALSE(ProjectAssets::fingerprint(tree.path(QStringLiteral("missing"))));
    EXPECT_FALSE(ProjectAssets::fingerprint(tree.root())) << "a folder";
    // A regular file whose reads fail: the digest of a prefix would name other content.
    EXPECT_FALSE(ProjectAssets::fingerprint(QStringLiteral("/proc/self/mem")));
}

TEST(ProjectAssets, storeAssetWritesEachContentOnceUnderItsDigest)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project"));
    const QString root = tree.path(QStringLiteral("project"));
    const QByteArray bytes("picture bytes");
    // The result is relative to the project root, so the root is added again wherever the file
    // itself is looked at.
    const QString expected = QStringLiteral(".tessary/assets/") + digestName(bytes) + QStringLiteral(".webp");

    const auto first = ProjectAssets::storeAsset(bytes, QStringLiteral("webp"), root);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, expected);
    EXPECT_EQ(tree.read(QStringLiteral("project/") + expected), bytes);
    // Noted before the second store. Equal content alone could not show whether the file had been
    // written again.
    const ino_t stored = inode(root + u'/' + expected);
    const auto second = ProjectAssets::storeAsset(bytes, QStringLiteral("webp"), root);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, expected);
    EXPECT_EQ(inode(root + u'/' + expected), stored) << "an existing asset is not written again";

    // Without an extension the name ends in ".png". The extension is part of the name, so the same
    // bytes now lie there twice, once as .webp and once as .png.
    const auto noExtension = ProjectAssets::storeAsset(bytes, QString(), root);
    ASSERT_TRUE(noExtension);
    EXPECT_EQ(*noExtension, QStringLiteral(".tessary/assets/") + digestName(bytes) + QStringLiteral(".png"));
    // Hidden names are listed too, so a leftover temporary file with a leading dot would raise the
    // count above two.
    const QStringList kept = QDir(root + QStringLiteral("/.tessary/assets")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(kept.size(), 2) << "no temporary file stays: " << kept.join(u' ').toStdString();
}

// A data folder linked to another folder of the same project keeps the project's assets.
TEST(ProjectAssets, aDataFolderLinkedInsideTheProjectTakesTheAssets)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project/kept/data"));
    // The link's target is relative to the folder the link lies in, so it leads to
    // project/kept/data.
    tree.link(QStringLiteral("project/.tessary"), QStringLiteral("kept/data"));
    const QString root = tree.path(QStringLiteral("project"));
    const auto asset = ProjectAssets::storeAsset("bytes", QStringLiteral("png"), root);
    ASSERT_TRUE(asset) << int(asset.error().kind);
    // Read once through the link, by the path handed back, and then at the real place, where the
    // last section of that path is the file name.
    EXPECT_EQ(tree.read(QStringLiteral("project/") + *asset), QByteArray("bytes"));
    EXPECT_TRUE(tree.exists(QStringLiteral("project/kept/data/assets/") + asset->section(u'/', -1)));
}

TEST(ProjectAssets, nothingIsStoredThroughALinkOrOverSomethingElse)
{
    // The preparing step is a plain function pointer, so its lambdas cannot capture anything. They
    // get the tree and the outside folder as arguments.
    struct Case {
        const char* name;
        void (*prepare)(const TempTree& tree, const QString& outside);
    };
    // The rule is stricter for the assets folder than for the data folder: .tessary may link to a
    // folder inside the project, as the test before this one shows, but a linked assets folder is
    // refused even when its target is inside.
    const Case cases[] = {
        {"data folder links out", [](const TempTree& t, const QString& out) { t.link(QStringLiteral("project/.tessary"), out); }},
        {"assets folder links out",
         [](const TempTree& t, const QString& out) { t.link(QStringLiteral("project/.tessary/assets"), out); }},
        {"assets folder links inside",
         [](const TempTree& t, const QString&) {
             t.mkdir(QStringLiteral("project/elsewhere"));
             // Relative to .tessary, where the link lies, so it leads to project/elsewhere.
             t.link(QStringLiteral("project/.tessary/assets"), QStringLiteral("../elsewhere"));
         }},
        {"assets is a file", [](const TempTree& t, const QString&) { t.write(QStringLiteral("project/.tessary/assets"), "x"); }},
    };
    for (const Case& c : cases) {
        TempTree tree;
        // A temporary folder of its own, not below the tree, so that links to it really leave the
        // project.
        QTemporaryDir outside;
        tree.mkdir(QStringLiteral("project"));
        c.prepare(tree, outside.path());
        const QString root = tree.path(QStringLiteral("project"));
        // Lies beside the project folder and not in it, so storing it as an attachment means
        // copying.
        tree.write(QStringLiteral("outside.bin"), "attachment");

        const auto asset = ProjectAssets::storeAsset("bytes", QStringLiteral("png"), root);
        ASSERT_FALSE(asset) << c.name;
        EXPECT_EQ(asset.error().kind, Kind::saveFailed);
        EXPECT_EQ(asset.error().message(), QStringLiteral("画像を保存できませんでした"));
        const auto attachment = ProjectAssets::storeAttachment(tree.path(QStringLiteral("outside.bin")), root);
        ASSERT_FALSE(attachment) << c.name;
        // The refusal is the same, but the notice differs: the first speaks of a picture that
        // could not be saved, this one of a file that could not be copied.
        EXPECT_EQ(attachment.error().message(), QStringLiteral("ファイルをコピーできませんでした"));
        // A refusal must also leave nothing behind on the other side of the link, not even a
        // folder or a temporary file.
        EXPECT_TRUE(entries(outside.path()).isEmpty()) << c.name;
        // Only the case with the inner link makes this folder; the others skip the check.
        if (tree.exists(QStringLiteral("project/elsewhere"))) {
            EXPECT_TRUE(entries(tree.path(QStringLiteral("project/elsewhere"))).isEmpty()) << c.name;
        }
    }

    // A folder where the asset's name would go is not overwritten.
    TempTree tree;
    // The folder gets exactly the name the bytes "bytes" would be stored under as a .png.
    tree.mkdir(QStringLiteral("project/.tessary/assets/") + digestName("bytes") + QStringLiteral(".png"));
    EXPECT_FALSE(ProjectAssets::storeAsset("bytes", QStringLiteral("png"), tree.path(QStringLiteral("project"))));
    // A slash in the extension would turn the file name into a path with one more folder, so it is
    // refused.
    EXPECT_FALSE(ProjectAssets::storeAsset("bytes", QStringLiteral("a/b"), tree.path(QStringLiteral("project"))));
}

TEST(ProjectAssets, anOutsideFileIsCopiedOncePerContentUnderItsOwnName)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project"));
    const QString root = tree.path(QStringLiteral("project"));
    // The three files separate name from content: two share the name report.txt with different
    // content, and two share the content "first" under different names.
    tree.write(QStringLiteral("a/report.txt"), "first");
    tree.write(QStringLiteral("b/report.txt"), "second");
    tree.write(QStringLiteral("b/copy.txt"), "first");

    const auto first = ProjectAssets::storeAttachment(tree.path(QStringLiteral("a/report.txt")), root);
    ASSERT_TRUE(first);
    // An attachment keeps its own name inside a folder named by the digest, unlike an asset, whose
    // file name is the digest.
    EXPECT_EQ(*first, QStringLiteral(".tessary/assets/") + digestName("first") + QStringLiteral("/report.txt"));
    EXPECT_EQ(tree.read(QStringLiteral("project/") + *first), "first");
    const ino_t copied = inode(root + u'/' + *first);

    const auto again = ProjectAssets::storeAttachment(tree.path(QStringLiteral("a/report.txt")), root);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(inode(root + u'/' + *again), copied) << "dropped twice: one copy";

    const auto sameName = ProjectAssets::storeAttachment(tree.path(QStringLiteral("b/report.txt")), root);
    ASSERT_TRUE(sameName);
    // Sections count from 0: .tessary, assets, the digest, then the file name. Section 2 is
    // therefore the digest folder.
    EXPECT_NE(sameName->section(u'/', 2, 2), first->section(u'/', 2, 2)) << "other content, other folder";
    const auto sameContent = ProjectAssets::storeAttachment(tree.path(QStringLiteral("b/copy.txt")), root);
    ASSERT_TRUE(sameContent);
    EXPECT_EQ(sameContent->section(u'/', 0, 2), first->section(u'/', 0, 2)) << "same content, same folder";
    // entryList sorts by name by default, so the order is fixed. Comparing the whole list, hidden
    // names included, also shows that no temporary file stays.
    EXPECT_EQ(QDir(root + QStringLiteral("/.tessary/assets/") + digestName("first"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("copy.txt"), QStringLiteral("report.txt")}));
}

TEST(ProjectAssets, attachmentsOverTheCapOrUnreadableAreRefusedBeforeAnythingIsMade)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("project"));
    const QString root = tree.path(QStringLiteral("project"));
    // Sparse: 300 MiB long, nothing written.
    {
        // The inner block closes the file before it is used. Setting the length to 314,572,800
        // bytes takes hardly any disk space, which keeps the test quick.
        QFile sparse(tree.path(QStringLiteral("huge.bin")));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(300) << 20));
    }
    tree.fifo(QStringLiteral("pipe.bin"));

    struct Case {
        QString path;
        Kind kind;
        const char* notice;
    };
    // The kind and the notice are checked apart: the pipe, the missing file and the file whose
    // reads fail share both, while only the large file has a notice of its own.
    const Case cases[] = {
        {tree.path(QStringLiteral("huge.bin")), Kind::tooLarge, "大きいファイルは左のファイルの一覧に落としてください"},
        {tree.path(QStringLiteral("pipe.bin")), Kind::unreadable, "ファイルを読めませんでした"},
        {tree.path(QStringLiteral("missing.bin")), Kind::unreadable, "ファイルを読めませんでした"},
        // Opens as a regular file, then every read fails.
        {QStringLiteral("/proc/self/mem"), Kind::unreadable, "ファイルを読めませんでした"},
    };
    for (const Case& c : cases) {
        const auto stored = ProjectAssets::storeAttachment(c.path, root);
        ASSERT_FALSE(stored) << c.path.toStdString();
        EXPECT_EQ(stored.error().kind, c.kind) << c.path.toStdString();
        EXPECT_EQ(stored.error().message(), QString::fromUtf8(c.notice));
    }
    // All four refusals used the same root, so one look at the end shows that none of them made
    // even the data folder.
    EXPECT_FALSE(tree.exists(QStringLiteral("project/.tessary")));
}

} // namespace

} // namespace project_assets_tests
