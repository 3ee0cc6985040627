// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/Presentation.h"

#include "domain/board/Board.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "models/project/ShowPictures.h"
#include "services/images/LargeImageBudget.h"
#include "services/platform/Clock.h"
#include "services/project/ProjectPaths.h"

#include <QtCore/QDir>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

// Runs a slide show on a board: start() saves the viewport and selection, fixes the list of slide
// ids and marks the show active; go() moves the index and fits the viewport to the slide once its
// pictures are sharp or a time limit passes. Window work and captures run through after() and
// settled(), whose timers outlast end(), so delayed callbacks test again what they rely on. end()
// undoes start() in order: windows, the shared set of shown boards, the image budget, then
// viewport and selection. Needed pictures are computed by assets(), which the sharpness test, the
// waiting and the prefetch all share.
ShowWindows::~ShowWindows() = default;

namespace {

// The board models a show runs on now, for the node views that draw slides without outlines.
QSet<const BoardModel*>& showBoards()
{
    // Holds bare addresses that serve as keys and are not dereferenced here. start() adds one;
    // end() and the destructor take it out.
    static QSet<const BoardModel*> boards;
    return boards;
}

// One numeric character: a digit of any script, the keypad's included.
bool isNumeral(const QString& text)
{
    // Counted in code points, not UTF-16 units: a digit beyond U+FFFF takes two units but is still
    // one character. Empty text or two digits at once give false.
    const QList<uint> points = text.toUcs4();
    if (points.size() != 1)
        return false;
    const uint c = points.first();
    if (QChar::isDigit(c))
        return true;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter ||
           category == QChar::Number_Other;
}

// Shift and the keypad flag are left out on purpose of the test in handle(): Shift+N still toggles
// the notes and keypad digits still count as typed numbers.
constexpr Qt::KeyboardModifiers chordModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

enum class ShowKey { none, next, previous, first, last, jump, end };

// Modifiers play no part, so Ctrl+Right moves on just as Right does. consumes() and handle() both
// ask this function, which keeps their answers in step.
ShowKey showKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down: return ShowKey::next;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up: return ShowKey::previous;
    case Qt::Key_Home: return ShowKey::first;
    case Qt::Key_End: return ShowKey::last;
    case Qt::Key_Return:
    case Qt::Key_Enter: return ShowKey::jump;
    case Qt::Key_Escape: return ShowKey::end;
    default: return ShowKey::none;
    }
}

// An image node's path as typed: relative, without a way up or out.
bool isPlainRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('~')))
        return false;
    // Whole components are compared: "a..b/c.png" passes, while "a/../c.png" is refused even
    // though it would stay inside the folder.
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

std::optional<qint64> imagePage(const BoardNode& node)
{
    const std::optional<double> page = node.numberProp(u"page");
    if (!page || !std::isfinite(*page))
        return std::nullopt;
    // Cut toward zero: 2.9 gives page 2 and -0.5 gives page 0. The range is tested before the
    // cast, because converting a double that doesn't fit the integer type is undefined.
    const double truncated = std::trunc(*page);
    if (truncated < double(std::numeric_limits<int>::min()) || truncated > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return qint64(truncated);
}

double cappedShowPixels(double pixels) { return std::min(pixels, Presentation::maximumPixels); }

} // namespace

Presentation::Presentation(QObject* parent) : QObject(parent), m_pictures(ShowPictures::live()) {}

Presentation::~Presentation()
{
    // Without this the set would keep the address after the show object is gone, and presents()
    // would go on answering true for it.
    if (m_presented)
        showBoards().remove(m_presented);
    // Timers go before what their callbacks reach.
    m_timers.clear();
}

void Presentation::attach(Project project) { m_project = std::move(project); }

// Null is allowed and means a show without windows: the viewport still follows the slides, but
// nothing is captured and no presenter view opens.
void Presentation::setWindows(ShowWindows* windows) { m_windows = windows; }

void Presentation::setPictures(std::unique_ptr<ShowPictures> pictures) { m_pictures = std::move(pictures); }

BoardModel* Presentation::board() const { return m_board.data(); }

bool Presentation::presents(const BoardModel* board) { return board && showBoards().contains(board); }

// ---- observed values

void Presentation::setActive(bool value)
{
    // An unchanged value stays silent, and the field is written before the signal, so a slot that
    // reads it back gets the new value. The setters below follow the same pattern.
    if (m_isActive == value)
        return;
    m_isActive = value;
    emit isActiveChanged();
}

void Presentation::setIndex(int value)
{
    if (m_index == value)
        return;
    m_index = value;
    emit indexChanged();
}

void Presentation::setShowsNotesOverlay(bool value)
{
    if (m_showsNotesOverlay == value)
        return;
    m_showsNotesOverlay = value;
    emit showsNotesOverlayChanged();
}

void Presentation::setTypedNumber(const QString& value)
{
    if (m_typedNumber == value)
        return;
    m_typedNumber = value;
    emit typedNumberChanged();
}

void Presentation::setPresenterOpen(bool value)
{
    if (m_presenterOpen == value)
        return;
    m_presenterOpen = value;
    emit presenterOpenChanged();
}

std::optional<QUuid> Presentation::currentID() const
{
    // end() empties the list but leaves the index as it was; this range test is what turns such a
    // leftover index into "no slide".
    if (m_index < 0 || m_index >= m_slides.size())
        return std::nullopt;
    return m_slides.at(m_index);
}

std::optional<QUuid> Presentation::nextID() const
{
    // The last slide has no next one: with 5 slides and index 4, 4 + 1 >= 5 gives nothing. Index
    // -1 is let through and yields the first slide.
    if (m_index < -1 || m_index + 1 >= m_slides.size())
        return std::nullopt;
    return m_slides.at(m_index + 1);
}

const BoardNode* Presentation::currentNode() const
{
    // Looked up by id each time, since the board can change during the show. A slide that is no
    // longer on it gives null, which fit() and currentScreenRect() take as nothing to do. Don't
    // hold the pointer across a board change.
    const std::optional<QUuid> id = currentID();
    return id && m_board ? m_board->board().node(*id) : nullptr;
}

// ---- starting, moving and ending

void Presentation::start(const std::optional<QUuid>& from, Style style)
{
    // A start during a running show is ignored; otherwise the viewport and selection saved for
    // end() would be overwritten by those of the show itself.
    if (m_isActive || !m_project.boardModel)
        return;
    BoardModel* board = m_project.boardModel();
    if (!board)
        return;
    const PresentationSequence sequence = presentationSequence(board->board(), from);
    if (sequence.slides.isEmpty())
        return;
    if (CanvasInteraction* interaction = board->interaction())
        interaction->endEditing();
    if (m_project.showBoard)
        m_project.showBoard();

    m_board = board;
    QList<QUuid> ids;
    ids.reserve(sequence.slides.size());
    for (const BoardNode& slide : sequence.slides)
        ids.append(slide.id);
    // The list goes in before the index, so a slot on indexChanged looks the index up in the new
    // list. It is not empty here, which the clamp below needs for its upper bound to be at least
    // 0.
    m_slides = ids;
    emit slidesChanged();
    setIndex(std::clamp(sequence.start, 0, int(ids.size()) - 1));
    if (m_style != style) {
        m_style = style;
        emit styleChanged();
    }
    m_startedAt = Clock::shared().now();
    emit startedAtChanged();
    setShowsNotesOverlay(false);
    setTypedNumber(QString());

    // A keeper left by the previous show could still be waiting for its old canvas size; it would
    // put that old viewport back in the middle of this show.
    disconnect(m_viewportKeeper);
    // Saved before select() and fit() change them; end() restores from these. The canvas size
    // tells end() whether the window still has to shrink back.
    m_savedViewport = board->viewport();
    m_canvasSizeBefore = board->canvasSize();
    m_savedSelection = board->selection();
    board->select(QList<QUuid>{});
    if (CanvasInteraction* interaction = board->interaction())
        interaction->hoverEnded();

    m_presented = board;
    showBoards().insert(board);
    // Comes after slides, index and saved state are set, so slots on isActiveChanged find a
    // complete show, and before fit(), which does nothing while inactive.
    setActive(true);

    LargeImageBudget& budget = LargeImageBudget::shared();
    // The budget is shared, so it is trimmed only when the flag really flips; if it was already
    // presenting, its limits have not changed here.
    const bool wasPresenting = budget.presenting();
    budget.setPresenting(true);
    if (!wasPresenting)
        budget.trim();

    if (m_windows)
        m_windows->setKeyMonitor(true);
    // Fits the canvas at its present size at once; the observer connected below fits again each
    // time the window work changes that size.
    fit(false);

    // With a window this waits for it to come to rest, so the show may have ended by then. Without
    // one the callback runs right here, before settled() returns.
    settled([this] {
        if (!m_isActive)
            return;
        arrangeWindows();
        after(captureAfterStartMs, [this] { captureCurrent(); });
    });
    m_resizeObserver = connect(board, &BoardModel::canvasSizeChanged, this, [this] { fit(false); });
}

void Presentation::go(int to)
{
    // Out-of-range targets are dropped, not clamped: next() on the last slide and previous() on
    // the first leave the show where it is.
    if (!m_isActive || to < 0 || to >= m_slides.size() || to == m_index)
        return;
    setIndex(to);
    // Marks this move as the latest. If a move with token 7 still waits for pictures when another
    // takes token 8, the first callback finds 8 and does nothing. The direct path below counts
    // too, so it also cancels older waits.
    const int token = ++m_moves;
    if (isSharp(to)) {
        fit(false);
        captureCurrent();
        return;
    }
    // The index has already changed, but the viewport stays on the old slide until the new
    // pictures are ready or the limit passes.
    readySharp(to, sharpWaitMs, [this, token] {
        if (!m_isActive || m_moves != token)
            return;
        fit(false);
        captureCurrent();
    });
}

void Presentation::next() { go(m_index + 1); }

void Presentation::previous() { go(m_index - 1); }

void Presentation::end()
{
    if (!m_isActive || m_ending)
        return;
    // Stops a second end() from a slot on one of the signals below while the state is half taken
    // down; cleared as the last step.
    m_ending = true;
    emit leaving();
    if (m_windows)
        m_windows->setKeyMonitor(false);
    disconnect(m_resizeObserver);
    m_resizeObserver = {};

    // The flag is noted and cleared before the window closes: should the closing be reported
    // through presenterClosed(), that call returns at its first test.
    const bool presenter = m_presenterOpen;
    setPresenterOpen(false);
    if (presenter && m_windows)
        m_windows->closePresenter();

    if (!m_snapshots.isEmpty()) {
        m_snapshots.clear();
        m_snapshotOrder.clear();
        emit snapshotsChanged();
    }

    // Full screen is left only if this show turned it on and it is still on; a window that was
    // full screen beforehand stays so. Both values are passed by copy, so the resets below don't
    // disturb the delayed restore.
    if (m_windows && m_windows->hasWindow())
        restoreWindow(m_enteredFullScreen && m_windows->state().fullScreen, m_savedWindowFrame);
    m_enteredFullScreen = false;
    m_savedWindowFrame.reset();

    // By the pointer kept at the start: the board model may be gone already.
    if (m_presented)
        showBoards().remove(m_presented);
    m_presented = nullptr;
    // Inactive before the viewport is put back, so a late fit() can't move it onto a slide again.
    setActive(false);

    LargeImageBudget& budget = LargeImageBudget::shared();
    const bool wasPresenting = budget.presenting();
    budget.setPresenting(false);
    if (wasPresenting)
        budget.trim();

    if (m_board) {
        if (m_savedViewport && m_board->viewport() != *m_savedViewport)
            m_board->setViewport(*m_savedViewport);
        m_board->select(m_savedSelection);
        // The canvas keeps its centre while the window shrinks back: once it has its size
        // from before the show again, the viewport from before is put back once more.
        if (m_savedViewport && m_board->canvasSize() != m_canvasSizeBefore)
            keepViewportThroughResize(*m_savedViewport);
    }
    // These are dropped only after keepViewportThroughResize() has been called, since it reads the
    // board from m_board.
    m_savedViewport.reset();
    m_board = nullptr;

    m_slides.clear();
    emit slidesChanged();
    m_startedAt.reset();
    emit startedAtChanged();
    m_ending = false;
}

void Presentation::keepViewportThroughResize(const CanvasViewport& viewport)
{
    BoardModel* board = m_board.data();
    const Size size = m_canvasSizeBefore;
    m_viewportKeeper = connect(board, &BoardModel::canvasSizeChanged, this, [this, board, size, viewport] {
        // Sizes passed through while the window shrinks are ignored; the one from before the show
        // triggers the restore, once.
        if (board->canvasSize() != size)
            return;
        disconnect(m_viewportKeeper);
        board->setViewport(viewport);
    });
    // The timer disconnects this copy and not the member, which may by then hold the connection of
    // a later show. Without the limit, a resize much later that happened to hit the old size would
    // throw the user's viewport away.
    const QMetaObject::Connection keeper = m_viewportKeeper;
    after(keepViewportMs, [keeper] { disconnect(keeper); });
}

void Presentation::presenterClosed()
{
    if (!m_presenterOpen)
        return;
    // Cleared before end(), which then sees no open presenter and doesn't try to close it again.
    setPresenterOpen(false);
    end();
}

void Presentation::pointerMoved()
{
    ++m_pointerMoves;
    emit pointerMovesChanged();
}

// ---- fitting

std::optional<double> Presentation::fitScale(const Rect& slide, Size canvas)
{
    const Rect f = slide.standardized();
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(canvas.width > 0) || !(canvas.height > 0) || !(f.width() > 0) || !(f.height() > 0))
        return std::nullopt;
    // The smaller ratio lets the whole slide fit: 800 x 600 on a 1600 x 900 canvas gives min(2,
    // 1.5) = 1.5, with bands left and right.
    const double scale = std::min(canvas.width / f.width(), canvas.height / f.height());
    if (!std::isfinite(scale) || !(scale > 0))
        return std::nullopt;
    return scale;
}

void Presentation::fit(bool animated)
{
    if (!m_isActive || !m_board)
        return;
    const BoardNode* node = currentNode();
    if (!node)
        return;
    const Size canvas = m_board->canvasSize();
    const std::optional<double> scale = fitScale(node->frame, canvas);
    if (!scale)
        return;
    const Rect f = node->frame.standardized();
    // A board point p lands at offset + p * scale, so this offset puts the slide's centre on the
    // canvas centre. A slide at (100, 200) of 800 x 600 has its centre at (500, 500); on 1600 x
    // 900 at 1.5 the offset is 800 - 750 = 50 and 450 - 750 = -300.
    const CanvasViewport fitted(Size{canvas.width / 2 - f.midX() * *scale, canvas.height / 2 - f.midY() * *scale},
                                *scale);
    // A finite scale can still give an offset that overflows, so the result is tested too.
    if (fitted.isFinite() && fitted != m_board->viewport()) {
        if (animated)
            m_board->setViewportAnimated(fitted, BoardModel::Animation{BoardModel::Animation::Curve::easeInOut, 0.3});
        else
            m_board->setViewport(fitted);
    }
    // Runs even when the viewport was already right: a new index or canvas size changes which
    // pictures are needed and how large.
    prefetch();
}

std::optional<Rect> Presentation::currentScreenRect() const
{
    const BoardNode* node = currentNode();
    if (!node)
        return std::nullopt;
    // The board needs no test of its own, as currentNode() gives null without one. Continuing the
    // example in fit(): left edge 50 + 100 * 1.5 = 200, top -300 + 200 * 1.5 = 0, size 1200 x 900.
    const CanvasViewport& v = m_board->viewport();
    const Rect f = node->frame.standardized();
    return Rect{v.offset.width + f.minX() * v.scale, v.offset.height + f.minY() * v.scale, f.width() * v.scale,
                f.height() * v.scale};
}

// ---- keys

bool Presentation::consumes(int key, Qt::KeyboardModifiers modifiers)
{
    // Gives the same answer handle() would return, without acting on the key. N and numerals need
    // no case here: handle() takes them only without Ctrl, where the second half is true already.
    // Change both together.
    return showKey(key) != ShowKey::none || !(modifiers & Qt::ControlModifier);
}

bool Presentation::handle(const QKeyEvent& event)
{
    switch (showKey(event.key())) {
    case ShowKey::next: next(); return true;
    case ShowKey::previous: previous(); return true;
    case ShowKey::first: go(0); return true;
    // With no slides this is go(-1), which go() refuses.
    case ShowKey::last: go(int(m_slides.size()) - 1); return true;
    case ShowKey::jump: jumpToTypedNumber(); return true;
    case ShowKey::end: end(); return true;
    case ShowKey::none: break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (!(modifiers & chordModifiers)) {
        const QString text = event.text();
        if (event.key() == Qt::Key_N || text == QLatin1String("n") || text == QLatin1String("N")) {
            setShowsNotesOverlay(!m_showsNotesOverlay);
            return true;
        }
        if (isNumeral(text)) {
            // A key held down repeats: the buffer stays short enough to read, and past the
            // integer range it reads as nothing anyway.
            if (m_typedNumber.size() < 64)
                setTypedNumber(m_typedNumber + text);
            return true;
        }
    }
    // Other keys are reported as taken although they do nothing, unless Ctrl is held; Ctrl
    // combinations are left to whoever handles shortcuts.
    return !(modifiers & Qt::ControlModifier);
}

void Presentation::jumpToTypedNumber()
{
    bool ok = false;
    const int number = m_typedNumber.isEmpty() ? 0 : m_typedNumber.toInt(&ok, 10);
    // Emptied whether or not the number is usable, so the next digits start afresh.
    setTypedNumber(QString());
    // Typed numbers count from 1: "12" goes to index 11, and "0" becomes -1, which go() refuses.
    // Text that is no int, such as "12½" or a number too large, leaves ok false. The minimum is
    // kept out because subtracting 1 from it would overflow.
    if (ok && number > std::numeric_limits<int>::min())
        go(number - 1);
}

// ---- pictures

QList<Presentation::Asset> Presentation::assets(int position) const
{
    QList<Asset> out;
    // A position outside the show gives an empty list, which lets prefetch() add its offsets
    // without testing the ends.
    if (!m_board || position < 0 || position >= m_slides.size())
        return out;
    const Board& board = m_board->board();
    const BoardNode* node = board.node(m_slides.at(position));
    if (!node)
        return out;
    const std::optional<double> s = fitScale(node->frame, m_board->canvasSize());
    if (!s)
        return out;
    // Device pixels per canvas unit; 2 is assumed when there is no window to ask.
    const double b = m_windows ? m_windows->backingScale() : 2;
    const Rect f = node->frame.standardized();
    const QString& root = m_project.root;

    if (const std::optional<SlideImage> image = slideImage(*node)) {
        // The longer side in device pixels at the fitted size: 800 wide at scale 1.5 and backing
        // scale 2 asks for 2400, before the cap.
        if (const std::optional<QString> path = ProjectPaths::contained(image->path, root))
            out.append(Asset{Asset::Kind::image, *path, image->page, cappedShowPixels(b * std::max(f.width(), f.height()) * *s), {}});
    }
    if (const std::optional<QString> html = slideHTML(*node)) {
        const NodeState* state = m_board->state(node->id);
        const DeckStyle style = state && state->paper() ? *state->paper() : DeckStyle{};
        // The key is built anew on each call from text, size, style and scale, and it is what a
        // finished rendering is found by. A changed canvas size or paper therefore asks for a new
        // rendering.
        Asset asset{Asset::Kind::html, {}, {}, 0, std::make_shared<SlideRenderKey>(slideRenderKey(*html, f.size, style, b * *s))};
        out.append(asset);
    }
    for (const BoardNode& inner : board.descendants(node->id)) {
        if (inner.kind != NodeKind::image)
            continue;
        const std::optional<QString> typed = inner.stringProp(u"path");
        if (!typed || !isPlainRelative(*typed))
            continue;
        // Resolved through links: a link inside the project that leads out gives no picture.
        const std::optional<QString> path = ProjectPaths::contained(*typed, root);
        if (!path)
            continue;
        const Rect g = inner.frame.standardized();
        // Uses the slide's scale, not one fitted to the inner image, because the image appears as
        // a part of the slide.
        out.append(Asset{Asset::Kind::image, *path, imagePage(inner), cappedShowPixels(std::max(g.width(), g.height()) * *s * b), {}});
    }
    return out;
}

bool Presentation::isSharp(int position) const
{
    // A slide without pictures is sharp at once. A file without a modification date never counts
    // as sharp, so a move to it takes the waiting path in go().
    for (const Asset& asset : assets(position)) {
        if (!m_pictures)
            return false;
        if (asset.kind == Asset::Kind::html) {
            if (!m_pictures->rendered(*asset.key))
                return false;
            continue;
        }
        const std::optional<Date> date = m_pictures->modificationDate(asset.path);
        if (!date || !m_pictures->cached(asset.path, asset.page, *date, asset.pixels))
            return false;
    }
    return true;
}

void Presentation::readySharp(int position, int withinMs, std::function<void()> done)
{
    const QList<Asset> needed = assets(position);
    // Nothing to wait for: the caller resumes before this function returns, so it must be ready
    // for a synchronous call.
    if (needed.isEmpty() || !m_pictures) {
        done();
        return;
    }
    // Whichever of the work and the time limit ends first resumes the caller, once.
    auto waiting = std::make_shared<std::function<void()>>(std::move(done));
    const auto resume = [waiting] {
        if (*waiting) {
            // Moved out and emptied before it runs: the second of the two resumers, or a call made
            // from inside run(), then finds nothing left to do.
            std::function<void()> run = std::move(*waiting);
            *waiting = nullptr;
            run();
        }
    };
    // The work goes on after the limit: its loads fill the caches for later fits.
    // What waits for a load owns the chain; the chain only names itself, so work that never
    // answers frees it with its callback.
    auto step = std::make_shared<std::function<void(int)>>();
    const std::weak_ptr<std::function<void(int)>> chain = step;
    const QPointer<Presentation> self(this);
    *step = [self, needed, resume, chain](int i) {
        if (!self || i >= needed.size()) {
            resume();
            return;
        }
        const Asset& asset = needed.at(i);
        // Assets are taken one after another: the next begins when the current one answers.
        const auto onward = [step = chain.lock(), i] {
            if (step && *step)
                (*step)(i + 1);
        };
        if (asset.kind == Asset::Kind::html) {
            if (self->m_pictures->rendered(*asset.key))
                onward();
            else
                self->m_pictures->whenRendered(*asset.key, onward);
        } else {
            self->m_pictures->load(asset.path, asset.page, asset.pixels, true, onward);
        }
    };
    // Set before the first step. If all pictures answer at once, the caller has already resumed
    // and this timer finds an empty function.
    after(withinMs, resume);
    (*step)(0);
}

void Presentation::prefetch()
{
    if (!m_pictures)
        return;
    // Listed by need: the current slide first and urgent, then three ahead and two behind. On the
    // first slide the negative offsets yield no assets.
    static constexpr std::pair<int, bool> table[] = {{0, true}, {1, false}, {2, false}, {3, false}, {-1, false}, {-2, false}};
    for (const auto& [offset, urgent] : table) {
        for (const Asset& asset : assets(m_index + offset)) {
            if (asset.kind == Asset::Kind::html) {
                m_pictures->request(*asset.key, urgent);
                continue;
            }
            const std::optional<Date> date = m_pictures->modificationDate(asset.path);
            // A file that can't be dated is passed over, and one cached at this date and size is
            // not loaded again.
            if (!date || m_pictures->cached(asset.path, asset.page, *date, asset.pixels))
                continue;
            m_pictures->load(asset.path, asset.page, asset.pixels, urgent, [] {});
        }
    }
}

// The slide is noted when asked: a move before the delay is over drops the capture, since
// the new slide may not be fitted yet.
void Presentation::captureCurrent()
{
    const std::optional<QUuid> asked = currentID();
    after(captureDelayMs, [this, asked] {
        // Much may have changed during the delay, so everything is tested again; nothing is
        // captured while the notes overlay is up.
        if (!m_isActive || m_showsNotesOverlay || !m_windows || !m_windows->hasWindow() || !m_board)
            return;
        const std::optional<QUuid> id = currentID();
        const std::optional<Rect> rect = currentScreenRect();
        if (!id || !rect || id != asked)
            return;
        const Size canvas = m_board->canvasSize();
        // Only the part of the slide on the canvas is captured, and slivers of 10 units or less
        // are dropped.
        const std::optional<Rect> shown = rect->intersection(Rect{0, 0, canvas.width, canvas.height});
        if (!shown || !(shown->width() > 10) || !(shown->height() > 10))
            return;
        const QImage image = m_windows->capture(*shown);
        if (image.isNull() || currentID() != id)
            return;
        storeSnapshot(*id, image);
    });
}

// Bounded: a 200-slide show on a large screen would otherwise keep gigabytes of captures.
void Presentation::storeSnapshot(const QUuid& id, const QImage& image)
{
    // Only ever scaled down; a smaller capture is kept as it is.
    const QImage kept = image.width() > snapshotWidth
                            ? image.scaledToWidth(snapshotWidth, Qt::SmoothTransformation)
                            : image;
    // Moves the id to the end, so the list runs from oldest to newest capture without duplicates
    // and the loop below drops the oldest first.
    m_snapshotOrder.removeAll(id);
    m_snapshotOrder.append(id);
    m_snapshots.insert(id, kept);
    while (m_snapshotOrder.size() > snapshotCount)
        m_snapshots.remove(m_snapshotOrder.takeFirst());
    // The one that has just left the latest few shrinks to the list's size.
    const qsizetype older = m_snapshotOrder.size() - sharpSnapshotCount - 1;
    // Looking at one entry is enough, since each call pushes at most one capture out of the latest
    // few. The width test leaves one that has already shrunk alone.
    if (older >= 0) {
        const auto it = m_snapshots.find(m_snapshotOrder.at(older));
        if (it != m_snapshots.end() && it->width() > listSnapshotWidth)
            *it = it->scaledToWidth(listSnapshotWidth, Qt::SmoothTransformation);
    }
    emit snapshotsChanged();
}

// ---- windows and screens

void Presentation::after(int ms, std::function<void()> then)
{
    // The map owns each pending timer under its own number, so clearing it in the destructor
    // cancels them all; that is why callbacks may capture a bare `this`. Ending a show does not
    // clear it, hence the activity tests inside them.
    const quint64 id = ++m_timerSequence;
    m_timers[id] = Clock::shared().startSingleShot(ms, [this, id, then = std::move(then)]() mutable {
        // The timer goes with its closure: keep what runs on the stack first.
        std::function<void()> run = std::move(then);
        // `this` is a capture as well and goes with the closure at the erase, so it is copied to
        // the stack first.
        Presentation* self = this;
        self->m_timers.erase(id);
        run();
    });
}

void Presentation::settled(std::function<void()> then)
{
    if (!m_windows || !m_windows->hasWindow()) {
        then();
        return;
    }
    struct Watch {
        qint64 deadline = 0;
        int quiet = 0;
        ShowWindows::WindowState last;
        std::function<void()> then;
    };
    auto watch = std::make_shared<Watch>();
    // Taken from the monotonic clock, so setting the system time neither shortens nor stretches
    // the wait.
    watch->deadline = Clock::shared().monotonicMs() + settleLimitMs;
    watch->last = m_windows->state();
    watch->then = std::move(then);
    auto check = std::make_shared<std::function<void()>>();
    // The pending timer owns the check; the check only names itself, so a show that ends with
    // its timers dropped frees it.
    const std::weak_ptr<std::function<void()>> self = check;
    *check = [this, watch, self] {
        // Reaching the limit or losing the window also counts as done: the callback runs in those
        // cases too and has to test the window itself.
        bool done = Clock::shared().monotonicMs() >= watch->deadline || !m_windows || !m_windows->hasWindow();
        if (!done) {
            const ShowWindows::WindowState now = m_windows->state();
            if (now != watch->last) {
                watch->last = now;
                watch->quiet = 0;
            } else if (watch->quiet >= 2) {
                done = true;
            } else {
                ++watch->quiet;
            }
        }
        if (done) {
            std::function<void()> run = std::move(watch->then);
            run();
            return;
        }
        after(settleCheckMs, [check = self.lock()] {
            if (check && *check)
                (*check)();
        });
    };
    after(settleCheckMs, [check] {
        if (*check)
            (*check)();
    });
}

Rect Presentation::presenterFrame(const ShowWindows::Screen& screen)
{
    const Rect v = screen.visible.standardized();
    // Leaves at least 40 on each side and centres the rest: a visible area of 1920 x 1040 at the
    // origin gives 1100 x 720 at (410, 160), and 1280 x 700 gives 1100 x 620 at (90, 40).
    const double w = std::min(v.width() - 80, 1100.0);
    const double h = std::min(v.height() - 80, 720.0);
    return Rect{v.midX() - w / 2, v.midY() - h / 2, w, h};
}

Rect Presentation::dockedFrame(const ShowWindows::Screen& screen, const Rect& window)
{
    const Rect v = screen.visible.standardized();
    const Rect win = window.standardized();
    const double w = 520;
    const double h = std::min(v.height(), win.height());
    // Right of the window if 520 fits there, else left of it, but not past the screen's left edge.
    // On a screen from 0 to 1920, a window ending at 1300 gives x = 1300; one from 200 to 1600
    // gives max(0, -320) = 0 and is partly covered.
    const double x = v.maxX() >= win.maxX() + w ? win.maxX() : std::max(v.minX(), win.minX() - w);
    return Rect{x, win.maxY() - h, w, h};
}

void Presentation::openPresenter(int screen, bool docked)
{
    if (!m_windows)
        return;
    const QList<ShowWindows::Screen> screens = m_windows->screens();
    // Used when no screen is known, as when arrangeWindows() passes -1.
    Rect frame{100, 100, 1000, 680};
    if (screen >= 0 && screen < screens.size())
        frame = docked ? dockedFrame(screens.at(screen), m_windows->state().frame) : presenterFrame(screens.at(screen));
    m_windows->openPresenter(frame);
    setPresenterOpen(true);
}

void Presentation::arrangeWindows()
{
    if (!m_windows || !m_windows->hasWindow())
        return;
    const QList<ShowWindows::Screen> screens = m_windows->screens();
    int show = m_windows->screenOf(ShowWindows::Which::project);
    if (show < 0 || show >= screens.size())
        show = m_windows->mainScreen();
    const bool hasShow = show >= 0 && show < screens.size();
    if (m_style == Style::windowed) {
        openPresenter(hasShow ? show : -1, true);
        return;
    }
    // The first screen other than the window's own: with three screens and the window on 1, the
    // show goes to 0 and the presenter view opens on 1.
    int target = -1;
    if (hasShow && screens.size() >= 2)
        for (int i = 0; i < screens.size() && target < 0; ++i)
            if (i != show)
                target = i;
    if (target >= 0) {
        if (m_windows->state().fullScreen)
            m_windows->setFullScreen(false);
        // Read before the window moves; end() hands it to restoreWindow(). With a single screen it
        // stays unset and the window is not moved back.
        m_savedWindowFrame = m_windows->state().frame;
        m_windows->setFrame(ShowWindows::Which::project, screens.at(target).visible);
        openPresenter(show, false);
        enterFullScreenLater(false);
        return;
    }
    openPresenter(hasShow ? show : -1, false);
    // Both windows share the screen here and the presenter view was opened last, so the show's
    // window is raised.
    enterFullScreenLater(true);
}

void Presentation::enterFullScreenLater(bool raise)
{
    after(beforeFullScreenMs, [this, raise] {
        settled([this, raise] {
            if (!m_isActive || !m_windows || !m_windows->hasWindow())
                return;
            if (!m_windows->state().fullScreen) {
                m_windows->setFullScreen(true);
                // Set only when the show itself switches full screen on; end() relies on it to
                // leave a window alone that was full screen already.
                m_enteredFullScreen = true;
            }
            if (raise)
                m_windows->raise();
            confirmFullScreen();
        });
    });
}

void Presentation::confirmFullScreen()
{
    // Looks once more after the window has settled and asks again if full screen did not take
    // hold. There is no third attempt.
    after(confirmFullScreenMs, [this] {
        settled([this] {
            if (!m_isActive || m_style != Style::fullScreen || !m_windows || !m_windows->hasWindow())
                return;
            if (!m_windows->state().fullScreen) {
                m_windows->setFullScreen(true);
                m_enteredFullScreen = true;
            }
        });
    });
}

void Presentation::restoreWindow(bool leaveFullScreen, std::optional<Rect> frame)
{
    // Runs after the show has ended, so unlike the other window steps it doesn't ask whether one
    // is active.
    settled([this, leaveFullScreen, frame] {
        if (!m_windows || !m_windows->hasWindow())
            return;
        if (leaveFullScreen)
            m_windows->setFullScreen(false);
        after(leaveFullScreen ? leaveFullScreenMs : 0, [this, frame] {
            if (!m_windows || !m_windows->hasWindow())
                return;
            if (frame)
                m_windows->setFrame(ShowWindows::Which::project, *frame);
            m_windows->raise();
        });
    });
}

void Presentation::swapScreens()
{
    if (!m_windows || !m_windows->hasWindow() || !m_presenterOpen)
        return;
    const QList<ShowWindows::Screen> screens = m_windows->screens();
    const int show = m_windows->screenOf(ShowWindows::Which::project);
    const int presenter = m_windows->screenOf(ShowWindows::Which::presenter);
    if (show < 0 || presenter < 0 || show >= screens.size() || presenter >= screens.size() || show == presenter)
        return;
    const bool wasFull = m_windows->state().fullScreen;
    // Both screens are picked before anything moves; once a window has moved, screenOf() would
    // answer for its new place.
    const ShowWindows::Screen toShow = screens.at(presenter);
    const ShowWindows::Screen toPresenter = screens.at(show);
    settled([this, wasFull, toShow, toPresenter] {
        if (!m_windows || !m_windows->hasWindow())
            return;
        if (wasFull)
            m_windows->setFullScreen(false);
        // Leaving full screen takes time, so the frames are set after a pause, and full screen
        // comes back after another one, on the new screen.
        after(wasFull ? leaveFullScreenMs : 0, [this, wasFull, toShow, toPresenter] {
            if (!m_windows || !m_windows->hasWindow())
                return;
            m_windows->setFrame(ShowWindows::Which::project, toShow.visible);
            m_windows->setFrame(ShowWindows::Which::presenter, presenterFrame(toPresenter));
            after(beforeFullScreenMs, [this, wasFull] {
                if (wasFull && m_windows && m_windows->hasWindow())
                    m_windows->setFullScreen(true);
            });
        });
    });
}

} // namespace wexly
