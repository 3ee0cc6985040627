// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppAppearance.h"

#include "services/localization/UIText.h"

#include <QtCore/QCoreApplication>

namespace wexly {

namespace {

// Turns the appearance setting into text, labels and back, and hands it to a callback kept in one
// function-local static that setAppearanceApplier fills and apply calls. apply passes the choice
// through effective first, so while allowsLightAppearance is false the callback gets dark whatever
// was chosen. Nothing is replayed on installation: a choice applied before the callback exists is
// dropped, so apply must be called again afterwards.
std::function<void(AppAppearance)>& applier()
{
    static std::function<void(AppAppearance)> function;
    return function;
}

} // namespace

QString toString(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("system");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    return {};
}

std::optional<AppAppearance> appAppearanceFromString(QStringView text)
{
    // Matching against toString keeps one spelling for both directions, but a case missing from
    // allAppAppearances could never be parsed. "dark" gives dark; "Dark" gives nothing.
    for (const AppAppearance appearance : allAppAppearances()) {
        if (text == toString(appearance))
            return appearance;
    }
    return std::nullopt;
}

const QList<AppAppearance>& allAppAppearances()
{
    static const QList<AppAppearance> all{AppAppearance::system, AppAppearance::light, AppAppearance::dark};
    return all;
}

QString label(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return UIText::l(QStringLiteral("システムに合わせる"));
    case AppAppearance::light:
        return UIText::l(QStringLiteral("ライト"));
    case AppAppearance::dark:
        return UIText::l(QStringLiteral("ダーク"));
    }
    return {};
}

bool isSelectable(AppAppearance appearance)
{
    return allowsLightAppearance || appearance == AppAppearance::dark;
}

AppAppearance effective(AppAppearance appearance)
{
    return allowsLightAppearance ? appearance : AppAppearance::dark;
}

void apply(AppAppearance appearance)
{
    if (!QCoreApplication::instance() || !applier())
        return;
    applier()(effective(appearance));
}

void setAppearanceApplier(std::function<void(AppAppearance)> function)
{
    applier() = std::move(function);
}

} // namespace wexly
