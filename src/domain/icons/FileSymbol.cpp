// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/FileSymbol.h"

#include <QtCore/QHash>

namespace wexly {

// Takes the last component of a name or path, lower-cases its extension and looks that up in a
// table built once, with a plain document symbol as the fallback.
QString FileIcon::symbol(const QString& name)
{
    QString last = name;
    // "src/main.rs/" still yields "main.rs"; a lone "/" is kept here and then gives an empty name,
    // so "doc".
    while (last.size() > 1 && last.endsWith(u'/'))
        last.chop(1);
    last = last.mid(last.lastIndexOf(u'/') + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    // A dot in first place marks a hidden name, not an extension: ".json" has none, while
    // "a.b.JSON" gives "json".
    const QString extension = dot <= 0 ? QString() : last.mid(dot + 1).toLower();
    static const QHash<QString, QString> symbols = [] {
        QHash<QString, QString> map;
        for (const char* e : {"swift", "js", "ts", "tsx", "py", "rb", "go", "rs", "c", "h", "m", "kt", "java"})
            map.insert(QString::fromLatin1(e), QStringLiteral("chevron.left.forwardslash.chevron.right"));
        for (const char* e : {"md", "txt"})
            map.insert(QString::fromLatin1(e), QStringLiteral("doc.text"));
        for (const char* e : {"json", "yml", "yaml", "toml", "plist"})
            map.insert(QString::fromLatin1(e), QStringLiteral("curlybraces"));
        for (const char* e : {"png", "jpg", "jpeg", "gif", "svg", "webp"})
            map.insert(QString::fromLatin1(e), QStringLiteral("photo"));
        for (const char* e : {"csv", "tsv", "xlsx", "xls", "numbers"})
            map.insert(QString::fromLatin1(e), QStringLiteral("tablecells"));
        map.insert(QStringLiteral("pdf"), QStringLiteral("doc.richtext"));
        return map;
    }();
    return symbols.value(extension, QStringLiteral("doc"));
}

} // namespace wexly
