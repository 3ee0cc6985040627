// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/TerminalSurface.h"

#include "services/localization/UIText.h"
#include "services/terminal/PtyProcess.h"
#include "services/terminal/TerminalScreen.h"
#include "ui/platform/KeyChord.h"
#include "ui/terminal/TerminalRuns.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QShortcut>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

using Key = TerminalScreen::Key;

// Joins a process on a pseudo-terminal to a screen model and draws that screen. Process output is
// fed to the screen, at once or in batches during a flood, and a single-shot timer gathers the
// changes into frames. Keys, pastes and mouse events mostly go to the screen, which turns them
// into bytes and hands them back through onOutput to be written to the process. Painting keeps an
// image of the rows and a list of where each row's content is already drawn, so unchanged rows are
// skipped and moved ones copied. Lines are counted from the top of the live screen, with negative
// numbers for scroll-back; the scroll offset turns a shown row into such a line.
const QString unquoted = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./:@%+=,~");

// Gives nothing for keys that type a character; keyPressEvent() then tries its other ways of
// sending them.
std::optional<Key> keyOf(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::enter;
    case Qt::Key_Tab: return Key::tab;
    case Qt::Key_Backspace: return Key::backspace;
    case Qt::Key_Escape: return Key::escape;
    case Qt::Key_Up: return Key::up;
    case Qt::Key_Down: return Key::down;
    case Qt::Key_Left: return Key::left;
    case Qt::Key_Right: return Key::right;
    case Qt::Key_Insert: return Key::insert;
    case Qt::Key_Delete: return Key::del;
    case Qt::Key_Home: return Key::home;
    case Qt::Key_End: return Key::end;
    case Qt::Key_PageUp: return Key::pageUp;
    case Qt::Key_PageDown: return Key::pageDown;
    default: break;
    }
    // Mapped by distance, so f1 to f12 must be consecutive in the screen's enum as they are in
    // Qt's: F5 becomes f1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return Key(int(Key::f1) + (key - Qt::Key_F1));
    return std::nullopt;
}

} // namespace

// The screen starts at 24 rows by 80 columns, which is only a placeholder until
// updateGeometryOfScreen() fits it to the widget.
TerminalSurface::TerminalSurface(QWidget* parent)
    : QWidget(parent), m_screen(std::make_unique<TerminalScreen>(24, 80)), m_process(new PtyProcess(this)),
      m_frame(new QTimer(this))
{
    setObjectName(QStringLiteral("terminalSurface"));
    setFocusPolicy(Qt::StrongFocus);
    installAccessible();
    setAttribute(Qt::WA_InputMethodEnabled);
    // Promises Qt that each paint covers the widget, so Qt clears nothing beforehand. paintEvent()
    // keeps this by filling the strip below the last row as well.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setMouseTracking(false);
    resize(640, 240);
    // The design's monospaced font, else the one whose CJK glyphs are exactly two cells wide.
    m_font = QFont(QStringLiteral("Menlo"), 12);
    // Qt quietly substitutes another font for one that is absent; exactMatch() is what shows it
    // and moves on to the next choice.
    if (!QFontInfo(m_font).exactMatch())
        m_font = QFont(QStringLiteral("Noto Sans Mono CJK JP"), 12);
    if (!QFontInfo(m_font).exactMatch())
        m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_font.setPointSizeF(12);
    m_font.setStyleHint(QFont::Monospace);
    // Kerning would shift characters off their cells.
    m_font.setKerning(false);
    const QFontMetricsF metrics(m_font);
    // The width keeps its fraction, while the height is rounded up so that rows begin on whole
    // units. Neither can be below 1, because sizes and mouse positions are divided by them.
    m_cellWidth = std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')));
    m_cellHeight = std::max(1.0, std::ceil(metrics.height()));
    m_ascent = metrics.ascent();
    m_background = QColor::fromRgbF(0.985f, 0.985f, 0.985f);
    m_foreground = QColor::fromRgbF(0.12f, 0.12f, 0.12f);

    // It fires once for each scheduleFrame(), so a silent terminal wakes nothing.
    m_frame->setSingleShot(true);
    m_frame->setInterval(frameMs);
    connect(m_frame, &QTimer::timeout, this, [this] {
        // While output floods in, frames space out (a screenful drawn ten times a second is as
        // readable as sixty times); the first quiet frame brings the frame rate back.
        const bool flood = m_fedSinceFrame >= floodBytes;
        // Flooded frames in a row double the pause, from one frameMs to 2, 4 and 8 times that, up
        // to maxFrameMs. One frame with less than floodBytes sets it back.
        m_floodMs = flood ? std::min(maxFrameMs, std::max(frameMs, 2 * m_floodMs)) : frameMs;
        m_fedSinceFrame = 0;
        // Waiting bytes are fed when the flood is over or the batch is old enough. Otherwise the
        // timer is started again, or bytes waiting when the output stops would never reach the
        // screen.
        if (!flood || m_unfedSince.elapsed() >= batchMs)
            feedUnfed();
        else if (!m_unfed.isEmpty())
            m_frame->start();
        // The feeding above is still needed when hidden; only the drawing is left out.
        if (!isVisible())
            return;
        // paintEvent() calls this again, which adds just what has changed in between, because each
        // call builds on the last.
        collectRowChanges();
        // m_drawnWhole covers the frame after a selection or scroll-back view: the picture still
        // shows it, though the screen reports no row as changed.
        if (m_redrawAll || m_drawnWhole || m_scrollOffset != 0 || hasSelection()) {
            update();
            return;
        }
        // Only the rows that changed or moved, and the cursor where it was and where it is.
        QRegion changed;
        for (int r = 0; r < m_origins.size(); ++r) {
            // An origin of -1 means the row must be drawn, and another row's number means its
            // content has moved; either way the widget shows something old there.
            if (m_origins[r] != r)
                changed += rowsRect(r, r + 1);
        }
        changed += m_cursorDrawn.toAlignedRect();
        changed += cursorBox().toAlignedRect();
        if (!changed.isEmpty())
            update(changed);
    });
    // The way back to the program: the event handlers call the screen's key, paste and mouse
    // methods and leave the writing to this callback.
    m_screen->onOutput = [this](const char* bytes, size_t size) {
        m_process->write(QByteArray(bytes, qsizetype(size)));
    };
    m_screen->onNotification = [this](int code, const QByteArray& data) {
        if (onNotification)
            onNotification(code, data);
    };
    connect(m_process, &PtyProcess::output, this, [this](const QByteArray& bytes) {
        m_fedSinceFrame += bytes.size();
        // A shown flood is fed in batches; the frames between show what was fed.
        if (m_floodMs > frameMs && isVisible()) {
            // Timed from the first waiting bytes, so batchMs limits the age of the oldest ones.
            if (m_unfed.isEmpty())
                m_unfedSince.start();
            m_unfed += bytes;
            if (m_unfed.size() >= batchBytes || m_unfedSince.elapsed() >= batchMs)
                feedUnfed();
        } else {
            // Older bytes go in first. An escape sequence may be split between two blocks, and
            // feeding them out of order would garble it.
            feedUnfed();
            m_screen->feed(bytes);
        }
        scheduleFrame();
    });
    connect(m_process, &PtyProcess::finished, this, [this](std::optional<int> code) {
        // The last output may still be waiting, so it goes to the screen before the owner hears
        // that the process has ended.
        feedUnfed();
        scheduleFrame();
        if (onProcessEnded)
            onProcessEnded(code);
    });
}

TerminalSurface::~TerminalSurface() = default;

// For readers who need all output received so far. The frame and paint code uses m_screen
// directly, since a call to this would feed the batch early and undo the batching.
TerminalScreen& TerminalSurface::screen() const
{
    feedUnfed();
    return *m_screen;
}

void TerminalSurface::feedUnfed() const
{
    if (m_unfed.isEmpty())
        return;
    m_screen->feed(m_unfed);
    m_unfed.clear();
}

// Rounded up to whole pixels, so the width can exceed the real step between columns; drawing and
// hit tests use m_cellWidth.
QSize TerminalSurface::cellSize() const { return QSize(int(std::ceil(m_cellWidth)), int(m_cellHeight)); }

QString TerminalSurface::shownText() const
{
    const TerminalScreen& shown = screen();
    QStringList lines;
    for (int row = 0; row < shown.rows(); ++row)
        lines << shown.text(row - m_scrollOffset);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// The offset counts into the rows joined by line breaks, as in shownText(). With rows "ab" and
// "cde", row 1 and column 2 give 3 for "ab" and its break plus 2, so 5. Row and column are brought
// into range first.
int TerminalSurface::shownOffset(int row, int column) const
{
    const TerminalScreen& shown = screen();
    row = std::clamp(row, 0, shown.rows() - 1);
    int offset = 0;
    for (int r = 0; r < row; ++r)
        offset += int(shown.text(r - m_scrollOffset).size()) + 1;
    const QString line = shown.text(row - m_scrollOffset);
    // Measures the text before the column instead of using its number, because a wide character
    // fills two columns but is one character. A column past the line's end counts as the end.
    return offset + int(std::min(shown.text(row - m_scrollOffset, 0, std::max(0, column)).size(), line.size()));
}

// The reverse of shownOffset(): it takes each row's length and break off the offset until the rest
// fits in a row. With "ab" and "cde", 5 becomes 2 after the first row and lands on row 1, column
// 2.
QPoint TerminalSurface::shownCell(int offset) const
{
    const TerminalScreen& shown = screen();
    for (int row = 0; row < shown.rows(); ++row) {
        const QString line = shown.text(row - m_scrollOffset);
        if (offset <= line.size()) {
            // The cell that holds the character (a wide one takes two), or the first past the
            // line's end.
            int column = 0;
            const auto upTo = [&](int end) { return shown.text(row - m_scrollOffset, 0, end).size(); };
            if (offset == line.size()) {
                while (column < shown.columns() && upTo(column) < offset)
                    ++column;
            } else {
                while (column < shown.columns() - 1 && upTo(column + 1) <= offset)
                    ++column;
            }
            return QPoint(column, row);
        }
        offset -= int(line.size()) + 1;
    }
    // An offset past the whole text ends on the last row.
    return QPoint(0, shown.rows() - 1);
}

// Gives -1 when scrolling has moved the cursor out of view: with 24 rows, cursor row 23 and an
// offset of 3 it would be row 26.
int TerminalSurface::shownCursorOffset() const
{
    const TerminalScreen& shown = screen();
    const int row = shown.cursorRow() + m_scrollOffset;
    if (row < 0 || row >= shown.rows())
        return -1;
    return shownOffset(row, shown.cursorColumn());
}

bool TerminalSurface::startProcess(const QString& program, const QStringList& arguments,
                                   const QStringList& environment, const QString& workingDirectory)
{
    // Fits the screen to the widget first, so the program starts with the real size.
    updateGeometryOfScreen();
    return m_process->start(program, arguments, environment, workingDirectory, m_screen->columns(),
                            m_screen->rows());
}

qint32 TerminalSurface::shellPid() const { return m_process->pid(); }

void TerminalSurface::terminate() { m_process->stop(); }

// Writes the text as it is, without the screen's key encoding, and returns the view to the live
// screen.
void TerminalSurface::send(const QString& text)
{
    m_scrollOffset = 0;
    m_process->write(text.toUtf8());
}

// Takes bytes as if the process had printed them. They count towards the flood, and output still
// waiting goes in before them to keep the order.
void TerminalSurface::feedScreen(const QByteArray& bytes)
{
    m_fedSinceFrame += bytes.size();
    feedUnfed();
    m_screen->feed(bytes);
    scheduleFrame();
}

// Returns true when the text was pasted with its line breaks, false when it was typed. Typed
// breaks would act as Return and run each line, so they become spaces.
bool TerminalSurface::typeText(const QString& text)
{
    const bool breaks = text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (breaks && screen().bracketedPaste()) {
        screen().paste(text);
        return true;
    }
    QString keys = text;
    // The pair goes first, so "a\r\nb" becomes "a b" with one space and not two.
    keys.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    keys.replace(QLatin1Char('\n'), QLatin1Char(' '));
    keys.replace(QLatin1Char('\r'), QLatin1Char(' '));
    send(keys);
    return false;
}

void TerminalSurface::sendAsPaste(const QString& text)
{
    // Pasting goes to the live screen, so the view leaves the scroll-back.
    m_scrollOffset = 0;
    screen().paste(cleanedForPaste(text));
}

void TerminalSurface::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    redrawAll();
}

// Drops control characters except tab and line breaks, also DEL and the range 0x80 to 0x9f. An
// escape character in the text could otherwise end a bracketed paste early, and the rest would
// count as typed. Printable remains stay: ESC followed by "[A" becomes "[A".
QString TerminalSurface::cleanedForPaste(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        if (u == 0x7f || (u >= 0x80 && u <= 0x9f))
            continue;
        out += c;
    }
    return out;
}

QString TerminalSurface::shellEscaped(const QString& text)
{
    QString out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 past the end, which stops the loop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        const QStringView cluster = QStringView(text).mid(start, end - start);
        start = end;
        const bool ascii = (cluster.size() == 1 && cluster[0].unicode() < 128) || cluster == QLatin1String("\r\n");
        if (ascii && !(cluster.size() == 1 && unquoted.contains(cluster[0])))
            out += QLatin1Char('\\');
        out += cluster;
    }
    return out;
}

QString TerminalSurface::pathsText(const QStringList& paths)
{
    QStringList quoted;
    quoted.reserve(paths.size());
    for (const QString& path : paths)
        quoted << shellEscaped(path);
    return quoted.join(QLatin1Char(' ')) + QLatin1Char(' ');
}

void TerminalSurface::scheduleFrame()
{
    // Hidden tabs keep their screen up to date but draw nothing until shown.
    // Under a flood of output the frames space out so drawing takes at most a sixth of the time.
    // A batch not fed yet has its frame even when hidden.
    if ((isVisible() || !m_unfed.isEmpty()) && !m_frame->isActive()) {
        // Five times the last paint plus the paint itself makes the sixth: a paint of 8 ms asks
        // for 40 ms of pause, 8 of 48 in all, within the limits of the clamp. A frame already
        // pending keeps its time.
        m_frame->setInterval(std::clamp(std::max(int(5 * m_paintMs), m_floodMs), frameMs, maxFrameMs));
        m_frame->start();
    }
}

// Counts whole cells only: 645 wide with cells of 8 gives 80 columns and leaves 5 over. One row
// and one column are the least.
void TerminalSurface::updateGeometryOfScreen()
{
    const int columns = std::max(1, int(width() / m_cellWidth));
    const int rows = std::max(1, int(height() / m_cellHeight));
    // An unchanged grid stops here, so the program isn't told of a new size with each pixel of a
    // drag.
    if (columns == screen().columns() && rows == screen().rows())
        return;
    // The screen changes before the process is told, so what the program prints in answer to the
    // new size meets a screen of that size.
    screen().resize(rows, columns);
    m_process->resize(screen().columns(), screen().rows());
    // The resize can leave fewer scroll-back lines than the view was scrolled by.
    m_scrollOffset = std::min(m_scrollOffset, screen().scrollbackCount());
}

void TerminalSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateGeometryOfScreen();
    // Called for each new widget size, even when the grid stayed the same.
    if (onLayout)
        onLayout();
}

void TerminalSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Frames that came due while hidden asked for no repaint, so the whole view is asked for now.
    update();
}

// For changes the screen knows nothing of, such as the selection, the scroll offset and the
// colours: it would report no row as changed.
void TerminalSurface::redrawAll()
{
    m_redrawAll = true;
    update();
}

// m_origins[r] is the drawn row that holds row r's present content, or -1. When three drawn rows
// scroll up by one, the screen reports 1, 2, -1, and so does the result. A second scroll before
// painting gives 2, -1, -1, as the new report is looked up in the old list.
void TerminalSurface::collectRowChanges()
{
    // The screen says where each row's content was when last asked; the drawing says where that
    // row is drawn. Together: where each row's content is drawn now, if anywhere.
    const QList<int> latest = m_screen->takeRowOrigins();
    // After a change in the number of rows the old picture matches nothing, so each row starts as
    // not drawn.
    if (m_origins.size() != latest.size()) {
        m_origins = QList<int>(latest.size(), -1);
        m_redrawAll = true;
        return;
    }
    QList<int> now(latest.size(), -1);
    for (qsizetype row = 0; row < latest.size(); ++row) {
        if (latest[row] >= 0 && latest[row] < m_origins.size())
            now[row] = m_origins[latest[row]];
    }
    m_origins = std::move(now);
}

// `end` is excluded. The edges are rounded outwards, so the band covers its rows fully.
QRect TerminalSurface::rowsRect(int first, int end) const
{
    const int top = int(std::floor(first * m_cellHeight));
    return QRect(0, top, width(), int(std::ceil(end * m_cellHeight)) - top);
}

// Empty when the program hides the cursor or the view is scrolled back, and then nothing is drawn.
// It reads m_screen directly, because painting must not feed a waiting batch.
QRectF TerminalSurface::cursorBox() const
{
    if (m_scrollOffset != 0 || !m_screen->cursorVisible())
        return {};
    return QRectF(m_screen->cursorColumn() * m_cellWidth, m_screen->cursorRow() * m_cellHeight, m_cellWidth,
                  m_cellHeight);
}

void TerminalSurface::drawRow(QPainter& p, int r, const std::optional<Position>& from, const std::optional<Position>& to)
{
    const int index = r - m_scrollOffset;
    int selectedFrom = 0;
    int selectedTo = 0;
    if (from && index >= from->line && index <= to->line) {
        selectedFrom = index == from->line ? from->column : 0;
        selectedTo = index == to->line ? to->column : std::numeric_limits<int>::max();
    }
    const double y = r * m_cellHeight;
    // A row is drawn alone inside its band, so it looks the same whichever rows are drawn with it.
    const QRect band = rowsRect(r, r + 1);
    p.setClipRect(band);
    p.fillRect(band, m_background);
    for (const TerminalRun& run : terminalRuns(m_screen->line(index), selectedFrom, selectedTo, m_foreground, m_background)) {
        const double left = run.column * m_cellWidth;
        // The band is already filled with the default background, so only other colours need a
        // fill.
        if (run.background != m_background)
            p.fillRect(QRectF(left, y, run.cells * m_cellWidth, m_cellHeight), run.background);
        if (!run.blank)
            drawRun(p, run, left, y + m_ascent);
    }
}

// Works in three steps: bring the image m_drawn up to date row by row, copy it to the widget, then
// lay the cursor on top. The time taken is kept for scheduleFrame(), which sets the next pause by
// it.
void TerminalSurface::paintEvent(QPaintEvent*)
{
    QElapsedTimer took;
    took.start();
    collectRowChanges();
    const int rows = m_screen->rows();
    std::optional<Position> from, to;
    if (hasSelection()) {
        // The selection may have been dragged upwards, so the earlier end is found here; drawRow()
        // expects `from` to come first.
        from = std::min(*m_anchor, *m_head, [](const Position& a, const Position& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        to = (*from == *m_anchor) ? m_head : m_anchor;
    }
    const qreal ratio = devicePixelRatioF();
    // The image is as large as the rows in device pixels, so text stays sharp on a scaled display.
    const QSize pixels(std::max(1, int(std::ceil(width() * ratio))),
                       std::max(1, int(std::ceil(rowsRect(0, rows).height() * ratio))));
    // The scroll-back view and a selection are drawn whole; so is a frame after a resize.
    const bool all = m_redrawAll || m_drawn.size() != pixels || m_drawn.devicePixelRatio() != ratio ||
                     m_scrollOffset != 0 || from || m_drawnWhole;
    if (m_drawn.size() != pixels || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = QImage(pixels, QImage::Format_RGB32);
        m_drawn.setDevicePixelRatio(ratio);
    }
    bool moved = false;
    // Rows that have only changed can be drawn into the image in place; one copied from elsewhere
    // calls for the second image.
    for (int r = 0; r < rows && !all; ++r)
        moved = moved || (m_origins[r] >= 0 && m_origins[r] != r);
    if (moved && (m_spare.size() != pixels || m_spare.devicePixelRatio() != ratio)) {
        m_spare = QImage(pixels, QImage::Format_RGB32);
        m_spare.setDevicePixelRatio(ratio);
    }
    m_rowsDrawn = 0;
    {
        // Moved rows are copied into the spare image. Within one image, a row could be overwritten
        // before its own content had been copied away.
        QImage& target = moved ? m_spare : m_drawn;
        QPainter q(&target);
        for (int r = 0; r < rows; ++r) {
            const int origin = all ? -1 : m_origins[r];
            // A row in place is skipped only when the target is the old image. The spare one lacks
            // it, so there it goes through the copying below.
            if (origin == r && !moved)
                continue;
            if (origin >= 0) {
                // A row that only moved is copied from where it was drawn.
                const QRect band = rowsRect(r, r + 1);
                const QRect was = rowsRect(origin, origin + 1);
                // drawRow() leaves its clip on the painter, which would cut off this row.
                q.setClipping(false);
                // Replaces the pixels without blending. The source rectangle is scaled by `ratio`
                // because it counts the image's own pixels, while the target is in widget units.
                q.setCompositionMode(QPainter::CompositionMode_Source);
                q.drawImage(QRectF(band), m_drawn,
                            QRectF(was.x() * ratio, was.y() * ratio, was.width() * ratio, was.height() * ratio));
                q.setCompositionMode(QPainter::CompositionMode_SourceOver);
                continue;
            }
            drawRow(q, r, from, to);
            ++m_rowsDrawn;
        }
    }
    // Now m_drawn is the new picture and the old one serves as the next spare.
    if (moved)
        std::swap(m_drawn, m_spare);
    // Each row is drawn where it belongs, which is the state collectRowChanges() starts from.
    for (int r = 0; r < rows; ++r)
        m_origins[r] = r;
    m_redrawAll = false;
    // Remembered so that the next frame is drawn whole too and clears the selection or scroll-back
    // from the image.
    m_drawnWhole = m_scrollOffset != 0 || from;

    QPainter p(this);
    p.drawImage(QPointF(0, 0), m_drawn);
    const QRect below = rowsRect(0, rows);
    if (below.bottom() < height())
        p.fillRect(QRect(0, below.bottom() + 1, width(), height() - below.bottom() - 1), m_background);
    // The cursor is drawn over the rows, never into them, so moving it redraws no row.
    m_cursorDrawn = cursorBox();
    if (!m_cursorDrawn.isEmpty()) {
        QColor cursor = m_foreground;
        if (hasFocus()) {
            cursor.setAlphaF(0.5f);
            p.fillRect(m_cursorDrawn, cursor);
        } else {
            p.setPen(cursor);
            // An outline marks a terminal without the keys. It is drawn half a unit inside, so the
            // line stays within the box that the next frame repaints.
            p.drawRect(m_cursorDrawn.adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    m_paintMs = took.nsecsElapsed() / 1e6;
}

// Makes one font for each combination of attributes on first use; bit `index` of m_runFontsMade
// says that it exists. Made fonts are not refreshed, so m_font must stay as the constructor set
// it.
const QFont& TerminalSurface::fontFor(quint8 attrs)
{
    const int index = attrs & 0x1f;
    QFont& font = m_runFonts[size_t(index)];
    if (!(m_runFontsMade & (1u << index))) {
        m_runFontsMade |= 1u << index;
        font = m_font;
        font.setBold(attrs & TerminalScreen::bold);
        font.setItalic(attrs & TerminalScreen::italic);
        font.setUnderline(attrs & TerminalScreen::underline);
        font.setStrikeOut(attrs & TerminalScreen::strike);
    }
    return font;
}

const QRawFont& TerminalSurface::rawFontFor(quint8 attrs)
{
    // Bold counts 1 and italic 2, so there are four faces. Underline and strike are left out
    // because drawRun() sets them on the glyph run.
    const int index = (attrs & TerminalScreen::bold ? 1 : 0) | (attrs & TerminalScreen::italic ? 2 : 0);
    if (!(m_rawFontsMade & (1u << index))) {
        m_rawFontsMade |= 1u << index;
        m_rawFonts[size_t(index)] = QRawFont::fromFont(fontFor(attrs & (TerminalScreen::bold | TerminalScreen::italic)));
    }
    return m_rawFonts[size_t(index)];
}

void TerminalSurface::drawRun(QPainter& p, const TerminalRun& run, double left, double baseline)
{
    p.setPen(run.foreground);
    // Glyphs are placed on their cells straight from the font, with no shaping: a screen of
    // output is thousands of cells a frame. Characters the font lacks are drawn as text, so
    // the font's fallbacks give them a face.
    const QRawFont& raw = rawFontFor(run.attrs);
    const QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(run.text) : QList<quint32>();
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(glyphs.size());
    positions.reserve(glyphs.size());
    int column = 0;
    qsizetype at = 0;
    // Two counters: `i` steps through UTF-16 units and `at` through characters, one glyph each. A
    // letter and an emoji outside the basic plane are three units but two characters.
    for (qsizetype i = 0; i < run.text.size(); ++at) {
        const bool pair = run.text.at(i).isHighSurrogate() && i + 1 < run.text.size();
        const QStringView ch = QStringView(run.text).mid(i, pair ? 2 : 1);
        i += ch.size();
        // The place comes from the column, not from the glyph's advance, so errors can't add up
        // along the line: the third wide character starts at 4 cells.
        const double x = column * m_cellWidth;
        column += run.width;
        const quint32 glyph = at < glyphs.size() ? glyphs[at] : 0;
        // Glyph 0 means that the font lacks the character, which is then drawn as text on its own;
        // a blank needs no drawing.
        if (glyph != 0) {
            indexes.append(glyph);
            positions.append(QPointF(x, 0));
        } else if (ch != QLatin1String(" ")) {
            p.setFont(fontFor(run.attrs));
            p.drawText(QPointF(left + x, baseline), ch.toString());
        }
    }
    if (indexes.isEmpty())
        return;
    QGlyphRun glyphRun;
    glyphRun.setRawFont(raw);
    glyphRun.setGlyphIndexes(indexes);
    glyphRun.setPositions(positions);
    glyphRun.setUnderline(run.attrs & TerminalScreen::underline);
    glyphRun.setStrikeOut(run.attrs & TerminalScreen::strike);
    p.drawGlyphRun(QPointF(left, baseline), glyphRun);
}

// Super has no counterpart here and is dropped.
int TerminalSurface::modifiersOf(Qt::KeyboardModifiers modifiers) const
{
    int out = TerminalScreen::none;
    if (modifiers & Qt::ShiftModifier)
        out |= TerminalScreen::shift;
    if (modifiers & Qt::AltModifier)
        out |= TerminalScreen::alt;
    if (modifiers & Qt::ControlModifier)
        out |= TerminalScreen::ctrl;
    return out;
}

// Refusing to move focus makes Qt deliver Tab and Shift+Tab to keyPressEvent(). The ways out call
// QWidget's own version by name.
bool TerminalSurface::focusNextPrevChild(bool) { return false; }

namespace {

// Leaves out flags such as the keypad's, which would make an exact comparison of modifiers fail.
Qt::KeyboardModifiers chordModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

QString chordText(char16_t key)
{
    KeyChord chord;
    chord.key = QString(QChar(key));
    chord.command = true;
    chord.shift = true;
    return chord.shownText();
}

} // namespace

// Gives the app's chord that a Ctrl+Shift letter stands for, so Ctrl+Shift+K becomes Ctrl+K. The
// modifiers must be exactly these two.
std::optional<QKeySequence> TerminalSurface::appChord(int key, Qt::KeyboardModifiers modifiers)
{
    if (chordModifiers(modifiers) != (Qt::ControlModifier | Qt::ShiftModifier))
        return std::nullopt;
    // Letters only: Ctrl with a shifted digit or sign types a character of its own (Ctrl+_,
    // Ctrl+@, Ctrl+!), which the program gets as xterm sends it. Copy, paste and select all are
    // the terminal's own.
    if (key < Qt::Key_A || key > Qt::Key_Z || key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_A)
        return std::nullopt;
    return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(key)));
}

bool TerminalSurface::leavesFocus(int key, Qt::KeyboardModifiers modifiers)
{
    return KeyChord::leavesFocus(key, modifiers);
}

QString TerminalSurface::copyChordText() { return chordText(u'c'); }
QString TerminalSurface::pasteChordText() { return chordText(u'v'); }
QString TerminalSurface::selectAllChordText() { return chordText(u'a'); }
QString TerminalSurface::leaveChordText() { return KeyChord::leaveFocus().shownText(); }

// Runs the first enabled action of the window with this chord, or else the first such shortcut.
// Those with a narrower context than window or application are passed over, since they depend on
// the focus being elsewhere. False lets the key go on to the program.
bool TerminalSurface::runAppChord(const QKeySequence& chord)
{
    QWidget* top = window();
    const auto reaches = [](Qt::ShortcutContext context) {
        return context == Qt::WindowShortcut || context == Qt::ApplicationShortcut;
    };
    for (QAction* action : top->findChildren<QAction*>()) {
        if (action->isEnabled() && reaches(action->shortcutContext()) && action->shortcuts().contains(chord)) {
            action->trigger();
            return true;
        }
    }
    for (QShortcut* shortcut : top->findChildren<QShortcut*>()) {
        if (shortcut->isEnabled() && reaches(shortcut->context()) && shortcut->keys().contains(chord)) {
            emit shortcut->activated();
            return true;
        }
    }
    return false;
}

bool TerminalSurface::event(QEvent* event)
{
    // Every key the program can be sent is the terminal's before any shortcut of the window:
    // Ctrl+C must interrupt, Ctrl+W erase a word. Chords with Super stay the app's, and so do
    // the app's keys typed with Ctrl+Shift (its own chord, or else its Ctrl chord, below).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Accepting tells Qt to deliver the key as a plain press instead of trying shortcuts.
        // Ctrl+Shift+K is not accepted, so a shortcut of the window for it comes first; if there
        // is none, the key arrives in keyPressEvent() and is tried as Ctrl+K.
        if (!(key->modifiers() & Qt::MetaModifier) && !appChord(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// The order matters: the terminal's own chords come first, then leaving the view, the app's chords
// and scrolling by page. What none of them takes is sent to the program.
void TerminalSurface::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (event->key() == Qt::Key_C) {
            copy();
            return;
        }
        if (event->key() == Qt::Key_V) {
            paste();
            return;
        }
        if (event->key() == Qt::Key_A) {
            selectAll();
            return;
        }
    }
    if (leavesFocus(event->key(), event->modifiers())) {
        // The window's own walk, which this view keeps for the shell's Tab.
        QWidget::focusNextPrevChild(false);
        return;
    }
    // No window chord of its own took it: the app's Ctrl chord it stands for, if there is one.
    if (const std::optional<QKeySequence> chord = appChord(event->key(), event->modifiers()); chord && runAppChord(*chord))
        return;
    if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // A page is one row less than the view, so 24 rows scroll by 23 and one line stays in
        // sight. The clamp stops at the live screen and at the oldest line.
        const int step = std::max(1, screen().rows() - 1) * (event->key() == Qt::Key_PageUp ? 1 : -1);
        m_scrollOffset = std::clamp(m_scrollOffset + step, 0, screen().scrollbackCount());
        redrawAll();
        return;
    }
    const int m = modifiersOf(event->modifiers());
    m_scrollOffset = 0;
    // Qt reports Shift+Tab as a key of its own; the screen gets it as Tab with shift.
    if (event->key() == Qt::Key_Backtab) {
        screen().key(Key::tab, m | TerminalScreen::shift);
    } else if (const auto key = keyOf(event->key())) {
        screen().key(*key, m);
    } else if ((m & TerminalScreen::ctrl) && event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde) {
        // The key's own character (Qt names printable keys by it), which the screen turns into
        // xterm's bytes: the text Qt gives with Ctrl is already changed for some keys only.
        const int key = event->key();
        // Qt's letter codes are the capitals, and the small letter is passed on: Ctrl+C goes out
        // as "c" with ctrl.
        const char32_t c = key >= Qt::Key_A && key <= Qt::Key_Z ? char32_t(U'a' + (key - Qt::Key_A)) : char32_t(key);
        screen().unichar(c, m & ~TerminalScreen::shift);
    } else if (!event->text().isEmpty()) {
        const QString text = event->text();
        // Text that is already one control byte is written as it is, with no further encoding.
        const bool control = text.size() == 1 && text[0].unicode() < 0x20;
        if (control) {
            send(text);
        } else {
            // Sent by code point, so a surrogate pair stays one character. Shift is left out as it
            // is already in the text: Shift+A arrives as "A".
            for (const char32_t c : text.toUcs4())
                screen().unichar(c, m & ~TerminalScreen::shift);
        }
    } else {
        // Keys without text, such as a modifier pressed alone, are left to the base class.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    scheduleFrame();
}

void TerminalSurface::inputMethodEvent(QInputMethodEvent* event)
{
    // Only finished text is sent; while an input method is still composing, the commit string is
    // empty.
    if (!event->commitString().isEmpty())
        send(event->commitString());
    event->accept();
}

// The row is the one under the point, but the column is the nearest edge between cells: 1.6 cells
// gives 2. So it can equal the number of columns, the edge after the last cell. The line is
// negative in the scroll-back.
TerminalSurface::Position TerminalSurface::positionAt(const QPointF& point) const
{
    const int row = std::clamp(int(point.y() / m_cellHeight), 0, screen().rows() - 1);
    const int column = std::clamp(int(std::lround(point.x() / m_cellWidth)), 0, screen().columns());
    return Position{row - m_scrollOffset, column};
}

bool TerminalSurface::reportsMouse(const QMouseEvent* event) const
{
    // Shift-drag selects even while a program has the mouse.
    return screen().mouseReporting() && !(event->modifiers() & Qt::ShiftModifier);
}

// The numbers the screen's mouseButton() is called with; 0 marks a button that isn't reported. The
// wheel uses 4 and 5.
int TerminalSurface::mouseButton(Qt::MouseButton button) const
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

void TerminalSurface::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (reportsMouse(event) && mouseButton(event->button())) {
        const Position at = positionAt(event->position());
        // The move goes first because mouseButton() takes no position. Adding the scroll offset
        // turns the line back into a shown row, and the column is held to the last cell, since
        // positionAt() may return the edge after it.
        screen().mouseMove(at.line + m_scrollOffset, std::min(at.column, screen().columns() - 1),
                            modifiersOf(event->modifiers()));
        screen().mouseButton(mouseButton(event->button()), true, modifiersOf(event->modifiers()));
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Both ends are equal until the mouse moves, so a plain click drops the old selection.
        m_anchor = m_head = positionAt(event->position());
        m_selecting = true;
        redrawAll();
    }
}

void TerminalSurface::mouseMoveEvent(QMouseEvent* event)
{
    // A selection once begun keeps the mouse until release, even if the program asks for mouse
    // events meanwhile.
    if (m_selecting) {
        m_head = positionAt(event->position());
        redrawAll();
        return;
    }
    if (reportsMouse(event)) {
        const Position at = positionAt(event->position());
        screen().mouseMove(at.line + m_scrollOffset, std::min(at.column, screen().columns() - 1),
                            modifiersOf(event->modifiers()));
    }
}

void TerminalSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        m_head = positionAt(event->position());
        // Offers the text for middle-click pasting on platforms that have a separate selection
        // clipboard. The ordinary clipboard is changed only by copy().
        if (QGuiApplication::clipboard()->supportsSelection() && hasSelection())
            QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
        redrawAll();
        return;
    }
    if (reportsMouse(event) && mouseButton(event->button()))
        screen().mouseButton(mouseButton(event->button()), false, modifiersOf(event->modifiers()));
}

// Qt sends the second press of a double click as this event alone; without it that press would be
// lost to the program and to selecting.
void TerminalSurface::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TerminalSurface::wheelEvent(QWheelEvent* event)
{
    // One notch of a usual wheel is 120, which gives 3 lines. Smaller movements than 40 round to 0
    // and do nothing.
    const int steps = event->angleDelta().y() / 40;
    if (steps == 0)
        return;
    if (screen().mouseReporting()) {
        for (int i = 0; i < std::abs(steps); ++i) {
            // A program that has the mouse gets one press per step, button 4 for up and 5 for
            // down, and the view itself doesn't scroll.
            screen().mouseButton(steps > 0 ? 4 : 5, true, modifiersOf(event->modifiers()));
        }
        return;
    }
    m_scrollOffset = std::clamp(m_scrollOffset + steps, 0, screen().scrollbackCount());
    redrawAll();
}

// Two equal ends are a click, not a selection.
bool TerminalSurface::hasSelection() const { return m_anchor && m_head && !(*m_anchor == *m_head); }

QString TerminalSurface::selectedText() const
{
    if (!hasSelection())
        return {};
    Position a = *m_anchor, b = *m_head;
    // Puts the ends in reading order, as a drag may have gone upwards or to the left.
    if (b.line < a.line || (b.line == a.line && b.column < a.column))
        std::swap(a, b);
    QStringList lines;
    for (int line = a.line; line <= b.line; ++line) {
        const int from = line == a.line ? a.column : 0;
        // -1 asks for the rest of the line, so the first and middle lines are taken to their end.
        const int to = line == b.line ? b.column : -1;
        lines << screen().text(line, from, to);
    }
    return lines.join(QLatin1Char('\n'));
}

// Reaches from the oldest scroll-back line, counted as a negative number, to the right edge of the
// last row.
void TerminalSurface::selectAll()
{
    m_anchor = Position{-screen().scrollbackCount(), 0};
    m_head = Position{screen().rows() - 1, screen().columns()};
    redrawAll();
}

void TerminalSurface::copy()
{
    // Without a selection the clipboard keeps what it holds.
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TerminalSurface::paste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    // Files go before text, as a clipboard with files often holds text for them too. Links that
    // aren't local files fall through to the text.
    if (!files.isEmpty())
        sendAsPaste(pathsText(files));
    else if (data->hasText() && !data->text().isEmpty())
        sendAsPaste(data->text());
}

void TerminalSurface::contextMenuEvent(QContextMenuEvent* event)
{
    // The tab may close while the menu is open (its shell ended): the menu is nobody's child
    // and runs no nested loop; it goes when closed or with the surface.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each item shows its chord, the way the app's menus do, though the terminal takes the keys.
    const auto withChord = [](const QString& label, const QString& chord) { return label + u'\t' + chord; };
    menu->addAction(withChord(UIText::l(QStringLiteral("コピー")), copyChordText()), this, &TerminalSurface::copy);
    menu->addAction(withChord(UIText::l(QStringLiteral("ペースト")), pasteChordText()), this, &TerminalSurface::paste);
    menu->addSeparator();
    menu->addAction(withChord(UIText::l(QStringLiteral("すべて選択")), selectAllChordText()), this, &TerminalSurface::selectAll);
    menu->addSeparator();
    menu->addAction(withChord(UIText::l(QStringLiteral("ターミナルから出る")), leaveChordText()), this,
                    [this] { QWidget::focusNextPrevChild(false); });
    // How the app's own keys reach it from here.
    menu->addAction(UIText::l(QStringLiteral("アプリのキーは Shift を足して（%@ → %@）"),
                              {KeyChord{QStringLiteral("k"), true}.shownText(), chordText(u'k')}))
        ->setEnabled(false);
    // Without a parent, nothing else would close the menu when the surface goes; closing also
    // deletes it.
    connect(this, &QObject::destroyed, menu, &QWidget::close);
    menu->popup(event->globalPos());
}

// Accepts each drag, whatever it holds; dropEvent() decides whether there is something to use. The
// copy action tells the source to keep its data.
void TerminalSurface::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TerminalSurface::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TerminalSurface::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    QString text;
    if (!files.isEmpty()) {
        text = pathsText(files);
    } else {
        const QString dropped = data->text();
        if (dropped.isEmpty()) {
            event->ignore();
            return;
        }
        text = dropped.contains(QLatin1Char('\n')) ? dropped : shellEscaped(dropped) + QLatin1Char(' ');
    }
    // Typing can go on at once after the drop, even if another widget had the keys.
    setFocus(Qt::OtherFocusReason);
    sendAsPaste(text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace wexly
