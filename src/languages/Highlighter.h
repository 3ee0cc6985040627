// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "languages/CodeLanguage.h"
#include "languages/HighlightGroup.h"
#include "languages/TreeSitterModel.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct TSParser;
struct TSTree;
struct TSPoint;

namespace wexly {

struct HighlightLimits {
    // Past this much parsing the text stays unstyled until resume() is called again.
    std::chrono::milliseconds parseBudget{400};
    // Past this much running one query, the rest of the range stays unstyled (a deeply nested
    // text makes the query cursor slow).
    std::chrono::milliseconds queryBudget{250};
    // In-progress matches a query cursor keeps; past it, it drops the oldest.
    std::uint32_t matchLimit = 256;
    // Languages inside languages inside languages, and no deeper.
    int injectionDepth = 3;
    // Past this size an edit of a language without injections reparses only the top-level items
    // around it, as a section with a tree of its own: the runtime's reparse of the whole tree
    // grows with the text (tens of milliseconds at 100,000 lines), a section's does not.
    std::uint32_t sectionThreshold = std::uint32_t(256) << 10;
    // The bytes of whole top-level items a new section takes on each side of its edits.
    std::uint32_t sectionMargin = std::uint32_t(8) << 10;
};

// One capture of the highlight query, in UTF-8 bytes of the document.
struct HighlightCapture {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    QString name;
    TreeSitterLanguage language = TreeSitterLanguage::plainText;
    // 0 for the document's own language, then one more for each injection.
    int depth = 0;
    // The pattern of the layer's query that made it.
    std::uint32_t pattern = 0;
    friend bool operator==(const HighlightCapture&, const HighlightCapture&) = default;
};

// A stretch of bytes drawn in one theme group.
struct HighlightRun {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    HighlightGroup group = HighlightGroup::text;
    friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

struct ByteRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The first and the last line (0-based) of a syntax node.
struct LineSpan {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

// A language inside the document, over the byte ranges its host's injection gave it.
struct InjectedLayer {
    TreeSitterLanguage language = TreeSitterLanguage::plainText;
    int depth = 1;
    QList<ByteRange> ranges;
};

// The syntax tree of one document and the captures of its highlight query, with the languages
// its injections name. Edits reparse with the edited old tree. Not thread-safe: one owner.
class Highlighter {
public:
    explicit Highlighter(const CodeLanguage& language, TreeSitterModel& model = TreeSitterModel::shared(),
                         HighlightLimits limits = {});
    ~Highlighter();
    Highlighter(const Highlighter&) = delete;
    Highlighter& operator=(const Highlighter&) = delete;

    const CodeLanguage& language() const { return language_; }
    // Whether the language has a grammar and a query, so that anything gets styled.
    bool canHighlight() const;

    // Parses the text afresh. False when the budget ran out before the parse was done.
    bool setText(QByteArray utf8);
    // Replaces the bytes [start, oldEnd) by replacement and reparses. Answers the byte ranges whose
    // styling may have changed, in the new text; empty when the budget ran out.
    QList<ByteRange> edit(std::uint32_t start, std::uint32_t oldEnd, QByteArrayView replacement);
    // The edit's first half: the text, its lines and the trees move, nothing is parsed (cheap),
    // and the highlighter is not current until reparse(). Several may come before one reparse.
    void applyEdit(std::uint32_t start, std::uint32_t oldEnd, QByteArrayView replacement);
    // Parses the edited text from the edited tree; answers as edit() does, for all the edits
    // applied since the last parse.
    QList<ByteRange> reparse();
    // Ranges the next reparse answers besides its own (a result that was never shown).
    void carryChanged(const QList<ByteRange>& ranges);
    // Goes on with a parse that ran out of budget. True when the tree matches the text.
    bool resume();
    // For the next parse on; resume() after a past budget takes the new one.
    void setParseBudget(std::chrono::milliseconds budget) { limits_.parseBudget = budget; }
    // The tree matches the text, so captures describe it.
    bool isCurrent() const { return current_; }

    const QByteArray& text() const { return text_; }
    // The document's whole tree; while sections() is not empty, out of date inside them.
    const TSTree* tree() const;
    // The byte ranges whose own trees stand for the document's there, in document order.
    QList<ByteRange> sections() const;

    // Whether a tree of the document or of an injection holds a syntax error. Error recovery after
    // an edit may settle differently from a fresh parse's; error-free trees are the same.
    bool hasErrors() const;
    // The named nodes of the document's own tree that span more than one line, outer before
    // inner, each once: what the editor folds. Empty while the tree is not current.
    QList<LineSpan> foldSpans() const;
    // The injected languages, shallower first, each in document order.
    QList<InjectedLayer> injections() const;
    // Captures whose nodes meet [start, end), layer by layer (the document's first, then each
    // injection in document order), each in the query cursor's order, predicates applied.
    QList<HighlightCapture> captures(std::uint32_t start, std::uint32_t end) const;
    // [start, end) split into stretches of one group: a narrower capture wins over a wider
    // one, the earlier pattern over a later one on the same node, an injection over its host.
    QList<HighlightRun> runs(std::uint32_t start, std::uint32_t end) const;

    struct LayerQuery;
    struct Layer;

private:
    bool parseRoot(TSTree* oldTree);
    // Reparses only a section around the edits since the last parse, when the text is large and
    // the section's first and last items come out as the whole tree had them; none otherwise
    // (the whole tree is reparsed then).
    std::optional<QList<ByteRange>> reparseSection();
    // The tree that stands for the byte at offset: its section's or the document's.
    const TSTree* treeAt(std::uint32_t offset) const;
    // Reuses the trees of reusable_ whose text did not change (none of changed_ meets them).
    // onlyChanged: after an edit, the document's injections that changed_ does not meet stay,
    // and only where it does is searched again.
    bool buildInjections(bool onlyChanged = false);
    LayerQuery* queryFor(TreeSitterLanguage language);
    // Adds to changed (the edited bytes and the tree's changed ranges) every node of the
    // document's own query that meets an edited byte.
    void widenToCaptures(QList<ByteRange>& changed) const;
    // Calls found(layer, query, capture, start, end, pattern) in the order captures() answers.
    template <typename Found>
    void eachCapture(std::uint32_t start, std::uint32_t end, Found found) const;
    // Row and byte column of a byte offset, through lineStarts_.
    TSPoint pointOf(std::uint32_t offset) const;

    const CodeLanguage& language_;
    TreeSitterModel& model_;
    HighlightLimits limits_;
    QByteArray text_;
    // The byte offset of each line's start (the first is 0), kept in step with edits so that an
    // edit's points cost a search, not a scan of the text before it.
    std::vector<std::uint32_t> lineStarts_{0};
    TSParser* parser_ = nullptr;
    std::unique_ptr<Layer> root_;
    // Sections of root_'s layer, disjoint and in order, each over one range of whole top-level
    // items; root_'s tree stands for the rest. Every edit reaches root_'s tree as well, so it
    // stays a valid old tree for a whole reparse.
    std::vector<std::unique_ptr<Layer>> sections_;
    std::vector<std::unique_ptr<Layer>> injections_;
    std::vector<std::unique_ptr<LayerQuery>> queries_;
    std::vector<std::unique_ptr<Layer>> reusable_;
    // reusable_ holds every injection of a text that was current.
    bool reusableComplete_ = false;
    QList<ByteRange> changed_;
    // The edited bytes since the last parse, in the current text.
    QList<ByteRange> edited_;
    QList<ByteRange> parsedExtents_;
    bool rootCurrent_ = false;
    bool injectionsCurrent_ = false;
    bool current_ = false;
};

} // namespace wexly
