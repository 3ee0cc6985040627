// SPDX-License-Identifier: GPL-3.0-or-later
// File chips above frames: fitting, the overflow chip, placement, opening and detaching.
#include "ui/canvas/FrameLayerSupport.h"

#include "domain/board/BoardLookup.h"
#include "domain/content/FrameLabel.h"
#include "support/TestBoardHost.h"
#include "ui/canvas/FileChip.h"
#include "ui/canvas/FrameFilesLayer.h"
#include "ui/design/HoverName.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace frame_files_tests {

using namespace wexly;
using namespace wexly::frames_test;

namespace {

// Builds a frame node with its title and attached paths stored as props, the form the layer reads
// them in. All frames share the default title, so a tab width measured on one of them holds for
// the others.
BoardNode filed(unsigned n, const QStringList& files, Rect rect, std::optional<unsigned> parent = {},
                const QString& title = QStringLiteral("資料"))
{
    BoardNode out = frame(n, parent, rect);
    out.props.insert(QStringLiteral("title"), title);
    out.props.insert(QStringLiteral("files"), strings(files));
    return out;
}

// The fixture's holder owns the layer, so a test calls makeLayer() once its board is shown and
// then reads rows through layer(). That accessor casts without a check and needs makeLayer() to
// have run.
class FrameFilesTest : public FrameLayerFixture {
protected:
    FrameFilesLayer& makeLayer()
    {
        auto* layer = new FrameFilesLayer(*context);
        layerHolder.reset(layer);
        return *layer;
    }
    FrameFilesLayer& layer() const { return *static_cast<FrameFilesLayer*>(layerHolder.get()); }
    // Gives the texts of the row from left to right, with the overflow chip included as the last
    // entry when there is one.
    QStringList labels(unsigned n) const
    {
        QStringList out;
        for (const FileChip* chip : layer().row(id(n)))
            out.append(chip->label());
        return out;
    }
    // The tab's natural width for a frame, as the files layer leaves room for it.
    double tabWidth(unsigned n) const
    {
        const NodeState& s = state(n);
        const double k = FrameLabel::scale(s.node(), boardModel->viewport().scale);
        return k > 0 ? FrameLabel::screenRect(s.node(), Rect(0, 0, 100000, 10), k).width() : 0;
    }
};

TEST(FrameFilesFitting, ChipsFitWithRoomForAnOverflowChipWhileMoreFollow)
{
    const QString name = QStringLiteral("memo.md");
    const double w = FrameFilesLayer::chipWidth(QStringLiteral("docs/") + name);
    EXPECT_EQ(w, FrameFilesLayer::chipWidth(name)) << "only the last component is measured";
    EXPECT_EQ(w, std::ceil(w)) << "rounded up";
    const QStringList three(3, name);
    const QStringList four(4, name);
    // Three chips have two gaps of 4 between them, hence 3w + 8.
    const double exact = 3 * w + 8; // the last chip needs no reserve
    // With n chips shown, the row needs n * w + 4 * (n - 1), plus 34 for the overflow chip when
    // files are left over. So four paths in w + 34 fit one chip, and one point less fits none. A
    // single path needs just w, as nothing follows it. Negative and NaN room must both count as no
    // room.
    const struct {
        QStringList paths;
        double available;
        int fitting;
    } cases[] = {
        {{}, 1000, 0},
        {three, exact, 3},
        {three, exact - 1, 2},
        {four, exact, 2},                          // a third would need room for the overflow chip
        {four, 3 * w + 8 + 34, 3},
        {four, w + 34 - 1, 0},
        {four, w + 34, 1},
        {{name}, w, 1},
        {{name}, w - 0.5, 0},
        {three, -50, 0},
        {three, std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameFilesLayer::fittingCount(c.paths, c.available), c.fitting)
            << c.paths.size() << " paths in " << c.available;

    // A megabyte name measures a bounded prefix.
    const QString huge(1 << 20, QLatin1Char('m'));
    EXPECT_LT(FrameFilesLayer::chipWidth(huge), 1e5);
}

TEST_F(FrameFilesTest, RowsFillTheRoomTheTitleTabLeavesAndOverflowTheRest)
{
    // Four chips of one width w: a frame leaving 3w + 7 holds two chips and "+2".
    const QStringList paths{QStringLiteral("1/a.txt"), QStringLiteral("2/a.txt"), QStringLiteral("3/a.txt"),
                            QStringLiteral("4/a.txt")};
    // The four paths differ only in their folder, and only the last component is measured, so this
    // width holds for each chip.
    const double w = FrameFilesLayer::chipWidth(paths[0]);
    // The probe is never shown. It only supplies the title for measuring the tab, and the very
    // wide rect passed below keeps the probe's own width of 10 from limiting the result.
    const BoardNode probe = filed(1, paths, {0, 100, 10, 300});
    const double tab = FrameLabel::screenRect(probe, Rect(0, 0, 100000, 10), 1).width();
    // A frame whose label is switched off still leaves room for its tab.
    BoardNode unlabelled = filed(3, paths, {0, 420, tab + 12 + 3 * w + 7, 150});
    unlabelled.props.insert(QStringLiteral("label"), false);
    // The row gets the frame's width less the tab and 12 more points. With 3w + 7 left, two chips
    // and the overflow chip fit, while a third file chip would need 3w + 42. Frame 2 leaves 43,
    // one point under the minimum. Frame 4 is wide enough to keep its row when zoomed far out.
    show({filed(1, paths, {0, 100, tab + 12 + 3 * w + 7, 300}), filed(2, paths.mid(0, 2), {0, 600, tab + 12 + 43, 300}),
          unlabelled, filed(4, {QStringLiteral("z.txt")}, {0, 1400, 2000, 300})},
         1);
    makeLayer();
    for (const unsigned n : {1u, 3u}) {
        ASSERT_EQ(labels(n), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt"), QStringLiteral("+2")})) << n;
        EXPECT_EQ(HoverName::of(layer().row(id(n)).last())->name(), QStringLiteral("ほか 2 件"));
        EXPECT_EQ(layer().row(id(n)).last()->chipLook().symbol, QString());
    }
    EXPECT_EQ(HoverName::of(layer().row(id(1)).first())->name(), paths[0]) << "the hover name is the full path";
    // Frame 2 leaves less than 44 points: no row, yet the files stay attached.
    EXPECT_TRUE(layer().row(id(2)).isEmpty());
    // Hiding a row is purely visual: the paths live in the node's props, not in the chips.
    EXPECT_EQ(attachedFiles(state(2).node()).size(), 2);

    // Frame 1 narrowed so that no file chip fits but 44 points remain: one paperclip chip.
    (void)boardModel->apply({BoardCommand::update(id(1), std::nullopt, Rect(0, 100, tab + 12 + 44, 300))},
                            person); // the rows below show whether it applied
    // The layer catches up with a board change through queued events, so the row is read only
    // after they have run.
    settleEvents();
    ASSERT_EQ(layer().row(id(1)).size(), 1);
    FileChip* all = layer().row(id(1)).first();
    // With no file chip beside it, the chip shows the total without a plus sign, and its menu
    // lists all the files.
    EXPECT_EQ(all->label(), QStringLiteral("4"));
    EXPECT_EQ(all->chipLook().symbol, QStringLiteral("paperclip"));
    EXPECT_EQ(HoverName::of(all)->name(), QStringLiteral("付けたファイル 4 件"));
    QStringList names;
    for (const PopUpItem& item : all->menuItems())
        names.append(item.title);
    // The menu titles are last components too, so these four look alike. Running the third item
    // below proves that each one still carries its own full path.
    EXPECT_EQ(names, QStringList(4, QStringLiteral("a.txt")));
    QStringList opened;
    test::TestBoardHost host;
    host.openFile = [&](const QString& p) { opened.append(p); };
    boardModel->setHost(&host);
    std::get<PopUpItem::Action>(all->menuItems()[2].kind).run();
    EXPECT_EQ(opened, QStringList{paths[2]});

    // Rows vanish below 0.36 and come back at it.
    setScale(0.359);
    EXPECT_TRUE(layer().rowFrames().isEmpty());
    setScale(0.36);
    // Frame 4 is 2000 wide and still spans 720 points at this scale. The other frames become too
    // narrow to leave room for a row.
    EXPECT_EQ(layer().rowFrames(), QList<QUuid>{id(4)});
}

TEST_F(FrameFilesTest, TheRowSitsOnTheFramesTopRightInScreenPointsAtAnyZoom)
{
    show({filed(1, {QStringLiteral("a.txt")}, {100, 100, 1200, 800}),
          filed(2, {QStringLiteral("b.txt")}, {300, 300, 700, 400}, 1)},
         1);
    makeLayer();
    for (const double scale : {1.0, 0.5, 2.0}) {
        setScale(scale, {10, 20});
        for (const unsigned n : {1u, 2u}) {
            // Frame 2 is nested in frame 1, yet the same formula serves both, because the frame
            // rect is used directly as board coordinates without adding the parent's origin.
            const Rect f = state(n).node().frame;
            const QList<FileChip*> row = layer().row(id(n));
            ASSERT_EQ(row.size(), 1) << scale << " frame " << n;
            const QRect chip = row.first()->geometry();
            // Left plus width is the true right edge, since QRect::right() is one less. At scale
            // 0.5, frame 1 ends at 1300 * 0.5 + 10 = 660. The tolerance absorbs rounding to whole
            // widget pixels.
            EXPECT_NEAR(chip.left() + chip.width(), f.maxX() * scale + 10, 1.01) << scale << " frame " << n;
            // The offset of 22 does not scale with the zoom: a chip 18 high ends 4 points above
            // the frame's top edge. At scale 0.5, frame 1's chip starts at 100 * 0.5 + 20 - 22 =
            // 48.
            EXPECT_NEAR(chip.top(), f.minY() * scale + 20 - 22, 1.01) << scale << " frame " << n;
            EXPECT_EQ(chip.height(), 18);
            EXPECT_EQ(row.first()->parentWidget(), view.get());
        }
    }

    // On the grabbed canvas the chip's capsule is tinted against what lies beside it.
    setScale(0.5, {0, 20});
    view->show();
    const QImage image = test::grabImage(view.get());
    const QRect chip = layer().row(id(1)).first()->geometry();
    // Sampled at mid height, where the capsule's rounded end reaches furthest left, and close
    // enough to the edge to stay clear of the label.
    const QColor inside = test::pixel(image, chip.left() + 4, chip.center().y());
    const QColor beside = test::pixel(image, chip.left() - 6, chip.center().y());
    EXPECT_GT(test::distance(inside, beside), 6) << inside.name().toStdString() << " " << beside.name().toStdString();
    // The distance alone would also accept a lighter capsule, so the direction is checked as well.
    EXPECT_LT(inside.lightness(), beside.lightness());
}

TEST_F(FrameFilesTest, AClickOpensTheFileAndTheMenuOpensOrDetachesIt)
{
    // Qt buttons and menus take a single ampersand as a mnemonic marker, so this name shows
    // whether the label keeps it literally.
    const QString path = QStringLiteral("docs/plan & notes.md");
    show({filed(1, {path, QStringLiteral("b.txt")}, {0, 100, 800, 300})});
    makeLayer();
    view->show();
    QStringList opened;
    test::TestBoardHost host;
    host.openFile = [&](const QString& p) { opened.append(p); };
    boardModel->setHost(&host);
    FileChip* chip = layer().row(id(1)).first();
    EXPECT_EQ(chip->label(), QStringLiteral("plan & notes.md"));
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(opened, QStringList{path});

    const QList<PopUpItem> menu = chip->menuItems();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0].title, QStringLiteral("開く"));
    EXPECT_EQ(menu[1].title, QStringLiteral("外す"));
    EXPECT_TRUE(menu[1].destructive);
    std::get<PopUpItem::Action>(menu[0].kind).run();
    // The click and the menu item both reach the host with the full path, so it is now recorded
    // twice.
    EXPECT_EQ(opened, (QStringList{path, path}));

    std::get<PopUpItem::Action>(menu[1].kind).run();
    settleEvents();
    EXPECT_EQ(attachedFiles(*boardModel->board().node(id(1))), QStringList{QStringLiteral("b.txt")});
    // The activity names the file by its last component, not by its path.
    EXPECT_EQ(boardModel->activities().last().summary, QStringLiteral("「plan & notes.md」を外す"));
    EXPECT_EQ(labels(1), QStringList{QStringLiteral("b.txt")});
    boardModel->undo();
    settleEvents();
    // The comparison is ordered: undo must put the file back in first place, not append it.
    EXPECT_EQ(attachedFiles(*boardModel->board().node(id(1))), (QStringList{path, QStringLiteral("b.txt")}));

    // Without the open action a click does nothing.
    boardModel->setHost(nullptr);
    // After the undo, the first chip again stands for the detached file. The count must stay at
    // the two earlier openings.
    QTest::mouseClick(layer().row(id(1)).first(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(FrameFilesTest, HugeBoardsAndBrokenFramesStayBounded)
{
    QList<BoardNode> nodes;
    // A grid of 100 columns with gaps of 100 between frames; for example, i = 101 lands at (900,
    // 400). Numbering from 100 keeps the ids clear of frames 1 and 2 below.
    for (unsigned i = 0; i < 10000; ++i)
        nodes.append(filed(100 + i, {QStringLiteral("f.txt")}, {double(i % 100) * 900, double(i / 100) * 400, 800, 300}));
    // Both the folder and the file name exceed a million characters, so neither part may drive the
    // chip's size.
    const QString longPath = QString(1 << 20, QLatin1Char('d')) + QStringLiteral("/") + QString(1 << 20, QLatin1Char('n'));
    nodes.append(filed(1, {longPath}, {0, -400, 800, 300}));
    // These coordinates are finite as doubles but far outside the range of int, which widget
    // geometry uses.
    nodes.append(filed(2, {QStringLiteral("x")}, {1e300, 1e300, 1e300, 1e300}));
    // The vertical offset of 500 brings frame 1, at y = -400, to 100 on screen, so its row is in
    // view.
    show(nodes, 1, {0, 500});
    makeLayer();
    // Rows must exist only for frames around the visible area, not for each of the ten thousand.
    EXPECT_LE(layer().rowFrames().size(), 10);
    EXPECT_FALSE(layer().row(id(2)).size());
    ASSERT_EQ(layer().row(id(1)).size(), 1);
    EXPECT_LE(layer().row(id(1)).first()->width(), 800);
}

} // namespace

} // namespace frame_files_tests
