// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace wexly::TourTexts {

// The first `count` user-perceived characters, followed by "…" when the text was longer.
QString cut(const QString& text, qsizetype count);
// An interface text looked up by its Japanese key, its "%@" and "%lld" filled in order.
QString localized(const char* key, const QList<QString>& arguments = {});

} // namespace wexly::TourTexts
