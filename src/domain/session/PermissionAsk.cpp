// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/PermissionAsk.h"

#include "domain/core/EnumNames.h"

#include <QtCore/QHashFunctions>

namespace wexly {

namespace {
// Names and labels the decisions on a permission card and hashes the card with its optional parts.
const char* const decisionNames[] = {"allow", "allowAlways", "deny"};
const char* const decisionLabels[] = {"許可しました", "許可しました（このプロジェクトでは今後聞かない）", "許可しませんでした"};
} // namespace

QString toString(PermissionAsk::Decision decision)
{
    return enumName(decision, decisionNames);
}

bool fromString(QStringView text, PermissionAsk::Decision& out)
{
    return enumFromName(text, out, decisionNames);
}

QString label(PermissionAsk::Decision decision)
{
    // Indexed by the enum value, so the labels must keep the order of the cases.
    return localizedText(decisionLabels[int(decision)]);
}

size_t qHash(const PermissionAsk& ask, size_t seed) noexcept
{
    QList<int> risks;
    for (const CommandRisk risk : ask.risks.value_or(QList<CommandRisk>()))
        risks.append(int(risk));
    // A waiting card hashes -1, since 0 already means allow. The has_value flag keeps absent risks
    // apart from an empty list.
    return qHashMulti(seed, ask.id, int(ask.category), ask.text, ask.nodeIDs, ask.decision ? int(*ask.decision) : -1,
                      ask.change ? qHash(*ask.change) : 0, ask.dangerous, ask.risks.has_value(), risks);
}

} // namespace wexly
