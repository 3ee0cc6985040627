// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"

#include <vterm.h>

#include <QtCore/QString>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace wexly {

namespace {

constexpr quint32 colourSet = 0x01000000;

int clampedRows(int rows) { return std::clamp(rows, 1, TerminalScreen::maxRows); }
int clampedColumns(int columns) { return std::clamp(columns, TerminalScreen::minColumns, TerminalScreen::maxColumns); }

quint8 attributesOf(const VTermScreenCell& cell)
{
    quint8 a = 0;
    if (cell.attrs.bold)
        a |= TerminalScreen::bold;
    if (cell.attrs.italic)
        a |= TerminalScreen::italic;
    if (cell.attrs.underline)
        a |= TerminalScreen::underline;
    if (cell.attrs.reverse)
        a |= TerminalScreen::reverse;
    if (cell.attrs.strike)
        a |= TerminalScreen::strike;
    return a;
}

} // namespace

struct TerminalScreen::Impl {
    TerminalScreen* owner = nullptr;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    // The same without the scroll-back, for lines that are pushed out of it again before the
    // feed ends.
    VTermScreenCallbacks unkept{};
    bool capturing = false;
    bool captured = false;

    quint32 colour(VTermColor c, bool foreground) const
    {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
            return 0;
        vterm_screen_convert_color_to_rgb(screen, &c);
        return colourSet | (quint32(c.rgb.red) << 16) | (quint32(c.rgb.green) << 8) | quint32(c.rgb.blue);
    }

    Cell cellOf(const VTermScreenCell& c) const
    {
        Cell out;
        out.ch = c.chars[0];
        out.fg = colour(c.fg, true);
        out.bg = colour(c.bg, false);
        out.attrs = attributesOf(c);
        out.width = quint8(std::clamp<int>(c.width, 1, 2));
        return out;
    }

    // A scrolled-off cell as libvterm gave it: colours and attributes are converted only when
    // the line is read (drawn or copied), not for every line that scrolls by.
    struct KeptCell {
        uint32_t ch; // (uint32_t)-1 for the right half of a wide cell
        VTermColor fg;
        VTermColor bg;
        VTermScreenCellAttrs attrs;
    };
    // A line's cells in storage that is reused, never cleared: a slot taken again for a
    // pushed line is written over as it is, without setting its cells first.
    class KeptLine {
    public:
        size_t size() const { return m_size; }
        const KeptCell& operator[](size_t i) const { return m_cells[i]; }
        KeptCell* take(size_t size)
        {
            if (size > m_capacity) {
                m_cells.reset(new KeptCell[size]);
                m_capacity = size;
            }
            m_size = size;
            return m_cells.get();
        }

    private:
        std::unique_ptr<KeptCell[]> m_cells;
        size_t m_size = 0;
        size_t m_capacity = 0;
    };
    // The scroll-back as a ring of lines whose storage is reused once it is full.
    std::vector<KeptLine> kept;
    size_t first = 0; // the oldest line's slot
    size_t count = 0;

    const KeptLine& keptLine(size_t age) const { return kept[(first + age) % kept.size()]; }

    KeptLine& pushSlot()
    {
        if (count < size_t(scrollbackLimit)) {
            if (kept.size() < size_t(scrollbackLimit))
                kept.emplace_back();
            return kept[(first + count++) % kept.size()];
        }
        KeptLine& oldest = kept[first];
        first = (first + 1) % kept.size();
        return oldest;
    }

    // `like` is a cell already converted from the same colours, or none.
    Cell cellOf(const KeptCell& c, bool wide, const Cell* like) const
    {
        Cell out;
        out.ch = c.ch == uint32_t(-1) ? 0 : c.ch;
        out.fg = like ? like->fg : colour(c.fg, true);
        out.bg = like ? like->bg : colour(c.bg, false);
        VTermScreenCell probe{};
        probe.attrs = c.attrs;
        out.attrs = attributesOf(probe);
        out.width = wide ? 2 : 1;
        return out;
    }

    void changed(int from, int to)
    {
        auto& origins = owner->m_origins;
        for (int row = std::max(from, 0); row < std::min<int>(to, int(origins.size())); ++row)
            origins[row] = -1;
        owner->m_damaged = true;
    }

    static int damage(VTermRect rect, void* user)
    {
        static_cast<Impl*>(user)->changed(rect.start_row, rect.end_row);
        return 1;
    }
    static int moverect(VTermRect dest, VTermRect src, void* user)
    {
        auto* impl = static_cast<Impl*>(user);
        auto* o = impl->owner;
        // Whole rows that moved keep their drawing, which the view moves with them.
        if (dest.start_col != 0 || dest.end_col < o->m_columns) {
            impl->changed(dest.start_row, dest.end_row);
            return 1;
        }
        const QList<int> before = o->m_origins;
        const int height = std::min(dest.end_row - dest.start_row, src.end_row - src.start_row);
        for (int i = 0; i < height; ++i) {
            const int to = dest.start_row + i;
            const int from = src.start_row + i;
            if (to >= 0 && to < before.size() && from >= 0 && from < before.size())
                o->m_origins[to] = before[from];
        }
        o->m_damaged = true;
        return 1;
    }
    static int movecursor(VTermPos, VTermPos, int visible, void* user)
    {
        auto* o = static_cast<Impl*>(user)->owner;
        o->m_cursorVisible = visible != 0;
        o->m_damaged = true;
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* value, void* user)
    {
        auto* impl = static_cast<Impl*>(user);
        auto* o = impl->owner;
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE:
            o->m_cursorVisible = value->boolean != 0;
            break;
        case VTERM_PROP_ALTSCREEN:
            o->m_altScreen = value->boolean != 0;
            impl->changed(0, o->m_rows);
            break;
        case VTERM_PROP_MOUSE:
            o->m_mouseMode = value->number;
            break;
        case VTERM_PROP_REVERSE:
            impl->changed(0, o->m_rows);
            break;
        default:
            break;
        }
        o->m_damaged = true;
        return 1;
    }
    static int pushline(int cols, const VTermScreenCell* cells, void* user)
    {
        auto* impl = static_cast<Impl*>(user);
        int used = cols;
        while (used > 0 && cells[used - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg))
            --used;
        KeptCell* out = impl->pushSlot().take(size_t(used));
        for (const VTermScreenCell* c = cells; c != cells + used; ++c, ++out) {
            out->ch = c->chars[0];
            out->fg = c->fg;
            out->bg = c->bg;
            out->attrs = c->attrs;
        }
        return 1;
    }
    static int popline(int cols, VTermScreenCell* cells, void* user)
    {
        auto* impl = static_cast<Impl*>(user);
        if (impl->count == 0)
            return 0;
        const KeptLine& line = impl->keptLine(--impl->count);
        VTermColor fg, bg;
        vterm_state_get_default_colors(vterm_obtain_state(impl->vt), &fg, &bg);
        for (int i = 0; i < cols; ++i) {
            VTermScreenCell& c = cells[i];
            c = VTermScreenCell{};
            c.width = 1;
            c.fg = fg;
            c.bg = bg;
            if (size_t(i) < line.size()) {
                const KeptCell& s = line[size_t(i)];
                c.chars[0] = s.ch;
                c.attrs = s.attrs;
                c.fg = s.fg;
                c.bg = s.bg;
                if (size_t(i) + 1 < line.size() && line[size_t(i) + 1].ch == uint32_t(-1))
                    c.width = 2;
            }
            // A line kept at another width must not hand libvterm a wide cell cut at the
            // right edge or a right half without its left: 0.1.4 writes past the row later.
            if (c.width == 2 && i + 1 >= cols) {
                c.chars[0] = 0;
                c.width = 1;
            }
            if (c.chars[0] == uint32_t(-1) && (i == 0 || cells[i - 1].width != 2))
                c.chars[0] = 0;
        }
        return 1;
    }
    static void output(const char* bytes, size_t len, void* user)
    {
        auto* impl = static_cast<Impl*>(user);
        if (impl->capturing)
            impl->captured = true;
        if (impl->owner->onOutput)
            impl->owner->onOutput(bytes, len);
    }
};

TerminalScreen::TerminalScreen(int rows, int columns)
    : m_impl(std::make_unique<Impl>()), m_rows(clampedRows(rows)), m_columns(clampedColumns(columns))
{
    m_impl->owner = this;
    m_origins = QList<int>(m_rows, -1);
    m_impl->vt = vterm_new(m_rows, m_columns);
    vterm_set_utf8(m_impl->vt, 1);
    vterm_output_set_callback(m_impl->vt, &Impl::output, m_impl.get());
    m_impl->screen = vterm_obtain_screen(m_impl->vt);
    m_impl->callbacks.damage = &Impl::damage;
    m_impl->callbacks.moverect = &Impl::moverect;
    m_impl->callbacks.movecursor = &Impl::movecursor;
    m_impl->callbacks.settermprop = &Impl::settermprop;
    m_impl->callbacks.sb_pushline = &Impl::pushline;
    m_impl->callbacks.sb_popline = &Impl::popline;
    m_impl->unkept = m_impl->callbacks;
    m_impl->unkept.sb_pushline = nullptr;
    vterm_screen_set_callbacks(m_impl->screen, &m_impl->callbacks, m_impl.get());
    vterm_screen_set_damage_merge(m_impl->screen, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(m_impl->screen, 1);
    vterm_screen_reset(m_impl->screen, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(m_impl->vt); }

void TerminalScreen::forward(const char* bytes, qsizetype size)
{
    // An escape reaches libvterm together with what follows it: libvterm 0.1.4 overruns its
    // buffer when an escape sequence is cut across two writes.
    if (m_escapePending) {
        m_escapePending = false;
        if (size == 0) {
            m_escape.clear();
            return;
        }
        QByteArray joined = std::exchange(m_escape, QByteArray());
        joined.append(bytes, size);
        vterm_input_write(m_impl->vt, joined.constData(), size_t(joined.size()));
        return;
    }
    if (size > 0)
        vterm_input_write(m_impl->vt, bytes, size_t(size));
}

void TerminalScreen::dispatchOSC()
{
    if (m_oscTruncated && m_osc.isEmpty())
        return; // a device-control string
    // "9;body" or "777;notify;title;body"; other codes (titles, colours) are not ours to act on.
    const qsizetype semicolon = m_osc.indexOf(';');
    if (semicolon > 0 && onNotification) {
        bool ok = false;
        const int code = m_osc.left(semicolon).toInt(&ok);
        if (ok && (code == 9 || code == 777))
            onNotification(code, m_osc.mid(semicolon + 1));
    }
    m_osc.clear();
}

void TerminalScreen::noteText(const char* text, qsizetype size)
{
    // The last graphic character of a stretch of plain text, for a later repeat; controls
    // leave the one before them in place.
    qsizetype at = size - 1;
    while (at >= 0 && (uchar(text[at]) < 0x20 || uchar(text[at]) == 0x7f))
        --at;
    if (at < 0)
        return;
    qsizetype lead = at;
    while (lead > 0 && at - lead < 3 && (uchar(text[lead]) & 0xc0) == 0x80)
        --lead;
    const uchar first = uchar(text[lead]);
    const qsizetype length = first < 0x80 ? 1 : (first & 0xe0) == 0xc0 ? 2 : (first & 0xf0) == 0xe0 ? 3
                                             : (first & 0xf8) == 0xf0 ? 4 : 0;
    // Half a character (cut across reads) or broken bytes: nothing to repeat.
    if (length == 0 || lead + length != at + 1)
        m_lastGraphic.clear();
    else
        m_lastGraphic = QByteArray(text + lead, length);
}

void TerminalScreen::repeat(QByteArrayView sequence)
{
    // REP never reaches libvterm: 0.1.4 loops for ever when nothing printable came before it
    // (or a character of no width did). It is the last character printed again, at most up to
    // the end of the line, as libvterm would; controls inside the sequence still act.
    QByteArray controls;
    int count = 0;
    bool inFirst = true;
    for (qsizetype i = 2; i + 1 < sequence.size(); ++i) {
        const uchar b = uchar(sequence[i]);
        if (b < 0x20)
            controls.append(char(b));
        else if (inFirst && b >= '0' && b <= '9')
            count = std::min(count * 10 + (b - '0'), 65535);
        else
            inFirst = false;
    }
    if (!controls.isEmpty())
        vterm_input_write(m_impl->vt, controls.constData(), size_t(controls.size()));
    if (m_lastGraphic.isEmpty())
        return;
    count = std::max(count, 1);
    VTermState* state = vterm_obtain_state(m_impl->vt);
    VTermPos before, after;
    vterm_state_get_cursorpos(state, &before);
    vterm_input_write(m_impl->vt, m_lastGraphic.constData(), size_t(m_lastGraphic.size()));
    vterm_state_get_cursorpos(state, &after);
    const int step = after.row == before.row ? after.col - before.col : 0;
    if (step <= 0 || count <= 1)
        return;
    const int more = std::min(count - 1, (m_columns - after.col) / step);
    if (more > 0)
        vterm_input_write(m_impl->vt, m_lastGraphic.repeated(more).constData(), size_t(m_lastGraphic.size()) * size_t(more));
}

namespace {

// The bytes of a UTF-8 sequence its first byte starts, 0 for any other byte.
int sequenceLength(uchar lead)
{
    return lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
}

bool continues(char byte) { return (uchar(byte) & 0xc0) == 0x80; }

// How many bytes at the end of `bytes` begin a character that needs more.
qsizetype unfinishedTail(const char* bytes, qsizetype size)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const char b = bytes[size - back];
        if (continues(b))
            continue;
        return sequenceLength(uchar(b)) > back ? back : 0;
    }
    return 0;
}

} // namespace

void TerminalScreen::feed(const char* bytes, qsizetype size)
{
    // A read can end inside a character, and libvterm loses one whose bytes come in two
    // writes: the start of it waits for the next feed.
    qsizetype at = 0;
    if (!m_partial.isEmpty()) {
        const qsizetype needed = sequenceLength(uchar(m_partial.front()));
        while (m_partial.size() < needed && at < size && continues(bytes[at]))
            m_partial.append(bytes[at++]);
        if (m_partial.size() < needed && at == size)
            return;
        const QByteArray held = std::exchange(m_partial, {});
        feedWhole(held.constData(), held.size());
    }
    const qsizetype held = unfinishedTail(bytes + at, size - at);
    if (size - at - held > 0)
        feedWhole(bytes + at, size - at - held);
    m_partial = QByteArray(bytes + size - held, held);
}

void TerminalScreen::feedWhole(const char* bytes, qsizetype size)
{
    // A line pushed into the scroll-back is copied cell by cell; one that more than a whole
    // scroll-back of later lines pushes out again need not be. In a stretch of plain lines from
    // the whole-screen region of the main screen, each line feed past the screen's height pushes
    // one line, so the lines before the last (limit + rows) line feeds are fed unkept.
    const qsizetype needed = qsizetype(scrollbackLimit) + m_rows;
    const qsizetype tail = size > 2 * needed ? plainTail(bytes, size) : -1;
    // libvterm 0.1.4 takes stack in proportion to the rest of a write at every stretch of text:
    // a long feed goes in in pieces, which the scanner joins where they cut a sequence.
    // A piece ends after an ASCII byte where it can: libvterm loses a character cut across two
    // writes.
    const auto scanPieces = [this](const char* from, qsizetype length) {
        for (qsizetype at = 0; at < length;) {
            qsizetype end = std::min(at + writeLimit, length);
            if (end < length) {
                qsizetype cut = end;
                while (cut > at && uchar(from[cut - 1]) >= 0x80)
                    --cut;
                end = cut > at ? cut : end;
            }
            scan(from + at, end - at);
            at = end;
        }
    };
    if (tail < 0) {
        scanPieces(bytes, size);
        return;
    }
    qsizetype from = size;
    for (qsizetype feeds = 0; feeds < needed && from > tail; ++feeds) {
        const void* at = memrchr(bytes + tail, '\n', size_t(from - tail));
        if (!at) {
            from = tail;
            break;
        }
        from = static_cast<const char*>(at) - bytes;
    }
    scanPieces(bytes, tail);
    if (from > tail && m_wholeRegion && !m_marginMode && !m_altScreen && m_scan == Scan::text && !m_escapePending) {
        vterm_screen_set_callbacks(m_impl->screen, &m_impl->unkept, m_impl.get());
        scanPieces(bytes + tail, from - tail);
        vterm_screen_set_callbacks(m_impl->screen, &m_impl->callbacks, m_impl.get());
        scanPieces(bytes + from, size - from);
    } else {
        scanPieces(bytes + tail, size - tail);
    }
}

qsizetype TerminalScreen::plainTail(const char* bytes, qsizetype size) const
{
    if (m_scan != Scan::text || m_escapePending)
        return -1;
    qsizetype tail = 0;
    for (qsizetype i = 0; i < size;) {
        const uchar c = uchar(bytes[i]);
        if ((c >= 0x20 && c != 0x7f && c != 0xc2) || c == '\n' || c == '\r' || c == '\t') {
            ++i;
            continue;
        }
        if (c == 0xc2) {
            // U+0080 to U+009F are C1 controls.
            i += 1 + (i + 1 < size && uchar(bytes[i + 1]) < 0xa0);
            tail = i;
            continue;
        }
        if (c != 0x1b) {
            tail = ++i;
            continue;
        }
        if (i + 1 >= size)
            return size;
        const uchar next = uchar(bytes[i + 1]);
        if (next == '[') {
            qsizetype at = i + 2;
            while (at < size && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';' || bytes[at] == ':'))
                ++at;
            if (at < size && bytes[at] == 'm') {
                i = at + 1;
                continue;
            }
            // Another control sequence: past its final byte. One cut short by an escape or a
            // cancel leaves the scanner's state to its own reading.
            for (; at < size; ++at) {
                const uchar b = uchar(bytes[at]);
                if (b == 0x1b || b == 0x18 || b == 0x1a)
                    return -1;
                if (b >= 0x40 && b <= 0x7e)
                    break;
            }
            tail = i = std::min(at + 1, size);
            continue;
        }
        // An escape of intermediate bytes and a final one; strings and anything else are left
        // to the scanner.
        qsizetype at = i + 1;
        while (at < size && uchar(bytes[at]) >= 0x20 && uchar(bytes[at]) <= 0x2f)
            ++at;
        if (at < size && (uchar(bytes[at]) < 0x30 || uchar(bytes[at]) > 0x7e || bytes[at] == ']' || bytes[at] == 'P' ||
                          bytes[at] == '_' || bytes[at] == '^' || bytes[at] == 'X'))
            return -1;
        tail = i = std::min(at + 1, size);
    }
    return tail;
}

void TerminalScreen::scan(const char* bytes, qsizetype size)
{
    // OSC strings never reach libvterm: its parser keeps a whole string in memory however long
    // it grows and loses one cut across two writes. Nor does a repeat (see repeat). Everything
    // else goes in as few writes as the strings allow.
    qsizetype runStart = 0;  // the first byte not yet written, in text
    qsizetype escapeAt = -1; // the escape being read, when it is in this chunk's run
    qsizetype csiAt = -1;    // the control sequence being read, when it began in this chunk
    for (qsizetype i = 0; i < size; ++i) {
        const char b = bytes[i];
        switch (m_scan) {
        case Scan::text: {
            // Plain text runs to the next escape.
            const void* next = b == '\x1b' ? bytes + i : std::memchr(bytes + i, '\x1b', size_t(size - i));
            const qsizetype stop = next ? static_cast<const char*>(next) - bytes : size;
            noteText(bytes + i, stop - i);
            if (!next) {
                i = size;
                continue;
            }
            i = stop;
            m_scan = Scan::escape;
            escapeAt = i;
            break;
        }
        case Scan::escape: {
            // libvterm's reading of an escape: intermediate bytes collect, `[` opens a control
            // sequence whatever came between, a control acts at once and the escape goes on,
            // bytes past ASCII are passed over, another ESC starts afresh.
            const uchar c = uchar(b);
            // The escape so far is kept aside (not in this chunk's run) from here on.
            const auto setAside = [&] {
                if (escapeAt >= 0) {
                    forward(bytes + runStart, escapeAt - runStart);
                    m_escape = QByteArray(bytes + escapeAt, i - escapeAt);
                    escapeAt = -1;
                }
            };
            if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
                // Device control and the other string commands are dropped like OSC: none is
                // ours to answer, and libvterm 0.1.4 overruns its buffer on some of them.
                setAside();
                m_escape.clear();
                m_scan = Scan::osc;
                m_osc.clear();
                m_oscTruncated = b != ']';
                runStart = i + 1;
            } else if (b == '[') {
                // A control sequence stays in the run unless it is a repeat; one that began in
                // an earlier chunk, or after intermediate bytes, is held until its end.
                m_scan = Scan::csi;
                if (escapeAt >= 0 && escapeAt == i - 1) {
                    csiAt = escapeAt;
                } else {
                    setAside();
                    csiAt = -1;
                    m_csi = "\x1b[";
                    runStart = i + 1;
                }
                m_escape.clear();
                escapeAt = -1;
            } else if (b == '\x1b') {
                // A new escape cancels this one, which libvterm is never left holding at the
                // end of a write.
                setAside();
                m_escape.clear();
                runStart = i;
                escapeAt = i;
            } else if (b == '\x18' || b == '\x1a') {
                setAside();
                m_escape.clear();
                m_scan = Scan::text;
                runStart = i + 1;
            } else if (c < 0x20 || c >= 0x7f) {
                // A control goes in ahead of the escape; anything else here libvterm ignores.
                setAside();
                if (c < 0x20)
                    forward(bytes + i, 1);
                runStart = i + 1;
            } else if (c <= 0x2f) {
                if (escapeAt < 0) {
                    m_escape.append(b);
                    runStart = i + 1;
                }
            } else {
                // The final byte: an escape kept aside goes in with what follows it.
                if (escapeAt < 0) {
                    m_escapePending = true;
                    runStart = i;
                }
                escapeAt = -1;
                m_scan = Scan::text;
            }
            break;
        }
        case Scan::csi: {
            const uchar c = uchar(b);
            const bool final = c >= 0x40 && c <= 0x7e;
            const bool cancel = c == 0x18 || c == 0x1a || c == 0x1b;
            if (!final && !cancel) {
                if (csiAt < 0) {
                    if (m_csi.size() < csiLimit)
                        m_csi.append(b);
                    runStart = i + 1;
                }
                break;
            }
            m_scan = Scan::text;
            const bool held = csiAt < 0;
            if (held && final)
                m_csi.append(b);
            const QByteArrayView sequence = held ? QByteArrayView(m_csi)
                                                 : QByteArrayView(bytes + csiAt, i + (final ? 1 : 0) - csiAt);
            if (final) {
                noteKeyboardMode(sequence);
                noteMargins(sequence);
            }
            // With a leader or an intermediate byte the final `b` means nothing to libvterm.
            bool isRepeat = b == 'b';
            qsizetype separators = 0;
            for (qsizetype k = 2; k + 1 < sequence.size(); ++k) {
                const uchar p = uchar(sequence[k]);
                separators += p == ';' || p == ':';
                isRepeat = isRepeat && !(p >= 0x20 && p <= 0x2f) && !(k == 2 && p >= 0x3c && p <= 0x3f);
            }
            // A cancelled sequence goes nowhere, so libvterm is never left inside one at the end
            // of a write; nor does one of more arguments than libvterm 0.1.4 keeps (16: past them
            // it writes over its own memory). Only the controls in such a sequence act.
            if (cancel || separators >= maxArguments) {
                if (!held)
                    forward(bytes + runStart, csiAt - runStart);
                QByteArray controls;
                for (const char k : sequence.sliced(2))
                    if (uchar(k) < 0x20)
                        controls.append(k);
                forward(controls.constData(), controls.size());
                runStart = c == 0x1b ? i : i + 1;
            } else if (isRepeat) {
                if (!held)
                    forward(bytes + runStart, csiAt - runStart);
                repeat(sequence);
                runStart = i + 1;
            } else if (held) {
                forward(m_csi.constData(), m_csi.size());
                runStart = i + 1;
            }
            m_csi.clear();
            csiAt = -1;
            if (c == 0x1b) {
                --i; // a new escape
                continue;
            }
            break;
        }
        case Scan::osc:
            if (b == '\a') {
                dispatchOSC();
                m_scan = Scan::text;
            } else if (b == '\x1b') {
                m_scan = Scan::oscEscape;
            } else if (b == '\x18' || b == '\x1a') {
                m_osc.clear();
                m_scan = Scan::text;
            } else if (!m_oscTruncated && m_osc.size() < oscLimit) {
                m_osc.append(b);
            } else {
                m_oscTruncated = true;
            }
            runStart = i + 1;
            break;
        case Scan::oscEscape:
            if (b == '\\') {
                dispatchOSC();
                m_scan = Scan::text;
                runStart = i + 1;
            } else {
                // A new escape cut the string short: it is dropped.
                m_osc.clear();
                m_scan = Scan::escape;
                m_escape = "\x1b";
                escapeAt = -1;
                --i;
                continue;
            }
            break;
        }
    }
    if (m_scan == Scan::text) {
        forward(bytes + runStart, size - runStart);
    } else if (m_scan == Scan::escape && escapeAt >= 0) {
        // The escape waits for the rest of it.
        forward(bytes + runStart, escapeAt - runStart);
        m_escape = QByteArray(bytes + escapeAt, size - escapeAt);
    } else if (m_scan == Scan::csi && csiAt >= 0) {
        // The sequence goes on in the next chunk: it is held until its end.
        forward(bytes + runStart, csiAt - runStart);
        m_csi = QByteArray(bytes + csiAt, std::min<qsizetype>(size - csiAt, csiLimit));
    }
    vterm_screen_flush_damage(m_impl->screen);
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = clampedRows(rows);
    columns = clampedColumns(columns);
    if (rows == m_rows && columns == m_columns)
        return;
    const bool fewerRows = rows < m_rows;
    m_rows = rows;
    m_columns = columns;
    vterm_set_size(m_impl->vt, rows, columns);
    if (fewerRows) {
        // libvterm 0.1.4 keeps a scrolling region past the new bottom and later scrolls rows that
        // are gone: the region goes back to the whole screen (as xterm does) and the cursor stays.
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(m_impl->vt), &cursor);
        const QByteArray reset = "\x1b[r\x1b[" + QByteArray::number(std::clamp(cursor.row, 0, rows - 1) + 1) + ';' +
                                 QByteArray::number(std::clamp(cursor.col, 0, columns - 1) + 1) + 'H';
        vterm_input_write(m_impl->vt, reset.constData(), size_t(reset.size()));
        m_wholeRegion = true;
    }
    vterm_screen_flush_damage(m_impl->screen);
    m_origins = QList<int>(m_rows, -1);
    m_damaged = true;
}

TerminalScreen::Line TerminalScreen::line(int index) const
{
    if (index < 0) {
        const int at = int(m_impl->count) + index;
        if (at < 0)
            return {};
        const Impl::KeptLine& kept = m_impl->keptLine(size_t(at));
        Line out(m_columns);
        const int used = std::min(int(kept.size()), m_columns);
        for (int col = 0; col < used; ++col) {
            const bool wide = size_t(col) + 1 < kept.size() && kept[size_t(col) + 1].ch == uint32_t(-1);
            // Equal bytes are equal colours: a stretch of like cells converts its colours once.
            const bool like = col > 0 &&
                              std::memcmp(&kept[size_t(col)].fg, &kept[size_t(col) - 1].fg, sizeof(VTermColor)) == 0 &&
                              std::memcmp(&kept[size_t(col)].bg, &kept[size_t(col) - 1].bg, sizeof(VTermColor)) == 0;
            out[col] = m_impl->cellOf(kept[size_t(col)], wide, like ? &out[col - 1] : nullptr);
        }
        return out;
    }
    Line out;
    if (index >= m_rows)
        return out;
    out.resize(m_columns);
    VTermScreenCell cell;
    for (int col = 0; col < m_columns; ++col) {
        if (!vterm_screen_get_cell(m_impl->screen, VTermPos{index, col}, &cell))
            continue;
        out[col] = m_impl->cellOf(cell);
        // The right half of a wide cell comes back as a cell of its own.
        if (cell.chars[0] == uint32_t(-1))
            out[col].ch = 0;
    }
    return out;
}

QString TerminalScreen::text(int index, int from, int to) const
{
    const Line cells = line(index);
    const int end = to < 0 ? int(cells.size()) : std::min(to, int(cells.size()));
    QString out;
    int lastUsed = -1;
    for (int col = std::max(0, from); col < end; ++col) {
        const char32_t ch = cells[col].ch;
        if (ch == 0) {
            // A wide cell's right half adds nothing; a blank is a space (trailing ones cut below).
            if (col > 0 && cells[col - 1].width == 2)
                continue;
            out += QLatin1Char(' ');
            continue;
        }
        out += QString::fromUcs4(&ch, 1);
        lastUsed = int(out.size());
    }
    out.truncate(std::max(lastUsed, 0));
    return out;
}

int TerminalScreen::cursorRow() const
{
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_impl->vt), &cursor);
    return std::clamp(cursor.row, 0, m_rows - 1);
}

int TerminalScreen::cursorColumn() const
{
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_impl->vt), &cursor);
    return std::clamp(cursor.col, 0, m_columns - 1);
}

int TerminalScreen::scrollbackCount() const { return int(m_impl->count); }

QList<int> TerminalScreen::takeRowOrigins()
{
    QList<int> origins = m_origins;
    for (int row = 0; row < m_origins.size(); ++row)
        m_origins[row] = row;
    return origins;
}

bool TerminalScreen::takeDamage()
{
    const bool was = m_damaged;
    m_damaged = false;
    return was;
}

namespace {

// What xterm sends for Ctrl and a character: the X rule (`@` to `~` and space to their low five
// bits, 2 to 8 and `/` along the control row) and xterm's DEL for `?`; none for the rest,
// which go out as themselves.
std::optional<char> xtermControl(char32_t c)
{
    if ((c >= U'@' && c <= U'~') || c == U' ')
        return char(c & 0x1f);
    if (c == U'2')
        return '\0';
    if (c >= U'3' && c <= U'7')
        return char(0x1b + (c - U'3'));
    if (c == U'8' || c == U'?')
        return '\x7f';
    if (c == U'/')
        return '\x1f';
    return std::nullopt;
}

// The number after a leader byte, as in "\x1b[>4;2m" (0 when there is none).
int argumentAt(QByteArrayView sequence, qsizetype at)
{
    int value = 0;
    while (at < sequence.size() && sequence[at] >= '0' && sequence[at] <= '9' && value < 1000000)
        value = value * 10 + (sequence[at++] - '0');
    return value;
}

} // namespace

void TerminalScreen::unichar(char32_t c, int modifiers)
{
    if (!(modifiers & ctrl) || extendedKeys()) {
        vterm_keyboard_unichar(m_impl->vt, c, VTermModifier(modifiers));
        return;
    }
    QByteArray bytes = (modifiers & alt) ? QByteArray("\x1b") : QByteArray();
    if (const std::optional<char> control = xtermControl(c))
        bytes.append(*control);
    else
        bytes.append(QString::fromUcs4(&c, 1).toUtf8());
    if (onOutput)
        onOutput(bytes.constData(), size_t(bytes.size()));
}

// DECSTBM ("CSI t ; b r") and the left and right margin mode ("CSI ? 69 h"). Only "CSI r"
// gives the whole screen back for certain.
void TerminalScreen::noteMargins(QByteArrayView sequence)
{
    const char final = sequence.back();
    if (final == 'r' && sequence.size() >= 3) {
        const QByteArrayView parameters = sequence.sliced(2, sequence.size() - 3);
        m_wholeRegion = parameters.isEmpty();
    } else if ((final == 'h' || final == 'l') && sequence.size() >= 4 && sequence[2] == '?') {
        const QByteArrayView modes = sequence.sliced(3, sequence.size() - 4);
        for (qsizetype at = 0; at <= modes.size();) {
            qsizetype end = modes.indexOf(';', at);
            if (end < 0)
                end = modes.size();
            if (modes.sliced(at, end - at) == "69")
                m_marginMode = final == 'h';
            at = end + 1;
        }
    }
}

// xterm's modifyOtherKeys ("CSI > 4 ; n m") and the keyboard enhancement flags ("CSI > n u"
// pushes, "CSI < u" pops, "CSI = n u" sets the current ones).
void TerminalScreen::noteKeyboardMode(QByteArrayView sequence)
{
    if (sequence.size() < 4)
        return;
    const char leader = sequence[2];
    const char final = sequence.back();
    if (final == 'm' && leader == '>' && argumentAt(sequence, 3) == 4) {
        const qsizetype separator = sequence.indexOf(';');
        m_modifyOtherKeys = separator < 0 ? 0 : argumentAt(sequence, separator + 1);
    } else if (final == 'u' && leader == '>') {
        if (m_keyFlags.size() < 64)
            m_keyFlags.append(argumentAt(sequence, 3));
    } else if (final == 'u' && leader == '<') {
        const int count = std::max(1, argumentAt(sequence, 3));
        for (int i = 0; i < count && !m_keyFlags.isEmpty(); ++i)
            m_keyFlags.removeLast();
    } else if (final == 'u' && leader == '=') {
        if (m_keyFlags.isEmpty())
            m_keyFlags.append(0);
        // Mode 1 sets the flags, 2 adds them, 3 takes them away.
        const int flags = argumentAt(sequence, 3);
        const qsizetype separator = sequence.indexOf(';');
        const int mode = separator < 0 ? 1 : argumentAt(sequence, separator + 1);
        int& current = m_keyFlags.last();
        current = mode == 2 ? current | flags : mode == 3 ? current & ~flags : flags;
    }
}

void TerminalScreen::key(Key key, int modifiers)
{
    // Return, Tab, BackSpace and Escape with any modifiers go out as xterm sends them (with Alt
    // as ESC first): a shell's line editor takes the CSI u form for text. Ctrl turns BackSpace
    // into ^H, Shift turns Tab into the back tab (without the ESC), the rest keep their byte.
    const bool editingKey = key == Key::enter || key == Key::tab || key == Key::backspace || key == Key::escape;
    if (editingKey && modifiers != none && !extendedKeys()) {
        if (key == Key::backspace && (modifiers & ctrl)) {
            const QByteArray bytes = QByteArray((modifiers & alt) ? "\x1b" : "") + '\x08';
            if (onOutput)
                onOutput(bytes.constData(), size_t(bytes.size()));
            return;
        }
        modifiers = key == Key::tab && (modifiers & shift) ? shift : modifiers & alt;
    }
    const int k = int(key);
    VTermKey vk;
    if (key >= Key::f1)
        vk = VTermKey(VTERM_KEY_FUNCTION(1 + k - int(Key::f1)));
    else
        vk = VTermKey(VTERM_KEY_ENTER + k);
    vterm_keyboard_key(m_impl->vt, vk, VTermModifier(modifiers));
}

bool TerminalScreen::bracketedPaste()
{
    // libvterm writes the marks only when the program switched the mode on; the probe's marks
    // are kept from the program.
    auto output = std::move(onOutput);
    m_impl->capturing = true;
    m_impl->captured = false;
    vterm_keyboard_start_paste(m_impl->vt);
    vterm_keyboard_end_paste(m_impl->vt);
    m_impl->capturing = false;
    onOutput = std::move(output);
    return m_impl->captured;
}

bool TerminalScreen::paste(const QString& text)
{
    const bool bracketed = bracketedPaste();
    const QByteArray bytes = text.toUtf8();
    if (bracketed)
        vterm_keyboard_start_paste(m_impl->vt);
    if (onOutput && !bytes.isEmpty())
        onOutput(bytes.constData(), size_t(bytes.size()));
    if (bracketed)
        vterm_keyboard_end_paste(m_impl->vt);
    return bracketed;
}

void TerminalScreen::mouseMove(int row, int column, int modifiers)
{
    vterm_mouse_move(m_impl->vt, std::clamp(row, 0, m_rows - 1), std::clamp(column, 0, m_columns - 1),
                     VTermModifier(modifiers));
}

void TerminalScreen::mouseButton(int button, bool pressed, int modifiers)
{
    vterm_mouse_button(m_impl->vt, button, pressed, VTermModifier(modifiers));
}

} // namespace wexly
