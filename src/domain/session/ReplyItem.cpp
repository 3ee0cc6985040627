// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ReplyItem.h"

#include <QtCore/QHashFunctions>

namespace wexly {

// Reads an item's identity and its hash out of whichever case the variant holds. A Row has no id
// of its own and lends the one of its action row, while the other cases answer with their own
// member.
QUuid ReplyItem::id() const
{
    if (const auto* row = as<Row>())
        return row->row.id;
    return std::visit(
        [](const auto& item) -> QUuid {
            if constexpr (requires { item.id; })
                return item.id;
            else
                return {};
        },
        value);
}

size_t qHash(const ReplyItem& item, size_t seed) noexcept
{
    seed = qHashMulti(seed, item.value.index());
    if (const auto* text = item.as<ReplyItem::Text>())
        return qHashMulti(seed, text->id, text->text);
    if (const auto* quiet = item.as<ReplyItem::Quiet>())
        return qHashMulti(seed, quiet->id, quiet->rows);
    if (const auto* row = item.as<ReplyItem::Row>())
        return qHashMulti(seed, row->row);
    if (const auto* question = item.as<ReplyItem::Question>())
        return qHashMulti(seed, question->id, question->question);
    // A case added to the variant without a branch above would make std::get throw here, which
    // ends the program in a noexcept function.
    const auto& permission = std::get<ReplyItem::Permission>(item.value);
    return qHashMulti(seed, permission.id, permission.ask);
}

} // namespace wexly
