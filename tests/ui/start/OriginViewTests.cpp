// SPDX-License-Identifier: GPL-3.0-or-later
// The start panel over an empty board: when it shows, its sizes and texts, the prompt's keys,
// the highlight, sending, the paths without a key, the entrance, the brief and the tiles.
#include "ui/start/OriginView.h"

#include "models/project/ProjectModelSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/project/ProjectFacts.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/ai/MockProvider.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/StageLayout.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/HoverName.h"
#include "ui/stage/StageLayers.h"
#include "ui/start/OriginLayer.h"
#include "ui/start/OriginTile.h"
#include "ui/start/StarterDeck.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <utility>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace origin_view_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Runs the start panel against a real project model. The project is loaded at the first use of
// `handle()`, one view lives at a time, and requests for the settings are gathered in `opened`
// instead of opening a window.
class OriginTest : public ProjectFixture {
protected:
    ProjectModel& pm() { return handle().root(); }
    // Loads on first use and keeps the pointer, so repeated calls reach the same project. A test
    // may change `settings` before that first call, and a derived fixture can work on a project
    // not yet loaded by staying away from it.
    ProjectHandle& handle()
    {
        if (!m_handle)
            m_handle = &loaded();
        return *m_handle;
    }
    BoardModel& board() { return *shownBoard(handle()); }
    // Each call replaces the view before it, so a reference from an earlier call is dead from then
    // on. The default width of 528 gives a panel 480 wide with three columns.
    OriginView& view(double available = 528)
    {
        m_view = std::make_unique<OriginView>(pm(), available);
        m_view->setOpenSettings([this] { opened << QStringLiteral("ai"); });
        return *m_view;
    }
    // Creates the nodes in one `apply`, so they reach the board together and a refusal of the
    // batch fails the test.
    void place(QList<BoardNode> nodes)
    {
        QList<BoardCommand> commands;
        for (BoardNode& n : nodes)
            commands.append(BoardCommand::create(n));
        ASSERT_TRUE(board().apply(commands, board().humanAuthor()));
    }
    // Writes empty files, with their folders, and has the project scanned. The scan finishes
    // later, so the wait lasts until at least one file is counted; the names given must include
    // one that counts as code or as a document.
    void scan(const QStringList& files)
    {
        for (const QString& name : files) {
            QDir().mkpath(QFileInfo(root + u'/' + name).path());
            QFile f(root + u'/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        pm().boards().rescanFacts();
        ASSERT_TRUE(waitFor([&] { return pm().boards().scannedFacts().codeFiles + pm().boards().scannedFacts().documentFiles > 0; }));
    }
    void key(OriginView& v, Qt::Key k) { QTest::keyClick(v.promptField(), k); }
    // The view holds on to the project model, so it goes before the base takes the project down.
    void TearDown() override
    {
        m_view.reset();
        ProjectFixture::TearDown();
    }
    QStringList opened;

private:
    ProjectHandle* m_handle = nullptr;
    std::unique_ptr<OriginView> m_view;
};

// Finds a button by object name, and gives null when there is none; tests use that to show that a
// button is absent.
QAbstractButton* button(QWidget& v, const char* name)
{
    return v.findChild<QAbstractButton*>(QString::fromUtf8(name));
}

// The first starter in the registry with or without a skeleton, so tests do not depend on a
// certain starter's id. If none fits, the first of the list is returned, and a test that relies on
// the skeleton has to check it.
const Starter& starterWith(bool skeleton)
{
    for (const Starter& s : StarterRegistry::all())
        if (s.skeleton.has_value() == skeleton)
            return s;
    return StarterRegistry::all().first();
}

} // namespace

TEST_F(OriginTest, ShowsOverAnEmptyBoardUntilDismissed)
{
    // No view is built in this test: `isShown` answers from the state of the project, its layout
    // and its board alone.
    BoardModel& b = board();
    EXPECT_TRUE(OriginView::isShown(pm()));

    // The palette, the file picker and in-place edits hide it without dismissing it.
    pm().layout().openPalette(PaletteMode::all);
    EXPECT_FALSE(OriginView::isShown(pm()));
    pm().layout().closePalette();
    EXPECT_TRUE(OriginView::isShown(pm()));
    ASSERT_TRUE(b.interaction());
    b.interaction()->openFilePicker();
    EXPECT_FALSE(OriginView::isShown(pm()));
    b.interaction()->closeFilePicker();
    EXPECT_TRUE(OriginView::isShown(pm()));
    b.setDatabaseFocused(true);
    EXPECT_FALSE(OriginView::isShown(pm()));
    b.setDatabaseFocused(false);
    EXPECT_TRUE(OriginView::isShown(pm()));

    // One node without the forced flag: never; forced: until dismissed.
    place({node(1)});
    EXPECT_FALSE(OriginView::isShown(pm()));
    // The forced flag makes the panel show over a board that has content. Adding another node does
    // not clear it; dismissing does, as the last check confirms.
    b.showOrigin();
    EXPECT_TRUE(OriginView::isShown(pm()));
    // Filled by an agent while forced open: it stays.
    place({node(2)});
    EXPECT_TRUE(OriginView::isShown(pm()));
    b.dismissOrigin();
    EXPECT_FALSE(OriginView::isShown(pm()));
    EXPECT_FALSE(b.originForced());
}

// The board shown before the first load is empty, so the panel covers it while the load runs;
// what the person types there is theirs whatever board the load shows.
class OriginBeforeTheLoad : public OriginTest {
protected:
    // A canvas over the project before its load, "abc" typed into the panel's prompt; then the load.
    void typeThenLoad()
    {
        // `make()` gives a project that is not loaded yet, where `handle()` would load it at once
        // and leave no time before the load.
        ProjectHandle& h = make();
        canvas = std::make_unique<BoardCanvasView>(h.root(), stageLayers());
        canvas->resize(1000, 800);
        shownBoard(h.root())->setCanvasSize({1000, 800});
        canvas->show();
        QCoreApplication::processEvents();
        auto* layer = static_cast<OriginLayer*>(canvas->layer(BoardCanvasView::Slot::startPanel));
        ASSERT_TRUE(layer && layer->view());
        typedInto = layer->view();
        // Asks the window which widget holds its focus rather than asking the field `hasFocus()`,
        // which is false as long as the window is not the active one.
        ASSERT_EQ(canvas->window()->focusWidget(), typedInto->promptField());
        QTest::keyClicks(typedInto->promptField(), QStringLiteral("abc"));
        load(h.root());
    }
    // A slot without a layer gives null, and the cast passes it on, so the result can be tested
    // directly.
    OriginLayer* panelLayer() const { return static_cast<OriginLayer*>(canvas->layer(BoardCanvasView::Slot::startPanel)); }
    // The canvas shows the project's models, so it is destroyed first.
    void TearDown() override
    {
        canvas.reset();
        OriginTest::TearDown();
    }
    std::unique_ptr<BoardCanvasView> canvas;
    // Turns null when the panel is deleted. That is how the tests tell a panel that was kept from
    // one that was replaced or removed.
    QPointer<OriginView> typedInto;
};

TEST_F(OriginBeforeTheLoad, AnEmptyLoadedBoardKeepsThePanelWithItsTextAndTheKeyboard)
{
    // A failed ASSERT inside the helper leaves just the helper. This wrapper ends the test as
    // well, before the pointers the helper should have set are used.
    ASSERT_NO_FATAL_FAILURE(typeThenLoad());
    // The same panel, not one made anew: the text, the keyboard and the entrance stay.
    ASSERT_TRUE(panelLayer());
    EXPECT_EQ(panelLayer()->view(), typedInto.data());
    ASSERT_TRUE(typedInto && typedInto->isVisible());
    EXPECT_EQ(typedInto->text(), QStringLiteral("abc"));
    EXPECT_EQ(canvas->window()->focusWidget(), typedInto->promptField());
    // Counts direct children so that a second panel, made beside the kept one, would be noticed.
    EXPECT_EQ(canvas->findChildren<OriginView*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(OriginBeforeTheLoad, ALoadedBoardWithContentPutsThePanelAwayAndGivesTheCanvasTheKeyboard)
{
    // The board with a node is written to disk before the load, so the load replaces the empty
    // board the person typed over.
    writeOutside(namedBoard(QStringLiteral("メモ"), 1, {node(1)}));
    ASSERT_NO_FATAL_FAILURE(typeThenLoad());
    EXPECT_FALSE(panelLayer());
    // Delivers pending deferred deletions explicitly, as nothing here returns to an event loop
    // that would do it. Until then the hidden panel would still exist and the pointer would not be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(typedInto);
    EXPECT_EQ(canvas->window()->focusWidget(), canvas.get());
}

TEST(OriginLayout, WidthsColumnsAndDelays)
{
    const struct {
        double available;
        double width;
        int columns;
    } cases[] = {{300, 320, 2}, {528, 480, 3}, {2000, 600, 3}, {0, 320, 2}, {-50, 320, 2}};
    // The width is 48 less than the space, held between 320 and 600: 528 gives 480, 300 would give
    // 252 and is raised to 320, 2000 is cut to 600. Zero and negative space end at the lower bound
    // too.
    for (const auto& c : cases) {
        EXPECT_EQ(OriginView::panelWidth(c.available), c.width) << c.available;
        EXPECT_EQ(OriginView::columns(OriginView::panelWidth(c.available)), c.columns) << c.available;
    }
    // Not a number compares false with both bounds, so a plain clamp could let it through; the
    // least width is expected instead.
    EXPECT_EQ(OriginView::panelWidth(std::numeric_limits<double>::quiet_NaN()), 320);
    // Card 7 rises like card 5: index 9, 0.405 s.
    EXPECT_EQ(OriginView::cardRiseIndex(7), 9);
    // Cards start at index 4, after the parts above them, and stop at 9: card 0 has 4, card 5 has
    // 4 + 5 = 9, and card 7 stays at 9. At 0.045 s an index, that is 0.405 s, so a long list does
    // not keep the person waiting.
    EXPECT_EQ(OriginView::cardRiseIndex(5), 9);
    EXPECT_EQ(OriginView::cardRiseIndex(0), 4);
    EXPECT_NEAR(OriginView::riseDelay(OriginView::cardRiseIndex(7)), 0.405, 1e-12);
    EXPECT_EQ(OriginView::topInset(500), 24);
    EXPECT_NEAR(OriginView::topInset(1060), 200, 1e-9);
}

TEST_F(OriginTest, TitlesPlaceholdersAndTheKeyRowFollowTheFacts)
{
    // The key is taken away before the view is made, so this part tests what the panel reads at
    // the start; the changes further down test the same view being updated.
    settings->setHasAPIKey(false);
    OriginView& v = view();
    EXPECT_EQ(v.titleText(), QStringLiteral("何から始めましょう"));
    EXPECT_EQ(v.placeholderText(), QStringLiteral("描きたいこと・知りたいことを一言で（例：ふりかえり）"));
    EXPECT_TRUE(v.keyHintShown());
    const QList<OriginTile*> before = v.tiles();
    ASSERT_FALSE(before.isEmpty());
    bool anyNeedsKey = false;
    for (OriginTile* tile : before)
        anyNeedsKey = anyNeedsKey || tile->needsKey();
    EXPECT_TRUE(anyNeedsKey);

    // A scan finishing and a key stored while the panel is open.
    scan({QStringLiteral("src/main.py")});
    // The view is not rebuilt here. Its title, its example and its key row have to follow the
    // facts by themselves, and the tiles are asked for again because the list may have changed.
    settings->setHasAPIKey(true);
    EXPECT_EQ(v.titleText(), QStringLiteral("何を描きましょう"));
    EXPECT_EQ(v.placeholderText(), QStringLiteral("描きたいこと・知りたいことを一言で（例：構成図）"));
    EXPECT_FALSE(v.keyHintShown());
    for (OriginTile* tile : v.tiles())
        EXPECT_FALSE(tile->needsKey());
    // The link's row is hidden by now, but `click()` needs just an enabled button, so the route to
    // the settings can still be tested.
    v.findChild<QAbstractButton*>(QStringLiteral("origin.keyLink"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("ai")});
}

TEST_F(OriginTest, TypingHighlightsAndTheArrowsWrap)
{
    OriginView& v = view();
    EXPECT_TRUE(v.returnChipText().isEmpty());

    // Spaces only: the tabs stay, nothing lit, Return does nothing.
    v.setText(QStringLiteral("   "));
    // The chip says what Return would do. It appears as soon as the field holds something, even if
    // the text is blank once trimmed and Return then does nothing.
    EXPECT_EQ(v.returnChipText(), QStringLiteral("↩ 頼む"));
    EXPECT_TRUE(v.goalLineText().isEmpty());
    EXPECT_FALSE(v.highlighted());
    key(v, Qt::Key_Return);
    EXPECT_TRUE(OriginView::isShown(pm()));
    EXPECT_FALSE(pm().sessions().current());

    // Typing goes on after the three spaces, which stay in the field. Matching and the goal line
    // use the text without them.
    v.promptField()->insert(QStringLiteral("ふりかえり"));
    EXPECT_EQ(v.text(), QStringLiteral("   ふりかえり"));
    // At least two cards are needed for the wrap below to show: Down goes from 0 to 1, and two
    // steps Up lead through 0 to the last card.
    const qsizetype n = v.shown().size();
    ASSERT_GE(n, 2);
    EXPECT_EQ(v.highlighted(), 0);
    EXPECT_EQ(v.returnChipText(), QStringLiteral("↩ 札を使う"));
    EXPECT_EQ(v.goalLineText(), QStringLiteral("「ふりかえり」に合う札"));
    EXPECT_TRUE(v.tiles().first()->isHighlighted());
    key(v, Qt::Key_Down);
    EXPECT_EQ(v.highlighted(), 1);
    EXPECT_TRUE(v.tiles()[1]->isHighlighted());
    EXPECT_FALSE(v.tiles()[0]->isHighlighted());
    key(v, Qt::Key_Up);
    key(v, Qt::Key_Up);
    EXPECT_EQ(v.highlighted(), int(n - 1));

    v.setText(QStringLiteral("zzzz-nothing"));
    EXPECT_EQ(v.goalLineText(), QStringLiteral("合う札はありません · ↩ でこのまま頼む"));
    EXPECT_EQ(v.returnChipText(), QStringLiteral("↩ 頼む"));
    // With no cards shown there is nothing to move to, and `move` reports that instead of setting
    // a highlight.
    EXPECT_FALSE(v.move(1));

    // Nothing lit and three cards: Up takes the third, Down the first (a goal of three).
    v.setText(QString());
    std::optional<Starter::Goal> three;
    // Looks for a goal that shows exactly three cards for this project. How many a goal has
    // depends on the catalogue and the facts, so the part below is skipped when there is none.
    for (Starter::Goal g : allCases<Starter::Goal>())
        if (StarterDeckRules::shown(pm(), StarterDeckRules::Style::origin, QString(), g).size() == 3)
            three = g;
    if (three) {
        v.setGoal(*three);
        key(v, Qt::Key_Up);
        EXPECT_EQ(v.highlighted(), 2);
        // Setting the goal again, even to the same one, clears the highlight, which gives Down a
        // start with nothing lit.
        v.setGoal(*three);
        EXPECT_FALSE(v.highlighted());
        key(v, Qt::Key_Down);
        EXPECT_EQ(v.highlighted(), 0);
    }
    // Changing the goal clears the highlight.
    v.setGoal(Starter::Goal::develop);
    EXPECT_FALSE(v.highlighted());
}

TEST_F(OriginTest, TheGridShowsTheCardsInOrderAsTypingGoesBackAndForth)
{
    settings->setHasAPIKey(true);
    OriginView& v = view();
    v.resize(528, 900);
    v.show();
    // Only the shown cards' tiles are visible, in the cards' order, lit as the highlight says;
    // a kept tile clicked chooses its own starter.
    const auto check = [&](const QString& text) {
        // The lambda compares three views of one state: the starters the view says it shows, the
        // tiles really visible, and the highlight on them.
        v.setText(text);
        QStringList expected;
        for (const Starter& s : v.shown())
            expected << s.id;
        QList<OriginTile*> visible;
        // Goes through the tiles found under the view, hidden ones included, because tiles may be
        // kept for later use. Filtering by visibility shows whether one that no longer matches was
        // left on screen.
        for (OriginTile* tile : v.findChildren<OriginTile*>())
            if (tile->isVisibleTo(&v))
                visible << tile;
        // By the cells the grid gave them (a tile still rising sits lower in its cell).
        std::sort(visible.begin(), visible.end(), [](OriginTile* a, OriginTile* b) {
            // Row first, then column, which is reading order.
            const QPoint pa = a->parentWidget()->pos(), pb = b->parentWidget()->pos();
            return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
        });
        QStringList ids;
        for (OriginTile* tile : visible)
            ids << tile->starter().id;
        EXPECT_EQ(ids, expected) << text.toStdString();
        ASSERT_EQ(v.tiles().size(), expected.size());
        for (int i = 0; i < v.tiles().size(); ++i)
            EXPECT_EQ(v.tiles()[i]->isHighlighted(), v.highlighted() == i) << text.toStdString() << " " << i;
    };
    // Comes back to earlier texts, and passes through no text and a text without matches, so a
    // tile kept from one list has to take its right place and starter in the next.
    for (const char* text : {"ふりかえり", "設計", "", "ふりかえり", "zzzz-nothing", "設計"})
        check(QString::fromUtf8(text));
    key(v, Qt::Key_Down);
    // `value(1)` gives an empty starter when there are fewer than two cards, and the check on the
    // id then fails cleanly instead of reading past the list.
    const Starter second = v.shown().value(1);
    ASSERT_FALSE(second.id.isEmpty());
    v.tiles()[1]->click();
    ASSERT_TRUE(v.chosen());
    EXPECT_EQ(v.chosen()->id, second.id);

    // The key's coming or going gives every tile its mark anew.
    v.back();
    settings->setHasAPIKey(false);
    v.setText(QStringLiteral("ふりかえり"));
    // The expected mark comes from the same rule the deck uses, starter by starter, since a
    // missing key does not matter to all of them.
    for (OriginTile* tile : v.tiles())
        EXPECT_EQ(tile->needsKey(), StarterDeckRules::needsKey(pm().boards().facts(), tile->starter())) << tile->starter().id.toStdString();
}

TEST_F(OriginTest, CardsAreBuiltAsTheirRowScrollsIntoView)
{
    settings->setHasAPIKey(true);
    // Two widths, so that the arithmetic of rows and cells is tested with the column count each
    // width yields.
    for (const double available : {528.0, 400.0}) {
        OriginView& v = view(available);
        v.resize(int(available), 900);
        v.show();
        v.setGoal(Starter::Goal::develop);
        const QList<Starter> cards = v.shown();
        const int columns = OriginView::columns(OriginView::panelWidth(available));
        // More than two rows of cards must exist, or there would be nothing below the visible part
        // left to build.
        ASSERT_GT(cards.size(), 2 * columns) << available;
        // Two rows show in the grid's 286 points: only their cards are built.
        EXPECT_EQ(v.tiles().size(), 2 * columns) << available;
        auto* area = v.findChild<QScrollArea*>(QStringLiteral("origin.grid"));
        ASSERT_TRUE(area);
        // Scrolled to the end, every card is built, in its cell, and chooses its own starter.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Reaching the end of the scroll area has built the remaining rows as well. The sizes are
        // asserted because the loop below indexes both lists together.
        ASSERT_EQ(v.tiles().size(), cards.size()) << available;
        for (qsizetype i = 0; i < cards.size(); ++i) {
            OriginTile* tile = v.tiles()[i];
            EXPECT_EQ(tile->starter().id, cards[i].id);
            EXPECT_TRUE(tile->isVisibleTo(&v));
            // A cell is larger than its card by the tile's margin, which is added back to get the
            // card's top. With three columns, card 7 is in row 7 / 3 = 2, so its top is at 6 + 2 ×
            // (card height + 10).
            EXPECT_EQ(tile->parentWidget()->y() + int(OriginTile::verticalMargin),
                      int(6 + (i / columns) * (OriginTile::cardHeight + 10)));
        }
        v.tiles().last()->click();
        ASSERT_TRUE(v.chosen()) << available;
        EXPECT_EQ(v.chosen()->id, cards.last().id);
    }
}

TEST_F(OriginTest, TabTakesTheCardsInTheGridsOrderAndSpaceChoosesOne)
{
    settings->setHasAPIKey(true);
    OriginView& v = view();
    v.resize(528, 900);
    v.show();
    v.setGoal(Starter::Goal::develop);
    auto* area = v.findChild<QScrollArea*>(QStringLiteral("origin.grid"));
    ASSERT_TRUE(area);
    // A reader hears the panel by its title, and the area scrolling the cards is no stop.
    EXPECT_EQ(v.findChild<QWidget*>(QStringLiteral("origin"))->accessibleName(), v.titleText());
    // The area would otherwise be one more Tab stop in front of the cards, with nothing to do
    // there.
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    // Its file tool shows "ファイル" but is heard apart from the navigator's page button of that name.
    QAbstractButton* fileTool = button(v, "origin.manual.file");
    ASSERT_TRUE(fileTool);
    EXPECT_EQ(fileTool->text(), QStringLiteral("ファイル"));
    EXPECT_EQ(fileTool->accessibleName(), QStringLiteral("ファイルカード"));
    // Cards made as they scroll into reach still come in the grid's order, before the tools.
    for (const bool scrolled : {false, true}) {
        if (scrolled)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QStringList stops;
        // Follows the focus chain from the scroll area until one stop more than there are cards
        // has been gathered, which takes in the first tool after them. Meeting the area again ends
        // the walk, so a short chain cannot loop for ever.
        for (QWidget* w = area->nextInFocusChain(); w != area && stops.size() <= v.tiles().size(); w = w->nextInFocusChain())
            if (w->isVisibleTo(&v) && (w->focusPolicy() & Qt::TabFocus))
                stops << w->objectName();
        // The tiles' own order is the order wanted, and the note tool must come straight after the
        // last card. Cards built late could otherwise end up behind the tools, as a new widget
        // joins the end of the chain.
        QStringList expected;
        for (const OriginTile* tile : v.tiles())
            expected << tile->objectName();
        expected << QStringLiteral("origin.manual.note");
        EXPECT_EQ(stops, expected) << scrolled;
    }
    OriginTile* last = v.tiles().last();
    QTest::keyClick(last, Qt::Key_Space);
    ASSERT_TRUE(v.chosen());
    EXPECT_EQ(v.chosen()->id, last->starter().id);
}

TEST_F(OriginTest, EscapeClearsThenDismissesAndSendingTrims)
{
    // A scripted provider answers with one short reply, so sending runs the whole way without a
    // network or a key. It has to be in place before the prompt is sent.
    handle().root().sessions().setProviderOverride(
        std::make_shared<MockProvider>(QList<QList<ModelEvent>>{
            {ModelEvent::textDelta(QStringLiteral("はい")),
             ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("はい"))}, QStringLiteral("end_turn"))}}));
    OriginView& v = view();
    v.setText(QStringLiteral("abc"));
    key(v, Qt::Key_Escape);
    EXPECT_TRUE(v.text().isEmpty());
    EXPECT_TRUE(OriginView::isShown(pm()));
    key(v, Qt::Key_Escape);
    EXPECT_FALSE(OriginView::isShown(pm()));

    board().showOrigin();
    // The right side is closed first, so that finding it open afterwards is the work of sending.
    pm().layout().setRightOpen(false);
    OriginView& again = view();
    // The text matches no card, so Return sends it as a request of its own. The spaces around it
    // are dropped in the message.
    again.setText(QStringLiteral("  zzzz-nothing \n"));
    key(again, Qt::Key_Return);
    EXPECT_FALSE(OriginView::isShown(pm()));
    EXPECT_TRUE(pm().layout().rightOpen());
    const std::optional<Session> s = pm().sessions().current();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->messages.first().text, QStringLiteral("zzzz-nothing"));
    EXPECT_TRUE(again.text().isEmpty());
    // The reply arrives later; waiting for its end keeps a running session from reaching into the
    // teardown.
    ASSERT_TRUE(waitFor([&] { return !pm().sessions().isRunning(s->id); }));
}

TEST_F(OriginTest, WithoutAKeyCardsOpenTheSettings)
{
    settings->setHasAPIKey(false);
    OriginView& v = view();
    // Return on a highlighted card without a skeleton: the settings, the prompt emptied.
    const Starter plain = starterWith(false);
    // The starter's full name serves as the search text, so its card should come first and be lit.
    // The two checks below make sure of that, since the branch under test depends on that card
    // having no skeleton.
    v.setText(plain.name);
    ASSERT_EQ(v.highlighted(), 0);
    ASSERT_FALSE(v.shown().first().skeleton);
    key(v, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("ai")});
    EXPECT_TRUE(v.text().isEmpty());
    EXPECT_FALSE(v.chosen());

    // On one with a skeleton: its brief, with no key the start button opens the settings.
    const Starter framed = starterWith(true);
    // A starter with a skeleton can be used without a key, as its frame needs no AI. Return
    // therefore opens the brief, and it is the start button that leads to the settings.
    v.setText(framed.name);
    ASSERT_TRUE(v.shown().first().skeleton);
    key(v, Qt::Key_Return);
    ASSERT_TRUE(v.chosen());
    QAbstractButton* start = button(v, "origin.start");
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->text().startsWith(QStringLiteral("API キーを設定")));
    start->click();
    // `opened` keeps counting across the steps: one from Return, one from the start button, and
    // later one from the tile.
    EXPECT_EQ(opened.size(), 2);
    EXPECT_TRUE(v.chosen());
    EXPECT_TRUE(OriginView::isShown(pm()));

    // A tile that needs the key opens the settings and chooses nothing.
    v.back();
    // One tile is enough. The loop ends after the click, as a click may change the panel under the
    // list being walked.
    for (OriginTile* tile : v.tiles())
        if (tile->needsKey()) {
            tile->click();
            break;
        }
    EXPECT_EQ(opened.size(), 3);
    EXPECT_FALSE(v.chosen());
}

TEST_F(OriginTest, TheBriefPlacesTheFrameOrGoesBack)
{
    settings->setHasAPIKey(false);
    OriginView& v = view();
    // No frame-only button without a skeleton.
    v.choose(starterWith(false));
    // The button that places a frame without AI needs a skeleton to place, so it must be absent
    // here, while the start button is there.
    EXPECT_FALSE(button(v, "origin.frameOnly"));
    EXPECT_TRUE(button(v, "origin.start"));
    v.back();
    QCoreApplication::processEvents();

    v.setText(QStringLiteral("メモ"));
    const Starter framed = starterWith(true);
    v.choose(framed);
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.noteField());
    QAbstractButton* frameOnly = button(v, "origin.frameOnly");
    ASSERT_TRUE(frameOnly);
    // The hover name carries the title of the starter's own frame, so the person can tell what
    // will be placed before pressing.
    EXPECT_EQ(HoverName::of(frameOnly)->name(), QStringLiteral("AI を使わずに ") + framed.skeleton->title +
                                                   QStringLiteral("の枠を配置"));
    // Escape in the note: back to the cards, the prompt kept.
    QTest::keyClick(v.noteField()->editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.chosen());
    EXPECT_EQ(v.text(), QStringLiteral("メモ"));

    // The view gets a size and is shown before the brief is opened again, because the checks below
    // read laid-out geometry.
    v.resize(1000, 800);
    v.show();
    v.choose(framed);
    QCoreApplication::processEvents();
    // The brief is laid out in full inside the panel.
    QWidget* frameButton = button(v, "origin.frameOnly");
    EXPECT_GE(frameButton->height(), 26);
    // The button's place is translated into the panel's coordinates, as the two may not be parent
    // and child. Containment of the whole rectangle catches a brief cut off at the bottom.
    const QRect inPanel(frameButton->mapTo(v.panel(), QPoint(0, 0)), frameButton->size());
    EXPECT_TRUE(v.panel()->rect().contains(inPanel)) << inPanel.y() << " " << v.panel()->height();
    button(v, "origin.frameOnly")->click();
    ASSERT_EQ(board().board().nodes.size(), 1);
    // A reference into the board's own list: it is good until the board changes, so it is not used
    // after the undo.
    const BoardNode& frame = board().board().nodes.first();
    EXPECT_EQ(frame.kind, NodeKind::frame);
    // The mode frame may grow to hold its lanes; it starts 360 wide.
    EXPECT_EQ(frame.frame.size.width, 360);
    EXPECT_EQ(board().selection(), QList<QUuid>{frame.id});
    EXPECT_FALSE(OriginView::isShown(pm()));
    // Placing the frame alone involves no session. One undo then empties the board again, so the
    // placing counts as one step for the person.
    EXPECT_FALSE(pm().sessions().attached());
    board().undo();
    EXPECT_TRUE(board().board().nodes.isEmpty());
}

TEST_F(OriginTest, StartingAttachesTheStarterAndSendsTheNote)
{
    handle().root().sessions().setProviderOverride(
        std::make_shared<MockProvider>(QList<QList<ModelEvent>>{
            {ModelEvent::textDelta(QStringLiteral("はい")),
             ModelEvent::turnCompleted({ContentBlock::text(QStringLiteral("はい"))}, QStringLiteral("end_turn"))}}));
    settings->setHasAPIKey(true);
    OriginView& v = view();
    const Starter framed = starterWith(true);
    v.choose(framed);
    // The note has blank lines and spaces around its text to show that they are trimmed from what
    // is sent.
    v.noteField()->setText(QStringLiteral("\n  二行目まで  \n"));
    button(v, "origin.start")->click();
    EXPECT_FALSE(OriginView::isShown(pm()));
    EXPECT_TRUE(pm().layout().rightOpen());
    const std::optional<Session> s = pm().sessions().current();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->messages.first().text, QStringLiteral("二行目まで"));
    // Starting places the frame as well as sending the note. Unlike the frame-only way it leaves
    // nothing selected.
    EXPECT_EQ(board().board().nodes.size(), 1);
    EXPECT_TRUE(board().selection().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !pm().sessions().isRunning(s->id); }));
}

TEST_F(OriginTest, ReturnDuringACompositionOnlyConfirmsIt)
{
    OriginView& v = view();
    QLineEdit* field = v.promptField();
    // An input method shows text that is not part of the field yet. While it does, Return and
    // Escape belong to the composition and must neither send, choose nor dismiss.
    QInputMethodEvent preedit(QStringLiteral("ふり"), {});
    QCoreApplication::sendEvent(field, &preedit);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    // A commit event without a new preedit ends the composition and puts the text in once,
    // whatever the keys in between did.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ふり"));
    QCoreApplication::sendEvent(field, &commit);
    EXPECT_EQ(v.text(), QStringLiteral("ふり"));
    EXPECT_TRUE(OriginView::isShown(pm()));
    EXPECT_FALSE(pm().sessions().current());
    EXPECT_FALSE(v.chosen());

    // In the note too.
    v.choose(starterWith(true));
    // The note is a different widget from the prompt, so the same rule has to hold there
    // separately: Return must not start the brief.
    ComposerTextView* note = v.noteField()->editor();
    QInputMethodEvent notePreedit(QStringLiteral("ほ"), {});
    QCoreApplication::sendEvent(note, &notePreedit);
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_TRUE(v.chosen());
    EXPECT_TRUE(OriginView::isShown(pm()));
}

TEST_F(OriginTest, TheEntranceRisesInTurnOnTheSharedClock)
{
    // Installed before the view is made, so the entrance is timed by this clock from its
    // beginning.
    test::ClockScope time;
    OriginView& v = view();
    v.resize(600, 800);
    v.show();
    // Before the clock moves nothing has risen. Index 0 has no delay, so a single millisecond is
    // enough to see it start.
    EXPECT_EQ(v.riseValue(0), 0);
    time.clock.advance(1);
    EXPECT_GT(v.riseValue(0), 0);
    // Card 5 and card 7 share index 9: 0.405 s.
    time.clock.advance(403);
    // 1 + 403 = 404 ms have passed, one short of the 405 ms that index 9 waits. Ten more bring it
    // to 414 ms and the rise has begun.
    EXPECT_EQ(v.riseValue(9), 0);
    time.clock.advance(10);
    EXPECT_GT(v.riseValue(9), 0);
    time.clock.advance(3000);
    for (int index : {0, 1, 2, 3, 4, 9, 10})
        EXPECT_EQ(v.riseValue(index), 1) << index;
}

// The goal underline slides from the tab left to the tab chosen over 0.2 s on the shared
// clock; under reduced motion it moves at once.
TEST_F(OriginTest, TheGoalUnderlineSlidesToTheChosenTab)
{
    test::ClockScope time;
    // Motion is switched on explicitly, so the result does not depend on the setting of the system
    // the test runs on.
    ReduceMotion::setOverride(false);
    OriginView& v = view();
    v.resize(600, 800);
    v.show();
    QCoreApplication::processEvents();
    const auto under = [&](int index) {
        // `QRect::bottom()` is the last row inside the tab, so one is added to get its lower edge.
        // For a tab at y = 0 and 22 high that is 22, and the line, 1.5 thick, begins at 20.5.
        const QRect tab = v.goalTab(index)->geometry();
        return QRectF(tab.x(), tab.bottom() + 1 - 1.5, tab.width(), 1.5);
    };
    EXPECT_EQ(v.goalUnderline(), under(0)) << "first shown under the recommended tab, without a slide";
    QTest::mouseClick(v.goalTab(3), Qt::LeftButton);
    EXPECT_EQ(v.goalUnderline(), under(0)) << "it starts where it was";
    time.clock.advance(100);
    const QRectF halfway = v.goalUnderline();
    EXPECT_GT(halfway.x(), under(0).x());
    EXPECT_LT(halfway.x(), under(3).x());
    // 100 + 101 = 201 ms, just past the 200 ms of the slide, so the line must be exactly under the
    // new tab.
    time.clock.advance(101);
    EXPECT_EQ(v.goalUnderline(), under(3));

    ReduceMotion::setOverride(true);
    QTest::mouseClick(v.goalTab(1), Qt::LeftButton);
    EXPECT_EQ(v.goalUnderline(), under(1)) << "no motion when motion is reduced";
    // The override is shared by the whole process; it is lifted so later tests start without it.
    ReduceMotion::setOverride(std::nullopt);
}

TEST_F(OriginTest, ManualToolsDismiss)
{
    BoardModel& b = board();
    ASSERT_TRUE(b.interaction());
    const struct {
        const char* button;
        CanvasTool tool;
        bool chooser;
    } cases[] = {{"origin.manual.note", CanvasTool::note, false},
                 {"origin.manual.file", CanvasTool::file, false},
                 {"origin.manual.mode", CanvasTool::select, true}};
    for (const auto& c : cases) {
        // The tool and the chooser are put back for each case, since the click before left them
        // changed. Without this a button that did nothing could pass on what its predecessor set.
        b.interaction()->setTool(CanvasTool::select, false);
        b.interaction()->setModeChooserOpen(false);
        b.showOrigin();
        OriginView& v = view();
        button(v, c.button)->click();
        EXPECT_FALSE(OriginView::isShown(pm())) << c.button;
        // The note and file buttons take up a tool. The mode button keeps the select tool and
        // opens the chooser instead, as a mode has to be picked first.
        EXPECT_EQ(b.interaction()->tool(), c.tool) << c.button;
        EXPECT_EQ(b.interaction()->modeChooserOpen(), c.chooser) << c.button;
    }
    b.showOrigin();
    OriginView& v = view();
    button(v, "origin.close")->click();
    EXPECT_FALSE(OriginView::isShown(pm()));
}

// Under an English interface every goal tab, every card of the catalogue and every brief
// (name, summary, the note's example, the frame button's hover name) reads in English.
TEST_F(OriginTest, AnEnglishInterfaceShowsEveryTabCardAndBriefInEnglish)
{
    // Its destructor puts Japanese back on each way out, a failed ASSERT included. Other tests
    // compare Japanese texts and would fail if English stayed installed.
    struct JapaneseAfter {
        ~JapaneseAfter() { UIText::install(QStringLiteral("ja")); }
    } restore;
    ASSERT_TRUE(UIText::install(QStringLiteral("en")));
    // One code file and one document, so the panel has facts of both kinds to speak of while its
    // texts are gathered.
    scan({QStringLiteral("src/main.cpp"), QStringLiteral("docs/notes.md")});
    OriginView& v = view();
    v.resize(1000, 800);
    v.show();
    QCoreApplication::processEvents();
    // Matches hiragana and katakana in the first range and the common ideographs in the second, so
    // a single such character marks a text as not translated.
    static const QRegularExpression kanaOrKanji(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
    // Keyed by the text, so one that appears in many places is reported once, with the last place
    // it was seen.
    QMap<QString, QString> japanese; // text → where it showed
    QSet<QString> cards;
    int checked = 0;
    const auto collect = [&](const QString& where) {
        // Gathers what a person can read or hear from the visible widgets: labels, button texts, a
        // tile's second line, the example in an empty editor, hover names and accessible names.
        // Hidden widgets are left out, as kept tiles may hold texts from another tab.
        for (QWidget* w : v.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&v))
                continue;
            QStringList texts{w->accessibleName(), w->accessibleDescription()};
            if (auto* label = qobject_cast<QLabel*>(w))
                texts << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w))
                texts << button->text();
            if (auto* tile = qobject_cast<OriginTile*>(w)) {
                texts << tile->secondLine();
                cards.insert(tile->accessibleName());
            }
            if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
                texts << edit->placeholderText();
            if (HoverName* hover = HoverName::of(w))
                texts << HoverName::accessibleName(hover->name()); // as the hover card shows it
            for (const QString& text : texts) {
                if (text.isEmpty())
                    continue;
                // Counts the texts really examined. The bound near the end of the test keeps a
                // panel that came up empty from passing as fully translated.
                ++checked;
                if (text.contains(kanaOrKanji))
                    japanese.insert(text, where);
            }
        }
    };
    // There is one tab more than there are goals, as the recommended one stands first, so the loop
    // includes the index equal to the number of goals.
    for (int i = 0; i <= int(allCases<Starter::Goal>().size()); ++i) {
        QAbstractButton* tab = button(v, ("origin.goal." + std::to_string(i)).c_str());
        ASSERT_TRUE(tab) << i;
        QTest::mouseClick(tab, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The cards below the fold are built as they scroll into view.
        if (auto* area = v.findChild<QScrollArea*>(QStringLiteral("origin.grid")))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        collect(QStringLiteral("tab ") + tab->text());
    }
    // The set is keyed by the card's accessible name, so cards under several tabs count once, and
    // the total reaches the registry's just when no card is missing and no two share a name.
    EXPECT_EQ(cards.size(), StarterRegistry::all().size()) << "every card shows under one of the tabs";
    // The briefs are opened straight from the registry, so they are covered whether or not a tab
    // shows their card.
    for (const Starter& starter : StarterRegistry::all()) {
        v.choose(starter);
        QCoreApplication::processEvents();
        collect(QStringLiteral("brief ") + starter.id);
        v.back();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(checked, 200);
    for (auto it = japanese.cbegin(); it != japanese.cend(); ++it)
        ADD_FAILURE() << it.value().toStdString() << ": " << it.key().toStdString();
}

// The English labels are longer than the panel's row: at the widest panel and in a narrow window
// every goal tab shows whole, inside the panel's column, none over another.
TEST_F(OriginTest, EveryGoalTabShowsWholeInEnglishAtEveryWidth)
{
    struct JapaneseAfter {
        ~JapaneseAfter() { UIText::install(QStringLiteral("ja")); }
    } restore;
    ASSERT_TRUE(UIText::install(QStringLiteral("en")));
    OriginView& v = view();
    v.show();
    const int tabs = int(allCases<Starter::Goal>().size()) + 1;
    // One width beyond what the panel can use and two narrower ones, so the tabs are tested both
    // with the most room and where they have to go on in further lines.
    for (const int width : {1400, 500, 340}) {
        SCOPED_TRACE(width);
        v.resize(width, 800);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A tab sits in a holder inside the row, so the row is two parents up. Its size is what
        // the tabs must fit into.
        QWidget* row = v.goalTab(0)->parentWidget()->parentWidget();
        ASSERT_GT(row->width(), 100);
        QList<QRect> shown;
        for (int i = 0; i < tabs; ++i) {
            auto* tab = static_cast<QAbstractButton*>(v.goalTab(i));
            ASSERT_TRUE(tab->isVisibleTo(&v));
            const QRect r(tab->mapTo(row, QPoint(0, 0)), tab->size());
            // The tab must be at least as wide as its text in the tabs' font; a smaller one would
            // cut or shorten the label.
            EXPECT_GE(tab->width(), QFontMetricsF(Theme::font(11.5, QFont::DemiBold)).horizontalAdvance(tab->text()))
                << tab->text().toStdString();
            EXPECT_GE(r.left(), 0) << tab->text().toStdString();
            // `right()` and `bottom()` name the last pixel inside, hence the comparison with the
            // size less one.
            EXPECT_LE(r.right(), row->width() - 1) << tab->text().toStdString() << " is cut at the row's end";
            EXPECT_LE(r.bottom(), row->height() - 1) << tab->text().toStdString() << " is below its row";
            // Each tab is compared with those before it, which covers every pair once.
            for (const QRect& other : shown)
                EXPECT_FALSE(r.intersects(other)) << tab->text().toStdString();
            shown.append(r);
        }
    }
}

TEST(OriginGoalTabs, TabsGoOnInALineBelowWhereTheRowEnds)
{
    const QList<QSize> sizes{{50, 22}, {60, 22}, {40, 22}};
    const struct {
        int width;
        QList<QRect> places;
    } cases[] = {
        {500, {QRect(0, 0, 50, 22), QRect(64, 0, 60, 22), QRect(138, 0, 40, 22)}},
        {130, {QRect(0, 0, 50, 22), QRect(64, 0, 60, 22), QRect(0, 26, 40, 22)}},
        {55, {QRect(0, 0, 50, 22), QRect(0, 26, 60, 22), QRect(0, 52, 40, 22)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OriginView::goalTabPlaces(sizes, c.width), c.places) << c.width;
}

// Whatever its name's length, a card keeps its name and second line inside its content inset:
// the band between the content and the border stays the card's own fill, at a narrow and a
// wide column of the grid.
TEST(OriginTileDrawing, ATwoLineNameKeepsTheSecondLineInsideTheCard)
{
    // The language is set here because the names measured below must be the ones the tile draws.
    UIText::setLanguage(QStringLiteral("ja"));
    int wrapped = 0;
    for (const int column : {150, 190}) {
        for (const Starter& starter : StarterRegistry::all()) {
            SCOPED_TRACE(starter.id.toStdString() + " at " + std::to_string(column));
            OriginTile tile(starter, false);
            // The margins are added on both sides, so the card itself comes out exactly as wide as
            // the column.
            tile.resize(column + 2 * int(OriginTile::horizontalMargin), int(OriginTile::cardHeight) + 2 * int(OriginTile::verticalMargin));
            const QFontMetricsF name(Theme::font(12.5, QFont::DemiBold));
            // Counts the names too long for one line within 8 points of inset on either side: 150
            // - 16 = 134 in the narrow column.
            wrapped += name.horizontalAdvance(starter.name) > column - 16;
            const QImage image = tile.grab().toImage();
            const QRectF card = tile.cardRect();
            const QColor fill = Theme::resolve(Theme::card(), Appearance::isDark(&tile));
            // The rows between the content inset and the border. For a card ending at 200 they run
            // from 200 - 8 + 1 = 193 to 197; the sides are left out by 14 points to keep clear of
            // the rounded corners.
            const int top = int(std::ceil(card.bottom() - 8 + 1));
            const int bottom = int(std::floor(card.bottom() - 3));
            int inked = 0;
            for (int y = top; y <= bottom; ++y)
                for (int x = int(card.left()) + 14; x <= int(card.right()) - 14; ++x)
                    inked += test::distance(test::pixel(image, x, y), fill) > 60;
            EXPECT_EQ(inked, 0) << "text drawn in the inset above the border";
        }
    }
    // Without names that really wrap, the check above would prove nothing about two-line names.
    EXPECT_GT(wrapped, 5) << "some names take two lines";
}

TEST_F(OriginTest, ALiftedCardsShadowShowsWholeBesideItsNeighbours)
{
    settings->setHasAPIKey(true);
    test::ClockScope time;
    test::Host host(Theme::resolve(Theme::canvas(), false), QSize(600, 900));
    // Light, whatever an earlier test left the application in.
    Appearance::set(&host, false);
    OriginView& v = view();
    // The view becomes a child of the host while the fixture still owns it. The last line of the
    // test takes it out again, as the host would otherwise delete it and the fixture would delete
    // it a second time.
    v.setParent(&host);
    v.setGeometry(host.rect());
    host.show();
    // Lets the entrance finish, so the tiles rest in their cells before the shadow is measured.
    time.clock.advance(3000);
    QCoreApplication::processEvents();
    ASSERT_GE(v.tiles().size(), 4);
    OriginTile* tile = v.tiles().first();
    QWidget* grid = tile->parentWidget()->parentWidget();
    // Below the card, past the tile's own margin and above the next row's card.
    const QRect card = tile->cardRect().toAlignedRect().translated(tile->mapTo(grid, QPoint(0, 0)));
    // Three rows of pixels just outside the tile's own widget, 20 in from the card's sides. A
    // shadow painted by the tile alone would be clipped before reaching them.
    const QRect below(card.left() + 20, card.bottom() + int(OriginTile::verticalMargin) + 2, card.width() - 40, 3);
    // Gives the darkest grey in the strip, from 0 for black to 255 for white, so a shadow shows as
    // a lower value than at rest.
    const auto shade = [&] {
        const QImage image = test::grabImage(&host);
        const QRect shown = below.translated(grid->mapTo(&host, QPoint(0, 0)));
        int darkest = 255;
        for (int y = shown.top(); y <= shown.bottom(); ++y)
            for (int x = shown.left(); x <= shown.right(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    const int resting = shade();
    tile->setHighlighted(true);
    time.clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_LT(shade(), resting - 2) << "the lifted card's shadow stops at its margin";
    // The neighbour's card is not covered by it: the tile to its right stays clickable there.
    OriginTile* next = v.tiles()[1];
    // A point 3 inside the left edge of the next card, at half its height. What lies on top there
    // must belong to that card's own cell, or the shadow would be taking its clicks.
    const QPoint left = next->mapTo(grid, next->cardRect().toAlignedRect().center() - QPoint(next->cardRect().width() / 2 - 3, 0));
    EXPECT_EQ(grid->childAt(left) ? grid->childAt(left)->parentWidget() : nullptr, next->parentWidget());
    tile->setHighlighted(false);
    time.clock.advance(1000);
    QCoreApplication::processEvents();
    // Back at rest the strip must be as light as before, within one step of grey, so no shadow is
    // left behind.
    EXPECT_GE(shade(), resting - 1);
    v.setParent(nullptr);
}

TEST_F(OriginTest, TilesLiftAndTellHighlightFromHover)
{
    const Starter s = starterWith(false);
    // A tile on its own, made as one that needs the key, so its states can be set directly and no
    // panel interferes.
    OriginTile tile(s, true);
    tile.resize(160, 142);
    EXPECT_EQ(tile.objectName(), QStringLiteral("origin.") + s.id);
    EXPECT_EQ(tile.border(), (OriginTile::Border{QStringLiteral("line"), 1}));
    EXPECT_EQ(tile.secondLine(), s.readsLabel());
    tile.setHighlighted(true);
    EXPECT_TRUE(tile.isLifted());
    // The lift is complete straight after the call, with no time advanced.
    EXPECT_EQ(tile.liftAmount(), 1);
    EXPECT_EQ(tile.border(), (OriginTile::Border{QStringLiteral("selection"), 1.5}));
    QEvent enter(QEvent::HoverEnter);
    QCoreApplication::sendEvent(&tile, &enter);
    // When both hold, the highlight decides the border and the hover does not show in it. Once the
    // highlight goes, the hover that was there all along brings its own border, and the second
    // line turns from the label to the summary.
    EXPECT_EQ(tile.border(), (OriginTile::Border{QStringLiteral("selection"), 1.5}));
    tile.setHighlighted(false);
    EXPECT_EQ(tile.border(), (OriginTile::Border{QStringLiteral("aiLine"), 1.5}));
    EXPECT_EQ(tile.secondLine(), UIText::l(s.summary));

    int chosen = 0, settingsAsked = 0;
    QObject::connect(&tile, &OriginTile::chosen, [&] { ++chosen; });
    QObject::connect(&tile, &OriginTile::settingsRequested, [&] { ++settingsAsked; });
    // A tile that needs the key asks for the settings and does not report a choice, so the panel
    // cannot open a brief by mistake.
    tile.click();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(settingsAsked, 1);
    OriginTile free(s, false);
    QObject::connect(&free, &OriginTile::chosen, [&](const Starter& got) {
        EXPECT_EQ(got.id, s.id);
        ++chosen;
    });
    free.click();
    // The counter is shared by both tiles, so 1 means that the first one added nothing.
    EXPECT_EQ(chosen, 1);
}

TEST_F(OriginTest, TheCanvasHostsThePanelAndTakesThePressesBesideIt)
{
    // The canvas makes and places the panel itself here, unlike the tests above that build the
    // view directly.
    BoardCanvasView canvas(pm(), stageLayers());
    canvas.resize(1000, 800);
    board().setCanvasSize({1000, 800});
    canvas.show();
    QCoreApplication::processEvents();
    auto* layer = static_cast<OriginLayer*>(canvas.layer(BoardCanvasView::Slot::startPanel));
    ASSERT_TRUE(layer && layer->view());
    OriginView* v = layer->view();
    EXPECT_EQ(v->geometry(), canvas.chrome().startPanel.toAlignedRect());
    EXPECT_EQ(v->panel()->width(), 600);
    // The width is 600 because 1000 points of canvas exceed what the panel takes; the rest is
    // split evenly, which for a viewport 1000 wide puts it at 200.
    EXPECT_EQ(v->panel()->x(), (v->viewport()->width() - 600) / 2);

    // A press on the panel's background keeps it and puts the caret into the prompt.
    QTest::mouseClick(v->panel(), Qt::LeftButton, {}, QPoint(300, 2));
    EXPECT_TRUE(OriginView::isShown(pm()));
    // Focus can be checked just when some window of the application has it; on a platform that
    // activates none, the second half of the condition lets the test go on.
    EXPECT_TRUE(v->promptField()->hasFocus() || !QApplication::focusWindow());

    // Beside the panel the press reaches the canvas, which dismisses it.
    QTest::mouseClick(v->widget(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(OriginView::isShown(pm()));
    // Dismissing removes the layer at once, without a turn of the event loop.
    EXPECT_FALSE(canvas.layer(BoardCanvasView::Slot::startPanel));

    // "Show Quick Start" brings a fresh one back.
    board().showOrigin();
    auto* again = static_cast<OriginLayer*>(canvas.layer(BoardCanvasView::Slot::startPanel));
    ASSERT_TRUE(again && again->view());
    // An empty prompt tells a newly made panel from an old one brought back with its text.
    EXPECT_TRUE(again->view()->text().isEmpty());
}

} // namespace origin_view_tests
