// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/tools/CommandTool.h"

#include "domain/slides/Graphemes.h"
#include "services/tools/ToolSchema.h"

#include <QtCore/QTextBoundaryFinder>

namespace wexly {

namespace {

// Text of this kind lets count() work by arithmetic instead of searching for grapheme boundaries.
// Empty text passes too.
bool isASCII(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The first `count` characters of a text, or all of it.
QStringView firstCharacters(QStringView text, qint64 count)
{
    // The finder starts at 0, so a count of 0 gives empty text. Running past the end sets its
    // position to -1, which is read below as all of the text.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qint64 seen = 0;
    while (seen < count && finder.toNextBoundary() >= 0)
        ++seen;
    return text.left(finder.position() < 0 ? text.size() : finder.position());
}

// The mirror of firstCharacters: it walks back from the end, and a position of -1 means the text
// ran out first, so all of it is returned.
QStringView lastCharacters(QStringView text, qint64 count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.toEnd();
    qint64 seen = 0;
    while (seen < count && finder.toPreviousBoundary() >= 0)
        ++seen;
    return text.mid(finder.position() < 0 ? 0 : finder.position());
}

} // namespace

// Closing here gets the last character counted. A later close(), as in CommandRun::finish, then
// adds nothing.
CommandOutput CommandOutput::of(const QString& text)
{
    CommandOutput out;
    out.append(text);
    out.close();
    return out;
}

// Output arrives in pieces that can split a character, so m_carry keeps the last one uncounted.
// With "e" carried and a combining accent next, the joined text is one cluster: m_counted stays
// put and the accented letter becomes the carry.
void CommandOutput::count(QStringView text)
{
    // All but the last character count now; the next text may still extend that one.
    if (isASCII(text) && (m_carry.isEmpty() || isASCII(m_carry))) {
        // CR LF is the one pair of ASCII characters that makes a single character.
        const bool joins = m_carry.endsWith(QLatin1Char('\r')) && text.startsWith(QLatin1Char('\n'));
        const qint64 pairs = qint64(m_carry == QStringLiteral("\r\n")) + text.count(u"\r\n") + (joins ? 1 : 0);
        // With "a" carried and "b\r\n" arriving, this is 1 + 3 - 1 = 3: two are counted now and
        // the CR LF is carried.
        const qint64 clusters = m_carry.size() + text.size() - pairs;
        // The second case is a lone LF completing a carried CR. The pair must be carried whole, or
        // it would count as two.
        if (text.endsWith(u"\r\n") || (joins && text.size() == 1))
            m_carry = QStringLiteral("\r\n");
        else
            m_carry = text.right(1).toString();
        m_counted += clusters - 1;
        return;
    }
    const QString joined = m_carry + text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    qint64 clusters = 0;
    qsizetype lastStart = 0;
    qsizetype previous = 0;
    while (finder.toNextBoundary() >= 0) {
        ++clusters;
        // When the loop ends, this is where the last cluster begins, which is the part to carry.
        lastStart = previous;
        previous = finder.position();
    }
    if (clusters == 0) {
        m_carry.clear();
        return;
    }
    m_counted += clusters - 1;
    m_carry = joined.mid(lastStart);
}

void CommandOutput::append(QStringView text)
{
    if (text.isEmpty())
        return;
    // This has to come before the split below, so that the count covers text the tail later drops.
    count(text);
    if (m_head.size() < headUnits) {
        const qsizetype room = headUnits - m_head.size();
        m_head += text.left(room);
        text = text.mid(std::min(room, text.size()));
    }
    m_tail += text;
    // The tail may grow to twice its size before it is cut back to tailUnits, so long output
    // doesn't move the buffer at each append.
    if (m_tail.size() > 2 * tailUnits) {
        qsizetype cut = m_tail.size() - tailUnits;
        if (m_tail[cut].isLowSurrogate())
            ++cut; // never half a pair
        m_tail.remove(0, cut);
        // This total is in UTF-16 units, while m_counted is in characters.
        m_droppedUnits += cut;
    }
}

void CommandOutput::close()
{
    if (!m_carry.isEmpty())
        ++m_counted;
    m_carry.clear();
}

QString CommandOutput::text() const
{
    if (isWhole())
        return m_head + m_tail;
    return m_head + CommandTool::clipNote(m_droppedUnits) + m_tail;
}

QString CommandOutput::clipped(qsizetype limit) const
{
    if (isWhole())
        return CommandTool::clip(m_head + m_tail, limit);
    // Several units can form one character, so the total may be under the limit even after units
    // were dropped; the note's number is therefore kept from going negative.
    const qint64 total = characters();
    const qsizetype head = limit / 3;
    // What memory dropped was more than any clip of these limits shows.
    return firstCharacters(m_head, head).toString() + CommandTool::clipNote(std::max<qint64>(0, total - limit)) +
           lastCharacters(m_tail, limit - head).toString();
}

namespace CommandTool {

QString clipNote(qint64 left)
{
    return QStringLiteral("\n…（") + QString::number(left) + QStringLiteral(" 文字を省略）…\n");
}

QString clip(const QString& text, qsizetype limit)
{
    // A text with no more code units than the limit has no more characters either.
    if (text.size() <= limit)
        return text;
    const Graphemes characters(text);
    if (characters.size() <= limit)
        return text;
    // For 13 characters and a limit of 10, the first 3 and the last 7 stay and the note says 3.
    // The note itself comes on top of the limit.
    const qsizetype head = limit / 3;
    const qsizetype tail = limit - head;
    return characters.slice(0, head).toString() + clipNote(characters.size() - limit) +
           characters.slice(characters.size() - tail, characters.size()).toString();
}

QString resultText(const QString&, const Result& result)
{
    QString first;
    // Both flags can be set, when a stop comes during the grace time after the limit or the other
    // way round; the stop is then the one reported.
    if (result.stopped)
        first = QStringLiteral("人が止めました");
    else if (result.timedOut)
        first = QStringLiteral("時間の上限で止めました（終わらないコマンドは走らせない）");
    else
        first = QStringLiteral("終了コード ") +
                (result.exitCode ? QString::number(*result.exitCode) : QStringLiteral("不明"));
    return first + QLatin1Char('\n') +
           (result.output.isEmpty() ? QStringLiteral("（出力なし）") : result.output.clipped(24000));
}

ToolDefinition definition()
{
    using ToolSchema::property;
    // The 120 and 600 in the timeout text repeat the numbers in CommandRun::clampedLimit and must
    // change with them.
    return {QStringLiteral("run_command"),
            QStringLiteral("プロジェクトのフォルダでシェルのコマンドを実行する（下のターミナルと同じ環境）。ビルド・テスト・パッケージや Git "
                           "の確認に使う。どの許可モードでも実行前に一回ずつ人の確認が必要。AIの除外設定を迂回する目的で使わない。探す・読むだけなら "
                           "search_text・read_file を先に。サーバの起動や watch のように終わらないものは走らせない（時間の上限で止まる）。"
                           "対話が要るもの（y/n の確認・エディタが開く）は避け、--yes "
                           "などを付ける。終了コードと出力（stdout と stderr）を返す。"),
            ToolSchema::object(
                {{QStringLiteral("command"), property(QStringLiteral("string"))},
                 {QStringLiteral("description"),
                  property(QStringLiteral("string"), QStringLiteral("何のために走らせるか（人に見せる一言）"))},
                 {QStringLiteral("timeout_seconds"),
                  property(QStringLiteral("number"), QStringLiteral("時間の上限（既定 120、最大 600）"))}},
                {QStringLiteral("command")})};
}

} // namespace CommandTool
} // namespace wexly
