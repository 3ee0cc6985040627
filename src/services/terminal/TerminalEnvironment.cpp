// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/terminal/TerminalEnvironment.h"

#include <QtCore/QHash>

namespace wexly::TerminalEnvironment {

namespace {

// The match ignores case and may fall anywhere, so "en_US.utf8" and "de_DE.UTF-8@euro" pass while
// "C" and an empty string do not.
bool namesUTF8(const QString& locale)
{
    const QString lower = locale.toLower();
    return lower.contains(QLatin1String(".utf-8")) || lower.contains(QLatin1String(".utf8"));
}

} // namespace

QList<QPair<QString, QString>> defaults(const QMap<QString, QString>& app)
{
    QList<QPair<QString, QString>> out{{QStringLiteral("TERM"), QStringLiteral("xterm-256color")},
                                       {QStringLiteral("COLORTERM"), QStringLiteral("truecolor")}};
    const QString lang = app.value(QStringLiteral("LANG"));
    // A LANG that is unset, empty or of another encoding gives way to C.UTF-8.
    out.append({QStringLiteral("LANG"), namesUTF8(lang) ? lang : QStringLiteral("C.UTF-8")});
    for (const char* name : {"LOGNAME", "USER", "DISPLAY", "LC_CTYPE", "HOME", "WAYLAND_DISPLAY", "XAUTHORITY",
                             "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "SSH_AUTH_SOCK"}) {
        const QString key = QLatin1String(name);
        // Looking the key up, not taking its value, keeps unset apart from empty: an unset name
        // adds no entry, an empty one goes out as "NAME=".
        if (const auto it = app.constFind(key); it != app.cend())
            out.append({key, *it});
    }
    return out;
}

QStringList list(const QMap<QString, QString>& app, const QString& projectPath, const QMap<QString, QString>& shared,
                 const std::optional<QString>& token, const QMap<QString, QString>& launch,
                 const QMap<QString, QString>& tab)
{
    QList<QPair<QString, QString>> entries = defaults(app);
    entries.append({QStringLiteral("TSRY_PROJECT"), projectPath});
    for (auto it = shared.cbegin(); it != shared.cend(); ++it)
        entries.append({it.key(), it.value()});
    // Without a token, a TSRY_BOARD_TOKEN from the shared map stays in force; with one, even
    // empty, the shared value is replaced.
    if (token)
        entries.append({QStringLiteral("TSRY_BOARD_TOKEN"), *token});
    for (const auto* map : {&launch, &tab}) {
        for (auto it = map->cbegin(); it != map->cend(); ++it)
            entries.append({it.key(), it.value()});
    }
    QStringList order;
    QHash<QString, QString> values;
    // A rejected entry is skipped before anything is recorded, so an earlier valid value of that
    // name stands.
    for (const auto& [name, value] : entries) {
        // A name with "=" or NUL would change what the entry means; such names are not passed.
        if (name.isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QChar(0)) || value.contains(QChar(0)))
            continue;
        // With LANG=C.UTF-8 from the defaults and LANG=de_DE.UTF-8 in the tab's map, LANG stays
        // third, after COLORTERM, and goes out once as de_DE.UTF-8.
        if (!values.contains(name))
            order.append(name);
        values.insert(name, value);
    }
    QStringList out;
    out.reserve(order.size());
    for (const QString& name : order)
        out.append(name + QLatin1Char('=') + values.value(name));
    return out;
}

} // namespace wexly::TerminalEnvironment
