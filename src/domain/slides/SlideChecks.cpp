// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/slides/SlideChecks.h"

#include "domain/core/IdHash.h"
#include "domain/core/TextTrimming.h"
#include "domain/slides/BoardSlides.h"
#include "domain/slides/Graphemes.h"
#include "domain/slides/SlideHTML.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wexly::SlideChecks {

namespace {

// A finite number of points as a whole number, halves away from zero.
QString wholePoints(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The clamp keeps the conversion to qint64 defined for huge values.
    return QString::number(qint64(std::round(std::clamp(value, -9.0e15, 9.0e15))));
}

QString slideLabel(const BoardNode& slide) { return QStringLiteral("「") + slide.title() + QStringLiteral("」"); }

bool isWordCharacter(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); }

// Case-blind match of an ASCII lower-case word at a position; "s" also matches the long s,
// as a case-insensitive regular expression would.
bool matchesWord(QStringView text, qsizetype at, QStringView word)
{
    // Callers pass the position after a "<" that may be the last character, so the end is checked
    // before reading.
    if (at + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = text[at + i].unicode();
        const char16_t w = word[i].unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != w && !(w == u's' && c == 0x017F))
            return false;
    }
    return true;
}

bool isRegexSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 0x09 && u <= 0x0D);
}

// The end of the first "</style" + spaces + ">" at or after `from`; -1 when none.
qsizetype closingEnd(QStringView text, qsizetype from)
{
    for (qsizetype i = text.indexOf(u'<', from); i >= 0; i = text.indexOf(u'<', i + 1)) {
        if (!matchesWord(text, i + 1, QStringLiteral("/style")))
            continue;
        // Past the "<" and the six characters of "/style".
        qsizetype j = i + 7;
        while (j < text.size() && isRegexSpace(text[j]))
            ++j;
        if (j < text.size() && text[j] == u'>')
            return j + 1;
    }
    return -1;
}

// Gram sets of many texts as sorted lists of numbers from one dictionary, so that a pair
// costs one merge.
class GramTable {
public:
    // Numbers grams in the order they are first met, so lists compare only when one table made
    // both. The result is sorted and free of duplicates, as jaccard() needs.
    std::vector<int> add(const QString& text)
    {
        std::vector<int> ids;
        const QSet<QString> set = grams(text);
        ids.reserve(size_t(set.size()));
        for (const QString& gram : set) {
            auto it = m_ids.constFind(gram);
            if (it == m_ids.cend())
                it = m_ids.insert(gram, int(m_ids.size()));
            ids.push_back(it.value());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private:
    QHash<QString, int> m_ids;
};

// Shared entries over all distinct entries, counted in one merge of two sorted lists: {1, 2, 3}
// and {2, 3, 4} share 2 of 3 + 3 - 2 = 4, giving 0.5.
double jaccard(const std::vector<int>& a, const std::vector<int>& b)
{
    // Avoids 0 / 0; two empty texts thus count as equal.
    if (a.empty() && b.empty())
        return 1;
    size_t i = 0, j = 0, common = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    return double(common) / double(a.size() + b.size() - common);
}

QStringList overflowNotes(const Board& board, const BoardNode& slide, const QString& html,
                          const SlideRenderOutputs& outputs)
{
    DeckStyle style;
    if (const BoardNode* d = deck(board, slide.id))
        style = {deckTheme(*d), deckAccent(*d)};
    const SlideRenderKey key = slideRenderKey(html, slide.frame.size, style, 2);
    // An output under the exact key comes first, then any output with the same HTML, size and
    // style. With neither there is nothing to measure, so the slide yields no notes.
    std::optional<SlideRenderOutput> output = outputs.output(key);
    if (!output)
        output = outputs.anyOutput(html, key.width, key.height, style.theme, style.accent);
    if (!output)
        return {};
    QStringList notes;
    // Overflow up to 2 px is tolerated; bottom and right are reported separately.
    if (output->overflowY > 2)
        notes.append(slideLabel(slide) + QStringLiteral("：中身がスライドの下に約 ") + wholePoints(output->overflowY) +
                     QStringLiteral(" px はみ出して切れています（スライドは ") + QString::number(key.width) + QStringLiteral("×") +
                     QString::number(key.height) + QStringLiteral(" px）"));
    if (output->overflowX > 2)
        notes.append(slideLabel(slide) + QStringLiteral("：中身がスライドの右に約 ") + wholePoints(output->overflowX) +
                     QStringLiteral(" px はみ出して切れています"));
    return notes;
}

// Turns each slide's text into grams once and then compares the slides pair by pair, so 40 slides
// cost at most 780 merges and no repeated text work.
QStringList duplicateNotes(const Board& board, const QUuid& deckID)
{
    const QList<BoardNode> deckSlides = slides(board, deckID);
    GramTable table;
    std::vector<std::vector<int>> sets;
    std::vector<bool> blank;
    sets.reserve(size_t(deckSlides.size()));
    for (const BoardNode& slide : deckSlides) {
        const QString text = visibleText(board, slide);
        blank.push_back(text.isEmpty());
        sets.push_back(table.add(text));
    }
    QStringList notes;
    for (qsizetype i = 0; i < deckSlides.size(); ++i) {
        // Two blank slides would score 1 and be reported as duplicates. A blank second slide needs
        // no test, as an empty list against a filled one scores 0.
        if (blank[size_t(i)])
            continue;
        for (qsizetype j = i + 1; j < deckSlides.size(); ++j) {
            // Ten grams in each, nine of them shared, score 9 / 11 = 0.82 and are reported; eight
            // shared score 8 / 12 = 0.67 and are not.
            if (jaccard(sets[size_t(i)], sets[size_t(j)]) > 0.8)
                notes.append(QStringLiteral("「") + deckSlides[i].title() + QStringLiteral("」（") + QString::number(i + 1) + QStringLiteral(" 枚目）と「") +
                             deckSlides[j].title() + QStringLiteral("」（") + QString::number(j + 1) +
                             QStringLiteral(" 枚目）がほぼ同じ中身です。どちらかを消すか、言うことを分ける"));
        }
    }
    return notes;
}

} // namespace

// Takes each slide on its own first, then compares whole decks. An HTML slide is judged by its
// rendered output, another by its nodes; ids that name no slide are skipped.
QStringList notes(const Board& board, const IdSet& slideIDs, const SlideRenderOutputs& outputs)
{
    QStringList result;
    IdSet decks;
    for (const QUuid& id : slideIDs) {
        const BoardNode* slide = board.node(id);
        if (!slide || !isSlide(*slide))
            continue;
        // Done before the HTML branch continues, so decks of HTML slides are compared too. The set
        // makes several slides of one deck cost one comparison, which also covers deck slides not
        // asked about.
        if (const BoardNode* d = deck(board, id))
            decks.insert(d->id);
        if (const std::optional<QString> html = slideHTML(*slide)) {
            result += overflowNotes(board, *slide, *html, outputs);
            continue;
        }
        if (board.children(id).isEmpty())
            result.append(slideLabel(*slide) + QStringLiteral("は空のスライドです"));
        for (const QString& note : outside(board, *slide))
            result.append(slideLabel(*slide) + QStringLiteral("：") + note);
    }
    for (const QUuid& d : std::as_const(decks))
        result += duplicateNotes(board, d);
    return result;
}

// An item gets one note listing the sides it crosses by more than 1, measured against the slide's
// own frame: a right edge 1 over is let pass, 5 over reports 5.
QStringList outside(const Board& board, const BoardNode& slide)
{
    const Rect r = slide.frame;
    QStringList notes;
    for (const BoardNode& item : board.descendants(slide.id)) {
        const Rect d = item.frame;
        QStringList sides;
        if (d.maxX() > r.maxX() + 1)
            sides.append(QStringLiteral("右に ") + wholePoints(d.maxX() - r.maxX()));
        if (d.maxY() > r.maxY() + 1)
            sides.append(QStringLiteral("下に ") + wholePoints(d.maxY() - r.maxY()));
        if (d.minX() < r.minX() - 1)
            sides.append(QStringLiteral("左に ") + wholePoints(r.minX() - d.minX()));
        if (d.minY() < r.minY() - 1)
            sides.append(QStringLiteral("上に ") + wholePoints(r.minY() - d.minY()));
        if (sides.isEmpty())
            continue;
        notes.append(QStringLiteral("「") + board.displayName(item.id) + QStringLiteral("」がスライドの外に出ている（") + sides.join(QStringLiteral("・")) +
                     QStringLiteral(" px）"));
        // Caps the report at three items per slide; the rest go unmentioned.
        if (notes.size() == 3)
            break;
    }
    return notes;
}

// Collects adjacent pairs of characters, white space left out: "a bc" gives "ab" and "bc". Repeats
// merge, so "aaa" gives only "aa".
QSet<QString> grams(const QString& text)
{
    const Graphemes characters(text);
    QList<QStringView> kept;
    kept.reserve(characters.size());
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (!SlideHTML::isWhitespace(characters.at(i)))
            kept.append(characters.at(i));
    }
    QSet<QString> set;
    // A lone character has no pair and stands for itself; otherwise it would look like an empty
    // text.
    if (kept.size() == 1) {
        set.insert(kept.front().toString());
        return set;
    }
    set.reserve(kept.size());
    for (qsizetype i = 0; i + 1 < kept.size(); ++i)
        set.insert(kept[i].toString() + kept[i + 1].toString());
    return set;
}

// Both texts go through one table so that their numbers match: "abcd" and "abce" share "ab" and
// "bc" out of four distinct pairs, giving 0.5.
double similarity(const QString& a, const QString& b)
{
    GramTable table;
    return jaccard(table.add(a), table.add(b));
}

// Cuts out style elements with their content, so that style rules do not count as slide text. A
// style tag that is never closed ends the search, and the text from there on is kept.
QString visibleHTML(const QString& html)
{
    // One pass: a start tag without a closing tag after it means no later one has one either,
    // so thousands of unclosed tags cost no more than one.
    QString out;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (true) {
        qsizetype start = -1;
        for (qsizetype i = html.indexOf(u'<', from); i >= 0; i = html.indexOf(u'<', i + 1)) {
            // A word character after the name means another tag, such as "styles".
            if (matchesWord(html, i + 1, QStringLiteral("style")) && !(i + 6 < html.size() && isWordCharacter(html[i + 6]))) {
                start = i;
                break;
            }
        }
        if (start < 0)
            break;
        const qsizetype tagEnd = html.indexOf(u'>', start + 6);
        if (tagEnd < 0)
            break;
        const qsizetype end = closingEnd(html, tagEnd + 1);
        if (end < 0)
            break;
        out += QStringView(html).mid(copied, start - copied);
        copied = end;
        from = end;
    }
    // Any removal ends past 0, so 0 means nothing was cut.
    if (copied == 0)
        return html;
    out += QStringView(html).mid(copied);
    return out;
}

// Descendants count only when the slide has no usable HTML. White space alone comes out as an
// empty string, which duplicateNotes() relies on to skip blank slides.
QString visibleText(const Board& board, const BoardNode& slide)
{
    QString text;
    if (const std::optional<QString> html = slideHTML(slide)) {
        text = SlideHTML::parse(visibleHTML(*html)).root.plainText();
    } else {
        QStringList texts;
        for (const BoardNode& item : board.descendants(slide.id))
            texts.append(item.text());
        text = texts.join(u' ');
    }
    return trimmedBlanks(SlideHTML::collapse(text));
}

} // namespace wexly::SlideChecks
