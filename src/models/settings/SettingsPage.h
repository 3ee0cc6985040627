// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pages of the settings window. Other parts open the window at a page by naming one; its
// stored name is what the window keeps as the selected page.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace wexly {

enum class SettingsPage { account, general, ai, integrations, editor, keys, about };

QString toString(SettingsPage page);
// Exactly the stored names (letter case counts); nothing for any other text.
std::optional<SettingsPage> settingsPageFromString(QStringView text);
// Every page in order.
const QList<SettingsPage>& allSettingsPages();
// The pages of the sidebar's list: general, ai, integrations, editor, keys.
const QList<SettingsPage>& listedSettingsPages();
// The shown title; "Wexly AI" is never translated.
QString title(SettingsPage page);
// The symbol's name (SymbolIcon).
QString symbol(SettingsPage page);

} // namespace wexly
