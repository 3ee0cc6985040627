// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempProjectSupport.h"

#include "models/board/BoardModelDrops.h"
#include "models/board/BoardModelImages.h"
#include "models/board/BoardModelPDF.h"

#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <cmath>

#include <sys/stat.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace board_model_drops_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// A file item names the file itself, while a text item leaves it to the drop to find out what the
// text means. The same path can therefore end differently: as text "linkout/secret.txt" stays
// text, as a file it is copied in.
DroppedItem file(const QString& path) { return DroppedItem::fromFile(path); }
DroppedItem text(const QString& text) { return DroppedItem::fromText(text); }

// Keeps the order of the board's node list, which the tests compare with the order of the drops.
QList<QString> paths(const Board& b, NodeKind kind)
{
    QList<QString> out;
    for (const BoardNode& n : b.nodes)
        if (n.kind == kind)
            out.append(n.path());
    return out;
}

// The shape of a path to a copied file: a folder of 16 lower-case hex digits with the file
// directly inside it. A path that keeps any of the source's own folders doesn't match.
const QRegularExpression attachment(QStringLiteral("^\\.tessary/assets/[0-9a-f]{16}/[^/]+$"));

} // namespace

TEST(BoardModelDrops, DatabaseRowsAloneChangeNothing)
{
    TempProject p;
    // Text starting with "tsry-db:" is skipped even with nothing after the prefix. It must not
    // fall through to becoming a text node, and a drop of nothing but such rows reports false,
    // just as an empty list does.
    EXPECT_FALSE(placeDropped(*p.model, {text(QStringLiteral("tsry-db:1234")), text(QStringLiteral("tsry-db:"))},
                              Point{0, 0}, false));
    EXPECT_FALSE(placeDropped(*p.model, {}, Point{0, 0}, false));
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    EXPECT_TRUE(p.model->activities().isEmpty());
}

TEST(BoardModelDrops, TextsLinksAndPathsByWhatTheyName)
{
    // An unset kind goes with an item that is not placed. An unset width means that the node sizes
    // itself, which is checked through its "sizing" property.
    struct Case {
        const char* name;
        DroppedItem item;
        bool placed;
        std::optional<NodeKind> kind;
        QString content; // text of a text node, path of a file card
        std::optional<double> width;
    };
    TempProject p;
    TempProject::write(p.inRoot(QStringLiteral("src/main.cpp")), "int main() {}\n");
    TempProject::write(p.inOutside(QStringLiteral("secret.txt")), "outside\n");
    // A folder inside the project that is a link to the outside one.
    ASSERT_TRUE(QFile::link(p.outside(), p.inRoot(QStringLiteral("linkout"))));
    // Each of these characters takes three bytes in UTF-8, so 60 of them are 180 bytes. That pins
    // the limit as a count of characters: 60 still size themselves and the 61st brings the fixed
    // width.
    const QString sixty(60, u'あ');
    // Climbs out of the project root by one level and then names the outside folder, so it leads
    // to the real file when the two folders lie side by side.
    const QString relativeOut = QStringLiteral("../") + QFileInfo(p.outside()).fileName() + QStringLiteral("/secret.txt");
    // A line break gives the fixed width of 360 however short the text is, and blanks are trimmed
    // at the ends while the inner break stays. A path becomes a card when the file exists inside
    // the project, otherwise it stays text.
    const QList<Case> cases{
        {"blank", text(QStringLiteral(" \n\t ")), false, {}, {}, {}},
        {"60 characters", text(sixty), true, NodeKind::text, sixty, {}},
        {"61 characters", text(sixty + u'い'), true, NodeKind::text, sixty + u'い', 360},
        {"line break", text(QStringLiteral("  一行目\n二行目 ")), true, NodeKind::text, QStringLiteral("一行目\n二行目"), 360},
        {"web link", DroppedItem::fromWeb(QUrl(QStringLiteral("https://example.com/a?b=1#c"))), true, NodeKind::text,
         QStringLiteral("https://example.com/a?b=1#c"), {}},
        {"project path", text(QStringLiteral("src/main.cpp")), true, NodeKind::fileCard, QStringLiteral("src/main.cpp"), 300},
        {"missing path", text(QStringLiteral("src/none.cpp")), true, NodeKind::text, QStringLiteral("src/none.cpp"), {}},
        // A relative text leading out of the project stays text: nothing is read or copied.
        {"../ text", text(relativeOut), true, NodeKind::text, relativeOut, {}},
        {"link out", text(QStringLiteral("linkout/secret.txt")), true, NodeKind::text,
         QStringLiteral("linkout/secret.txt"), {}},
    };
    for (const Case& c : cases) {
        // The selection is emptied first, so the check at the end of the loop can't pass on what
        // an earlier case selected.
        p.model->select(QList<QUuid>{});
        const qsizetype before = p.model->board().nodes.size();
        EXPECT_EQ(placeDropped(*p.model, {c.item}, Point{1000, 500}, false), c.placed) << c.name;
        // This has to stop the test on failure, because the lines below read the last node as the
        // one just placed.
        ASSERT_EQ(p.model->board().nodes.size(), before + (c.placed ? 1 : 0)) << c.name;
        if (!c.kind)
            continue;
        const BoardNode& n = *p.last();
        EXPECT_EQ(n.kind, *c.kind) << c.name;
        EXPECT_EQ(n.kind == NodeKind::text ? n.text() : n.path(), c.content) << c.name;
        // "sizing" is "auto" on the nodes without a fixed width and missing on those with one, the
        // file card included.
        EXPECT_EQ(n.stringProp(u"sizing"), c.width ? std::nullopt : std::optional(QStringLiteral("auto"))) << c.name;
        if (c.width) {
            EXPECT_EQ(n.frame.width(), *c.width) << c.name;
        }
        // A single item is centred on the point. Several items dropped together start with their
        // top left corner there instead, as the test of rows shows.
        EXPECT_NEAR(n.frame.midX(), 1000, 0.001) << c.name;
        EXPECT_NEAR(n.frame.midY(), 500, 0.001) << c.name;
        EXPECT_EQ(p.model->selection(), QList<QUuid>{n.id}) << c.name;
    }
    // The file of the project was linked where it lies, and the other cases became text, so
    // nothing has been copied yet.
    EXPECT_TRUE(p.assets().isEmpty());
    // An absolute path names the file itself, which is copied in; so is a file reached
    // through a link leading out, and a folder reached that way is an outside folder.
    ASSERT_TRUE(placeDropped(*p.model, {text(p.inOutside(QStringLiteral("secret.txt")))}, Point{0, 0}, false));
    const QString copied = p.last()->path();
    EXPECT_TRUE(attachment.match(copied).hasMatch()) << copied.toStdString();
    // Reached through the link the file has the same content and name as before, so it ends at the
    // same copy.
    ASSERT_TRUE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("linkout/secret.txt")))}, Point{0, 0}, false));
    EXPECT_EQ(p.last()->path(), copied);
    // By its path the link lies inside the project, but it leads out, so it is refused like any
    // outside folder.
    EXPECT_FALSE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("linkout")))}, Point{0, 0}, false));
    EXPECT_EQ(p.model->notice(), QStringLiteral("フォルダは左のファイルの一覧に落とすと、プロジェクトにコピーできます"));
}

TEST(BoardModelDrops, SeveralItemsAreOneStepLaidOutInRows)
{
    TempProject p;
    QList<DroppedItem> items;
    // The five files hold different bytes, "1" to "5", so no two of them can share one copy.
    for (int k = 1; k <= 5; ++k)
        items.append(file(TempProject::write(p.inOutside(QStringLiteral("f%1.txt").arg(k)), QByteArray::number(k))));
    // The row sits between the files to show that it takes no slot in the layout and is not
    // counted: six items go in and the step says 5.
    items.insert(2, text(QStringLiteral("tsry-db:row")));
    ASSERT_TRUE(placeDropped(*p.model, items, Point{100, 50}, false));

    EXPECT_EQ(p.summaries(), QStringList{QStringLiteral("5 件を置く")});
    const Board& b = p.model->board();
    ASSERT_EQ(b.nodes.size(), 5);
    QList<Point> origins;
    QList<QUuid> ids;
    for (const BoardNode& n : b.nodes) {
        EXPECT_EQ(n.kind, NodeKind::fileCard);
        EXPECT_TRUE(attachment.match(n.path()).hasMatch()) << n.path().toStdString();
        origins.append(n.frame.origin);
        ids.append(n.id);
    }
    // The slots are 332 apart, a card's width of 300 and a gap of 32: 100, 432, 764, 1096. Four
    // fit in a row, and the fifth starts again at x = 100, 212 further down.
    EXPECT_EQ(origins, (QList<Point>{{100, 50}, {432, 50}, {764, 50}, {1096, 50}, {100, 262}}));
    EXPECT_EQ(p.model->selection(), ids);
    EXPECT_EQ(p.assets().size(), 5);

    // All five cards go with one undo, as they came in one step.
    p.model->undo();
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
}

TEST(BoardModelDrops, TheSameOutsideFileTwiceIsOneCopy)
{
    TempProject p;
    const QString report = TempProject::write(p.inOutside(QStringLiteral("報告.md")), "# 報告\n");
    ASSERT_TRUE(placeDropped(*p.model, {file(report)}, Point{0, 0}, false));
    ASSERT_TRUE(placeDropped(*p.model, {file(report)}, Point{0, 400}, false));
    const QList<QString> cards = paths(p.model->board(), NodeKind::fileCard);
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.first(), cards.last());
    EXPECT_TRUE(cards.first().endsWith(QStringLiteral("/報告.md")));
    // Two cards on the board, yet one file in the asset folder: both cards name the same path, so
    // removing that file would break both.
    EXPECT_EQ(p.assets(), QStringList{cards.first()});
    // A different file of the same name gets its own folder.
    const QString other = TempProject::write(p.inOutside(QStringLiteral("b/報告.md")), "# 別\n");
    ASSERT_TRUE(placeDropped(*p.model, {file(other)}, Point{0, 800}, false));
    // The name is the same but the content is not, and the content decides the folder, so neither
    // file overwrites the other.
    EXPECT_EQ(p.assets().size(), 2);
    // Each drop of one file is its own step and is named after the card, not after a number of
    // items.
    EXPECT_EQ(p.summaries(), QStringList(3, QStringLiteral("ファイルカードを置く")));
}

TEST(BoardModelDrops, FoldersAndFileCardsOnRequest)
{
    TempProject p;
    TempProject::write(p.inRoot(QStringLiteral("docs/data.csv")), "a,b\n1,2\n");
    TempProject::copy(pdf("a4-portrait.pdf"), p.inRoot(QStringLiteral("docs/report.pdf")));
    TempProject::copy(picture("small.png"), p.inRoot(QStringLiteral("docs/small.png")));
    QDir().mkpath(p.inOutside(QStringLiteral("folder")));

    // A folder inside the project can be named by its relative path like a file, so it becomes a
    // card and nothing is copied.
    ASSERT_TRUE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("docs")))}, Point{0, 0}, false));
    EXPECT_EQ(paths(p.model->board(), NodeKind::fileCard), QList<QString>{QStringLiteral("docs")});

    // An outside folder would have to be copied whole, which a drop on the board doesn't do. The
    // notice points to the file list for that.
    EXPECT_FALSE(placeDropped(*p.model, {file(p.inOutside(QStringLiteral("folder")))}, Point{0, 0}, false));
    EXPECT_EQ(p.model->notice(), QStringLiteral("フォルダは左のファイルの一覧に落とすと、プロジェクトにコピーできます"));
    EXPECT_EQ(p.model->board().nodes.size(), 1);

    // With file cards asked for, a table, a PDF and a picture inside the project stay files.
    ASSERT_TRUE(placeDropped(*p.model,
                             {file(p.inRoot(QStringLiteral("docs/data.csv"))),
                              file(p.inRoot(QStringLiteral("docs/report.pdf"))),
                              file(p.inRoot(QStringLiteral("docs/small.png")))},
                             Point{0, 0}, true));
    // The cards stand in the order of the drop, after the folder's card from before. The last
    // argument, true, is what keeps the three from being turned into other kinds of nodes.
    EXPECT_EQ(paths(p.model->board(), NodeKind::fileCard),
              (QList<QString>{QStringLiteral("docs"), QStringLiteral("docs/data.csv"), QStringLiteral("docs/report.pdf"),
                              QStringLiteral("docs/small.png")}));
    EXPECT_TRUE(p.assets().isEmpty());

    // Without, the table file becomes a table naming its source.
    ASSERT_TRUE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("docs/data.csv")))}, Point{0, 0}, false));
    // The same file as above with the last argument false. The table keeps the relative path as
    // its source, so it still names the file it came from.
    EXPECT_EQ(p.last()->kind, NodeKind::table);
    EXPECT_EQ(p.last()->stringProp(u"source"), QStringLiteral("docs/data.csv"));
}

TEST(BoardModelDrops, FilesAttachToTheSmallestPlainFrameUnderThePoint)
{
    BoardNode deck = frame(3, {}, {1000, 0, 400, 300});
    deck.props.insert(QStringLiteral("deck"), true);
    // Frame 2 spans 100 to 300 both ways inside frame 1, so the point (150, 150) lies in both and
    // the smaller one has to win. The deck lies apart at x = 1000.
    TempProject p(board({frame(1, {}, {0, 0, 800, 600}), frame(2, 1, {100, 100, 200, 200}), deck}));
    TempProject::write(p.inRoot(QStringLiteral("a.txt")), "a");
    TempProject::write(p.inRoot(QStringLiteral("b.txt")), "b");

    ASSERT_TRUE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("a.txt")))}, Point{150, 150}, false));
    // The frame keeps the files as an array of paths relative to the project, so a file already
    // inside needs no copy.
    EXPECT_EQ(p.model->board().node(id(2))->props.value(u"files"), JSONValue(JSONArray{"a.txt"}));
    EXPECT_FALSE(p.model->board().node(id(1))->props.contains(u"files"));
    // No node is made when a frame takes the file, so the frame that received it is selected in
    // place of a new card.
    EXPECT_EQ(p.model->selection(), QList<QUuid>{id(2)});
    EXPECT_EQ(p.model->board().nodes.size(), 3);
    // Again: still reported as placed, and nothing changes.
    const qsizetype steps = p.model->activities().size();
    // True means that the drop was taken, not that the board changed. The path is already in the
    // list, so it is not added twice and no step is recorded.
    EXPECT_TRUE(placeDropped(*p.model, {file(p.inRoot(QStringLiteral("a.txt")))}, Point{150, 150}, false));
    EXPECT_EQ(p.model->activities().size(), steps);

    // A deck takes no files: a card instead. In a mixed drop only the new node takes a slot
    // and is selected.
    ASSERT_TRUE(placeDropped(*p.model,
                             {file(p.inRoot(QStringLiteral("b.txt"))), text(QStringLiteral("メモ"))},
                             Point{1100, 100}, false));
    // The drop made a text node as well, so the card is found by its kind. It is the one file card
    // on this board.
    const BoardNode* card = nullptr;
    for (const BoardNode& n : p.model->board().nodes)
        if (n.kind == NodeKind::fileCard)
            card = &n;
    ASSERT_TRUE(card);
    // The point lies inside the deck, which spans 1000 to 1400 and 0 to 300. The card is the first
    // item, so its corner is at the point itself.
    EXPECT_EQ(card->frame.origin, (Point{1100, 100}));
    // The card and the text node are both new, so both are selected.
    EXPECT_EQ(p.model->selection().size(), 2);
    EXPECT_EQ(p.summaries().last(), QStringLiteral("2 件を置く"));
}

TEST(BoardModelDrops, BadFilesGetTheirNoticesWhileTheOtherItemsArePlaced)
{
    TempProject p;
    // Opening a named pipe for reading normally waits until someone opens it for writing, and
    // nobody does here. The drop has to notice that these are no regular files before it reads, or
    // the test would hang.
    const QString fifoTable = p.inOutside(QStringLiteral("pipe.csv"));
    const QString fifoFile = p.inOutside(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoTable).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoFile).constData(), 0600), 0);
    // Setting the size gives the file a length of 300 * 1024 * 1024 bytes without writing them, so
    // the test needs little time and, on most file systems, little disk space.
    const QString sparse = p.inOutside(QStringLiteral("huge.bin"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(300) << 20));
    }
    // Zero bytes throughout, exactly 20,000,000 of them. The inner blocks close both files before
    // they are dropped.
    const QString bigTable = p.inOutside(QStringLiteral("big.csv"));
    {
        QFile f(bigTable);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(20000000));
    }
    // The length is given because the fourth byte is zero: without it the array would end after
    // three bytes.
    const QString binaryTable = TempProject::write(p.inOutside(QStringLiteral("bad.tsv")), QByteArray("\xff\xfe\xff\x00\xd8", 5));
    const QString unreadable = QStringLiteral("ファイルを読めませんでした");
    // This name hides the helper function of the same name from here on, which is why the table
    // below calls it as model_test::picture.
    const QString picture = QStringLiteral("画像を読めませんでした");
    const QString pdfNotice = QStringLiteral("PDF を読めませんでした");

    struct Case {
        const char* name;
        QString path;
        QString notice;
    };
    // The ending decides which notice appears: plain text named .jpg is reported as a bad picture,
    // and the pipe named .csv as an unreadable file. The file that is too large has a notice of
    // its own, pointing to the file list.
    const QList<Case> cases{
        {"truncated picture", TempProject::copy(model_test::picture("truncated.png"), p.inOutside(QStringLiteral("t.png"))), picture},
        {"huge header", model_test::picture("huge-header.png"), picture},
        {"misnamed picture", TempProject::write(p.inOutside(QStringLiteral("text.jpg")), "not a picture"), picture},
        {"empty picture", TempProject::write(p.inOutside(QStringLiteral("empty.png")), ""), picture},
        {"broken PDF", pdf("broken.pdf"), pdfNotice},
        {"PDF with a password", pdf("password.pdf"), pdfNotice},
        {"PDF without pages", pdf("no-pages.pdf"), pdfNotice},
        {"FIFO table", fifoTable, unreadable},
        {"table of no text", binaryTable, unreadable},
        {"table of 20,000,000 bytes", bigTable, unreadable},
        {"FIFO file", fifoFile, unreadable},
        {"300 MiB file", sparse, QStringLiteral("大きいファイルは左のファイルの一覧に落としてください")},
    };
    // Alone, each bad file makes the drop report false and leaves its own notice. The model is
    // shared by all the cases, so the empty board and history after the loop speak for all of
    // them.
    for (const Case& c : cases) {
        EXPECT_FALSE(placeDropped(*p.model, {file(c.path)}, Point{0, 0}, false)) << c.name;
        EXPECT_EQ(p.model->notice(), c.notice) << c.name;
    }
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    EXPECT_TRUE(p.model->activities().isEmpty());

    // All of them with two good items in one drop: the good ones are placed as one step.
    QList<DroppedItem> items;
    for (const Case& c : cases)
        items.append(file(c.path));
    // One good item goes in among the bad ones and the other at the very end, so a failure neither
    // stops the items after it nor undoes those before it.
    items.insert(3, text(QStringLiteral("残る")));
    items.append(file(TempProject::write(p.inOutside(QStringLiteral("good.txt")), "good")));
    ASSERT_TRUE(placeDropped(*p.model, items, Point{0, 0}, false));
    // The two nodes stand in the order of the drop, the text first and the file card last.
    ASSERT_EQ(p.model->board().nodes.size(), 2);
    EXPECT_EQ(p.model->board().nodes.first().text(), QStringLiteral("残る"));
    EXPECT_EQ(p.model->board().nodes.last().kind, NodeKind::fileCard);
    // The step counts the items dropped and not the nodes made: 12 bad files and 2 good items give
    // 14, with two nodes on the board.
    EXPECT_EQ(p.summaries(), QStringList{QStringLiteral("%1 件を置く").arg(items.size())});
    // Files refused before reading are not copied.
    for (const QString& asset : p.assets())
        EXPECT_FALSE(asset.endsWith(QStringLiteral("huge.bin")) || asset.endsWith(QStringLiteral("pipe.txt")))
            << asset.toStdString();
}

TEST(BoardModelDrops, AReceivedCopyIsGoneAfterTheDrop)
{
    QTemporaryDir runtime;
    // The rules for the XDG runtime folder ask that its owner alone can reach it, which is mode
    // 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    // The variable belongs to the whole process, so its old value is kept and put back at the end
    // for the tests that follow.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    TempProject p;
    // An empty file is copied in; a picture that doesn't decode is not placed.
    for (const auto& [bytes, name] : {std::pair{QByteArray(), QStringLiteral(".hidden")},
                                      std::pair{QByteArray("no picture"), QStringLiteral("x.png")}}) {
        // Received bytes are written to a file in a folder of their own below the runtime folder,
        // which the next lines check before the drop.
        const auto kept = DroppedItem::keep(bytes, name);
        ASSERT_TRUE(kept);
        const QString folder = QFileInfo(kept->path).path();
        ASSERT_TRUE(folder.startsWith(runtime.path()));
        ASSERT_TRUE(QFileInfo::exists(kept->path));
        // The expected result is read off the bytes: the empty file is placed and gives true, the
        // picture that can't be decoded gives false.
        EXPECT_EQ(placeDropped(*p.model, {*kept}, Point{0, 0}, false), bytes.isEmpty()) << name.toStdString();
        // The whole folder must be gone, not just the file in it, and also when the drop placed
        // nothing.
        EXPECT_FALSE(QFileInfo::exists(folder)) << name.toStdString();
    }
    // The name ".hidden" is not kept, and the copy is called "dropped". The folder is the one the
    // next test gets for its own empty file, since it follows from the content and not from the
    // name.
    EXPECT_EQ(paths(p.model->board(), NodeKind::fileCard), QList<QString>{QStringLiteral(".tessary/assets/e3b0c44298fc1c14/dropped")});
    // A null array means that the variable was not set at all. Writing it back as an empty value
    // would leave it set, so it is removed instead.
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(BoardModelDrops, AttachmentPathsAndCopies)
{
    TempProject p;
    // The root itself has no path inside the project, with or without a slash at the end.
    EXPECT_EQ(relativeInsideProject(*p.model, p.root()), std::nullopt);
    EXPECT_EQ(relativeInsideProject(*p.model, p.root() + QStringLiteral("/")), std::nullopt);
    // The "." goes and "b/.." cancels out, which leaves a/c.txt. The file was never written, so a
    // path doesn't need to exist to be placed inside the project.
    EXPECT_EQ(relativeInsideProject(*p.model, p.inRoot(QStringLiteral("a/./b/../c.txt"))), QStringLiteral("a/c.txt"));
    // A neighbouring folder whose name merely begins with the root's name. A bare comparison of
    // the first characters would take it for the inside, so the slash after the root has to count.
    EXPECT_EQ(relativeInsideProject(*p.model, p.root() + QStringLiteral("x/c.txt")), std::nullopt);
    EXPECT_EQ(relativeInsideProject(*p.model, p.inOutside(QStringLiteral("c.txt"))), std::nullopt);

    const QString empty = TempProject::write(p.inOutside(QStringLiteral("empty")), "");
    const std::optional<QString> stored = storeAttachment(*p.model, empty);
    // The digest of no bytes.
    EXPECT_EQ(stored, QStringLiteral(".tessary/assets/e3b0c44298fc1c14/empty"));
    // Storing the same file again finds the copy and returns the same path.
    EXPECT_EQ(storeAttachment(*p.model, empty), stored);
    // A source that doesn't exist gives no path and leaves a notice, so a caller can stop without
    // writing one of its own.
    EXPECT_EQ(storeAttachment(*p.model, p.inOutside(QStringLiteral("gone"))), std::nullopt);
    EXPECT_EQ(p.model->notice(), QStringLiteral("ファイルを読めませんでした"));

    // An asset folder that is a link leading out is never written through.
    TempProject q;
    QDir().mkpath(q.inRoot(QStringLiteral(".tessary")));
    ASSERT_TRUE(QFile::link(q.outside(), q.inRoot(QStringLiteral(".tessary/assets"))));
    const QString source = TempProject::write(p.inOutside(QStringLiteral("a.txt")), "a");
    // The source comes from the other project's outside folder, so the folder behind the link
    // starts empty and a single stray file or folder would show in the listing below.
    EXPECT_EQ(storeAttachment(*q.model, source), std::nullopt);
    EXPECT_EQ(q.model->notice(), QStringLiteral("ファイルをコピーできませんでした"));
    EXPECT_EQ(QDir(q.outside()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

TEST(BoardModelDrops, APointNoFileCanHoldPlacesAndStoresNothing)
{
    TempProject p;
    const QString outside = TempProject::write(p.inOutside(QStringLiteral("a.txt")), "a");
    // One point fails in x and the other in y, so both coordinates have to be checked. JSON has no
    // numbers for either value.
    for (const Point at : {Point{std::nan(""), 0}, Point{0, INFINITY}}) {
        // The outside file, the picture, the PDF and the text would each be placed at an ordinary
        // point, so the point alone makes the drop fail.
        EXPECT_FALSE(placeDropped(*p.model, {file(outside), file(picture("small.png")), file(pdf("one-page.pdf")),
                                             text(QStringLiteral("文字"))},
                                  at, false));
        // Placing a picture, placing a PDF and pasting can each be called without a drop, so each
        // has to refuse the point itself.
        EXPECT_FALSE(placeImageFile(*p.model, picture("small.png"), at));
        EXPECT_FALSE(placePDF(*p.model, pdf("one-page.pdf"), at, PDFPlacement::pages, std::nullopt));
        QMimeData data;
        data.setImageData(QImage(8, 8, QImage::Format_RGB32));
        EXPECT_FALSE(pasteImage(*p.model, data, at));
    }
    EXPECT_TRUE(p.model->board().nodes.isEmpty());
    // No copy may be left behind either, so the point has to be checked before a file is stored.
    EXPECT_TRUE(p.assets().isEmpty());
}

} // namespace board_model_drops_tests
