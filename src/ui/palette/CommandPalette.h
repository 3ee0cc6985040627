// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command palette's lists: every entry of the full mode, its narrowing and ranking by
// the typed query, and the entries of the line and symbol modes. The palette's view keeps
// one of these for as long as it is shown, writes the query and the fetched symbols into it,
// and shows and runs the lists it answers. The full mode's entries are kept between queries;
// the other lists are built anew from the host on every call.

#include "domain/content/ThemeColor.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "ui/palette/PaletteMode.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <functional>
#include <limits>
#include <optional>

namespace wexly {

class PaletteHost;

class CommandPalette {
public:
    // One row of the palette.
    struct Item {
        enum class Section { ai, boards, files, commands, lines, symbols };

        QString id;        // identity of the row in the shown list
        Section section = Section::commands;
        QString title;     // looked up as an interface text when shown
        std::optional<QString> subtitle;
        QString symbol;    // system symbol image name of the icon
        std::optional<QString> shortcut; // shown only; no key is bound to it
        std::function<void()> run;
    };
    using Section = Item::Section;

    // The most entries a typed query shows, and the files an empty query shows.
    static constexpr qsizetype queryLimit = 60;
    static constexpr qsizetype emptyQueryFiles = 6;
    // The files the full mode searches (every one: the query limits what is shown), and the
    // symbols a symbol mode lists.
    static constexpr qsizetype fileLimit = std::numeric_limits<qsizetype>::max();
    static constexpr qsizetype symbolLimit = 200;

    // `files` bounds the file entries of the full mode.
    explicit CommandPalette(PaletteHost& host, qsizetype files = fileLimit) : m_host(&host), m_fileLimit(files) {}

    // The view's state that the lists read.
    QString query;
    QList<FlatSymbol> symbols;
    bool symbolsLoaded = false;
    QList<ProjectSymbol> projectSymbols;
    bool projectSymbolsLoaded = false;
    QString projectSymbolsQuery; // the trimmed query that projectSymbols answers

    // Every entry of the full mode, unfiltered, in its fixed order, built anew from the host.
    QList<Item> allItems() const;
    // allItems as last built: built on first use and kept until entriesChanged.
    const QList<Item>& entries() const;
    // The next list reads the host again: the entries of files still listed are kept, the
    // rest built anew.
    void entriesChanged() { m_stale = true; }
    // The kept entries narrowed and ranked by the query.
    QList<Item> filteredAll() const;
    // The line of the active file that the query names; always one entry.
    QList<Item> lineItems() const;
    // The active file's symbols matching the query; empty when a query matches none.
    QList<Item> symbolItems() const;
    // The last project-wide answer ranked by the query it answers; never empty.
    QList<Item> projectSymbolItems() const;
    // The list shown in a mode.
    QList<Item> items(PaletteMode mode) const;

    // `items` narrowed and ranked by `query`: with nothing typed, every entry but files and
    // then the first 6 files; otherwise the matching entries by section and then score, at
    // most 60.
    static QList<Item> filteredAll(const QList<Item>& items, const QString& query);
    // The score of `query` in `text`, compared character by character (grapheme clusters,
    // canonically equivalent ones equal); nothing when the text lacks the query's characters
    // in order. Callers lower-case both.
    static std::optional<int> score(QStringView query, QStringView text);
    // White space (not line breaks) trimmed from both ends.
    static QString trimmedQuery(const QString& query);
    // Trimmed and lower-cased.
    static QString normalizedQuery(const QString& query);

    // The icon of a symbol kind, and the tint of a symbol icon.
    static QString icon(SymbolKind kind);
    static ThemeColor symbolColor(const QString& symbol);

    static QString rawValue(Section section);
    static std::optional<Section> section(QStringView rawValue);
    // The text of a section's header.
    static QString label(Section section);

private:
    // The entries before the files (requests about the selection, boards), after them
    // (commands, starters), and a file's.
    QList<Item> leadingItems() const;
    QList<Item> trailingItems() const;
    Item fileItem(const QString& path) const;
    QStringList filePaths() const;
    void updateEntries() const;

    PaletteHost* m_host;
    qsizetype m_fileLimit;
    mutable std::optional<QList<Item>> m_entries;
    // The paths of the kept file entries, which start at m_filesAt.
    mutable QStringList m_files;
    mutable qsizetype m_filesAt = 0;
    mutable bool m_stale = false;
};

} // namespace wexly
