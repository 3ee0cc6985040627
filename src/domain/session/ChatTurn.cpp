// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ChatTurn.h"

#include "domain/core/EnumNames.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {
// Converts chat roles to and from names and hashes turns; a turn's hash covers its role and then
// its blocks, each through the block overload.
const char* const turnRoleNames[] = {"user", "assistant"};
}

QString toString(ChatRole role)
{
    return enumName(role, turnRoleNames);
}

bool fromString(QStringView text, ChatRole& out)
{
    return enumFromName(text, out, turnRoleNames);
}

size_t qHash(const ContentBlock& block, size_t seed) noexcept
{
    // The alternative's index goes in first, so a result with images and one without start from
    // different seeds even when their shared fields match.
    seed = qHashMulti(seed, block.value.index());
    if (const auto* text = block.as<ContentBlock::Text>())
        return qHashMulti(seed, text->text);
    if (const auto* use = block.as<ContentBlock::ToolUse>())
        return qHash(use->input, qHashMulti(seed, use->id, use->name));
    if (const auto* result = block.as<ContentBlock::ToolResult>())
        return qHashMulti(seed, result->toolUseID, result->content, result->isError);
    if (const auto* images = block.as<ContentBlock::ToolResultImages>())
        return qHashMulti(seed, images->toolUseID, images->content, images->images, images->isError);
    // Only Raw can remain here. A new alternative needs its own branch above, since std::get would
    // throw and end the program in this noexcept function.
    return qHash(std::get<ContentBlock::Raw>(block.value).value, seed);
}

size_t qHash(const ChatTurn& turn, size_t seed) noexcept
{
    return qHashMulti(seed, int(turn.role), turn.content);
}

} // namespace wexly
