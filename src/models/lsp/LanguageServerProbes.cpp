// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageServerProbes.h"

#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"

#include <QtCore/QPointer>
#include <QtCore/QTextBoundaryFinder>

#include <memory>

namespace wexly::LanguageServerProbes {

namespace {

// Waits on the shared clock, asks the language-server client a fixed series of questions and
// writes the answers to the trace log. Small text builders turn states, errors, symbols and
// locations into log text, and the step functions at the end schedule the work and feed those
// builders. Within a step, each request is sent from the callback of the one before it, so the
// lines come out in a fixed order. The client may be destroyed during a wait or a request, so it
// is held through a QPointer and checked before each new use. Positions are one-based in arguments
// and log lines but zero-based in LSPPosition.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        // The backslash is escaped as well as the quote, so the two stay distinguishable in the
        // log. A line feed becomes a backslash and an n, which keeps the entry on one line.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out + u'"';
}

QString lastComponent(const QString& uri)
{
    const qsizetype slash = uri.lastIndexOf(u'/');
    return slash < 0 ? uri : uri.mid(slash + 1);
}

// Runs `work` once `ms` have passed on the shared clock; the timer lives until then.
void after(int ms, std::function<void()> work)
{
    // The callback holds `holder` and `holder` owns the timer, so the pair keeps itself alive once
    // this function has returned. The reset in the callback breaks that ring; without it the timer
    // would stay allocated after it fired.
    auto holder = std::make_shared<std::unique_ptr<Timer>>();
    *holder = Clock::shared().makeTimer(ms, Clock::TimerKind::singleShot, [holder, work] {
        work();
        // A timer may be destroyed by its own callback; nothing of the lambda is used after.
        const std::shared_ptr<std::unique_ptr<Timer>> keep = holder;
        keep->reset();
    });
    (*holder)->start();
}

// Reads the numbers between hyphens: "6-19" gives 6 and 19. Pieces that are not numbers are
// dropped, so "x-6-19" gives the same two. A hyphen always separates, so a negative number cannot
// be written.
QList<qint64> numbers(const QString& text)
{
    QList<qint64> out;
    for (const QString& piece : text.split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = piece.toLongLong(&ok);
        if (ok)
            out.append(value);
    }
    return out;
}

// Counts grapheme clusters rather than UTF-16 units, so the cut does not fall inside a surrogate
// pair or between a letter and its combining marks.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    // The finder's position turns to -1 once it is asked to go past the end, which is the case of
    // a text shorter than `count`; the whole text is then kept.
    const qsizetype end = finder.position() < 0 ? text.size() : finder.position();
    return text.left(end);
}

void log(const QString& line) { TraceLog::log(line + u'\n'); }

} // namespace

QString printedList(const QStringList& entries)
{
    QStringList parts;
    for (const QString& entry : entries)
        parts.append(quoted(entry));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString printedState(const LanguageServers::State& state)
{
    using Kind = LanguageServers::State::Kind;
    switch (state.kind) {
    case Kind::ready: return QStringLiteral("ready(") + quoted(state.text) + u')';
    case Kind::unavailable: return QStringLiteral("unavailable(") + quoted(state.text) + u')';
    case Kind::failed: return QStringLiteral("failed(") + quoted(state.text) + u')';
    case Kind::idle: return QStringLiteral("idle");
    case Kind::starting: return QStringLiteral("starting");
    }
    // Reached only by a value outside the enumeration. With no default case the compiler can point
    // out a newly added kind that lacks a spelling.
    return {};
}

QString printedError(const LanguageServers::QueryError& error)
{
    using Kind = LanguageServers::QueryError::Kind;
    switch (error.kind) {
    case Kind::notSupported: return QStringLiteral("notSupported(") + quoted(error.payload) + u')';
    case Kind::server: return QStringLiteral("server(") + quoted(error.payload) + u')';
    case Kind::noServer: return QStringLiteral("noServer");
    case Kind::timedOut: return QStringLiteral("timedOut");
    case Kind::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

QString statusLine(const LanguageServers& servers)
{
    QStringList states;
    for (auto it = servers.states().begin(); it != servers.states().end(); ++it)
        states.append(quoted(it.key()) + QStringLiteral(": ") + printedState(it.value()));
    QStringList summaries;
    for (auto it = servers.diagnostics().begin(); it != servers.diagnostics().end(); ++it) {
        QStringList first;
        // At most two diagnostics per file are spelled out, with a one-based line and 60 units of
        // message, as in "L12 text". The count that precedes them in the summary covers the file's
        // whole list.
        for (const LSPDiagnostic& diagnostic : it.value().mid(0, 2))
            first.append(u'L' + QString::number(diagnostic.range.start.line + 1) + u' ' + diagnostic.message.left(60));
        summaries.append(lastComponent(it.key()) + QStringLiteral(": ") + QString::number(it.value().size())
                         + QStringLiteral("件 ") + first.join(QStringLiteral(" / ")));
    }
    // An empty map is written "[:]", which tells it apart from the "[]" that an empty diagnostics
    // list gives.
    return QStringLiteral("[lsp] states=") + (states.isEmpty() ? QStringLiteral("[:]") : u'[' + states.join(QStringLiteral(", ")) + u']')
        + QStringLiteral(" diagnostics=") + printedList(summaries);
}

std::optional<LSPPosition> completePosition(const std::optional<QString>& argument)
{
    if (!argument)
        return LSPPosition{5, 18};
    // What follows the first dot is ignored, so "6-19.x" reads as "6-19" and gives the zero-based
    // {5, 18}, the same position as with no argument. An empty argument yields no numbers and so
    // no position.
    const QStringList pieces = argument->split(u'.', Qt::SkipEmptyParts);
    const QList<qint64> read = numbers(pieces.isEmpty() ? QString() : pieces.first());
    if (read.size() < 2)
        return std::nullopt;
    return LSPPosition{read[0] - 1, read[1] - 1};
}

std::optional<LSPPosition> probePosition(const std::optional<QString>& argument)
{
    // No argument counts as "4-8", which gives {3, 7}. Unlike completePosition(), nothing is cut
    // at a dot: in "4-8.x" the second piece is not a number and the result is none.
    const QList<qint64> read = numbers(argument.value_or(QStringLiteral("4-8")));
    if (read.size() < 2)
        return std::nullopt;
    return LSPPosition{read[0] - 1, read[1] - 1};
}

// The number is that of all items, while at most the first eight labels are listed.
QString completeLine(const QList<LSPCompletionItem>& items)
{
    QStringList labels;
    for (const LSPCompletionItem& item : items.mid(0, 8))
        labels.append(item.label);
    return QStringLiteral("[lsp-complete] ") + QString::number(items.size()) + QStringLiteral(" 件: ") + labels.join(QStringLiteral(", "));
}

QString definitionLine(const QList<LSPLocation>& locations)
{
    QStringList entries;
    for (const LSPLocation& location : locations)
        entries.append(lastComponent(location.uri) + u':' + QString::number(location.range.start.line + 1) + u':'
                       + QString::number(location.range.start.character + 1));
    return QStringLiteral("[lsp-definition] ") + printedList(entries);
}

// A missing answer is written "-", so it can be told from an answer with empty text.
QString hoverLine(const std::optional<QString>& hover)
{
    return QStringLiteral("[lsp-hover] ") + (hover ? firstCharacters(*hover, 120) : QStringLiteral("-"));
}

QString symbolKindName(SymbolKind kind)
{
    static const char* const names[] = {"file", "module", "namespace", "package", "class", "method", "property",
                                        "field", "constructor", "enum", "interface", "function", "variable", "constant",
                                        "string", "number", "boolean", "array", "object", "key", "null",
                                        "enumMember", "struct", "event", "operator", "typeParameter"};
    // The protocol numbers symbol kinds from 1, so 12 reads names[11], "function". A number
    // outside the table is printed as digits instead of being used as an index.
    const int index = int(kind) - 1;
    return index >= 0 && index < int(std::size(names)) ? QString::fromLatin1(names[index]) : QString::number(int(kind));
}

void lspStatus(LanguageServers& servers)
{
    QPointer<LanguageServers> target(&servers);
    // All timers are started together with growing waits, so a sample does not depend on the one
    // before it having run.
    for (int sample = 1; sample <= 8; ++sample) {
        after(sample * 1000, [target] {
            if (target)
                log(statusLine(*target));
        });
    }
}

void lspComplete(LanguageServers& servers, ActivePath activePath, const std::optional<QString>& argument)
{
    QPointer<LanguageServers> target(&servers);
    after(4000, [target, activePath, argument] {
        // The path is asked for after the wait, so the tab active at that moment is used. Without
        // a client, a path or a readable position the step ends and logs nothing.
        const std::optional<QString> path = activePath ? activePath() : std::nullopt;
        const std::optional<LSPPosition> at = completePosition(argument);
        if (!target || !path || !at)
            return;
        const DocumentLanguage language = DocumentLanguage::detect(*path);
        target->completionList(*path, language, *at, std::nullopt, [target, path, language, at](LanguageServers::CompletionList list) {
            // The answer is logged before the client is checked, so a line already earned is
            // written even when the client is gone and the series stops here.
            log(completeLine(list.items));
            if (!target)
                return;
            target->definition(*path, language, *at, [target, path, language, at](QList<LSPLocation> locations) {
                log(definitionLine(locations));
                if (!target)
                    return;
                target->hover(*path, language, *at, [](std::optional<QString> text) { log(hoverLine(text)); });
            });
        });
    });
}

void lspProbe(LanguageServers& servers, ActivePath activePath, const std::optional<QString>& argument)
{
    QPointer<LanguageServers> target(&servers);
    after(5000, [target, activePath, argument] {
        const std::optional<QString> path = activePath ? activePath() : std::nullopt;
        if (!target || !path)
            return;
        const DocumentLanguage language = DocumentLanguage::detect(*path);
        // An unreadable argument falls back to {3, 7} here, whereas lspComplete() gives up on one.
        const LSPPosition at = probePosition(argument).value_or(LSPPosition{3, 7});
        target->documentSymbols(*path, language, [target, path, language, at](QList<FlatSymbol> symbols) {
            QStringList shown;
            for (const FlatSymbol& symbol : symbols.mid(0, 8))
                shown.append(symbol.name + u'(' + symbolKindName(symbol.kind) + u')');
            log(QStringLiteral("[lsp-probe] 記号 ") + QString::number(symbols.size()) + QStringLiteral(": ") + printedList(shown));
            if (!target)
                return;
            target->references(*path, language, at, [target, path, language, at](QList<LSPLocation> locations) {
                QStringList entries;
                for (const LSPLocation& location : locations.mid(0, 6))
                    entries.append(lastComponent(location.uri) + u':' + QString::number(location.range.start.line + 1));
                log(QStringLiteral("[lsp-probe] 参照 ") + QString::number(locations.size()) + QStringLiteral(": ") + printedList(entries));
                if (!target)
                    return;
                // The returned edits are only counted, per file and in total; this step does not
                // apply them. A failed rename is logged and the series still goes on to
                // formatting.
                target->rename(*path, language, at, QStringLiteral("Renamed"), [target, path, language](auto renamed) {
                    if (renamed) {
                        qsizetype edits = 0;
                        for (const QList<TextEdit>& list : *renamed)
                            edits += list.size();
                        log(QStringLiteral("[lsp-probe] 名前の変更 ") + QString::number(renamed->size()) + QStringLiteral(" ファイル ")
                            + QString::number(edits) + QStringLiteral(" か所"));
                    } else {
                        log(QStringLiteral("[lsp-probe] 名前の変更 失敗 ") + printedError(renamed.error()));
                    }
                    if (!target)
                        return;
                    target->formatting(*path, language, 4, true, [](auto formatted) {
                        if (formatted)
                            log(QStringLiteral("[lsp-probe] 整形 ") + QString::number(formatted->size()) + QStringLiteral(" か所"));
                        else
                            log(QStringLiteral("[lsp-probe] 整形 失敗 ") + printedError(formatted.error()));
                    });
                });
            });
        });
    });
}

} // namespace wexly::LanguageServerProbes
