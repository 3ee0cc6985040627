// SPDX-License-Identifier: GPL-3.0-or-later
// The full mode's entries and the colours of symbol icons: these need the design system.
#include "ui/palette/CommandPalette.h"

#include "domain/board/Board.h"
#include "domain/core/Uuid.h"
#include "services/localization/UIText.h"
#include "ui/design/FileIcon.h"
#include "ui/design/Theme.h"
#include "ui/palette/PaletteHost.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>

#include <algorithm>
#include <array>

namespace wexly {

namespace {

using Item = CommandPalette::Item;
using Section = CommandPalette::Section;

// Builds the rows of the palette's full mode: AI requests and boards first, then project files,
// then commands and starters. A row carries a closure over the host, so nothing here acts until a
// row is run. entries() keeps the finished list, and once that is marked stale, updateEntries()
// patches it in place, with m_files and m_filesAt telling which rows belong to which paths. Those
// two and the list have to change together. items() picks the rows for a mode, and symbolColor()
// maps symbol names to colours.
const QString aiSymbol = QStringLiteral("sparkles");

void openRightPanel(PaletteHost* host)
{
    // togglePanel() would close a panel that is already open, so the state is checked first.
    if (!host->layout().rightOpen)
        host->togglePanel(PanelSide::right);
}

// Opens another mode after the palette, which closes right after every entry it runs, has
// closed; the host may be gone by then.
void openLater(PaletteHost* host, PaletteMode mode)
{
    // The application object carries the queued call, so without one there is nothing to post to.
    if (!QCoreApplication::instance())
        return;
    // Run directly, the new mode would be shut again by the closePalette() that follows the
    // entry's action. Queued, the call waits for the event loop, and the lifetime token is tested
    // at that point, before host is touched.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [host, alive = host->lifetime(), mode] {
            if (!alive.expired())
                host->openPalette(mode);
        },
        Qt::QueuedConnection);
}

// One row of the command table. action is a plain function pointer: it is called with the host and
// the board while the list is being built, and returns the closure that runs later.
struct Command {
    const char* title;
    const char* symbol;
    const char* shortcut; // none when null
    std::function<void()> (*action)(PaletteHost* host, QUuid board);
};

// Brings the board surface to the front before `then`, so a canvas command also works when started
// from the editor.
std::function<void()> showingBoard(PaletteHost* host, std::function<void()> then)
{
    return [host, then] {
        host->setSurface(Surface::board);
        then();
    };
}

std::function<void()> choosingTool(PaletteHost* host, QUuid board, CanvasTool tool)
{
    return showingBoard(host, [host, board, tool] { host->setTool(board, tool, false); });
}

// The order here is the order of the rows. With fewer initialisers than the stated size, the
// remaining commands would have a null action, which trailingItems() calls. Lambdas that return a
// lambda spell out std::function as their result, as they would not convert to the pointer type in
// Command otherwise.
const std::array<Command, 17> commands{{
    {"新しいボード", "plus.rectangle.on.rectangle", "⌥⌘N",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->createBoard(BoardKind::free); }; }},
    {"クイックスタートを表示", "square.grid.2x2", nullptr,
     [](PaletteHost* host, QUuid board) { return showingBoard(host, [host, board] { host->showOrigin(board); }); }},
    {"ボード面へ", "rectangle.on.rectangle", "⌘1",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->setSurface(Surface::board); }; }},
    {"エディタ面へ", "chevron.left.forwardslash.chevron.right", "⌘2",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->setSurface(Surface::editor); }; }},
    {"左パネルを開閉", "sidebar.left", "⌥⇧⌘S",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->togglePanel(PanelSide::left); }; }},
    {"右パネルを開閉", "sidebar.right", "⌥⇧⌘R",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->togglePanel(PanelSide::right); }; }},
    {"パネルをすべて畳む", "rectangle.expand.vertical", "⇧⌘\\",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->toggleFocusMode(); }; }},
    {"全体を表示", "arrow.up.left.and.down.right.magnifyingglass", "⇧⌘1",
     [](PaletteHost* host, QUuid board) { return showingBoard(host, [host, board] { host->fitAll(board); }); }},
    {"道具：付箋", "note.text", "N", [](PaletteHost* host, QUuid board) { return choosingTool(host, board, CanvasTool::note); }},
    {"道具：テキスト", "textformat", "T",
     [](PaletteHost* host, QUuid board) { return choosingTool(host, board, CanvasTool::text); }},
    {"道具：フレーム", "rectangle.dashed", "F",
     [](PaletteHost* host, QUuid board) { return choosingTool(host, board, CanvasTool::frame); }},
    {"道具：ファイル", "doc.badge.plus", "D",
     [](PaletteHost* host, QUuid board) { return showingBoard(host, [host, board] { host->openFilePicker(board); }); }},
    {"道具：データベース", "externaldrive", nullptr,
     [](PaletteHost* host, QUuid board) { return choosingTool(host, board, CanvasTool::database); }},
    {"新しいセッション", "sparkles", nullptr,
     [](PaletteHost* host, QUuid) -> std::function<void()> {
         return [host] {
             // The board is read when the entry runs, unlike the board parameter of the table,
             // which is fixed when the list is built.
             host->newSession(std::nullopt, host->currentBoardID());
             openRightPanel(host);
         };
     }},
    {"行へ移動…", "arrow.down.to.line", "⌥G",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { openLater(host, PaletteMode::goToLine); }; }},
    {"記号へ移動…", "number", "⇧⌘O",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { openLater(host, PaletteMode::symbols); }; }},
    {"問題の一覧", "exclamationmark.triangle", "⇧⌘M",
     [](PaletteHost* host, QUuid) -> std::function<void()> { return [host] { host->toggleProblems(); }; }},
}};

// These go to the agent as written; just the row's title is passed through UIText.
const std::array<const char*, 3> requestWords{"整理して", "要約して", "抜けている観点を足して"};

} // namespace

QList<CommandPalette::Item> CommandPalette::leadingItems() const
{
    PaletteHost* host = m_host;
    QList<Item> items;

    // The count is taken at build time and shown in the title, so a changed selection needs the
    // list to be built or updated again.
    const qsizetype selected = host->selectionCount();
    if (selected > 0 && host->surface() == Surface::board) {
        items.append({QStringLiteral("ai:ask"), Section::ai,
                      UIText::l(QStringLiteral("選択 %lld 件について AI に頼む…"), {qint64(selected)}), std::nullopt,
                      aiSymbol, QStringLiteral("⌘I"), [host] { host->askInline(); }});
        for (const char* word : requestWords) {
            // The id is made from the untranslated words, so it does not depend on the interface
            // language.
            const QString prompt = QString::fromUtf8(word);
            items.append({QStringLiteral("ai:") + prompt, Section::ai, UIText::l(QStringLiteral("AI に頼む：%@"), {UIText::l(prompt)}),
                          std::nullopt, aiSymbol, std::nullopt, [host, prompt] {
                              host->sendToAgent(prompt, {}, {});
                              openRightPanel(host);
                          }});
        }
    }

    // With no current board the optional is empty and equals no id, so every board then shows its
    // card count instead of the current mark.
    const std::optional<QUuid> current = host->currentBoardID();
    for (const Board& board : host->boards()) {
        // The closure outlives the loop's board, hence a copy of the id.
        const QUuid id = board.id;
        items.append({QStringLiteral("board:") + uuidString(id), Section::boards, board.name,
                      current == id ? UIText::l(QStringLiteral("今のボード"))
                                    : UIText::l(QStringLiteral("%lld 件"), {qint64(board.nodes.size())}),
                      board.kind == BoardKind::structure ? QStringLiteral("map") : QStringLiteral("rectangle.on.rectangle"),
                      std::nullopt, [host, id] { host->switchBoard(id); }});
    }
    return items;
}

QStringList CommandPalette::filePaths() const
{
    QStringList files = m_host->allFiles(m_fileLimit);
    // The host may return more than it was asked for. The lower bound of 0 keeps a negative limit
    // from reaching resize().
    if (files.size() > m_fileLimit)
        files.resize(std::max<qsizetype>(m_fileLimit, 0));
    return files;
}

CommandPalette::Item CommandPalette::fileItem(const QString& path) const
{
    PaletteHost* host = m_host;
    // For "src/ui/a.cpp" the title is "a.cpp" and the subtitle "src/ui". Without a slash the index
    // is -1, so sliced(0) gives the whole path and the subtitle is empty.
    const qsizetype slash = path.lastIndexOf(u'/');
    return {QStringLiteral("file:") + path, Section::files, path.sliced(slash + 1), slash < 0 ? QString() : path.first(slash),
            FileIcon::symbol(path), std::nullopt, [host, path] { host->openFile(path, std::nullopt, std::nullopt, std::nullopt); }};
}

QList<CommandPalette::Item> CommandPalette::trailingItems() const
{
    PaletteHost* host = m_host;
    QList<Item> items;
    // Without a current board the commands are still listed and get a null id.
    const QUuid board = host->currentBoardID().value_or(QUuid());
    for (const Command& command : commands) {
        const QString title = QString::fromUtf8(command.title);
        items.append({QStringLiteral("cmd:") + title, Section::commands, title, std::nullopt, QString::fromUtf8(command.symbol),
                      command.shortcut ? std::optional(QString::fromUtf8(command.shortcut)) : std::nullopt,
                      command.action(host, board)});
    }

    for (const PaletteStarter& starter : host->starters()) {
        // Copied for the closure, which outlives the starter list walked here.
        const QString id = starter.id;
        items.append({QStringLiteral("starter:") + id, Section::ai, UIText::l(starter.name),
                      UIText::l(QStringLiteral("クイックスタート · %@"), {UIText::l(starter.goalLabel)}), starter.symbol,
                      std::nullopt, [host, id] { host->chooseStarter(id); }});
    }
    return items;
}

// Builds the whole list anew and leaves the cache of entries() untouched. The reserve leaves out
// the starters, so appending them may still grow the list.
QList<CommandPalette::Item> CommandPalette::allItems() const
{
    QList<Item> items = leadingItems();
    const QStringList files = filePaths();
    items.reserve(items.size() + files.size() + qsizetype(commands.size()));
    for (const QString& path : files)
        items.append(fileItem(path));
    items.append(trailingItems());
    return items;
}

// The first call builds the list, later ones patch it if it is stale and otherwise return it as it
// is. The reference points into the cache, so a later call that updates the list changes what it
// shows.
const QList<CommandPalette::Item>& CommandPalette::entries() const
{
    if (!m_entries) {
        QList<Item> items = leadingItems();
        // Must be read before the files are appended: from here on, entry m_filesAt + i belongs to
        // m_files[i], which updateEntries() relies on.
        m_filesAt = items.size();
        m_files = filePaths();
        items.reserve(items.size() + m_files.size() + qsizetype(commands.size()));
        for (const QString& path : m_files)
            items.append(fileItem(path));
        items.append(trailingItems());
        m_entries = std::move(items);
        m_stale = false;
    } else if (m_stale) {
        updateEntries();
        m_stale = false;
    }
    return *m_entries;
}

namespace {

// Replaces `count` entries at `at` by `with`, in place: a long list is shifted at most twice
// and never copied.
void splice(QList<Item>& list, qsizetype at, qsizetype count, QList<Item>&& with)
{
    // Slots present on both sides are overwritten, then the difference is removed or inserted.
    // With count 5 and 3 new entries, 3 are overwritten and 2 removed; with count 2 and 4 new
    // ones, 2 are overwritten and 2 blanks inserted, which the last loop fills.
    const qsizetype kept = std::min(count, with.size());
    for (qsizetype i = 0; i < kept; ++i)
        list[at + i] = std::move(with[i]);
    if (count > kept)
        list.remove(at + kept, count - kept);
    else if (with.size() > kept)
        list.insert(at + kept, with.size() - kept, Item{});
    for (qsizetype i = kept; i < with.size(); ++i)
        list[at + i] = std::move(with[i]);
}

} // namespace

// A file's entry depends on its path alone, so the entries of the paths still listed stay
// where they are and only the changed middle of the list is touched: a change of a few files
// in a long list costs one comparison per path, not a new entry per path.
void CommandPalette::updateEntries() const
{
    QList<Item>& items = *m_entries;
    const QStringList paths = filePaths();
    // From a, b, c, d to a, x, c, d the prefix is 1 and the suffix 2, which leaves one changed
    // path in the middle.
    const qsizetype before = m_files.size(), after = paths.size();
    qsizetype prefix = 0;
    while (prefix < std::min(before, after) && m_files[prefix] == paths[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Subtracting the prefix keeps a path from being counted at both ends. From a, a to a the
    // prefix is 1 and the suffix must stay 0, or the middle would get a negative size.
    while (suffix < std::min(before, after) - prefix && m_files[before - 1 - suffix] == paths[after - 1 - suffix])
        ++suffix;

    // From the end, so that the positions before each piece hold.
    const qsizetype filesEnd = m_filesAt + before;
    splice(items, filesEnd, items.size() - filesEnd, trailingItems());

    // The kept entries of the paths in the changed middle, by path.
    QHash<QString, qsizetype> moved;
    // If paths were just removed, the new middle is empty and no table is needed.
    if (after - suffix > prefix) {
        moved.reserve(before - suffix - prefix);
        for (qsizetype i = prefix; i < before - suffix; ++i)
            moved.insert(m_files[i], m_filesAt + i);
    }
    QList<Item> middle;
    middle.reserve(after - suffix - prefix);
    for (qsizetype i = prefix; i < after - suffix; ++i) {
        const auto found = moved.constFind(paths[i]);
        if (found != moved.constEnd()) {
            // The slot left behind is overwritten or removed by the splice below. Its key is
            // erased as well, so a path listed twice gets a fresh entry the second time instead of
            // an emptied one.
            middle.append(std::move(items[*found]));
            moved.erase(found);
        } else {
            middle.append(fileItem(paths[i]));
        }
    }
    splice(items, m_filesAt + prefix, before - suffix - prefix, std::move(middle));

    // The leading rows come last because replacing them can shift the files; until then the old
    // m_filesAt is the valid start.
    QList<Item> leading = leadingItems();
    const qsizetype filesAt = leading.size();
    splice(items, 0, m_filesAt, std::move(leading));
    m_filesAt = filesAt;
    m_files = paths;
}

QList<CommandPalette::Item> CommandPalette::filteredAll() const
{
    return filteredAll(entries(), query);
}

// The query is not a parameter: callers set the query member first. The final return is reached
// just for a value outside the enum.
QList<CommandPalette::Item> CommandPalette::items(PaletteMode mode) const
{
    switch (mode) {
    case PaletteMode::all:
        return filteredAll();
    case PaletteMode::goToLine:
        return lineItems();
    case PaletteMode::symbols:
        return symbolItems();
    case PaletteMode::projectSymbols:
        return projectSymbolItems();
    }
    return {};
}

// Three symbol names have a colour of their own; other names, the empty one included, fall back to
// text2().
ThemeColor CommandPalette::symbolColor(const QString& symbol)
{
    if (symbol == u"cube")
        return ThemeColor::fixed(QColor::fromRgbF(0.6f, 0.84f, 0.9f, 1));
    if (symbol == u"function")
        return ThemeColor::fixed(Theme::noteColor(QStringLiteral("blue")));
    if (symbol == u"circle.grid.2x1")
        return ThemeColor::fixed(Theme::noteColor(QStringLiteral("yellow")));
    return Theme::text2();
}

} // namespace wexly
