// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/SCMListStyle.h"

#include "services/localization/UIText.h"

namespace wexly {

// Converts the change-list style to raw text, back again, and to a translated label. The raw
// values are spelled out in both directions and must stay identical.
QString toString(SCMListStyle style)
{
    // Anything but checkboxes takes the second branch, so a third case would be saved, and read
    // back, as stagedSections.
    return style == SCMListStyle::checkboxes ? QStringLiteral("checkboxes") : QStringLiteral("stagedSections");
}

std::optional<SCMListStyle> scmListStyleFromString(QStringView text)
{
    if (text == u"checkboxes")
        return SCMListStyle::checkboxes;
    if (text == u"stagedSections")
        return SCMListStyle::stagedSections;
    return std::nullopt;
}

const QList<SCMListStyle>& allSCMListStyles()
{
    static const QList<SCMListStyle> all{SCMListStyle::checkboxes, SCMListStyle::stagedSections};
    return all;
}

QString label(SCMListStyle style)
{
    return UIText::l(style == SCMListStyle::checkboxes ? QStringLiteral("チェックで選ぶ")
                                                       : QStringLiteral("ステージ済みと変更に分ける"));
}

} // namespace wexly
