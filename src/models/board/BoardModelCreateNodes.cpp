// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelCreateNodes.h"

#include "domain/board/BoardCommand.h"
#include "domain/core/Uuid.h"
#include "models/board/BoardModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"

#include <QtCore/QHash>

#include <cmath>

namespace wexly {

// Turns a list of item objects into create commands and hands them to the board in a single apply
// call. The whole list is read first, so an unreadable item at the end returns its error before
// anything has been placed. Ids are made here while reading, which lets a later item name an
// earlier one as its parent through the key map.
Expected<QList<QUuid>, QString> createNodes(BoardModel& model, const JSONObject& input, const Author& author)
{
    const std::optional<JSONValue> items = input.value(u"items");
    if (!items || !items->isArray() || items->array().isEmpty())
        return unexpected(QStringLiteral("items がありません"));

    const Date now = Clock::shared().now();
    QHash<QString, QUuid> keys;
    QList<BoardCommand> commands;
    QList<QUuid> made;
    for (const JSONValue& item : items->array()) {
        const std::optional<JSONObject> fields = item.objectValue();
        NodeKind kind{};
        // An item that is not an object yields no kind text, so the check below also guards the
        // later uses of fields.
        const std::optional<QString> kindText = fields ? fields->value(u"kind").value_or(JSONValue()).stringValue()
                                                       : std::nullopt;
        if (!kindText || !fromString(*kindText, kind))
            return unexpected(QStringLiteral("kind が読めません"));
        double geometry[4] = {};
        const char16_t* names[4] = {u"x", u"y", u"w", u"h"};
        for (int i = 0; i < 4; ++i) {
            const std::optional<JSONValue> value = fields->value(names[i]);
            // NaN and infinity are refused along with missing or non-numeric values, so the frame
            // is built from four finite numbers.
            if (!value || !value->isNumber() || !std::isfinite(value->number()))
                return unexpected(QStringLiteral("位置と大きさが読めません"));
            geometry[i] = value->number();
        }
        BoardNode node;
        node.id = newUuid();
        node.kind = kind;
        node.frame = Rect(geometry[0], geometry[1], geometry[2], geometry[3]);
        node.props = fields->value(u"props").value_or(JSONValue()).objectValue().value_or(JSONObject{});
        if (const std::optional<QString> parent = fields->value(u"parent").value_or(JSONValue()).stringValue()) {
            // Keys are tried before ids, so a key that happens to read as an id still means the
            // earlier item.
            if (keys.contains(*parent))
                node.parent = keys.value(*parent);
            else if (const std::optional<QUuid> id = uuidFromString(*parent))
                node.parent = *id;
            else
                return unexpected(QStringLiteral("parent が見つかりません: ") + *parent);
        }
        // Registered only after the parent is resolved, so an item cannot find itself by its own
        // key. A repeated key points to the latest item that used it.
        if (const std::optional<QString> key = fields->value(u"key").value_or(JSONValue()).stringValue())
            keys.insert(*key, node.id);
        node.author = author;
        node.createdAt = node.updatedAt = now;
        made.append(node.id);
        commands.append(BoardCommand::create(std::move(node)));
    }
    const auto applied = model.apply(commands, author, UIText::l(QStringLiteral("%lld 件を置く"), {qint64(made.size())}), std::nullopt,
                                     author.isAgent());
    if (!applied)
        return unexpected(applied.error().message());
    return made;
}

} // namespace wexly
