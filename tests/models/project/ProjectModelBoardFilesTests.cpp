// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelBoardFiles.h"

#include "domain/slides/DeckStyle.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelBoardPaste.h"
#include "models/project/ProjectModelSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace wexly::project_model_board_files_tests {

using namespace project_test;
using namespace BoardFiles;

// Each test hands a plan to the writer, waits for its end, then looks at the files on disk and at
// the file tree, which carries the outcome: the selected path and the error message.
class BoardFilesWriterTest : public ProjectFixture {
protected:
    // The board goes to disk before loaded() runs, so the project finds it while loading; the id
    // check proves that it is the board now shown, the one drawings are taken from.
    ProjectHandle& open(QList<BoardNode> nodes)
    {
        shown = namedBoard(QStringLiteral("会議"), 1, std::move(nodes));
        writeOutside(shown);
        ProjectHandle& model = loaded();
        EXPECT_EQ(model.boards().boardModel()->board().id, shown.id);
        return model;
    }
    // Writes and waits for the end.
    void write(ProjectModel& model, const Plan& plan, const QString& into)
    {
        // The end is known only from the callback, so an empty plan has to call it too. A timeout
        // fails the test but leaves only this helper; the caller's next lines still run.
        bool finished = false;
        writeBoardFiles(model, plan, into, [&finished] { finished = true; });
        ASSERT_TRUE(waitFor([&finished] { return finished; }));
    }
    QString docs() const
    {
        // mkpath also succeeds when the folder is already there, so docs() may be called again.
        // The path comes back without a trailing slash, and callers add "/name".
        QDir(root).mkpath(QStringLiteral("docs"));
        return root + QStringLiteral("/docs");
    }
    // A file that is missing or can't be opened reads as empty, just like an empty one, so only a
    // comparison with non-empty bytes proves that the file exists.
    QByteArray read(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Board shown;
};

TEST_F(BoardFilesWriterTest, TakenNamesGetTheNextNumberAndNothingIsReplaced)
{
    ProjectHandle& model = open({});
    const QString folder = docs();
    QFile old(folder + QStringLiteral("/notes.md"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Both items want a name that is already on disk. The first moves on to "notes 2.md", and the
    // second must count that new file as taken too, which gives "notes 3.md".
    write(model, Plan{{Data{"one", QStringLiteral("notes.md")}, Data{"two", QStringLiteral("notes.md")}}, {}}, folder);
    EXPECT_EQ(read(folder + QStringLiteral("/notes.md")), QByteArray("old"));
    EXPECT_EQ(read(folder + QStringLiteral("/notes 2.md")), QByteArray("one"));
    EXPECT_EQ(read(folder + QStringLiteral("/notes 3.md")), QByteArray("two"));
    // The selection follows the name the file really got, not the one the plan asked for.
    EXPECT_EQ(model.fileTree().selectedPath(), folder + QStringLiteral("/notes 2.md"));
    EXPECT_EQ(model.fileTree().errorMessage(), std::nullopt);
}

TEST_F(BoardFilesWriterTest, PlansWithoutItemsSayWhy)
{
    ProjectHandle& model = open({});
    const QString folder = docs();
    // The second list of a plan holds names whose source was not found. With no items to write,
    // that list alone decides between the two messages.
    const struct {
        Plan plan;
        QString message;
    } rows[] = {
        {Plan{}, QStringLiteral("ファイルにできる物がありません")},
        {Plan{{}, {QStringLiteral("a.md"), QStringLiteral("ロゴ")}}, QStringLiteral("元のファイルが見つかりません: a.md、ロゴ")},
    };
    for (const auto& row : rows) {
        write(model, row.plan, folder);
        EXPECT_EQ(model.fileTree().errorMessage(), row.message);
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(BoardFilesWriterTest, OneFailureOfThreeKeepsTheOthersAndNamesIt)
{
    ProjectHandle& model = open({node(1, NodeKind::chart, {}, {0, 0, 300, 200})});
    const QString folder = docs();
    // The capture cannot draw: the chart's file fails, the other two are written.
    model.root().setBoardCapture([](const Rect&, double, double, RenderReply reply) { reply(unexpected(QStringLiteral("no"))); });
    int flagChanges = 0;
    // Counts changes of the flag rather than reading it, because by the time write() returns it is
    // already off again.
    QObject::connect(&model.fileTree(), &FileTreeModel::isWritingBoardFilesChanged, [&flagChanges] { ++flagChanges; });
    write(model,
          Plan{{Data{"a", QStringLiteral("a.md")}, PNG{id(1), QStringLiteral("グラフ.png")}, Data{"b", QStringLiteral("b.csv")}},
               {QStringLiteral("gone.txt")}},
          folder);
    // entryList sorts by name, so this shows which files exist and not the order they were written
    // in.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("a.md"), QStringLiteral("b.csv")}));
    EXPECT_EQ(model.fileTree().selectedPath(), folder + QStringLiteral("/a.md"));
    // Names the plan already listed as missing come first, then the items that failed while
    // writing: gone.txt before グラフ.png, though the chart is an item of the plan.
    EXPECT_EQ(model.fileTree().errorMessage(), QStringLiteral("保存できなかった物があります: gone.txt、グラフ.png"));
    EXPECT_EQ(flagChanges, 2) << "on while drawing, off at the end";
    EXPECT_FALSE(model.fileTree().isWritingBoardFiles());

    flagChanges = 0;
    write(model, Plan{{Data{"c", QStringLiteral("c.md")}}, {}}, folder);
    EXPECT_EQ(flagChanges, 0) << "nothing to draw, so the flag is never set";
    // A write without failures also clears the message the previous one left behind.
    EXPECT_EQ(model.fileTree().errorMessage(), std::nullopt);
}

TEST_F(BoardFilesWriterTest, DrawingsComeFromTheShownBoardAtTheirScales)
{
    BoardNode deck = frame(1, {}, {0, 0, 3000, 800});
    deck.props.insert(QStringLiteral("deck"), true);
    deck.props.insert(QStringLiteral("theme"), QStringLiteral("dark"));
    deck.props.insert(QStringLiteral("accent"), QStringLiteral("teal"));
    BoardNode first = frame(2, 1, {0, 0, 960, 540});
    first.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    BoardNode second = frame(3, 1, {1000, 0, 960, 540});
    second.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
    ProjectHandle& model = open({deck, first, second, node(4, NodeKind::chart, {}, {0, 1000, 300, 200})});
    const QString folder = docs();

    QList<QUuid> drawnSlides;
    DeckStyle drawnStyle;
    double pdfScale = 0;
    // Stands in for the PDF renderer and answers at once. Its bytes are no real PDF, which is
    // enough because they are expected in the file unchanged.
    model.root().setSlidesPDF([&](const QList<BoardNode>& slides, const DeckStyle& style, double scale,
                                  std::function<void(Expected<QByteArray, QString>)> done) {
        for (const BoardNode& s : slides)
            drawnSlides.append(s.id);
        drawnStyle = style;
        pdfScale = scale;
        done(QByteArray("%PDF-1.4 fake"));
    });
    Rect captured;
    double pngScale = 0, pngMargin = 0;
    // The picture is 10 by 10 whatever bounds and scale are asked for, so the size check further
    // down shows that the reply itself was saved, not resized.
    model.root().setBoardCapture([&](const Rect& bounds, double scale, double margin, RenderReply reply) {
        captured = bounds;
        pngScale = scale;
        pngMargin = margin;
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        reply(image);
    });
    write(model,
          Plan{{PDF{{id(3), id(99), id(2)}, id(1), QStringLiteral("資料.pdf")}, PNG{id(4), QStringLiteral("グラフ.png")}}, {}},
          folder);
    EXPECT_EQ(drawnSlides, (QList<QUuid>{id(3), id(2)})) << "in plan order, ids without a node left out";
    // The style is read from the props of node 1, the deck named in the plan, not from the slides.
    EXPECT_EQ(drawnStyle, (DeckStyle{DeckTheme::dark, DeckAccent::teal}));
    EXPECT_EQ(pdfScale, 3);
    // The bounds are the chart's bare frame; the margin travels as its own argument and is not
    // added to them.
    EXPECT_EQ(captured, (Rect{0, 1000, 300, 200}));
    EXPECT_EQ(pngScale, 2);
    EXPECT_EQ(pngMargin, 12);
    EXPECT_EQ(read(folder + QStringLiteral("/資料.pdf")), QByteArray("%PDF-1.4 fake"));
    EXPECT_EQ(QImage(folder + QStringLiteral("/グラフ.png")).size(), QSize(10, 10));
    EXPECT_EQ(model.fileTree().errorMessage(), std::nullopt);
}

TEST_F(BoardFilesWriterTest, CopiesKeepLinksSkipSpecialFilesAndNeverCopyAFolderIntoItself)
{
    ProjectHandle& model = open({});
    const QString folder = docs();
    QDir(root).mkpath(QStringLiteral("src/inner"));
    QFile file(root + QStringLiteral("/src/a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("a.txt"), root + QStringLiteral("/src/link")));
    // Opening a pipe for reading blocks until someone writes to it, so a copy that treated it as a
    // plain file would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/src/pipe")).constData(), 0600), 0);

    write(model,
          Plan{{Copy{root + QStringLiteral("/src/a.txt"), QStringLiteral("a.txt")},
                Copy{root + QStringLiteral("/src/link"), QStringLiteral("link")},
                Copy{root + QStringLiteral("/src/pipe"), QStringLiteral("pipe")},
                Copy{root + QStringLiteral("/src"), QStringLiteral("src")}},
               {}},
          folder);
    EXPECT_EQ(read(folder + QStringLiteral("/a.txt")), QByteArray("text"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/link")).isSymLink());
    // symLinkTarget gives an absolute path: the stored text "a.txt" is resolved against docs, so
    // the copy points at the copied file and not at the one in src.
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/link")).symLinkTarget(), folder + QStringLiteral("/a.txt"))
        << "the link is copied as it reads, relative to where it now lies";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/pipe")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/src/inner")).isDir()) << "a folder is copied whole";
    ASSERT_TRUE(model.fileTree().errorMessage());
    EXPECT_TRUE(model.fileTree().errorMessage()->contains(QStringLiteral("pipe")));

    // The folder that holds the destination.
    write(model, Plan{{Copy{root + QStringLiteral("/docs"), QStringLiteral("docs")}}, {}}, folder + QStringLiteral("/src"));
    // The destination, docs/src, was made by the write above. Copying docs into it would keep
    // meeting its own output, so the item is refused, and the message carries the reason instead
    // of a name.
    EXPECT_EQ(model.fileTree().errorMessage(),
              QStringLiteral("保存できなかった物があります: フォルダを自分の中へはコピーできません"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/src/docs")));
}

TEST_F(BoardFilesWriterTest, NothingIsWrittenOutsideTheProject)
{
    ProjectHandle& model = open({});
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // This path starts with the project's root but leads out of it, so comparing path text alone
    // would let it through.
    ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/away")));
    for (const QString& into : {outside.path(), root + QStringLiteral("/away")}) {
        write(model, Plan{{Data{"x", QStringLiteral("x.md")}}, {}}, into);
        EXPECT_EQ(model.fileTree().errorMessage(), QStringLiteral("保存できなかった物があります: x.md")) << into.toStdString();
    }
    // Looked at once after both rounds, since both destinations are the same real folder.
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
}

TEST_F(BoardFilesWriterTest, DroppedAndPastedItemsBecomeFiles)
{
    BoardNode table = node(1, NodeKind::table, {}, {0, 0, 200, 100});
    table.props.insert(QStringLiteral("cells"), *JSONValue::parse(QByteArrayView(R"([["月","売上"],["1月","10"]])")));
    BoardNode note = node(2, NodeKind::note, {}, {300, 0, 120, 96});
    note.props.insert(QStringLiteral("text"), QStringLiteral("次回の議題"));
    ProjectHandle& model = open({table, note});
    const QString folder = docs();

    saveBoardItems(model, {id(1), id(2)}, folder);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/表.csv")); }));
    // saveBoardItems offers no callback, and a file can be on disk before the selection is set, so
    // each is waited for on its own.
    ASSERT_TRUE(waitFor([&] { return model.fileTree().selectedPath().has_value(); }));
    // The table was passed first, yet the note's file is the one selected: the order of writing is
    // not the order of the ids.
    EXPECT_EQ(model.fileTree().selectedPath(), folder + QStringLiteral("/次回の議題.md")) << "the first written";
    // The CSV starts with the UTF-8 byte order mark, and every row ends in CRLF, the last one
    // included.
    EXPECT_EQ(read(folder + QStringLiteral("/表.csv")), QByteArray("\xEF\xBB\xBF月,売上\r\n1月,10\r\n"));

    // A clip copied on another board: its chart cannot be drawn, so it goes to Markdown.
    Clip clip;
    BoardNode chart = node(50, NodeKind::chart, {}, {0, 0, 300, 200});
    chart.props.insert(QStringLiteral("title"), QStringLiteral("推移"));
    clip.nodes = {chart};
    QMimeData data;
    data.setData(pasteboardType(), *clip.data());
    // The paste takes no folder argument; the tree's selected path decides where the files go.
    model.fileTree().setSelectedPath(folder);
    ASSERT_TRUE(pasteBoardItemsIntoTree(model, data));
    // The Markdown file is named after the shown board, 会議, while the chart's title appears only
    // in its text.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/会議.md")); }));
    EXPECT_TRUE(QString::fromUtf8(read(folder + QStringLiteral("/会議.md"))).contains(QStringLiteral("推移")));
    EXPECT_FALSE(model.fileTree().isWritingBoardFiles());
}

} // namespace wexly::project_model_board_files_tests
