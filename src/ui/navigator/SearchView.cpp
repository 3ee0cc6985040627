// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/SearchView.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelComments.h"
#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "services/localization/UIText.h"
#include "models/project/WindowLayout.h"
#include "ui/design/HoverName.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/navigator/SearchResultsView.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QStringMatcher>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <optional>

namespace wexly {

namespace {

// A rounded pill behind a field row, outlined more strongly while its field has the focus.
class FieldPill final : public QWidget {
public:
    explicit FieldPill(QWidget* parent) : QWidget(parent) { setFixedHeight(30); }
    // Set once the field exists, since the field is built as a child of this pill. While it is
    // null the pill paints its unfocused outline.
    QLineEdit* field = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Pulled in by half a unit on each side, so the one-unit pen runs inside the widget
        // instead of being cut at its edges: at a height of 30 the shape spans 0.5 to 29.5 and the
        // stroke 0 to 30.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, Theme::resolve(Theme::pill(), this));
        QColor outline = field && field->hasFocus() ? Theme::resolve(Theme::ink(), this) : Theme::resolve(Theme::pillLine(), this);
        // Ink at full strength would be a hard frame, so the focused outline is thinned to 22
        // percent; the unfocused colour is used as the theme gives it.
        if (field && field->hasFocus())
            outline.setAlphaF(0.22);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
    }
};

// Tab reaches the button but a click does not give it the focus, so pressing a toggle or the clear
// button leaves the caret in the field being typed in.
QToolButton* plainButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

// The pill behind supplies the background and the focus outline, so the field's own frame, fill
// and macOS focus ring are turned off; with them on, both would show. The placeholder doubles as
// the accessible name, because no label is attached to the field.
QLineEdit* plainField(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFont(Theme::font(12.5));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return field;
}

// Picks the icon name for a node hit. Kinds without a case of their own get the plain square, so a
// new kind still shows a symbol; comment hits do not pass through here, as boardHits gives them
// theirs directly.
QString boardHitSymbol(NodeKind kind)
{
    switch (kind) {
    case NodeKind::note: return QStringLiteral("note.text");
    case NodeKind::text: return QStringLiteral("textformat");
    case NodeKind::frame: return QStringLiteral("rectangle.dashed");
    case NodeKind::shape: return QStringLiteral("square.on.circle");
    case NodeKind::table: return QStringLiteral("tablecells");
    default: return QStringLiteral("square");
    }
}

// Tab and the Unicode space separators, which include the no-break space and the full-width space
// U+3000 of Japanese input. Line breaks are in another category and do not count as blank.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// The ASCII letters some other character folds to (the Kelvin sign to "k"...).
const std::array<bool, 128>& foldedIntoAscii()
{
    // Walks all code points above ASCII, over a million, so it runs once, on the first call, and
    // the table is kept for the life of the process. Initialisation of a local static is
    // thread-safe.
    static const std::array<bool, 128> taken = [] {
        std::array<bool, 128> out{};
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            // Surrogate halves are not characters by themselves, so they are left out of the walk.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // U+212A folds to "k" and U+017F, the long s, folds to "s", so those two letters are
            // marked as taken.
            if (const char32_t folded = QChar::toCaseFolded(c); folded < 128)
                out[folded] = true;
        }
        return out;
    }();
    return taken;
}

// A needle of ASCII that no other character folds into, folded: its case-blind matches are
// found by folding ASCII alone. Nothing for any other needle.
std::optional<QByteArray> asciiFolded(const QString& needle)
{
    QByteArray out;
    out.reserve(needle.size());
    for (const QChar c : needle) {
        // Must come before the table lookup below: it keeps the folded value under 128 and so
        // inside the array.
        if (c.unicode() >= 128)
            return std::nullopt;
        const char lower = char(c.toCaseFolded().unicode());
        // A needle such as "task" is turned away here because of its "s" and "k": a text may hold
        // the Kelvin sign, which folding ASCII alone would miss. "Note" passes and comes back as
        // "note".
        if (foldedIntoAscii()[size_t(lower)])
            return std::nullopt;
        out.append(lower);
    }
    return out;
}

// Expects a needle already folded by asciiFolded and not empty, since it reads needle[0] at once;
// boardHits returns early on an empty needle. The text is folded letter by letter while it is
// read, so no folded copy of it is made.
bool containsAsciiFolded(const QString& text, const QByteArray& needle)
{
    const qsizetype m = needle.size();
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const char16_t first = char16_t(needle[0]);
    // The last start that still leaves room for the needle, which keeps data[i + j] inside the
    // text. For "Note" and "ote" it is 4 - 3 = 1, and the match is found there; for a text shorter
    // than the needle it is negative and the loop does not run.
    for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
        if (fold(data[i]) != first)
            continue;
        qsizetype j = 1;
        while (j < m && fold(data[i + j]) == char16_t(needle[j]))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

// Whether any character of the text has a case: a text without one (most Japanese) finds the
// same places with and without case, and the exact search need not fold every text it reads.
bool hasCase(const QString& text)
{
    // Goes by whole code points, because a cased letter outside the basic plane is stored as two
    // surrogates, neither of which has a case alone. The folding test catches characters that
    // change when folded without being classed as upper, lower or title case.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c) || QChar::toCaseFolded(c) != c)
            return true;
    }
    return false;
}

// A row of the board section: its symbol and its text on one line. A node's row outlines the
// node on the board while the pointer is over it.
class BoardHitRow final : public QAbstractButton {
public:
    // Keeps its own copy of the hit, so the row stays valid after the list it came from is
    // replaced. The layout is held by reference and has to outlive the row.
    BoardHitRow(const SearchView::BoardHit& hit, WindowLayout& layout, QWidget* parent)
        : QAbstractButton(parent), m_hit(hit), m_layout(layout)
    {
        setObjectName(QStringLiteral("navigator.search.boardHit"));
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // One line of plain text; a node's text of a megabyte costs what a row shows.
        m_shown = SearchResultsView::plainText(hit.text.left(400).replace(u'\n', u' '));
        // Painting uses m_shown directly; the button's text is set as well so that accessibility
        // tools have a name to read for the row.
        setText(m_shown);
    }
    const SearchView::BoardHit& hit() const { return m_hit; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // A comment's id names a thread and not a node, so there is nothing to outline for it.
        if (!m_hit.isComment)
            m_layout.setEcho(WindowLayout::Echo{std::nullopt, {m_hit.id}});
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        // Only this row's own outline: the next row may have set its own already.
        if (!m_hit.isComment && m_layout.echo() == WindowLayout::Echo{std::nullopt, {m_hit.id}})
            m_layout.setEcho(std::nullopt);
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 0, -4, 0);
        // The hover fill depends on the pointer alone, which is why the enter and leave handlers
        // both ask for a repaint.
        if (underMouse()) {
            QColor fill = Theme::resolve(Theme::ink(), this);
            fill.setAlphaF(0.05);
            QPainterPath shape;
            shape.addRoundedRect(box, 4, 4);
            p.fillPath(shape, fill);
        }
        const double left = box.left() + 30;
        SymbolIcon::paint(p, QRectF(left + 1, box.center().y() - 6, 12, 12), m_hit.symbol, Theme::resolve(Theme::text3(), this), 10);
        const QFont font = Theme::font(12);
        p.setFont(font);
        p.setPen(Theme::resolve(Theme::text2(), this));
        // The box starts at 4, so left is 34, the symbol covers 35 to 47 and the text starts at
        // 54.
        const double x = left + 14 + 6;
        // What remains after the 10 units of padding on the right. In a row 240 wide the box ends
        // at 236 and the text gets 236 - 10 - 54 = 172; in a very narrow row the difference goes
        // below zero and is held at 0.
        const int width = std::max(0, int(box.right() - 10 - x));
        QTextOption option(Qt::AlignVCenter | Qt::AlignLeft);
        // A fixed direction keeps text that begins with Arabic or Hebrew letters starting beside
        // the symbol like the other rows, instead of taking its side from its content.
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(x, box.top(), width, box.height()), QFontMetrics(font).elidedText(m_shown, Qt::ElideRight, width), option);
    }

private:
    SearchView::BoardHit m_hit;
    WindowLayout& m_layout;
    QString m_shown;
};

// The line under the board section, 4 points clear above and below.
class SectionDivider final : public QWidget {
public:
    // The height is 4 clear, 1 of line and 4 clear; paintEvent puts the line at y = 4, so the two
    // numbers have to change together.
    explicit SectionDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(10, 4, width() - 20, 1), Theme::resolve(Theme::line(), this));
    }
};

} // namespace

// Searches the board held in memory and returns hits in board order, nodes first and then comment
// threads, with both drawing on the same boardHitLimit. It touches no widget and no model, so its
// result follows from the arguments alone.
QList<SearchView::BoardHit> SearchView::boardHits(const Board& board, const QString& query, const ProjectSearch::Options& options)
{
    qsizetype from = 0;
    qsizetype to = query.size();
    // Trims blanks at both ends but keeps those inside: "  red box " searches for "red box". A
    // query of blanks alone ends with from equal to to and gives an empty needle.
    while (from < to && isBlank(query[from]))
        ++from;
    while (to > from && isBlank(query[to - 1]))
        --to;
    const QString needle = query.mid(from, to - from);
    // An empty needle would be found in every text, and the functions below count on at least one
    // character. A regex query is not run against the board at all, so the section stays hidden
    // while that option is on.
    if (needle.isEmpty() || options.regex)
        return {};
    // One matcher for every text: its skip table is made once, not once per message.
    const bool exact = options.caseSensitive || !hasCase(needle);
    // Built even when the ASCII path is taken, and used for the rest: case-sensitive searches,
    // needles without case, and needles that asciiFolded turned away.
    const QStringMatcher matcher(needle, exact ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // Holds a value only for a case-blind search with a plain ASCII needle. Its presence is what
    // picks the path in hit below, so an exact search must leave it empty.
    const std::optional<QByteArray> ascii = exact ? std::nullopt : asciiFolded(needle);
    const auto hit = [&](const QString& text) {
        return ascii ? containsAsciiFolded(text, *ascii) : matcher.indexIn(text) >= 0;
    };
    QList<BoardHit> hits;
    for (const BoardNode& node : board.nodes) {
        // Tested before a node is read, so the list never grows past the limit, and a full list
        // skips the comments too.
        if (hits.size() == boardHitLimit)
            return hits;
        // A frame is searched and shown by its title; the other kinds by their text.
        const QString text = node.kind == NodeKind::frame ? node.title() : node.text();
        if (!text.isEmpty() && hit(text))
            hits.append(BoardHit{node.id, boardHitSymbol(node.kind), text, false});
    }
    for (const BoardComment& thread : board.comments) {
        if (hits.size() == boardHitLimit)
            break;
        // The first matching message stands for its thread: the break leaves the message loop, so
        // a thread with three matching replies takes one row. The hit carries the thread's id,
        // which is what a click reveals.
        for (const BoardComment::Message& message : thread.messages) {
            if (hit(message.text)) {
                hits.append(BoardHit{thread.id, QStringLiteral("bubble.left"), message.text, true});
                break;
            }
        }
    }
    return hits;
}

// Three kinds of answer: no value means a search is running and refresh shows the spinner, an
// empty string means nothing is to be shown, and any other text goes into the status label.
std::optional<QString> SearchView::statusText(const ProjectSearchModel& search, bool boardHitsEmpty)
{
    // The order of the tests matters. A running search comes first, so counts that are still
    // changing are not shown, and an empty query comes before the "nothing found" texts, which
    // would otherwise greet an untouched page.
    if (search.isSearching())
        return std::nullopt;
    if (search.query().isEmpty())
        return QString();
    // The "+" tells that the results were cut off: 500 matches in 12 files read as "500 件 / 12
    // ファイル", with a "+" at the end when truncated.
    if (search.total() != 0)
        return UIText::l(QStringLiteral("%lld 件 / %lld ファイル"), {qint64(search.total()), qint64(search.results().size())}) +
               (search.truncated() ? QStringLiteral("+") : QString());
    // With board rows visible above, a bare "none" would contradict them, so the text says that
    // only the files hold nothing.
    if (!boardHitsEmpty)
        return UIText::l(QStringLiteral("ファイルの中はなし"));
    return UIText::l(QStringLiteral("なし"));
}

// Builds the widgets first, then connects the model, then fills in the state. The order is needed
// because followBoard and refresh write to nearly all the widgets made here. The boards pointer
// may be null, and the board section then stays hidden.
SearchView::SearchView(ProjectSearchModel& search, EditorTabs& tabs, WindowLayout& layout, QWidget* parent,
                       ProjectBoards* boards)
    : QWidget(parent), m_search(search), m_tabs(tabs), m_layout(layout), m_boards(boards)
{
    setObjectName(QStringLiteral("navigator.search"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* input = new QWidget(this);
    auto* rows = new QVBoxLayout(input);
    rows->setContentsMargins(10, 4, 10, 8);
    rows->setSpacing(6);
    column->addWidget(input);

    // The search row.
    auto* searchPill = new FieldPill(input);
    auto* searchRow = new QHBoxLayout(searchPill);
    searchRow->setContentsMargins(8, 0, 8, 0);
    searchRow->setSpacing(6);
    m_replaceToggle = plainButton(QStringLiteral("navigator.search.replaceToggle"), searchPill);
    m_replaceToggle->setFixedSize(10, 20);
    // Its name shows above the row: a tip under the pointer would lie over the search field.
    HoverName::install(m_replaceToggle, UIText::l(QStringLiteral("置換（⇧⌘H）")), HoverName::Edge::top);
    searchRow->addWidget(m_replaceToggle);
    auto* glass = new QLabel(searchPill);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::resolve(Theme::text3(), this), 11).pixmap(14, 14));
    searchRow->addWidget(glass);
    m_field = plainField(QStringLiteral("navigator.search.field"), UIText::l(QStringLiteral("プロジェクトを検索")), searchPill);
    searchPill->field = m_field;
    searchRow->addWidget(m_field, 1);
    m_clear = plainButton(QStringLiteral("navigator.search.clear"), searchPill);
    m_clear->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::resolve(Theme::text3(), this), 11));
    m_clear->setFixedSize(16, 16);
    m_clear->setAccessibleName(UIText::l(QStringLiteral("検索語を消す")));
    searchRow->addWidget(m_clear);
    rows->addWidget(searchPill);

    // The replace row.
    auto* replacePill = new FieldPill(input);
    m_replaceRow = replacePill;
    replacePill->setObjectName(QStringLiteral("navigator.search.replaceRow"));
    auto* replaceRow = new QHBoxLayout(replacePill);
    replaceRow->setContentsMargins(8, 0, 8, 0);
    replaceRow->setSpacing(6);
    replaceRow->addSpacing(10);
    auto* arrows = new QLabel(replacePill);
    arrows->setPixmap(
        SymbolIcon::icon(QStringLiteral("arrow.left.arrow.right"), Theme::resolve(Theme::text3(), this), 10).pixmap(14, 14));
    replaceRow->addWidget(arrows);
    m_replaceField = plainField(QStringLiteral("navigator.search.replaceField"), UIText::l(QStringLiteral("置換後")), replacePill);
    replacePill->field = m_replaceField;
    replaceRow->addWidget(m_replaceField, 1);
    m_replaceAll = plainButton(QStringLiteral("navigator.search.replaceAll"), replacePill);
    m_replaceAll->setFixedSize(22, 22);
    replaceRow->addWidget(m_replaceAll);
    rows->addWidget(replacePill);

    // The options and the status.
    auto* optionRow = new QHBoxLayout();
    optionRow->setContentsMargins(2, 0, 2, 0);
    optionRow->setSpacing(4);
    // The order here is shared by index with the flags array in the click handler below and with
    // the on array in refresh; a new option has to take the same place in all three.
    const struct {
        const char* name;
        const char* label;
        const char* help;
    } toggles[] = {{"navigator.search.caseSensitive", "Aa", "大文字と小文字を区別"},
                   {"navigator.search.wholeWord", "ab", "単語で一致"},
                   {"navigator.search.regex", ".*", "正規表現"}};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = plainButton(QString::fromLatin1(toggles[i].name), input);
        button->setText(QString::fromUtf8(toggles[i].label));
        button->setToolTip(UIText::l(QString::fromUtf8(toggles[i].help)));
        button->setCheckable(true);
        button->setFixedSize(26, 20);
        button->setFont(Theme::font(10.5, QFont::Medium, Theme::FontDesign::monospaced));
        m_optionButtons[i] = button;
        optionRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            // Works on a copy, flips the one flag this button stands for and hands the whole set
            // back. The model holds the truth: the button's checked state is written again from it
            // in refresh.
            ProjectSearch::Options options = m_search.options();
            bool* flags[] = {&options.caseSensitive, &options.wholeWord, &options.regex};
            *flags[i] = !*flags[i];
            m_search.setOptions(options);
        });
    }
    optionRow->addStretch(1);
    m_busy = new Spinner(Spinner::mini, input);
    m_busy->setObjectName(QStringLiteral("navigator.search.busy"));
    optionRow->addWidget(m_busy);
    m_status = new QLabel(input);
    m_status->setObjectName(QStringLiteral("navigator.search.status"));
    // Without this a QLabel guesses the format and could read text that looks like markup as rich
    // text. It matters most for the board title below, since a board's name can hold any
    // characters.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Theme::font(11));
    optionRow->addWidget(m_status);
    rows->addLayout(optionRow);

    // A replace of many files goes on in slices; this band shows how far, and stops it.
    m_replaceProgress = new QWidget(input);
    m_replaceProgress->setObjectName(QStringLiteral("navigator.search.replaceProgress"));
    auto* progressRow = new QHBoxLayout(m_replaceProgress);
    progressRow->setContentsMargins(2, 0, 2, 0);
    progressRow->setSpacing(6);
    m_replaceBar = new QProgressBar(m_replaceProgress);
    m_replaceBar->setFixedSize(40, 6);
    m_replaceBar->setTextVisible(false);
    progressRow->addWidget(m_replaceBar);
    m_replaceProgressText = new QLabel(m_replaceProgress);
    m_replaceProgressText->setObjectName(QStringLiteral("navigator.search.replaceProgressText"));
    m_replaceProgressText->setTextFormat(Qt::PlainText);
    m_replaceProgressText->setFont(Theme::font(11));
    progressRow->addWidget(m_replaceProgressText, 1);
    m_replaceStop = new QToolButton(m_replaceProgress);
    m_replaceStop->setObjectName(QStringLiteral("navigator.search.replaceStop"));
    m_replaceStop->setText(UIText::l(QStringLiteral("止める")));
    m_replaceStop->setAutoRaise(true);
    m_replaceStop->setFont(Theme::font(11));
    progressRow->addWidget(m_replaceStop);
    rows->addWidget(m_replaceProgress);

    // The board section: computed once per change of the query, the options or the board.
    m_boardSection = new QWidget(this);
    m_boardSection->setObjectName(QStringLiteral("navigator.search.boardSection"));
    auto* section = new QVBoxLayout(m_boardSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(0);
    auto* boardHeader = new QWidget(m_boardSection);
    boardHeader->setFixedHeight(24);
    auto* headerRow = new QHBoxLayout(boardHeader);
    headerRow->setContentsMargins(14, 0, 14, 0);
    headerRow->setSpacing(5);
    auto* boardsIcon = new QLabel(boardHeader);
    boardsIcon->setPixmap(
        SymbolIcon::icon(QStringLiteral("rectangle.on.rectangle"), Theme::resolve(Theme::text3(), this), 10).pixmap(12, 12));
    headerRow->addWidget(boardsIcon);
    m_boardTitle = new QLabel(boardHeader);
    m_boardTitle->setObjectName(QStringLiteral("navigator.search.boardTitle"));
    m_boardTitle->setTextFormat(Qt::PlainText);
    m_boardTitle->setFont(Theme::font(12, QFont::Medium));
    // The label's wish for width is ignored, so a long board name is cut at the space left over
    // instead of forcing the whole panel wider.
    m_boardTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(m_boardTitle, 1);
    m_boardCount = new QLabel(boardHeader);
    m_boardCount->setObjectName(QStringLiteral("navigator.search.boardCount"));
    m_boardCount->setFont(Theme::font(11));
    QPalette countPalette = m_boardCount->palette();
    countPalette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_boardCount->setPalette(countPalette);
    headerRow->addWidget(m_boardCount);
    section->addWidget(boardHeader);
    m_boardRows = new QWidget(m_boardSection);
    auto* rowsColumn = new QVBoxLayout(m_boardRows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    section->addWidget(m_boardRows);
    section->addWidget(new SectionDivider(m_boardSection));
    column->addWidget(m_boardSection);

    m_results = new SearchResultsView(search, this);
    // Passes the match's length along with its line and column, so the editor is told the extent
    // of the match and not just its start.
    m_results->onOpen = [this](const ProjectSearch::Match& match) {
        m_tabs.openFile(match.path, match.line, match.column, int(match.range.length));
    };
    // The callback is looked up at the time of the click, so the owner may set replaceMatches
    // after this view is built; until then a row's replace button does nothing.
    m_results->onReplace = [this](const QList<ProjectSearch::Match>& matches) {
        if (replaceMatches)
            replaceMatches(matches);
    };
    column->addWidget(m_results, 1);

    // The model may already hold a query and a replacement when the view is built, so the fields
    // start from it. This comes before the connections, and setText does not emit textEdited in
    // any case.
    m_field->setText(search.query());
    m_replaceField->setText(search.replacement());
    m_field->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    // Listens to textEdited, which reports only the user's own edits. With textChanged, the
    // setText calls in refresh would come back here and start searches of their own.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_search.setQuery(text);
        m_search.schedule();
    });
    connect(m_field, &QLineEdit::returnPressed, &m_search, &ProjectSearchModel::schedule);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing from code emits no textEdited, so the query has to be emptied by hand and the
        // search scheduled, or the old results would stay. When the query is already empty no new
        // search is started.
        m_field->clear();
        if (!m_search.query().isEmpty()) {
            m_search.setQuery(QString());
            m_search.schedule();
        }
    });
    connect(m_replaceToggle, &QToolButton::clicked, this, [this] { m_search.setShowsReplace(!m_search.showsReplace()); });
    connect(m_replaceField, &QLineEdit::textEdited, &m_search, &ProjectSearchModel::setReplacement);
    connect(m_replaceField, &QLineEdit::returnPressed, this, &SearchView::replaceAll);
    connect(m_replaceAll, &QToolButton::clicked, this, &SearchView::replaceAll);
    connect(m_replaceStop, &QToolButton::clicked, &m_search, &ProjectSearchModel::stopReplace);
    // Every change of the options restarts the search with the current query.
    connect(&search, &ProjectSearchModel::optionsChanged, &m_search, &ProjectSearchModel::schedule);
    // Any of these changes redraws the whole state through one slot, so no handler needs to know
    // which widgets depend on which value. The list deduces a single type, so a signal added here
    // must have the same signature as the others.
    for (auto signal : {&ProjectSearchModel::queryChanged, &ProjectSearchModel::optionsChanged,
                        &ProjectSearchModel::showsReplaceChanged, &ProjectSearchModel::replacementChanged,
                        &ProjectSearchModel::resultsChanged, &ProjectSearchModel::totalChanged,
                        &ProjectSearchModel::truncatedChanged, &ProjectSearchModel::isSearchingChanged,
                        &ProjectSearchModel::replaceProgressChanged})
        connect(&search, signal, this, &SearchView::refresh);
    // Connected after refresh, and slots run in the order of connection: refresh first sees the
    // old board hits, then refreshBoardHits compares, and calls refresh again if they changed,
    // which puts the status text right.
    connect(&search, &ProjectSearchModel::queryChanged, this, &SearchView::refreshBoardHits);
    connect(&search, &ProjectSearchModel::optionsChanged, this, &SearchView::refreshBoardHits);
    if (m_boards)
        connect(m_boards, &ProjectBoards::boardModelChanged, this, &SearchView::followBoard);
    followBoard();
    // A pill gets no focus event when the field inside it gains or loses the focus, so both
    // repaint on each focus change in the application; otherwise the outline would go stale. The
    // empty qOverload picks the update without arguments, and the signal's two are dropped.
    connect(qApp, &QApplication::focusChanged, searchPill, qOverload<>(&QWidget::update));
    connect(qApp, &QApplication::focusChanged, replacePill, qOverload<>(&QWidget::update));
    // Needed even after followBoard: with no board hits to show, refreshBoardHits returns before
    // its own call of refresh.
    refresh();
}

// Moves the subscription to the board model now shown and searches it at once. It runs at
// construction and whenever the boards report another model.
void SearchView::followBoard()
{
    // Drops the link to the previous board, so its later changes no longer trigger a search. On
    // the first call the handle is empty and this does nothing.
    disconnect(m_boardChanged);
    if (BoardModel* board = m_boards ? m_boards->boardModel() : nullptr)
        m_boardChanged = connect(board, &BoardModel::boardChanged, this, &SearchView::refreshBoardHits);
    refreshBoardHits();
}

// Searches the current board again and rebuilds the rows only when the hits differ. Without a
// board the hits are empty, which hides the section and clears any old rows.
void SearchView::refreshBoardHits()
{
    BoardModel* board = m_boards ? m_boards->boardModel() : nullptr;
    QList<BoardHit> hits = board ? boardHits(board->board(), m_search.query(), m_search.options()) : QList<BoardHit>{};
    if (board)
        m_boardTitle->setText(UIText::l(QStringLiteral("ボード「%@」の中"), {SearchResultsView::plainText(board->board().name)}));
    // Title, count and visibility are set before the comparison below, because a board can be
    // renamed, or swapped for another, while the hits stay equal.
    m_boardCount->setText(QString::number(hits.size()));
    m_boardSection->setVisible(!hits.isEmpty());
    // A board can change often, for instance while a node is edited. Keeping the rows when the
    // hits are equal spares the rebuild and preserves their hover and keyboard focus.
    if (hits == m_boardHits)
        return;
    m_boardHits = std::move(hits);
    // Later: the change may come from inside a row's own click.
    for (QWidget* old : m_boardRows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Taken out and hidden now, so old and new rows are not on screen together before the
        // deferred deletion runs. A second rebuild before then finds the same old rows again,
        // which is harmless, as each of the three calls may be repeated.
        m_boardRows->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    for (const BoardHit& hit : m_boardHits) {
        auto* row = new BoardHitRow(hit, m_layout, m_boardRows);
        // Captures the hit by value, since m_boardHits may be replaced while the row is still
        // alive. The board model is fetched again at the click for the same reason, and may be
        // gone by then.
        connect(row, &QAbstractButton::clicked, this, [this, hit] {
            m_layout.setSurface(Surface::board);
            BoardModel* shown = m_boards ? m_boards->boardModel() : nullptr;
            if (!shown)
                return;
            if (hit.isComment) {
                revealComment(*shown, hit.id);
            } else {
                // A node is both selected and brought into focus on the board; a comment takes the
                // other branch, because its id is not a node's.
                shown->select(QList<QUuid>{hit.id});
                shown->focus(QList<QUuid>{hit.id});
            }
        });
        m_boardRows->layout()->addWidget(row);
    }
    refresh();
}

// Gathers the matches of all files, in result order, into one list and hands it to the owner's
// callback, which does the replacing. With no results the callback receives an empty list.
void SearchView::replaceAll()
{
    if (!replaceMatches)
        return;
    QList<ProjectSearch::Match> all;
    for (const ProjectSearch::FileMatches& file : m_search.results())
        all += file.matches;
    replaceMatches(all);
}

// Writes the model's state into the widgets and changes nothing in the model, so it may be called
// at any time and any number of times.
void SearchView::refresh()
{
    // Compared first because setText moves the caret to the end and clears the undo history. While
    // the user types, the model already equals the field and the caret stays where it is.
    if (m_field->text() != m_search.query())
        m_field->setText(m_search.query());
    if (m_replaceField->text() != m_search.replacement())
        m_replaceField->setText(m_search.replacement());
    const bool showsReplace = m_search.showsReplace();
    m_replaceRow->setVisible(showsReplace);
    // One symbol serves both states: it points right when the replace row is closed and is turned
    // a quarter clockwise, to point down, when it is open.
    QPixmap chevron = SymbolIcon::icon(QStringLiteral("chevron.right"), Theme::resolve(Theme::text3(), this), 8).pixmap(10, 10);
    if (showsReplace)
        chevron = chevron.transformed(QTransform().rotate(90));
    m_replaceToggle->setIcon(QIcon(chevron));
    m_clear->setVisible(!m_search.query().isEmpty());
    const ProjectSearch::Options& options = m_search.options();
    const bool on[] = {options.caseSensitive, options.wholeWord, options.regex};
    for (int i = 0; i < 3; ++i) {
        // Overrides the toggle the button made by itself when clicked. setChecked does not emit
        // clicked, so this cannot flip the option again.
        m_optionButtons[i]->setChecked(on[i]);
        QPalette palette = m_optionButtons[i]->palette();
        palette.setColor(QPalette::ButtonText, Theme::resolve(on[i] ? Theme::text() : Theme::text3(), this));
        m_optionButtons[i]->setPalette(palette);
    }
    const std::optional<ProjectSearchModel::ReplaceProgress>& progress = m_search.replaceProgress();
    m_replaceProgress->setVisible(progress.has_value());
    if (progress) {
        // A progress bar whose range is 0 to 0 shows an endless busy animation, so the upper end
        // is at least 1.
        m_replaceBar->setRange(0, std::max(progress->total, 1));
        m_replaceBar->setValue(progress->done);
        m_replaceProgressText->setText(
            UIText::l(QStringLiteral("置き換えています… %1 / %2 ファイル")).arg(progress->done).arg(progress->total));
    }
    const int total = m_search.total();
    // Off while a replace is running, so the button cannot start a second one over the first.
    m_replaceAll->setEnabled(total > 0 && !progress);
    m_replaceAll->setIcon(SymbolIcon::icon(QStringLiteral("arrow.2.squarepath"),
                                           Theme::resolve(total > 0 ? Theme::text() : Theme::text3(), this), 11));
    m_replaceAll->setToolTip(UIText::l(QStringLiteral("すべて置換（%lld か所。未保存のまま変える）"), {qint64(total)}));
    const std::optional<QString> status = statusText(m_search, m_boardHits.isEmpty());
    // Spinner and label take turns: without a status the spinner shows and the label is hidden,
    // and with an empty status both are hidden.
    m_busy->setVisible(!status.has_value());
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value() && !status->isEmpty());
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_status->setPalette(palette);
}

// Puts the caret in the search field each time the page is shown, so typing can start at once. The
// base class handles the event first.
void SearchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

// Sees the keys of both fields before they do. Escape leaves the search from either field and Down
// enters the results from the search field; everything else is passed on, including Down in the
// replace field.
bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field && watched != m_replaceField)
        return QWidget::eventFilter(watched, event);
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!isKey)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad modifier is let through because macOS sets it on the arrow keys. Combinations
    // such as Shift+Down are not plain and stay with the field.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    const bool escape = key->key() == Qt::Key_Escape && plain;
    const bool down = key->key() == Qt::Key_Down && plain && watched == m_field;
    if (!escape && !down)
        return QWidget::eventFilter(watched, event);
    // Qt sends this event before it looks for a shortcut. Accepting it claims the key, which then
    // arrives as an ordinary KeyPress and is acted on below; unclaimed, a shortcut on Escape or
    // Down elsewhere in the window could take it. Nothing is done here yet, or the action would
    // run twice.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (escape) {
        // Back to the tree; the key goes no further either way.
        if (m_layout.navigatorMode() != NavigatorMode::tree)
            m_layout.setNavigatorMode(NavigatorMode::tree);
        return true;
    }
    m_results->enterFromField();
    return true;
}

} // namespace wexly
