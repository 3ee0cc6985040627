// SPDX-License-Identifier: GPL-3.0-or-later
// How the text toggles of the context bar read one node: by its own prop or by its style.
#include "models/board/BoardModel.h"

#include "domain/content/NodeStyle.h"

namespace wexly {

bool BoardModel::emphasisOn(TextEmphasis emphasis, const BoardNode& node)
{
    if (node.emphasis() == emphasis)
        return true;
    if (emphasis == TextEmphasis::muted)
        return false;
    const std::optional<qint64> weight = nodeStyle(node).weight;
    return weight && *weight >= 600;
}

bool BoardModel::decorationOn(const QString& key, const BoardNode& node)
{
    if (node.boolProp(key) == true)
        return true;
    if (key == u"italic")
        return nodeStyle(node).italic.value_or(false);
    if (key == u"underline")
        return nodeStyle(node).underline.value_or(false);
    return false;
}

} // namespace wexly
