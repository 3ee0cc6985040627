// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emulated screen of one terminal: program output is parsed by libvterm into cells with
// 256 or true colours, attributes and wide cells; lines that scroll off are kept (10,000 at
// most) in a compact form; operating-system commands (OSC) are taken out of the stream before
// the parser, whole across reads and cut at 4 KiB, and the notification codes handed on.
// Scrolled-off lines stay in libvterm's own cell form until they are read, and the rows that
// changed are recorded for the view, which redraws only those. Of a long stretch of plain lines
// fed at once, the lines that the stretch's own last 10,000 push out of the scroll-back are
// never copied into it.
// Keys, mouse and pastes are encoded by libvterm and come back through `onOutput`.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace wexly {

class TerminalScreen {
public:
    static constexpr int scrollbackLimit = 10'000;
    static constexpr qsizetype oscLimit = 4096;
    // The most bytes that go to libvterm in one write.
    static constexpr qsizetype writeLimit = 64 * 1024;
    // Wider or taller screens are clamped: a huge window must not make huge lines.
    static constexpr int maxColumns = 1000;
    static constexpr int maxRows = 500;
    // libvterm 0.1.4 writes past its line when a wide character meets a one-column screen.
    static constexpr int minColumns = 2;

    enum Attribute : quint8 {
        bold = 1,
        italic = 2,
        underline = 4,
        reverse = 8,
        strike = 16,
        faint = 32, // not drawn by libvterm 0.1; kept for our own end line
    };

    struct Cell {
        char32_t ch = 0; // 0 for the right half of a wide cell and for blanks never written
        quint32 fg = 0;  // 0xRRGGBB | 0x01000000 when set; 0 for the default colour
        quint32 bg = 0;
        quint8 attrs = 0;
        quint8 width = 1;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    using Line = QList<Cell>;

    enum class Key { enter, tab, backspace, escape, up, down, left, right, insert, del, home, end, pageUp, pageDown,
                     f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12 };
    enum Modifier : int { none = 0, shift = 1, alt = 2, ctrl = 4 };

    TerminalScreen(int rows, int columns);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen&) = delete;
    TerminalScreen& operator=(const TerminalScreen&) = delete;

    // Program output, any bytes.
    void feed(const char* bytes, qsizetype size);
    void feed(const QByteArray& bytes) { feed(bytes.constData(), bytes.size()); }
    void resize(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    // Lines above the screen, the oldest first.
    int scrollbackCount() const;
    // Line `index`: negative indices reach into the scroll-back (-1 the newest kept line).
    Line line(int index) const;
    // The text of the line from column `from` up to `to` (exclusive), wide cells once.
    QString text(int index, int from = 0, int to = -1) const;

    // Read from the emulator's state, inside the screen.
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return m_cursorVisible; }
    bool altScreen() const { return m_altScreen; }
    // Whether the program asked for mouse reports.
    bool mouseReporting() const { return m_mouseMode != 0; }
    // Whether anything changed since the last take (a repaint is due).
    bool takeDamage();
    // Where each row's content was at the last take of rows: its row then, or -1 when the row
    // has changed and must be drawn again. Taking starts the next record.
    QList<int> takeRowOrigins();

    // A character typed with its modifiers. With Ctrl it goes out as xterm sends it (the control
    // byte where one exists, else the character itself), unless the program asked for the
    // extended keyboard protocol, which gets the CSI u form.
    void unichar(char32_t c, int modifiers = none);
    // Whether the program switched on modifyOtherKeys or pushed keyboard enhancement flags.
    bool extendedKeys() const { return m_modifyOtherKeys > 0 || (!m_keyFlags.isEmpty() && m_keyFlags.last() > 0); }
    void key(Key key, int modifiers = none);
    // Whether the program has bracketed paste on.
    bool bracketedPaste();
    // Sends text as one paste: inside the bracket marks when the program has that mode on.
    // Whether it was bracketed.
    bool paste(const QString& text);
    void mouseMove(int row, int column, int modifiers = none);
    void mouseButton(int button, bool pressed, int modifiers = none);

    // Bytes the terminal sends to the program (keys, pastes, answers to queries).
    std::function<void(const char*, size_t)> onOutput;
    // OSC 9 and 777, with the data after the code and its semicolon.
    std::function<void(int code, const QByteArray& data)> onNotification;

private:
    struct Impl;
    friend struct Impl;
    // Output that ends on a character's end.
    void feedWhole(const char* bytes, qsizetype size);
    void scan(const char* bytes, qsizetype size);
    // Where a stretch of nothing but text, tabs, line ends and colour sequences begins that runs
    // to the end of bytes; -1 when something in them leaves the scanner unsure of its state.
    qsizetype plainTail(const char* bytes, qsizetype size) const;
    void forward(const char* bytes, qsizetype size);
    void dispatchOSC();
    void noteText(const char* text, qsizetype size);
    void repeat(QByteArrayView sequence);
    void noteKeyboardMode(QByteArrayView sequence);
    void noteMargins(QByteArrayView sequence);

    std::unique_ptr<Impl> m_impl;
    int m_rows;
    int m_columns;
    QList<int> m_origins; // see takeRowOrigins
    bool m_cursorVisible = true;
    bool m_altScreen = false;
    int m_mouseMode = 0;
    int m_modifyOtherKeys = 0;
    QList<int> m_keyFlags; // the keyboard enhancement flags pushed, the current last
    bool m_damaged = true;
    // The scrolling region is the whole screen and no left and right margins can be set: every
    // line feed at the bottom row pushes the top line into the scroll-back.
    bool m_wholeRegion = true;
    bool m_marginMode = false;

    // The scanner: outside, inside an escape, inside a control sequence, inside an OSC,
    // after ESC inside one.
    enum class Scan { text, escape, csi, osc, oscEscape };
    static constexpr qsizetype csiLimit = 256;
    static constexpr qsizetype maxArguments = 16;
    Scan m_scan = Scan::text;
    QByteArray m_escape;      // an escape begun in an earlier chunk, or set aside
    QByteArray m_csi;         // a control sequence begun in an earlier chunk
    QByteArray m_lastGraphic; // the last character printed, for a repeat
    QByteArray m_partial;     // the start of a character the last feed ended inside
    QByteArray m_osc;
    bool m_oscTruncated = false;
    bool m_escapePending = false;
};

} // namespace wexly
