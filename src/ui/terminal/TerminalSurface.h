// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One terminal on screen: a program in a pseudo-terminal, its emulated screen drawn in runs of
// like cells with scroll-back, keys and the mouse passed on, a selection that survives new output,
// copy and paste (Ctrl+Shift+C and Ctrl+Shift+V; every other Ctrl chord goes to the program,
// before any menu's shortcut; the app's own Ctrl chords are typed with Shift added, as terminal
// emulators keep Ctrl+Shift for their commands, and Ctrl+Shift+Tab moves the focus out), drops
// of files and text turned into shell-quoted text, and a context menu. Repaints are merged to
// one per frame and skipped while the view is hidden; a frame draws only the rows that changed
// and moves the drawing of rows that scrolled.

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QRawFont>
#include <QtGui/QImage>
#include <QtGui/QKeySequence>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTimer;

namespace wexly {

class PtyProcess;
class TerminalScreen;
struct TerminalRun;

class TerminalSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;
    static constexpr int maxFrameMs = 100;
    // More output than this between two frames is a flood.
    static constexpr qsizetype floodBytes = 16 * 1024;
    // Under a flood output is fed in batches of up to this long or this much: a long feed copies
    // into the scroll-back only the lines it keeps.
    static constexpr int batchMs = 250;
    static constexpr qsizetype batchBytes = 8 << 20;

    explicit TerminalSurface(QWidget* parent = nullptr);
    ~TerminalSurface() override;

    // The screen with all output fed.
    TerminalScreen& screen() const;
    PtyProcess& process() const { return *m_process; }

    // Starts the program at the screen's current size.
    bool startProcess(const QString& program, const QStringList& arguments, const QStringList& environment,
                      const QString& workingDirectory);
    qint32 shellPid() const;
    // Terminates the program: the terminal closes and it gets SIGTERM.
    void terminate();
    // Bytes to the program as if typed.
    void send(const QString& text);
    // Text to the screen only.
    void feedScreen(const QByteArray& bytes);
    // The one way the app types: line breaks go as a bracketed paste when the program has it
    // on (answer true), otherwise as blanks.
    bool typeText(const QString& text);
    void sendAsPaste(const QString& text);
    void setColors(const QColor& background, const QColor& foreground);
    const QColor& background() const { return m_background; }
    const QColor& foreground() const { return m_foreground; }

    // The selection's text; empty without one.
    QString selectedText() const;
    bool hasSelection() const;
    void selectAll();
    void copy();
    void paste();

    // Run after every layout (a resize); the host starts the process there.
    std::function<void()> onLayout;
    std::function<void(std::optional<int>)> onProcessEnded;
    std::function<void(int code, const QByteArray& data)> onNotification;

    // The app's chord that a key typed here stands for: Ctrl+Shift with the letter of the app's
    // Ctrl chord (Ctrl+Shift+K is Ctrl+K). None for the terminal's own chords (copy, paste,
    // select all) and for digits and signs, whose shifted Ctrl chords the program reads
    // (Ctrl+_, Ctrl+@, Ctrl+!).
    static std::optional<QKeySequence> appChord(int key, Qt::KeyboardModifiers modifiers);
    // Ctrl+Shift+Tab: the focus goes back to the window's stop before the terminal.
    static bool leavesFocus(int key, Qt::KeyboardModifiers modifiers);
    // The chords the context menu shows.
    static QString copyChordText();
    static QString pasteChordText();
    static QString selectAllChordText();
    static QString leaveChordText();

    static QString shellEscaped(const QString& text);
    static QString pathsText(const QStringList& paths);
    // Pastes and drops keep tab, LF and CR of the controls, so the text cannot close the bracket.
    static QString cleanedForPaste(const QString& text);

    QSize cellSize() const;

    // The lines on screen now (scrolled back or not), top to bottom, joined by line feeds, the
    // blank rows under the last written one left out: what a screen reader reads.
    QString shownText() const;
    // Where the cursor is in shownText(), or -1 while it is not on screen.
    int shownCursorOffset() const;
    // The offset in shownText() of a row and column on screen, and the cell of an offset.
    int shownOffset(int row, int column) const;
    QPoint shownCell(int offset) const;
    int scrollOffset() const { return m_scrollOffset; }
    // Rows drawn afresh by the last paint (the others came from the previous frame's drawing).
    int rowsDrawnLastPaint() const { return m_rowsDrawn; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Position {
        int line = 0; // negative: scroll-back
        int column = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };
    // Gives terminals their accessible text (once for the application).
    static void installAccessible();
    // Runs the window's action or shortcut of `chord`; whether there was one.
    bool runAppChord(const QKeySequence& chord);
    void scheduleFrame();
    void feedUnfed() const;
    void updateGeometryOfScreen();
    Position positionAt(const QPointF& point) const;
    bool reportsMouse(const QMouseEvent* event) const;
    int mouseButton(Qt::MouseButton button) const;
    int modifiersOf(Qt::KeyboardModifiers modifiers) const;
    void drawRun(QPainter& painter, const TerminalRun& run, double left, double baseline);
    void drawRow(QPainter& painter, int row, const std::optional<Position>& from, const std::optional<Position>& to);
    // Folds the screen's row changes since the last look into those not yet drawn.
    void collectRowChanges();
    QRect rowsRect(int first, int end) const;
    QRectF cursorBox() const;
    // The whole screen is drawn again at the next paint (colours, size, selection, scrolling back).
    void redrawAll();
    const QFont& fontFor(quint8 attrs);
    const QRawFont& rawFontFor(quint8 attrs);

    std::unique_ptr<TerminalScreen> m_screen;
    PtyProcess* m_process = nullptr;
    QTimer* m_frame = nullptr;
    QFont m_font;
    double m_cellWidth = 7;
    double m_cellHeight = 14;
    double m_ascent = 11;
    QColor m_background;
    QColor m_foreground;
    int m_scrollOffset = 0; // lines scrolled back
    std::optional<Position> m_anchor;
    std::optional<Position> m_head;
    bool m_selecting = false;
    std::array<QFont, 32> m_runFonts;
    quint32 m_runFontsMade = 0;
    std::array<QRawFont, 4> m_rawFonts; // plain, bold, italic, both
    quint32 m_rawFontsMade = 0;
    double m_paintMs = 0; // how long the last frame took to draw
    qsizetype m_fedSinceFrame = 0;
    // Output of a flood not fed yet, and since when it waits.
    mutable QByteArray m_unfed;
    QElapsedTimer m_unfedSince;
    int m_floodMs = frameMs; // the frame interval the output's pace asks for
    // The screen's rows as last drawn, and a second picture the next frame is put together in.
    QImage m_drawn;
    QImage m_spare;
    QList<int> m_origins; // for each row, where its drawing is in m_drawn, or -1 to draw it
    bool m_redrawAll = true;
    bool m_drawnWhole = false; // the picture shows the scroll-back or a selection
    QRectF m_cursorDrawn;
    int m_rowsDrawn = 0;
};

} // namespace wexly
