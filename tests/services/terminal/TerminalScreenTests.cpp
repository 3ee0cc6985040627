// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalScreen.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QPair>

#include <unistd.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace terminal_screen_tests {

using namespace wexly;
using Screen = TerminalScreen;

namespace {

struct Term {
    Screen screen;
    QByteArray sent;
    QList<QPair<int, QByteArray>> notes;
    explicit Term(int rows = 5, int columns = 20) : screen(rows, columns)
    {
        screen.onOutput = [this](const char* b, size_t n) { sent.append(b, qsizetype(n)); };
        screen.onNotification = [this](int code, const QByteArray& data) { notes.append({code, data}); };
    }
};

constexpr quint32 rgb(quint32 v) { return 0x01000000 | v; }

} // namespace

TEST(TerminalScreen, CellsCarryColoursAttributesAndWideCharacters)
{
    Term t;
    t.screen.feed("\x1b[1;4;31mA\x1b[0m\x1b[38;5;196;48;2;1;2;3mB\x1b[0m\x1b[7;3;9mC\x1b[0m日本x");
    const auto cells = t.screen.line(0);
    EXPECT_EQ(cells[0].ch, U'A');
    EXPECT_EQ(cells[0].attrs, Screen::bold | Screen::underline);
    EXPECT_NE(cells[0].fg, 0u);
    EXPECT_EQ(cells[1].fg, rgb(0xff0000)); // index 196 of the 256 colours
    EXPECT_EQ(cells[1].bg, rgb(0x010203)); // true colour
    EXPECT_EQ(cells[2].attrs, Screen::reverse | Screen::italic | Screen::strike);
    EXPECT_EQ(cells[2].fg, 0u);
    EXPECT_EQ(cells[3].ch, U'日');
    EXPECT_EQ(cells[3].width, 2);
    EXPECT_EQ(cells[4].ch, 0u);
    EXPECT_EQ(cells[5].ch, U'本');
    EXPECT_EQ(cells[7].ch, U'x');
    EXPECT_EQ(t.screen.text(0), QStringLiteral("ABC日本x"));
    EXPECT_EQ(t.screen.cursorRow(), 0);
    EXPECT_EQ(t.screen.cursorColumn(), 8);
}

TEST(TerminalScreen, ScrolledLinesAreKeptUpToTheLimitAndComeBackOnGrowing)
{
    Term t(3, 10);
    for (int i = 0; i < 5; ++i)
        t.screen.feed(QByteArray("line") + QByteArray::number(i) + "\r\n");
    EXPECT_EQ(t.screen.scrollbackCount(), 3);
    EXPECT_EQ(t.screen.text(-3), QStringLiteral("line0"));
    EXPECT_EQ(t.screen.text(-1), QStringLiteral("line2"));
    EXPECT_EQ(t.screen.text(0), QStringLiteral("line3"));
    t.screen.resize(5, 10);
    EXPECT_EQ(t.screen.scrollbackCount(), 1);
    EXPECT_EQ(t.screen.text(0), QStringLiteral("line1"));

    Term many(2, 4);
    QByteArray bytes;
    for (int i = 0; i < Screen::scrollbackLimit + 50; ++i)
        bytes += QByteArray::number(i % 1000) + "\r\n";
    many.screen.feed(bytes);
    EXPECT_EQ(many.screen.scrollbackCount(), Screen::scrollbackLimit);
}

TEST(TerminalScreen, ScrolledOffCellsKeepColoursAttributesAndWidthOnReadingAndGrowing)
{
    Term t(2, 12);
    const QByteArray first = "\x1b[1;4;31mA\x1b[0m\x1b[38;5;196;48;2;1;2;3mBC\x1b[0m日x\x1b[44m \x1b[0m";
    t.screen.feed(first);
    const Screen::Line onScreen = t.screen.line(0);
    t.screen.feed("\r\n\r\n\r\n");
    ASSERT_EQ(t.screen.scrollbackCount(), 2);
    const Screen::Line kept = t.screen.line(-2);
    ASSERT_EQ(kept.size(), 12);
    for (int col = 0; col < 12; ++col)
        EXPECT_EQ(kept[col], onScreen[col]) << col;
    EXPECT_EQ(kept[3].width, 2);
    EXPECT_EQ(kept[4].ch, 0u); // the wide cell's right half
    EXPECT_EQ(kept[6].bg, rgb(0x0000e0)); // a trailing blank with a colour is kept
    EXPECT_EQ(t.screen.text(-2), QStringLiteral("ABC日x "));
    // Growing brings the line back onto the screen as it was.
    t.screen.resize(4, 12);
    EXPECT_EQ(t.screen.scrollbackCount(), 0);
    const Screen::Line back = t.screen.line(0);
    for (int col = 0; col < 12; ++col)
        EXPECT_EQ(back[col], onScreen[col]) << col;
}

TEST(TerminalScreen, RowOriginsTellWhichRowsChangedAndWhereMovedRowsCameFrom)
{
    Term t(4, 10);
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, -1, -1})); // nothing drawn yet
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({0, 1, 2, 3}));
    t.screen.feed("a\r\nb");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, 2, 3}));
    // Two lines scrolled off: the rows moved up two and the freed ones changed.
    t.screen.feed("\r\nc\r\nd\r\ne\r\nf");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, -1, -1}));
    t.screen.feed("\r\ng\r\nh");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({2, 3, -1, -1}));
    t.screen.feed("\r\n");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({1, 2, 3, -1}));
    // A scroll region inside the screen and a cleared screen.
    t.screen.feed("\x1b[2;3r\x1b[3;1H\n");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({0, 2, -1, 3}));
    t.screen.feed("\x1b[r\x1b[2J");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, -1, -1}));
    t.screen.resize(3, 10);
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, -1}));
    t.screen.feed("\x1b[?1049h");
    EXPECT_EQ(t.screen.takeRowOrigins(), QList<int>({-1, -1, -1}));
}

TEST(TerminalScreen, NotificationsAreWholeAcrossReadsCutAndOthersIgnored)
{
    struct Case {
        const char* label;
        QList<QByteArray> pieces;
        QList<QPair<int, QByteArray>> notes;
        QString shown;
    } cases[] = {
        {"777 with BEL", {"a\x1b]777;notify;Build;done\a" "b"}, {{777, "notify;Build;done"}}, QStringLiteral("ab")},
        {"9 with ST", {"\x1b]9;hello\x1b\\z"}, {{9, "hello"}}, QStringLiteral("z")},
        {"split over three reads", {"\x1b", "]777;no", "tify;X;Y\x1b", "\\ok"}, {{777, "notify;X;Y"}}, QStringLiteral("ok")},
        {"titles are swallowed", {"\x1b]0;title\a" "t"}, {}, QStringLiteral("t")},
        {"cancelled", {"\x1b]9;gone\x18" "c"}, {}, QStringLiteral("c")},
        {"cut short by an escape", {"\x1b]9;gone\x1b[1mB"}, {}, QStringLiteral("B")},
        {"no code", {"\x1b]hello\a" "h"}, {}, QStringLiteral("h")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Term t;
        for (const QByteArray& piece : c.pieces)
            t.screen.feed(piece);
        EXPECT_EQ(t.notes, c.notes);
        EXPECT_EQ(t.screen.text(0), c.shown);
    }
}

TEST(TerminalScreen, AHugeStringIsCutAtFourKilobytesAndTheScreenGoesOn)
{
    Term t;
    t.screen.feed("\x1b]777;notify;T;");
    const QByteArray megabyte(1 << 20, 'b');
    for (int i = 0; i < 8; ++i)
        t.screen.feed(megabyte);
    t.screen.feed("\aafter");
    ASSERT_EQ(t.notes.size(), 1);
    EXPECT_EQ(t.notes[0].second.size(), Screen::oscLimit - 4); // the limit holds the code too
    EXPECT_TRUE(t.notes[0].second.startsWith("notify;T;bbb"));
    EXPECT_EQ(t.screen.text(0), QStringLiteral("after"));
}

TEST(TerminalScreen, KeysPastesAndTheMouseAreEncodedForTheProgram)
{
    Term t;
    t.screen.unichar(U'a');
    t.screen.unichar(U'c', Screen::ctrl);
    t.screen.key(Screen::Key::enter);
    t.screen.key(Screen::Key::up);
    EXPECT_EQ(t.sent, QByteArray("a\x03\r\x1b[A"));

    t.sent.clear();
    EXPECT_FALSE(t.screen.paste(QStringLiteral("one\ntwo")));
    EXPECT_EQ(t.sent, QByteArray("one\ntwo"));
    EXPECT_FALSE(t.screen.bracketedPaste());
    t.screen.feed("\x1b[?2004h");
    t.sent.clear();
    EXPECT_TRUE(t.screen.bracketedPaste());
    EXPECT_TRUE(t.sent.isEmpty()); // asking sends nothing
    EXPECT_TRUE(t.screen.paste(QStringLiteral("x")));
    EXPECT_EQ(t.sent, QByteArray("\x1b[200~x\x1b[201~"));

    EXPECT_FALSE(t.screen.mouseReporting());
    t.screen.feed("\x1b[?1000h\x1b[?1006h");
    EXPECT_TRUE(t.screen.mouseReporting());
    t.sent.clear();
    t.screen.mouseMove(2, 3);
    t.screen.mouseButton(1, true);
    EXPECT_EQ(t.sent, QByteArray("\x1b[<0;4;3M"));
    // Answers to queries go back too.
    t.sent.clear();
    t.screen.feed("\x1b[6n");
    EXPECT_EQ(t.sent, QByteArray("\x1b[1;1R"));
}

// Ctrl with every letter, digit and punctuation key, as xterm sends them (read from xterm
// itself with `stty raw -echo` and od); CSI u only once the program asks for it.
TEST(TerminalScreen, CtrlCharactersGoOutAsXtermSendsThemUntilTheProgramAsksForMore)
{
    const QByteArray typed = "abcdefghijklmnopqrstuvwxyz0123456789`~!@#$%^&*()-_=+[{]}\\|;:'\",<.>/? ";
    const QByteArray xterm = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f101112131415161718191a"
                                                 "303100" "1b1c1d1e1f7f39" "001e21002324251e262a28292d1f3d2b"
                                                 "1b1b1d1d1c1c3b3a27222c3c2e3e1f7f00");
    ASSERT_EQ(typed.size(), xterm.size());
    Term t;
    for (const char c : typed)
        t.screen.unichar(char32_t(uchar(c)), Screen::ctrl);
    EXPECT_EQ(t.sent.toHex(), xterm.toHex());
    // Alt puts ESC before; a character past ASCII goes as itself.
    t.sent.clear();
    t.screen.unichar(U'j', Screen::ctrl | Screen::alt);
    t.screen.unichar(U'é', Screen::ctrl);
    EXPECT_EQ(t.sent, QByteArray("\x1b\n") + QStringLiteral("é").toUtf8());

    // modifyOtherKeys and the keyboard enhancement flags, on and off again.
    const struct {
        const char* program;
        bool extended;
    } modes[] = {{"\x1b[>4;2m", true}, {"\x1b[>4;0m", false}, {"\x1b[>4;1m", true}, {"\x1b[>4m", false},
                 {"\x1b[>1u", true},   {"\x1b[=0u", false},  {"\x1b[=5;2u", true}, {"\x1b[<u", false},
                 {"\x1b[>1u\x1b[>0u", false}, {"\x1b[<u", true}, {"\x1b[<5u", false}};
    for (const auto& mode : modes) {
        t.screen.feed(mode.program);
        t.sent.clear();
        t.screen.unichar(U'j', Screen::ctrl);
        EXPECT_EQ(t.sent, QByteArray(mode.extended ? "\x1b[106;5u" : "\n")) << mode.program;
    }
}

// Return, Tab, BackSpace and Escape with every mix of Ctrl, Shift and Alt, as xterm sends them
// (read from xterm the same way, with Alt sending ESC first); the extended protocol gets its own
// form.
TEST(TerminalScreen, ModifiedEditingKeysGoOutAsXtermSendsThem)
{
    using K = Screen::Key;
    constexpr int C = Screen::ctrl, S = Screen::shift, A = Screen::alt;
    const int mixes[] = {Screen::none, C, S, A, C | S, C | A, S | A, C | S | A};
    const struct {
        K key;
        const char* xterm[8]; // in the order of mixes
    } cases[] = {
        {K::enter, {"\r", "\r", "\r", "\x1b\r", "\r", "\x1b\r", "\x1b\r", "\x1b\r"}},
        {K::tab, {"\t", "\t", "\x1b[Z", "\x1b\t", "\x1b[Z", "\x1b\t", "\x1b[Z", "\x1b[Z"}},
        {K::backspace, {"\x7f", "\x08", "\x7f", "\x1b\x7f", "\x08", "\x1b\x08", "\x1b\x7f", "\x1b\x08"}},
        {K::escape, {"\x1b", "\x1b", "\x1b", "\x1b\x1b", "\x1b", "\x1b\x1b", "\x1b\x1b", "\x1b\x1b"}},
    };
    Term t;
    for (const auto& c : cases) {
        for (int i = 0; i < 8; ++i) {
            t.sent.clear();
            t.screen.key(c.key, mixes[i]);
            EXPECT_EQ(t.sent.toHex(), QByteArray(c.xterm[i]).toHex()) << int(c.key) << " " << mixes[i];
        }
    }
    t.screen.feed("\x1b[>4;2m");
    t.sent.clear();
    t.screen.key(K::enter, Screen::ctrl);
    EXPECT_EQ(t.sent, QByteArray("\x1b[13;5u"));
    t.sent.clear();
    t.screen.key(K::enter, Screen::ctrl | Screen::shift);
    EXPECT_EQ(t.sent, QByteArray("\x1b[13;6u"));
    t.sent.clear();
    t.screen.key(K::backspace, Screen::ctrl);
    EXPECT_NE(t.sent, QByteArray("\x08"));
}

TEST(TerminalScreen, AlternateScreenAndResizeStormsKeepTheScreenSound)
{
    Term t(5, 20);
    t.screen.feed("main");
    t.screen.feed("\x1b[?1049h" "alt");
    EXPECT_TRUE(t.screen.altScreen());
    EXPECT_EQ(t.screen.text(0), QStringLiteral("    alt")); // the cursor stays where it was
    t.screen.feed("\x1b[?1049l");
    EXPECT_FALSE(t.screen.altScreen());
    EXPECT_EQ(t.screen.text(0), QStringLiteral("main"));
    for (int i = 0; i < 300; ++i)
        t.screen.resize(1 + (i * 7) % 60, 1 + (i * 13) % 300);
    t.screen.resize(100000, 100000);
    EXPECT_EQ(t.screen.rows(), Screen::maxRows);
    EXPECT_EQ(t.screen.columns(), Screen::maxColumns);
    t.screen.resize(0, -5);
    EXPECT_EQ(t.screen.rows(), 1);
    EXPECT_EQ(t.screen.columns(), Screen::minColumns);
    t.screen.feed("日本語");
    Term narrow(3, 1);
    narrow.screen.feed("\xff日\xb4\xdf本");
    EXPECT_EQ(narrow.screen.columns(), Screen::minColumns);
    // A 10,000-column line wraps and invalid UTF-8 is drawn as replacement.
    t.screen.resize(4, 10);
    t.screen.feed(QByteArray(10000, 'q') + "\r\n\xff\xfe" "ok");
    EXPECT_EQ(t.screen.line(-1).size(), 10);
    EXPECT_TRUE(t.screen.text(t.screen.cursorRow()).endsWith(QStringLiteral("ok")));
}

// Output that once froze or crashed libvterm runs in a child with an alarm, so a hang fails the
// test (killed by SIGALRM) instead of stopping the run.
#define EXPECT_ENDS_WELL(statement) EXPECT_EXIT({ ::alarm(5); statement; ::_exit(0); }, ::testing::ExitedWithCode(0), "")

TEST(TerminalScreen, ARepeatBeforeAnyPrintedCharacterChangesNothing)
{
    const struct {
        const char* name;
        QByteArray first;
    } rows[] = {
        {"REP", "\x1b[b"},
        {"REP with a count", "\x1b[5b"},
        {"after shift out", "\x0e\x1b[b"},
        {"after a reset", "\x1b" "c\x1b[b"},
        {"after a lone combining mark", "\xcc\x81\x1b[3b"},
        {"after a character of no width", "a\xc2\x9b\x1b[4b"},
        {"cut across reads", "\x1b[2"},
        {"behind a cancelled escape", "\x0e\x1b\x1b["},
        {"behind a control inside the escape", "\x1b\x01["},
        {"behind a deleted byte inside the escape", "\x1b\x7f["},
        {"as an eight-bit introducer", "\x9b"},
        {"after intermediate bytes", "\x1b(["},
        {"behind a byte past ASCII inside the escape", "\x0e\x1b\xff\x8c\xe9\x1b[5b\x01["},
        {"behind a control among intermediates", "\x1b(\x01["},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_ENDS_WELL({
            Term t(4, 20);
            t.screen.feed(row.first);
            t.screen.feed("b");
            t.screen.feed("ok");
            if (!t.screen.text(0).endsWith(QStringLiteral("ok")))
                ::_exit(2);
        });
    }
}

TEST(TerminalScreen, ARepeatPrintsTheLastCharacterUpToTheLineEnd)
{
    const struct {
        QList<QByteArray> reads;
        const char* row0;
    } rows[] = {
        {{"ab\x1b[3b"}, "abbbb"},
        {{"x\x1b[b"}, "xx"},
        {{"x\x1b[0b"}, "xx"},
        {{"ab\x1b[", "2b"}, "abbb"},         // the sequence cut across reads
        {{"ab\x1b", "[2b"}, "abbb"},          // cut after its escape
        {{"a\r\x1b[2b"}, "aa"},               // a control leaves the last character as it was
        {{"日\x1b[2b"}, "日日日"},            // wide characters keep their width
        {{"q\x1b[99b"}, "qqqqqqqqqq"},        // never past the line
        {{"ab\x1b[?2b"}, "ab"},              // with a leader it is not a repeat
        {{"\x1b[31mr\x1b[0m\x1b[2b"}, "rrr"},
        {{"x\x1b[1\x1b[2b"}, "xxx"},                // behind a sequence cut short
        {{"x\x1b[1", "\x1b[2b"}, "xxx"},
        {{"x\x1b[1\x18\x1b[b"}, "xx"},
    };
    for (const auto& row : rows) {
        Term t(3, 10);
        for (const QByteArray& read : row.reads)
            t.screen.feed(read);
        EXPECT_EQ(t.screen.text(0), QString::fromUtf8(row.row0)) << row.reads.join("|").toStdString();
        EXPECT_EQ(t.screen.text(1), QString());
    }
    // Ordinary control sequences around still act, whole or cut.
    Term t(3, 20);
    t.screen.feed("\x1b[3");
    t.screen.feed("1mred\x1b[");
    t.screen.feed("0m\x1b[2;3Hz");
    EXPECT_NE(t.screen.line(0)[0].fg, 0u);
    EXPECT_EQ(t.screen.line(1)[2].ch, U'z');
    EXPECT_EQ(t.screen.line(1)[2].fg, 0u);
    // So do escapes with intermediate bytes, cut or with a control inside.
    t.screen.feed("\r\n\x1b(");
    t.screen.feed("0q\x1b(\a");
    t.screen.feed("Bq");
    EXPECT_EQ(t.screen.line(2)[0].ch, U'\u2500');
    EXPECT_EQ(t.screen.line(2)[1].ch, U'q');
}

TEST(TerminalScreen, ResizesAfterOutputThatCrashedLibvtermStaySound)
{
    // Kept lines at another width coming back with a wide cell cut at the edge.
    EXPECT_ENDS_WELL({
        TerminalScreen s(3, 13);
        s.feed(QByteArray::fromHex("e90caaff8cff0c010c0c0e"));
        s.resize(13, 2);
        s.resize(15, 55);
        s.feed("ok\n\n\n");
    });
    EXPECT_ENDS_WELL({
        TerminalScreen s(9, 8);
        s.feed("日本日本");
        s.resize(16, 4);
        s.feed("日本日本日本日本");
        s.resize(1, 24);
        s.feed("日本日本日本日本");
        s.resize(7, 36);
        s.feed("\n\n\n\n\n\n\n");
        s.resize(15, 10);
        s.feed("\n\n\n\n");
    });
    // A scrolling region below the new bottom.
    EXPECT_ENDS_WELL({
        TerminalScreen s(9, 8);
        s.feed("\x1b[3;5r");
        s.resize(1, 24);
        s.feed("\n");
        s.resize(20, 46);
        s.feed("\n\n\n");
    });
    // The cursor stays where it was when the region is given back.
    Term t(10, 20);
    t.screen.feed("\x1b[2;8r\x1b[4;6H");
    t.screen.resize(6, 20);
    EXPECT_EQ(t.screen.cursorRow(), 3);
    EXPECT_EQ(t.screen.cursorColumn(), 5);
}

TEST(TerminalScreen, ASequenceOfMoreArgumentsThanLibvtermKeepsIsDropped)
{
    // libvterm 0.1.4 keeps 16 arguments and writes past them over its own memory.
    EXPECT_ENDS_WELL({
        for (int run = 0; run < 50; ++run) {
            TerminalScreen whole(3, 2);
            whole.feed("\x1b[" + QByteArray(16, ';') + "\n\n\nabc\n");
            TerminalScreen cut(3, 2);
            cut.feed("\x1b[");
            cut.feed(QByteArray(20, ':'));
            cut.feed("\n\n\nabc\n");
        }
    });
    Term t(3, 20);
    t.screen.feed("\x1b[" + QByteArray("0;").repeated(15) + "31mR\x1b[0m");
    t.screen.feed("\x1b[" + QByteArray("0;").repeated(16) + "31m\nX");
    EXPECT_NE(t.screen.line(0)[0].fg, 0u) << "sixteen arguments still act";
    EXPECT_EQ(t.screen.line(1)[1].ch, U'X') << "the line feed inside the dropped one still acts";
    EXPECT_EQ(t.screen.line(1)[1].fg, 0u) << "seventeen are dropped";
}

// Fed at once, a long stretch of lines skips copying the lines that its own later ones push out
// of the scroll-back again; each table row must leave the same screen and scroll-back as the
// same bytes fed a few kilobytes at a time.
TEST(TerminalScreen, LongFeedsKeepWhatShortFeedsKeep)
{
    auto lines = [](int count, const QByteArray& prefix = {}) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += prefix + "\x1b[3" + QByteArray::number(i % 8) + "ml" + QByteArray::number(i) + "\x1b[0m\r\n";
        return out;
    };
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    const int many = Screen::scrollbackLimit + 4000;
    const std::vector<Row> rows = {
        {"plain lines", lines(3 * many)},
        {"after a clear and home", lines(many) + "\x1b[2J\x1b[H" + lines(many + 3)},
        {"wide characters that wrap", lines(many, "日本語の出力ターミナル設定を開く")},
        {"a region with the cursor below it", lines(100) + "\x1b[1;3r\x1b[5;1H" + lines(2 * many)},
        {"a region from the top", "\x1b[1;3r" + lines(2 * many)},
        {"a region given back", "\x1b[2;4r" + lines(many) + "\x1b[r" + lines(2 * many)},
        {"left and right margins", "\x1b[?69h\x1b[2;10s" + lines(2 * many) + "\x1b[?69l" + lines(100)},
        {"the alternate screen", lines(many) + "\x1b[?1049h" + lines(2 * many) + "\x1b[?1049l" + lines(50)},
        {"an unended string", lines(many) + "\x1b]0;title" + lines(2 * many)},
        {"an escape and a control sequence cut at the end", lines(2 * many) + "\x1b[3"},
        {"C1 controls", lines(many) + "\xc2\x9b" + "2J" + lines(2 * many)},
        {"an index escape and form feeds", lines(many) + "\x1b" "D\x0c\x0b" + lines(2 * many)},
    };
    for (const Row& row : rows) {
        Term whole, pieces;
        whole.screen.feed(row.bytes);
        for (qsizetype at = 0; at < row.bytes.size(); at += 4096)
            pieces.screen.feed(row.bytes.mid(at, 4096));
        ASSERT_EQ(whole.screen.scrollbackCount(), pieces.screen.scrollbackCount()) << row.name;
        for (int index = -whole.screen.scrollbackCount(); index < whole.screen.rows(); ++index)
            ASSERT_EQ(whole.screen.line(index), pieces.screen.line(index)) << row.name << " line " << index;
        EXPECT_EQ(whole.screen.cursorRow(), pieces.screen.cursorRow()) << row.name;
        EXPECT_EQ(whole.screen.cursorColumn(), pieces.screen.cursorColumn()) << row.name;
        EXPECT_EQ(whole.screen.altScreen(), pieces.screen.altScreen()) << row.name;
    }
}

TEST(TerminalScreen, ACharacterCutAcrossTwoReadsIsShownWhole)
{
    // Two, three and four bytes, at the line's start, in it and after a control sequence.
    const QByteArray text = "a\xc3\xa9" "b\xe8\xaa\x9e" "c\xf0\x9f\x98\x80" "\x1b[1m\xe6\x97\xa5" "d";
    Term whole;
    whole.screen.feed(text);
    for (qsizetype cut = 1; cut < text.size(); ++cut) {
        Term cutTerm;
        cutTerm.screen.feed(text.left(cut));
        cutTerm.screen.feed(text.mid(cut));
        EXPECT_EQ(cutTerm.screen.line(0), whole.screen.line(0)) << "cut after byte " << cut;
        EXPECT_EQ(cutTerm.screen.cursorColumn(), whole.screen.cursorColumn()) << "cut after byte " << cut;
    }
}

} // namespace terminal_screen_tests
