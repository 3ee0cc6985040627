// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/agent/AgentRunner.h"

#include "domain/board/Board.h"
#include "domain/json/JSONTextWriter.h"
#include "domain/session/SessionText.h"
#include "services/ai/AnthropicProvider.h"
#include "services/ai/UsageLedger.h"
#include "services/tools/CommentTools.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>

#include <algorithm>
#include <cstring>

namespace wexly {

namespace {

// Keeps a conversation in a form that can be sent to the model or saved: estimates its tokens,
// shortens old tool results, takes out picture data and drops tool calls and results that have
// lost their partner. The turn functions read the list they are given and hand back a changed
// copy, so the caller's list stays as it was. resumableTurns trims the end of the list and then
// passes it through pairedToolCalls, while estimatedTokens leans on pictureTokens for images. The
// rest adds up chat costs from a ledger and words the status line about a board.
constexpr qint64 bytesPerToken = 3;
constexpr qint64 pixelsPerToken = 750;
// The limit lies well above keptCharacters: a result of 300 characters stays whole, one of 401 is
// cut to 240 plus a short note. The cut text is again below the limit, so compacting the same
// turns twice changes nothing more.
constexpr qsizetype longResult = 400;
constexpr qsizetype keptCharacters = 240;

QString shortened(const QString& content, const char16_t* note)
{
    return SessionText::firstCharacters(content, keptCharacters).toString() + QString::fromUtf16(note);
}

quint32 bigEndian(const uchar* bytes)
{
    // Each byte is widened before its shift, because a plain uchar promotes to a signed int that a
    // shift by 24 could overflow. The bytes 00 00 04 00 give 1024.
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

} // namespace

std::optional<qint64> AgentRunner::pictureTokens(const QString& base64PNG)
{
    // 32 base64 characters are the 24 bytes of the signature and the header chunk's size.
    if (base64PNG.size() < 32)
        return std::nullopt;
    // Only the head is decoded, so the cost does not grow with the picture; the size check above
    // is what makes first(32) valid.
    const QByteArray::FromBase64Result head =
        QByteArray::fromBase64Encoding(QStringView(base64PNG).first(32).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!head || head.decoded.size() < 24)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(head.decoded.constData());
    static const uchar signature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // The 8-byte signature is followed by a 4-byte chunk length, so the chunk's type starts at 12,
    // its width at 16 and its height at 20.
    if (std::memcmp(bytes, signature, sizeof signature) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const qint64 width = bigEndian(bytes + 16), height = bigEndian(bytes + 20);
    // PNG allows sides up to 2^31 - 1; the bound also keeps the product below within qint64.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    // Rounds up, so even a 1 × 1 picture costs one token; 1000 × 1000 gives 1000749 / 750 = 1334.
    return (width * height + pixelsPerToken - 1) / pixelsPerToken;
}

qint64 AgentRunner::estimatedTokens(const QList<ChatTurn>& turns)
{
    qint64 bytes = 0;
    qint64 pictures = 0;
    for (const ChatTurn& turn : turns) {
        // Pictures whose head reads are counted by their size, so their data stays out of the text.
        ChatTurn counted = turn;
        for (ContentBlock& block : counted.content) {
            auto* images = std::get_if<ContentBlock::ToolResultImages>(&block.value);
            if (!images)
                continue;
            for (QString& image : images->images) {
                // A picture whose head does not read keeps its data here and is therefore counted
                // as bytes of the encoded turn.
                if (const std::optional<qint64> tokens = pictureTokens(image)) {
                    pictures += *tokens;
                    image.clear();
                }
            }
        }
        JSONTextWriter out(false);
        if (out.value(AnthropicProvider::encode(counted)))
            bytes += out.size();
    }
    // The bytes are divided once, after summing, so rounding does not add up per turn: 3000 bytes
    // and one 1000 × 1000 picture make 1000 + 1334 = 2334.
    return bytes / bytesPerToken + pictures;
}

QList<ChatTurn> AgentRunner::compacted(const QList<ChatTurn>& turns, qsizetype keepingLast)
{
    QList<ChatTurn> out = turns;
    // Ten turns keeping four leave indexes 0 to 5 to compact. With fewer turns than keepingLast
    // this is negative and the loop does not run.
    const qsizetype whole = turns.size() - keepingLast;
    for (qsizetype i = 0; i < whole; ++i) {
        if (turns[i].role == ChatRole::assistant)
            continue;
        for (ContentBlock& block : out[i].content) {
            if (const auto* result = block.as<ContentBlock::ToolResult>()) {
                // The replacement keeps the toolUseID and the error flag, so the result still
                // answers its call.
                if (SessionText::hasMoreCharactersThan(result->content, longResult))
                    block = ContentBlock::toolResult(result->toolUseID,
                                                     shortened(result->content, u"\n…（古い結果なので省いた。要るなら読み直す）"),
                                                     result->isError);
            } else if (const auto* images = block.as<ContentBlock::ToolResultImages>()) {
                // Done whatever the length of the text: the block becomes a plain ToolResult,
                // which has no place for pictures.
                block = ContentBlock::toolResult(images->toolUseID, shortened(images->content, u"\n…（古い絵は省いた）"),
                                                 images->isError);
            }
        }
    }
    return out;
}

QList<ChatTurn> AgentRunner::storableTurns(const QList<ChatTurn>& turns)
{
    QList<ChatTurn> out = turns;
    for (ChatTurn& turn : out) {
        for (ContentBlock& block : turn.content) {
            const auto* images = block.as<ContentBlock::ToolResultImages>();
            // Skipping blocks without pictures also keeps a second pass from adding the note
            // again, since the block written below has an empty list.
            if (!images || images->images.isEmpty())
                continue;
            const QString note = QStringLiteral("\n（絵 ") + QString::number(images->images.size()) +
                                 QStringLiteral(" 枚は会話の記録に残していない）");
            block = ContentBlock::toolResultImages(images->toolUseID, images->content + note, {}, images->isError);
        }
    }
    return out;
}

QList<ChatTurn> AgentRunner::resumableTurns(const QList<ChatTurn>& turns)
{
    QList<ChatTurn> out = turns;
    // pairedToolCalls leaves the calls of the very last turn alone, so those are removed here
    // first, together with any text in the same turn. The loop goes on while the new last turn is
    // also an assistant turn with a call.
    while (!out.isEmpty() && out.last().role == ChatRole::assistant &&
           std::any_of(out.last().content.cbegin(), out.last().content.cend(),
                       [](const ContentBlock& block) { return block.as<ContentBlock::ToolUse>() != nullptr; }))
        out.removeLast();
    return pairedToolCalls(out);
}

namespace {

std::optional<QString> resultID(const ContentBlock& block)
{
    // Both kinds of result answer a call, so pairing has to look at the two alike.
    if (const auto* result = block.as<ContentBlock::ToolResult>())
        return result->toolUseID;
    if (const auto* images = block.as<ContentBlock::ToolResultImages>())
        return images->toolUseID;
    return std::nullopt;
}

} // namespace

QList<ChatTurn> AgentRunner::pairedToolCalls(const QList<ChatTurn>& turns)
{
    // The service refuses a call without its result right after it, and a result without its
    // call right before it.
    QList<ChatTurn> out;
    out.reserve(turns.size());
    for (qsizetype i = 0; i < turns.size(); ++i) {
        ChatTurn turn = turns[i];
        QSet<QString> answered;
        // Answers are looked up in the input, since the next turn has not been processed yet.
        if (turn.role == ChatRole::assistant && i + 1 < turns.size() && turns[i + 1].role == ChatRole::user)
            for (const ContentBlock& block : turns[i + 1].content)
                if (const std::optional<QString> id = resultID(block))
                    answered.insert(*id);
        QSet<QString> asked;
        // Calls are looked up in the output instead, so a result is matched against the turn that
        // will really stand before it, after earlier removals.
        if (turn.role == ChatRole::user && !out.isEmpty() && out.last().role == ChatRole::assistant)
            for (const ContentBlock& block : out.last().content)
                if (const auto* use = block.as<ContentBlock::ToolUse>())
                    asked.insert(use->id);
        const qsizetype before = turn.content.size();
        turn.content.removeIf([&](const ContentBlock& block) {
            if (turn.role == ChatRole::assistant)
                if (const auto* use = block.as<ContentBlock::ToolUse>())
                    return i + 1 < turns.size() && !answered.contains(use->id);
            if (turn.role == ChatRole::user)
                if (const std::optional<QString> id = resultID(block))
                    return !asked.contains(*id);
            return false;
        });
        // A turn emptied here is left out; one that was empty as saved stays as it was.
        if (turn.content.isEmpty() && before > 0)
            continue;
        out.append(std::move(turn));
    }
    return out;
}

double AgentRunner::spent(const Date& since) { return spent(UsageLedger::shared(), since); }

double AgentRunner::spent(const UsageLedger& ledger, const Date& since)
{
    double total = 0;
    for (const UsageRecord& record : ledger.records()) {
        // Requests recorded for other purposes stay out of the sum; a ledger without matching
        // records gives 0.
        if (record.date >= since && record.purpose == u"chat")
            total += record.costUSD;
    }
    return total;
}

QString AgentRunner::stateNote(const Board& board, const QList<QUuid>& selection)
{
    QString note = QStringLiteral("［今の状態］ボード「") + board.name + QStringLiteral("」要素 ") +
                   QString::number(board.nodes.size()) + QStringLiteral(" 件・版 ") + QString::number(board.version) +
                   QStringLiteral("・選択 ") + QString::number(selection.size()) + QStringLiteral(" 件");
    const QString waiting = awaitingCommentsText(board);
    // The line feed is added only with text to follow, so the note stays a single line when
    // nothing waits.
    if (!waiting.isEmpty())
        note += u'\n' + waiting;
    return note;
}

QString AgentRunner::awaitingCommentsText(const Board& board) { return CommentTools::awaitingText(board); }

} // namespace wexly
