// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/Presentation.h"

#include "domain/board/Board.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "services/platform/FakeClock.h"
#include "support/FakeShows.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace presentation_tests {

using namespace wexly;
using test::FakeShowPictures;
using test::FakeShowWindows;

namespace {

// Pads n to twelve decimal digits, so sid(20) ends in 000000000020. Different small numbers give
// different ids, and the tests can name a node by its number.
QUuid sid(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// props has to be the text of a JSON object, as the parse result is unwrapped without a check. A
// parent is given by the same small number as an id and stays unset for a node that lies loose on
// the board.
BoardNode showNode(int id, NodeKind kind, Rect frame, const char* props, std::optional<int> parent = std::nullopt)
{
    BoardNode n;
    n.id = sid(id);
    n.kind = kind;
    n.frame = frame;
    if (parent)
        n.parent = sid(*parent);
    n.props = JSONValue::parse(QByteArrayView(props))->object();
    return n;
}

// Loose slides 1...count in a row, 960 × 540 each, 100 apart; `html` gives each a fragment "s<i>".
QList<BoardNode> row(int count, bool html = false)
{
    QList<BoardNode> nodes;
    for (int i = 0; i < count; ++i) {
        // Fragments count from 0 while ids count from 1: slide sid(5) holds "s4", which matches
        // the index that go() takes. The named array keeps the text alive until showNode has
        // parsed it.
        const QByteArray props = html ? QByteArrayLiteral(R"({"slide": "16:9", "html": "s)") + QByteArray::number(i) + "\"}"
                                      : QByteArrayLiteral(R"({"slide": "16:9"})");
        nodes.append(showNode(i + 1, NodeKind::frame, {double(i) * 1060, 0, 960, 540}, props.constData()));
    }
    return nodes;
}

// Key and text are set separately because typed digits are recognised by their text: the number
// tests send Qt::Key_unknown with a digit as text and still expect it to be collected.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, text);
}

// Wires a real Presentation and BoardModel to fake windows, fake pictures and a fake clock. A test
// calls make(), starts the show, moves time with clock.advance() and then reads the show's state
// or the logs of the fakes. Delays and limits can thus be checked to the millisecond without
// waiting.
class ShowFixture : public ::testing::Test {
protected:
    // May be called again within a test. It then replaces both the board and the show, while
    // windows, clock and boardShown carry on with what they have gathered.
    void make(const QList<BoardNode>& nodes, Size canvas = {1920, 1080})
    {
        Board b;
        b.nodes = nodes;
        board = std::make_unique<BoardModel>(b, Author::human(QStringLiteral("佐藤")), root, QStringList{});
        board->setCanvasSize(canvas);
        show = std::make_unique<Presentation>();
        // The show gets the board through a callback that reads the member at each call. After
        // board.reset() it sees null instead of a stale pointer, which the test of a vanished
        // model depends on.
        show->attach(Presentation::Project{[this] { return board.get(); }, [this] { ++boardShown; }, root});
        show->setWindows(&windows);
        // The raw pointer is taken before ownership moves to the show. It serves the tests for
        // reading the log and setting dates, and must not be used once that show is gone.
        auto fake = std::make_unique<FakeShowPictures>();
        pictures = fake.get();
        show->setPictures(std::move(fake));
        // Lets a test play the user closing the presenter by calling windows.closed(). Assigning a
        // fresh FakeShowWindows to windows drops this hook along with the log.
        windows.closed = [this] { show->presenterClosed(); };
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The temporary folder may itself be reached through a symbolic link. Resolving it first
        // lets the tests compare asset paths with root as plain strings.
        root = QDir(folder.path()).canonicalPath();
    }
    void TearDown() override
    {
        // The show goes first, while the board and the windows it was attached to still exist.
        show.reset();
        board.reset();
    }
    // Creates missing parent folders and writes a single byte, so tests can rely on the file being
    // there but not on image data. A failed assertion here leaves just this helper; the calling
    // test runs on.
    void file(const QString& relative)
    {
        QDir(root).mkpath(QFileInfo(relative).path());
        QFile f(root + QLatin1Char('/') + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    double scale() const { return board->viewport().scale; }
    bool keys(std::initializer_list<QKeyEvent> events)
    {
        // handle() stands before the && below, so later events are still delivered after one that
        // was not consumed. The result is true if the show consumed all of them.
        bool all = true;
        for (const QKeyEvent& event : events)
            all = show->handle(event) && all;
        return all;
    }

    FakeClock clock;
    // Declared after the clock it refers to, so it is also destroyed before it.
    SharedClockScope scope{clock};
    QTemporaryDir folder;
    QString root;
    FakeShowWindows windows;
    FakeShowPictures* pictures = nullptr;
    std::unique_ptr<BoardModel> board;
    std::unique_ptr<Presentation> show;
    int boardShown = 0;
};

// ---- the controller

using PresentationController = ShowFixture;

TEST_F(PresentationController, StartsOnlyOnABoardWithSlidesAndOnlyOnce)
{
    make({showNode(1, NodeKind::note, {0, 0, 100, 100}, "{}")});
    // Without slides, start() must have no side effect at all: the viewport, the count of board
    // showings and the window log are each compared with their state before.
    const CanvasViewport before = board->viewport();
    show->start(std::nullopt, Presentation::Style::fullScreen);
    EXPECT_FALSE(show->isActive());
    EXPECT_EQ(board->viewport(), before);
    EXPECT_EQ(boardShown, 0);
    EXPECT_TRUE(windows.log.isEmpty());

    make(row(3));
    show->start(sid(2), Presentation::Style::fullScreen);
    ASSERT_TRUE(show->isActive());
    EXPECT_EQ(show->slides(), (QList<QUuid>{sid(1), sid(2), sid(3)}));
    EXPECT_EQ(show->index(), 1);
    EXPECT_EQ(boardShown, 1);
    EXPECT_EQ(show->startedAt(), clock.now());
    EXPECT_TRUE(Presentation::presents(board.get()));
    // A start during a running show is ignored as a whole: neither the requested slide nor the
    // other style is taken over, and the board is not brought up a second time.
    show->start(sid(3), Presentation::Style::windowed);
    EXPECT_EQ(show->index(), 1);
    EXPECT_EQ(show->style(), Presentation::Style::fullScreen);
    EXPECT_EQ(boardShown, 1);
}

TEST_F(PresentationController, MovesStayInsideTheSlides)
{
    make(row(3));
    show->go(1); // not active: ignored
    EXPECT_EQ(show->index(), 0);
    show->start(std::nullopt, Presentation::Style::windowed);
    show->previous();
    EXPECT_EQ(show->index(), 0);
    const CanvasViewport first = board->viewport();
    // With three slides the valid indexes are 0 to 2, so 3 is the first one past the end. Such
    // targets are dropped, not clamped: go(1000) does not lead to the last slide.
    for (const int to : {3, -1, 1000})
        show->go(to);
    EXPECT_EQ(show->index(), 0);
    EXPECT_EQ(board->viewport(), first);
    show->go(2);
    // Already on the last slide, so this stays at index 2 instead of wrapping round to the first.
    show->next();
    EXPECT_EQ(show->index(), 2);
    EXPECT_EQ(show->nextID(), std::nullopt);
    EXPECT_EQ(show->currentID(), sid(3));
}

TEST_F(PresentationController, FitsTheSlideWithoutTheZoomLimits)
{
    make({showNode(1, NodeKind::frame, {300, 200, 100, 50}, R"({"slide": "16:9"})")}, Size{2000, 1000});
    show->start(std::nullopt, Presentation::Style::windowed);
    // The scale is the smaller of 2000 / 100 and 1000 / 50, both 20. The fit goes by the node's
    // frame, here 2:1, and not by the "16:9" in its props, so the slide fills the canvas exactly.
    EXPECT_DOUBLE_EQ(scale(), 20);
    // The slide's centre (350, 225) has to land on the canvas centre (1000, 500): 1000 - 350 × 20
    // = -6000 and 500 - 225 × 20 = -4000.
    EXPECT_EQ(board->viewport().offset, (Size{1000 - 350 * 20, 500 - 225 * 20}));
    EXPECT_EQ(show->currentScreenRect(), (Rect{0, 0, 2000, 1000}));
    // A resize refits; a zero size leaves the viewport.
    board->setCanvasSize({1000, 1000});
    // Now the width decides: 1000 / 100 is 10, while the height would allow 20.
    EXPECT_DOUBLE_EQ(scale(), 10);
    board->setCanvasSize({0, 1000});
    EXPECT_DOUBLE_EQ(scale(), 10);
}

TEST_F(PresentationController, OnlyTheLastOfTwoQuickMovesToUnreadySlidesIsFitted)
{
    QList<BoardNode> nodes = row(3);
    // Pictures of files that are gone: never sharp.
    nodes.append(showNode(20, NodeKind::image, {1100, 10, 100, 100}, R"({"path": "gone2.png"})", 2));
    nodes.append(showNode(30, NodeKind::image, {2200, 10, 100, 100}, R"({"path": "gone3.png"})", 3));
    make(nodes);
    show->start(std::nullopt, Presentation::Style::windowed);
    QList<double> fittedAt;
    // Connected after start(), so the fit of the first slide is not recorded and the list holds
    // just what the two moves cause.
    QObject::connect(board.get(), &BoardModel::viewportChanged, show.get(),
                     [this, &fittedAt] { fittedAt.append(board->viewport().offset.width); });
    show->go(1);
    clock.advance(100);
    // Counted from the first move, this one comes at 100 ms and its own 300 ms limit ends at 400.
    // The steps below stop at 299 and at 400. A single entry at the end shows that nothing was
    // fitted at 300 for the overtaken move.
    show->go(2);
    EXPECT_EQ(show->index(), 2);
    clock.advance(199);
    EXPECT_TRUE(fittedAt.isEmpty()); // the first move's limit passed, but it was overtaken
    clock.advance(101);
    const double scaleTwo = 1920.0 / 960;
    // Slide 3 starts at x = 2120, so its centre is 2600. At scale 2 the offset is 960 - 5200 =
    // -4240.
    EXPECT_EQ(fittedAt, (QList<double>{960 - (2120 + 480) * scaleTwo}));
}

TEST_F(PresentationController, TheEndPutsBackViewportAndSelectionAndKeepsTheIndex)
{
    QList<BoardNode> nodes = row(4);
    nodes.append(showNode(9, NodeKind::note, {0, 800, 100, 100}, "{}"));
    make(nodes);
    // Neither the offset nor the scale is what a fit would give, as these slides fit at scale 2.
    // Finding the values again after the end proves that they were put back.
    const CanvasViewport before(Size{13, -7}, 0.5);
    board->setViewport(before);
    board->select(QList<QUuid>{sid(9)});
    show->start(std::nullopt, Presentation::Style::fullScreen);
    EXPECT_TRUE(board->selection().isEmpty());
    show->go(2);
    show->setShowsNotesOverlay(true);
    clock.advance(3000);
    ASSERT_TRUE(show->presenterOpen());
    show->end();
    EXPECT_FALSE(show->isActive());
    EXPECT_EQ(board->viewport(), before);
    EXPECT_EQ(board->selection(), (QList<QUuid>{sid(9)}));
    // Index and notes overlay outlast the show, while the slide list and the start time are
    // cleared. Code that reads index() after the end must not use it on slides().
    EXPECT_EQ(show->index(), 2);
    EXPECT_TRUE(show->showsNotesOverlay());
    EXPECT_TRUE(show->slides().isEmpty());
    EXPECT_EQ(show->startedAt(), std::nullopt);
    EXPECT_FALSE(show->presenterOpen());
    EXPECT_EQ(windows.lines("close presenter").size(), 1);
    EXPECT_EQ(windows.lines("keys"), (QStringList{"keys on", "keys off"}));
    EXPECT_FALSE(Presentation::presents(board.get()));
    // After the show, a resize no longer fits anything.
    board->setCanvasSize({500, 500});
    EXPECT_EQ(board->viewport(), before);
}

TEST_F(PresentationController, TheViewportFromBeforeComesBackOnceTheWindowIsBackToItsSize)
{
    make(row(2));
    const CanvasViewport before(Size{-120, -50}, 1);
    board->setViewport(before);
    show->start(std::nullopt, Presentation::Style::fullScreen);
    // The canvas grows during the show, as it does when a window enters full screen. The size to
    // wait for after the end is the 1920 × 1080 from before the start.
    board->setCanvasSize({2400, 1400}); // full screen
    show->end();
    EXPECT_EQ(board->viewport(), before);
    // The canvas keeps its centre as the window shrinks back, moving the view.
    board->setViewport(CanvasViewport(Size{-320, -150}, 1));
    // The offset just set is what keeping the centre gives from 2400 × 1400 to 2000 × 1200: half
    // the difference is 200 and 100, so -120, -50 becomes -320, -150. This size is still not the
    // one from before the show, so nothing is restored yet.
    board->setCanvasSize({2000, 1200});
    EXPECT_EQ(board->viewport(), (CanvasViewport(Size{-320, -150}, 1)));
    board->setCanvasSize({1920, 1080});
    EXPECT_EQ(board->viewport(), before);
    // Only once: later resizes belong to the board again.
    board->setViewport(CanvasViewport(Size{7, 7}, 1));
    board->setCanvasSize({1000, 1000});
    board->setCanvasSize({1920, 1080});
    EXPECT_EQ(board->viewport(), (CanvasViewport(Size{7, 7}, 1)));
}

TEST_F(PresentationController, ClosingThePresenterEndsTheShowOnce)
{
    make(row(2));
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(100);
    ASSERT_TRUE(show->presenterOpen());
    // Reaches presenterClosed() through the hook set in make(). That path ends the show without
    // asking the windows to close a presenter that is already gone.
    windows.closed();
    EXPECT_FALSE(show->isActive());
    EXPECT_FALSE(show->presenterOpen());
    EXPECT_TRUE(windows.lines("close presenter").isEmpty()); // it closed itself
    EXPECT_EQ(windows.lines("keys off").size(), 1);
    // Closing again and calling end() on an ended show must both do nothing: "keys off" stays
    // logged once.
    windows.closed();
    show->end();
    EXPECT_EQ(windows.lines("keys off").size(), 1);
}

TEST_F(PresentationController, SlidesDeletedOrResizedDuringTheShowKeepItSound)
{
    make(row(3));
    show->start(std::nullopt, Presentation::Style::windowed);
    show->go(1);
    // Removes the slide being shown, sid(2), and gives sid(1) zero width. A fit of that one would
    // have to divide by zero.
    Board changed = board->board();
    changed.nodes.removeAt(1);
    changed.nodes[0].frame = Rect{0, 0, 0, 540};
    board->setBoard(changed);
    EXPECT_EQ(show->currentScreenRect(), std::nullopt);
    EXPECT_FALSE(show->assets(1).size());
    show->fit(false);
    show->previous(); // a slide of zero width: no fit, no crash
    EXPECT_EQ(show->index(), 0);
    // The slide list is fixed at the start, so the deleted slide still has its place: two steps
    // from index 0 lead to 2.
    show->next();
    show->next();
    EXPECT_EQ(show->index(), 2);
    clock.advance(5000);
    show->end();
    EXPECT_FALSE(show->isActive());
}

TEST_F(PresentationController, ABoardModelGoneDuringTheShowIsNoLongerPresented)
{
    make(row(2));
    show->start(std::nullopt, Presentation::Style::windowed);
    // After the reset this is no more than an address to look up and must not be dereferenced.
    const BoardModel* gone = board.get();
    ASSERT_TRUE(Presentation::presents(gone));
    board.reset();
    show->next();
    EXPECT_EQ(show->currentScreenRect(), std::nullopt);
    show->end();
    EXPECT_FALSE(show->isActive());
    // A new board model may take the same address.
    EXPECT_FALSE(Presentation::presents(gone));
}

// ---- keys

using PresentationKeys = ShowFixture;

TEST_F(PresentationKeys, TypedNumbersJumpOnReturn)
{
    make(row(20));
    show->start(std::nullopt, Presentation::Style::windowed);
    // Typed numbers count slides from 1, so "12" leads to index 11.
    EXPECT_TRUE(keys({press(Qt::Key_1, {}, "1"), press(Qt::Key_2, {}, "2"), press(Qt::Key_Return, {}, "\r")}));
    EXPECT_EQ(show->index(), 11);
    EXPECT_TRUE(keys({press(Qt::Key_2, {}, "2"), press(Qt::Key_5, {}, "5")}));
    EXPECT_EQ(show->typedNumber(), "25");
    // 25 lies beyond the 20 slides, so the index stays. The collected digits are cleared all the
    // same, or they would run into the next number.
    EXPECT_TRUE(keys({press(Qt::Key_Enter, Qt::KeypadModifier, "\r")}));
    EXPECT_EQ(show->index(), 11);
    EXPECT_EQ(show->typedNumber(), "");
    // Return alone, 0, thirty digits and digits of another script jump nowhere.
    const struct {
        QString typed;
    } nowhere[] = {{""}, {"0"}, {QString(30, QLatin1Char('9'))}, {QString::fromUtf8("٣")}};
    // Characters are collected as typed, without conversion, so even thirty nines or a digit of
    // another script show up in typedNumber(). Return has to reject them: the nines exceed a
    // 64-bit integer and must not overflow into a valid index.
    for (const auto& row : nowhere) {
        for (const QChar c : row.typed)
            EXPECT_TRUE(show->handle(press(Qt::Key_unknown, {}, QString(c)))) << row.typed.toStdString();
        EXPECT_EQ(show->typedNumber(), row.typed);
        EXPECT_TRUE(show->handle(press(Qt::Key_Return, {}, "\r")));
        EXPECT_EQ(show->index(), 11) << row.typed.toStdString();
        EXPECT_EQ(show->typedNumber(), "");
    }
    // A keypad digit counts like any other.
    EXPECT_TRUE(keys({press(Qt::Key_3, Qt::KeypadModifier, "3"), press(Qt::Key_Enter, Qt::KeypadModifier, "\r")}));
    EXPECT_EQ(show->index(), 2);
}

TEST_F(PresentationKeys, KeysAndModifiers)
{
    make(row(5));
    show->start(sid(3), Presentation::Style::windowed);
    // The rows build on each other: index and notes are the state after that key, starting from
    // index 2 without notes. Inserting or moving a row changes what the later ones must expect.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool consumed;
        int index;
        bool notes;
    } rows[] = {
        {Qt::Key_Right, {}, "", true, 3, false},
        {Qt::Key_Left, Qt::ControlModifier, "", true, 2, false},
        {Qt::Key_Space, {}, " ", true, 3, false},
        {Qt::Key_Up, Qt::ShiftModifier, "", true, 2, false},
        {Qt::Key_PageDown, {}, "", true, 3, false},
        {Qt::Key_PageUp, {}, "", true, 2, false},
        {Qt::Key_Down, {}, "", true, 3, false},
        {Qt::Key_Home, {}, "", true, 0, false},
        {Qt::Key_End, Qt::ControlModifier, "", true, 4, false},
        {Qt::Key_W, Qt::ControlModifier, "\x17", false, 4, false},
        {Qt::Key_N, Qt::ControlModifier, "\x0e", false, 4, false},
        {Qt::Key_N, Qt::MetaModifier, "n", true, 4, false},
        {Qt::Key_N, Qt::AltModifier, "n", true, 4, false},
        {Qt::Key_N, Qt::ShiftModifier, "N", true, 4, true},
        {Qt::Key_N, {}, "n", true, 4, false},
        {Qt::Key_A, {}, "a", true, 4, false},
        {Qt::Key_F5, {}, "", true, 4, false},
        {Qt::Key_5, Qt::AltModifier, "5", true, 4, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(show->handle(press(row.key, row.modifiers, row.text)), row.consumed) << row.key;
        // The static consumes() must give the same answer as handle(), which it does here without
        // the text and without a running show's state.
        EXPECT_EQ(Presentation::consumes(row.key, row.modifiers), row.consumed) << row.key;
        EXPECT_EQ(show->index(), row.index) << row.key;
        EXPECT_EQ(show->showsNotesOverlay(), row.notes) << row.key;
    }
    // The digit pressed with Alt was consumed but not collected.
    EXPECT_EQ(show->typedNumber(), "");
    EXPECT_TRUE(show->handle(press(Qt::Key_Escape)));
    EXPECT_FALSE(show->isActive());
}

TEST_F(PresentationKeys, HeldArrowsAtTheRepeatRateEndInsideTheDeck)
{
    make(row(1000));
    // Starts at index 950, so 49 of the 200 presses reach the last slide and the rest must have no
    // effect. A press every 33 ms is far quicker than the 300 ms limit of a move.
    show->start(sid(951), Presentation::Style::windowed);
    for (int i = 0; i < 200; ++i) {
        show->handle(press(Qt::Key_Right));
        clock.advance(33);
    }
    EXPECT_EQ(show->index(), 999);
    EXPECT_DOUBLE_EQ(show->currentScreenRect()->size.width, 1920);
    for (int i = 0; i < 30; ++i)
        show->handle(press(Qt::Key_Up));
    EXPECT_EQ(show->index(), 969);
    // A resize storm refits every time and ends fitted to the last size.
    for (int i = 0; i < 500; ++i)
        board->setCanvasSize({double(800 + i % 300), double(600 + (i * 7) % 200)});
    const Rect shown = *show->currentScreenRect();
    // The last pass has i = 499 and a canvas of 999 × 693. The width is the tighter side, as 999 /
    // 960 is less than 693 / 540, so the slide is shown 999 wide.
    EXPECT_NEAR(shown.size.width, 800 + 499 % 300, 1e-9);
    EXPECT_EQ(show->index(), 969);
    EXPECT_EQ(show->pointerMoves(), 0);
    show->pointerMoved();
    show->pointerMoved();
    EXPECT_EQ(show->pointerMoves(), 2);
}

// ---- pictures

using PresentationPictures = ShowFixture;

TEST_F(PresentationPictures, PrefetchAsksTheCurrentSlideUrgentlyAndTheNextThree)
{
    make(row(5, true));
    show->start(std::nullopt, Presentation::Style::windowed);
    // The order matters: the current slide comes first and is the one marked urgent, then the
    // following ones by distance. The fifth slide is beyond the reach of three and is not asked
    // for.
    EXPECT_EQ(pictures->log, (QStringList{"request s0 urgent", "request s1", "request s2", "request s3"}));
    pictures->log.clear();
    show->go(4); // not rendered: waits, then fits and asks again
    clock.advance(300);
    // On the last slide there is nothing ahead, so the two slides before it are asked for instead,
    // nearest first.
    EXPECT_EQ(pictures->log, (QStringList{"render s4", "request s4 urgent", "request s3", "request s2"}));
    // A renderer that never finishes: the 0.3 s limit still moves.
    pictures->renderedHTML = {"s0", "s1", "s2", "s4"};
    show->go(3);
    const CanvasViewport waiting = board->viewport();
    clock.advance(299);
    EXPECT_EQ(board->viewport(), waiting);
    clock.advance(1);
    EXPECT_NE(board->viewport(), waiting);
    // A rendered slide is fitted in the same turn.
    show->go(2);
    // No time has passed since the move: "s2" is in the rendered set, so there was nothing to wait
    // for.
    EXPECT_DOUBLE_EQ(show->currentScreenRect()->origin.x, 0);
}

TEST_F(PresentationPictures, ImagePathsThatLeaveTheProjectGiveNoPicture)
{
    QList<BoardNode> nodes = row(1);
    file("pics/in.png");
    QTemporaryDir outside;
    QFile(outside.path() + "/secret.png").open(QIODevice::WriteOnly);
    // The link lies inside the project and its target exists, so "link.png" can be refused for no
    // other reason than where it leads.
    QFile::link(outside.path() + "/secret.png", folder.path() + "/link.png");
    const struct {
        const char* props;
        // A number in a string counts, and a fraction is cut off: "3" and 3.9 both give page 3. A
        // page that is out of range or no number drops the page but keeps the picture.
        std::optional<qint64> page; // with a picture; none for no picture
        bool picture;
    } rows[] = {
        {R"({"path": "../x.png"})", {}, false},
        {R"({"path": "pics/../../x.png"})", {}, false},
        {R"({"path": "/etc/passwd"})", {}, false},
        {R"({"path": "~/x.png"})", {}, false},
        {R"({"path": "link.png"})", {}, false},
        {R"({"path": 7})", {}, false},
        {R"({"path": ""})", {}, false},
        {R"({"path": "pics/in.png"})", {}, true},
        {R"({"path": "pics/in.png", "page": "3"})", 3, true},
        {R"({"path": "pics/in.png", "page": 3.9})", 3, true},
        {R"({"path": "pics/in.png", "page": 1e30})", {}, true},
        {R"({"path": "pics/in.png", "page": "drei"})", {}, true},
    };
    int id = 10;
    for (const auto& r : rows)
        nodes.append(showNode(id++, NodeKind::image, {10, 10, 200, 100}, r.props, 1));
    make(nodes);
    show->start(std::nullopt, Presentation::Style::windowed);
    const QList<Presentation::Asset> assets = show->assets(0);
    QList<std::optional<qint64>> pages;
    for (const Presentation::Asset& asset : assets) {
        EXPECT_EQ(asset.path, root + "/pics/in.png");
        EXPECT_DOUBLE_EQ(asset.pixels, 200 * 2 * 2); // node size × show scale × backing scale
        pages.append(asset.page);
    }
    // Built from the same table in row order, so the comparison also checks that assets come in
    // the order of the nodes and that refused paths leave no gap.
    QList<std::optional<qint64>> expected;
    for (const auto& r : rows)
        if (r.picture)
            expected.append(r.page);
    EXPECT_EQ(pages, expected);
}

TEST_F(PresentationPictures, PixelsAreCappedAtTheLargestTier)
{
    QList<BoardNode> nodes{showNode(1, NodeKind::frame, {0, 0, 96, 54}, R"({"slide": "16:9", "image": "deck.pdf"})")};
    nodes.append(showNode(2, NodeKind::image, {0, 0, 96, 54}, R"({"path": "deck.pdf"})", 1));
    file("deck.pdf");
    make(nodes);
    // Has to be set before the start. The scale is 1920 / 96 = 20, so a 96 wide picture would need
    // 96 × 20 × 3 = 5760 pixels, and the cap is expected in its place.
    windows.scale = 3;
    show->start(std::nullopt, Presentation::Style::windowed);
    ASSERT_DOUBLE_EQ(scale(), 20);
    const QList<Presentation::Asset> assets = show->assets(0);
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(assets.isEmpty());
    for (const Presentation::Asset& asset : assets)
        EXPECT_DOUBLE_EQ(asset.pixels, Presentation::maximumPixels);
}

TEST_F(PresentationPictures, AMissingFileIsNeverSharpAndTheMoveWaitsTheFullLimit)
{
    QList<BoardNode> nodes = row(3);
    file("here.png");
    nodes.append(showNode(20, NodeKind::image, {1100, 10, 100, 100}, R"({"path": "gone.png"})", 2));
    nodes.append(showNode(30, NodeKind::image, {2200, 10, 100, 100}, R"({"path": "here.png"})", 3));
    make(nodes);
    pictures->dates.insert(root + "/here.png", Date{1});
    show->start(std::nullopt, Presentation::Style::windowed);
    // Prefetch skipped the missing file and loaded the one that is there.
    EXPECT_EQ(pictures->log, (QStringList{"load here.png#0 400"}));
    EXPECT_TRUE(show->isSharp(2));
    EXPECT_FALSE(show->isSharp(1));
    show->go(1);
    const CanvasViewport before = board->viewport();
    clock.advance(299);
    EXPECT_EQ(board->viewport(), before);
    // Completes the 300 ms. The move goes ahead although the slide is still not sharp, so a
    // missing file delays a show but cannot hold it up.
    clock.advance(1);
    EXPECT_NE(board->viewport(), before);
    EXPECT_FALSE(show->isSharp(1));
}

TEST_F(PresentationPictures, CapturesWaitAndSkipTheOverlayAndLeftSlides)
{
    make(row(3));
    show->start(std::nullopt, Presentation::Style::windowed);
    clock.advance(100);
    // The start captures 1.2 s after the windows are arranged, 0.4 s after asking.
    show->setShowsNotesOverlay(true);
    clock.advance(2000);
    EXPECT_EQ(show->snapshotTotal(), 0);
    show->setShowsNotesOverlay(false);
    show->go(1);
    // One millisecond short of slide 2's capture. The next move comes at this point, so completing
    // the 400 ms must not store a picture under the slide that was left.
    clock.advance(399);
    EXPECT_EQ(show->snapshotTotal(), 0);
    show->go(2); // left within 0.4 s: slide 2's capture is dropped
    clock.advance(1);
    EXPECT_TRUE(show->snapshot(sid(2)).isNull());
    clock.advance(400);
    EXPECT_FALSE(show->snapshot(sid(3)).isNull());
    EXPECT_EQ(show->snapshotTotal(), 1);
    EXPECT_EQ(windows.lines("capture"), (QStringList{"capture 0,0 1920x1080"}));
    show->end();
    // Snapshots belong to one show and are dropped at its end.
    EXPECT_EQ(show->snapshotTotal(), 0);
}

TEST_F(PresentationPictures, SnapshotsAreBounded)
{
    make(row(70));
    show->start(std::nullopt, Presentation::Style::windowed);
    // Each slide is shown for exactly the 400 ms a capture takes. The first slide is left at once,
    // so the captures run from sid(2) to sid(70), more than may be kept, and the oldest have to
    // go.
    for (int i = 1; i < 70; ++i) {
        show->go(i);
        clock.advance(400);
    }
    EXPECT_EQ(show->snapshotTotal(), Presentation::snapshotCount);
    EXPECT_TRUE(show->snapshot(sid(9)).isNull());
    const QImage kept = show->snapshot(sid(70));
    EXPECT_EQ(kept.width(), Presentation::snapshotWidth);
    EXPECT_EQ(kept.height(), 540);
    // The latest few stay large for the presenter's current and next slide, the rest list-sized.
    for (int n = 70 - Presentation::sharpSnapshotCount + 1; n <= 70; ++n)
        EXPECT_EQ(show->snapshot(sid(n)).width(), Presentation::snapshotWidth) << n;
    // An old snapshot, one from the middle and the newest one that is no longer kept large. That
    // last value moves with the constant, so the boundary is tested exactly.
    for (const int n : {11, 40, 70 - Presentation::sharpSnapshotCount}) {
        EXPECT_EQ(show->snapshot(sid(n)).width(), Presentation::listSnapshotWidth) << n;
        EXPECT_EQ(show->snapshot(sid(n)).height(), 180) << n;
    }
    // Shown again, an old slide is the newest.
    show->go(10);
    clock.advance(400);
    // Index 10 is sid(11), which was list-sized a moment ago. The new capture brings it back at
    // full width, and it must survive the next capture below.
    EXPECT_EQ(show->snapshot(sid(11)).width(), Presentation::snapshotWidth);
    show->go(69);
    clock.advance(400);
    EXPECT_FALSE(show->snapshot(sid(11)).isNull());
}

// ---- windows and screens

using PresentationWindowsArrangement = ShowFixture;

TEST_F(PresentationWindowsArrangement, OneScreenCentresThePresenterAndGoesFullScreen)
{
    make(row(2));
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(47);
    EXPECT_TRUE(windows.lines("presenter").isEmpty()); // three quiet checks first
    // Horizontally (1920 - 1100) / 2 = 410. Vertically (1055 - 720) / 2 = 167.5, plus the 25 at
    // which the visible frame starts, gives 192.5.
    clock.advance(1);
    // 1920 × 1055 visible: 1100 × 720 centred on it.
    EXPECT_EQ(windows.lines("presenter"), (QStringList{"presenter 410,192.5 1100x720"}));
    EXPECT_EQ(windows.timeOf("presenter 410,192.5 1100x720"), 48);
    // A pause of 150 ms, then another three quiet checks of 16 ms each before full screen is asked
    // for, 246 ms after the start.
    clock.advance(150 + 48);
    EXPECT_EQ(windows.lines("full screen").size(), 1);
    EXPECT_EQ(windows.timeOf("full screen"), 48 + 150 + 48);
    EXPECT_EQ(windows.lines("raise").size(), 1);
    clock.advance(5000);
    EXPECT_EQ(windows.lines("full screen").size(), 1); // it took: no second ask

    // A small screen keeps 80 free on each axis.
    make(row(2));
    windows = FakeShowWindows{};
    windows.screenList = {ShowWindows::Screen{{0, 0, 1000, 600}, {0, 0, 1000, 600}}};
    // Done again after the fake was replaced, and before start(), so that the show begins with the
    // new screen list.
    show->setWindows(&windows);
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(100);
    // The wanted 1100 × 720 does not fit, so the size becomes 1000 - 80 by 600 - 80, which leaves
    // 40 on each side.
    EXPECT_EQ(windows.lines("presenter"), (QStringList{"presenter 40,40 920x520"}));
}

TEST_F(PresentationWindowsArrangement, TwoScreensMoveTheShowAndGiveThePresenterTheFirst)
{
    make(row(2));
    windows.screenList.append(ShowWindows::Screen{{1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}});
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(48);
    // The project window is moved to the second screen before the presenter appears, centred on
    // the first with the same numbers as on a single screen.
    EXPECT_EQ(windows.log.mid(1), (QStringList{"project frame 1920,0 2560x1440", "presenter 410,192.5 1100x720"}));
    EXPECT_EQ(windows.projectScreen, 1);
    EXPECT_EQ(windows.presenterScreen, 0);
    clock.advance(3000);
    EXPECT_EQ(windows.lines("full screen").size(), 1);
    EXPECT_TRUE(windows.lines("raise").isEmpty());
    // The swap leaves full screen, moves both and enters it again.
    windows.log.clear();
    show->swapScreens();
    // 48 ms to settle, 900 for leaving full screen and 150 before entering it again. The frames
    // must not be set before full screen is left.
    clock.advance(48 + 900 + 150);
    EXPECT_EQ(windows.log, (QStringList{"windowed", "project frame 0,25 1920x1055",
                                        "presenter frame 2650,360 1100x720", "full screen"}));
    EXPECT_EQ(windows.projectScreen, 0);
    EXPECT_EQ(windows.presenterScreen, 1);
    // The end leaves full screen, and 0.9 s later the saved frame is back.
    windows.log.clear();
    show->end();
    clock.advance(48);
    EXPECT_EQ(windows.log, (QStringList{"keys off", "close presenter", "windowed"}));
    // Stops one millisecond before the 900 are over, to show that the frame is not put back while
    // the window is still leaving full screen.
    clock.advance(899);
    EXPECT_EQ(windows.lines("project frame").size(), 0);
    clock.advance(1);
    EXPECT_EQ(windows.log.mid(3), (QStringList{"project frame 100,100 1200x800", "raise"}));
}

TEST_F(PresentationWindowsArrangement, WindowedDocksThePresenterInsideTheVisibleFrame)
{
    // The presenter is 520 wide. A window ending at 1300 leaves 620 on the right. One from 600 to
    // 1800 leaves 120 there, so the presenter goes left to 600 - 520 = 80. From 200 that would be
    // -320, which is held at 0.
    const struct {
        Rect window;
        QString presenter;
    } rows[] = {
        {{100, 100, 1200, 800}, "presenter 1300,100 520x800"},  // room on the right
        {{600, 100, 1200, 800}, "presenter 80,100 520x800"},    // to the left
        {{200, 100, 1600, 1200}, "presenter 0,245 520x1055"},   // not beyond the left edge; screen high
    };
    for (const auto& r : rows) {
        make(row(2));
        windows = FakeShowWindows{};
        windows.window.frame = r.window;
        show->setWindows(&windows);
        show->start(std::nullopt, Presentation::Style::windowed);
        clock.advance(3000);
        EXPECT_EQ(windows.lines("presenter"), QStringList{r.presenter}) << r.presenter.toStdString();
        EXPECT_TRUE(windows.lines("project frame").isEmpty());
        EXPECT_TRUE(windows.lines("full screen").isEmpty());
        // One screen: nothing to swap with.
        windows.log.clear();
        show->swapScreens();
        clock.advance(3000);
        EXPECT_TRUE(windows.log.isEmpty());
        show->end();
    }
}

TEST_F(PresentationWindowsArrangement, AWindowThatNeverSettlesProceedsAfterTwoSeconds)
{
    make(row(2));
    // The window never gives the quiet checks that the arrangement waits for, so the time limit
    // has to end the wait.
    windows.restless = true;
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(1999);
    EXPECT_TRUE(windows.lines("presenter").isEmpty());
    // Reaches 2016 ms, one 16 ms check past the two seconds.
    clock.advance(17);
    EXPECT_EQ(windows.lines("presenter").size(), 1);
}

TEST_F(PresentationWindowsArrangement, AFullScreenThatDidNotTakeIsAskedOnceMore)
{
    make(row(2));
    show->start(std::nullopt, Presentation::Style::fullScreen);
    clock.advance(48 + 150 + 48);
    ASSERT_EQ(windows.lines("full screen").size(), 1);
    windows.window.fullScreen = false; // the window manager refused
    // The show looks again 1.5 s after asking, and the second request follows once the window has
    // settled for 48 ms.
    clock.advance(1500 + 48);
    EXPECT_EQ(windows.lines("full screen").size(), 2);
    windows.window.fullScreen = false;
    // A second refusal is accepted, so a window manager that does not allow full screen is not
    // asked over and over.
    clock.advance(10000);
    EXPECT_EQ(windows.lines("full screen").size(), 2);
    // A window that was full screen before the show stays so after it.
    windows.log.clear();
    show->end();
    clock.advance(2000);
    EXPECT_EQ(windows.log, (QStringList{"keys off", "close presenter", "raise"}));
}

} // namespace

} // namespace presentation_tests
