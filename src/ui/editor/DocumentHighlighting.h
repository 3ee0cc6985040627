// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The highlighting of one open document: its syntax tree, kept in step with every edit, and
// the theme groups of byte ranges. A text over 1 MiB gets its first parse on the thread pool
// over a snapshot (edits made meanwhile reach the returned tree before it is used); a text
// over 16 MiB is not highlighted. A parse past its budget goes on in slices when the event
// loop is idle. Main thread only.
#include "languages/Highlighter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>
#include <optional>

namespace wexly {

class DocumentHighlighting : public QObject {
    Q_OBJECT
public:
    explicit DocumentHighlighting(const CodeLanguage& language, QObject* parent = nullptr);
    ~DocumentHighlighting() override;

    static constexpr qsizetype poolThreshold = qsizetype(1) << 20;
    static constexpr qsizetype sizeLimit = qsizetype(16) << 20;
    // Past this size an edit's reparse (about 25 ms a MiB) runs on the thread pool: the edit
    // answers at once, and restyle() follows when the tree of the latest text is back.
    static constexpr qsizetype backgroundThreshold = qsizetype(256) << 10;

    const CodeLanguage& language() const { return m_language; }
    void setText(QByteArray utf8);
    // The bytes [start, oldEnd) became replacement. Answers the first byte whose styling may
    // have changed, or none when nothing can be told yet (a parse still running).
    std::optional<std::uint32_t> edit(std::uint32_t start, std::uint32_t oldEnd, QByteArrayView replacement);
    // Edits until endHold() are parsed once together (a key and its repeats in linked tag
    // names); meanwhile the styles Scintilla moved with the text stay, and the parse's changes
    // restyle after it.
    void hold();
    void endHold();
    // Whether runs() describes the text.
    bool ready() const;
    // Whether the document is highlighted at all (a grammar and a query, under the size limit).
    bool highlights() const { return m_highlights; }
    QList<HighlightRun> runs(std::uint32_t start, std::uint32_t end) const;
    // The line spans to fold; none while no current tree.
    QList<LineSpan> foldSpans() const;
    // Waits for a parse on the pool to come back (benchmarks and tests).
    void waitForParse();
    const Highlighter* highlighter() const { return m_highlighter.get(); }

signals:
    // A parse finished after the text was shown: these byte ranges of the current text may
    // look new ({0, UINT32_MAX} for all of it).
    void restyle(const QList<wexly::ByteRange>& ranges);

private:
    struct Edit {
        std::uint32_t start;
        std::uint32_t oldEnd;
        QByteArray replacement;
    };
    struct Job;
    // Parses on the pool: the text afresh when given, else the edits applied to the highlighter.
    void startJob(std::unique_ptr<Highlighter> highlighter, std::optional<QByteArray> text);
    void finish(const std::shared_ptr<Job>& job);
    void adopt(std::unique_ptr<Highlighter> highlighter, QList<ByteRange> changed);
    void resumeSlice();

    const CodeLanguage& m_language;
    bool m_highlights = false;
    std::unique_ptr<Highlighter> m_highlighter;
    std::shared_ptr<Job> m_job;
    std::vector<Edit> m_pending;
    QTimer m_resume;
    bool m_held = false;
    bool m_heldEdits = false;
};

} // namespace wexly
