// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly {

// How the source-control page lists changes.
enum class SCMListStyle { checkboxes, stagedSections };

QString toString(SCMListStyle style);
std::optional<SCMListStyle> scmListStyleFromString(QStringView text);
const QList<SCMListStyle>& allSCMListStyles();
// "チェックで選ぶ", "ステージ済みと変更に分ける", in the interface language.
QString label(SCMListStyle style);

} // namespace wexly
