// SPDX-License-Identifier: GPL-3.0-or-later
// Git badges on file cards: which cards get one, where, and how it looks.
#include "ui/canvas/MarksTestSupport.h"

#include "models/project/ProjectSeams.h"
#include "services/git/GitTestSupport.h"
#include "ui/canvas/GitMarksLayer.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace git_marks_tests {

using namespace wexly;
using namespace wexly::marks_test;
using Slot = BoardCanvasView::Slot;
using Badge = GitMarksLayer::Badge;
using S = GitFileState;

// Badges are computed here from a hand-made status and a board model alone, so neither a
// repository nor a layer is needed.
TEST(GitMarksBadgesTest, FileCardsWithAStateWideEnoughAndInView)
{
    // Cards 2 and 3 bracket the width limit: 61 gets a badge, 60 does not. Card 4 spans -100 to
    // 100 across, so it still reaches into view though its corner does not. Node 9 names a changed
    // file but is a text node, not a file card.
    auto model = makeBoard({
        fileCard(1, QStringLiteral("a.cpp"), {100, 100, 240, 80}),
        fileCard(2, QStringLiteral("new.txt"), {100, 300, 61, 20}),
        fileCard(3, QStringLiteral("new.txt"), {300, 300, 60, 200}),    // 60 wide: no badge
        fileCard(4, QStringLiteral("clash.h"), {-100, -50, 200, 80}),   // corner off the canvas
        fileCard(5, QStringLiteral("clash.h"), {700, 100, 90, 80}),     // wholly under the panel
        fileCard(6, QStringLiteral("src"), {400, 100, 200, 80}),        // a folder: only exact paths
        fileCard(7, QString(), {400, 400, 200, 80}),
        fileCard(8, QStringLiteral("clean.md"), {400, 400, 200, 80}),
        withProps(node(9, NodeKind::text, {}, {0, 400, 200, 80}), JSONObject{{"role", "path"}, {"text", "a.cpp"}}),
    });
    // The 150 inset ends the visible width at 650, so card 5, which starts at 700, is out of view
    // although its file is in conflict.
    model->setContentInsets({0, 0, 0, 150}); // V: 0 ... 650 wide
    GitMarksLayer::Status status;
    status.isRepository = true;
    status.files = {{QStringLiteral("a.cpp"), S::modified},
                    {QStringLiteral("new.txt"), S::untracked},
                    {QStringLiteral("clash.h"), S::conflicted},
                    {QStringLiteral("src/inner.cpp"), S::modified}};
    // The lists are compared in order, so badges must also follow the order of the cards.
    EXPECT_EQ(GitMarksLayer::badges(status, *model),
              (QList<Badge>{{id(1), {100, 100}, S::modified},
                            {id(2), {100, 300}, S::untracked},
                            {id(4), {-100, -50}, S::conflicted}}));

    // A dragged card takes its badge along.
    model->state(id(1))->setDragOffset({30, 5});
    // The offset is added to the card's corner: 100 + 30 and 100 + 5 give (130, 105).
    EXPECT_EQ(GitMarksLayer::badges(status, *model).first(), (Badge{id(1), {130, 105}, S::modified}));
    // The offset is cleared because the scaled corners below are worked out from (100, 100).
    model->state(id(1))->setDragOffset({0, 0});

    // A card 240 wide keeps its badge above scale 0.25 and loses it at 0.25.
    model->setViewport(CanvasViewport({0, 0}, 0.26));
    // At 0.26 the card is 240 × 0.26 = 62.4 wide on screen, above the limit of 60, and its corner
    // lands at 100 × 0.26 = 26.
    EXPECT_TRUE(GitMarksLayer::badges(status, *model).contains(Badge{id(1), {26, 26}, S::modified}));
    model->setViewport(CanvasViewport({0, 0}, 0.25));
    // At 0.25 the width is exactly 60, and the limit itself is already too narrow.
    EXPECT_FALSE(GitMarksLayer::badges(status, *model).contains(Badge{id(1), {25, 25}, S::modified}));

    // No repository, or nothing changed: no badges at all.
    status.isRepository = false;
    // The file list is still full here, so the repository flag alone must hold the badges back.
    EXPECT_TRUE(GitMarksLayer::badges(status, *model).isEmpty());
    status.isRepository = true;
    status.files.clear();
    EXPECT_TRUE(GitMarksLayer::badges(status, *model).isEmpty());
}

TEST(GitMarksBadgesTest, LettersAndColoursByState)
{
    // Two states share each colour, such as modified and renamed, so the letter is what tells them
    // apart.
    const struct {
        S state;
        const char* letter;
        const ThemeColor& fill;
    } cases[] = {
        {S::modified, "M", Theme::gitModifiedColor()}, {S::added, "A", Theme::gitAddedColor()},
        {S::untracked, "U", Theme::gitAddedColor()},    {S::deleted, "D", Theme::gitDeletedColor()},
        {S::renamed, "R", Theme::gitModifiedColor()},   {S::conflicted, "!", Theme::gitDeletedColor()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GitMarksLayer::letter(c.state), QString::fromLatin1(c.letter));
        EXPECT_EQ(Theme::gitColor(c.state), c.fill) << c.letter;
    }
}

TEST(GitMarksBadgesTest, BadgeIsAFifteenPointSquareOnTheCorner)
{
    // A black ground differs from both the fill and the canvas colour, so an unpainted pixel can
    // be recognised.
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        GitMarksLayer::paintBadge(painter, Badge{id(1), {30, 30}, S::modified}, false);
    }
    const QColor fill = Theme::gitModifiedColor().light;
    const QColor canvas = Theme::canvas().light;
    // A square of 15 centred on (30, 30) runs from 22.5 to 37.5, which puts this pixel well inside
    // it.
    EXPECT_LE(test::distance(test::pixel(image, 24, 33), fill), 3) << "inside, beside the letter";
    // The tolerance is wide because the edge falls in the middle of pixel 22, where antialiasing
    // blends colours.
    EXPECT_LE(test::distance(test::pixel(image, 22, 30), canvas), 60) << "the rim on the box's edge (22.5)";
    EXPECT_EQ(test::pixel(image, 20, 30), QColor(Qt::black)) << "nothing beyond the rim";
    // Counts the pixels near the canvas colour in the middle 9 × 9 block, away from the rim, which
    // has that colour too. The exact shape depends on the font, so only a minimum is asked for.
    int letterPixels = 0;
    for (int y = 26; y < 35; ++y)
        for (int x = 26; x < 35; ++x)
            letterPixels += test::distance(test::pixel(image, x, y), canvas) < 60;
    EXPECT_GT(letterPixels, 4) << "the letter in the canvas colour";
}

class GitMarksLayerTest : public CanvasFixture {};

TEST_F(GitMarksLayerTest, OutsideARepositoryTheLayerPaintsNothing)
{
    QList<BoardNode> cards;
    for (unsigned n = 1; n <= 200; ++n)
        cards.append(fileCard(n, QStringLiteral("f%1").arg(n), {double(n) * 3, 10, 100, 40}));
    add(cards);
    ASSERT_TRUE(layer(Slot::gitMarks));
    // The cards are on the board by now, so an empty picture can't be put down to an empty board.
    EXPECT_FALSE(GitMarksLayer::status(model->seams()).isRepository);
    const QImage image = paint(Slot::gitMarks);
    // At scale 1 a badge on card 3, whose corner is (9, 10), would cover this pixel.
    EXPECT_EQ(test::pixel(image, 10, 10), QColor(Qt::white));
}

TEST_F(GitMarksLayerTest, InARepositoryTheStatusHoldsEveryChangedFile)
{
    gittest::GitHome home;
    gittest::git(root, {"init", "-q"});
    gittest::write(root + QStringLiteral("/f1"), "x\n");
    gittest::write(root + QStringLiteral("/f2"), "y\n");
    // Only f1 is staged, so the two files end up in different states: f1 added, f2 untracked.
    gittest::git(root, {"add", "f1"});
    // The status is not expected at once: the loop below runs events in turns of 10 ms until both
    // files show up. After 1000 turns, about ten seconds, it gives up and the expectations fail
    // instead of the test hanging.
    model->seams().refreshGit();
    for (int i = 0; i < 1000 && GitMarksLayer::status(model->seams()).files.size() < 2; ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const GitMarksLayer::Status status = GitMarksLayer::status(model->seams());
    EXPECT_TRUE(status.isRepository);
    EXPECT_EQ(status.state(QStringLiteral("f1")), GitFileState::added);
    EXPECT_EQ(status.state(QStringLiteral("f2")), GitFileState::untracked);
    // A path with no entry gives no value at all, not some unchanged state.
    EXPECT_EQ(status.state(QStringLiteral("f3")), std::nullopt);
}

} // namespace git_marks_tests
