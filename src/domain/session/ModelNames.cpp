// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/ModelNames.h"

#include <QtCore/QStringList>

namespace wexly::ModelNames {

namespace {

// Digits, optionally led by one sign: a whole decimal number.
bool isWholeNumber(QStringView part)
{
    if (part.startsWith(u'+') || part.startsWith(u'-'))
        part = part.sliced(1);
    // A sign with no digits after it is not a number.
    if (part.isEmpty())
        return false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isDatePart(QStringView part)
{
    return part.size() == 8 && isWholeNumber(part);
}

// The parts are views into text, so it must outlive them. Empty parts are skipped, and only the
// last part can be taken as a date.
QList<QStringView> partsWithoutDate(QStringView text)
{
    QList<QStringView> parts = text.split(u'-', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && isDatePart(parts.last()))
        parts.removeLast();
    return parts;
}

} // namespace

// "claude-abc-4-12345678" becomes "claude-abc-4"; without an eight-character number at the end,
// all non-empty parts stay.
QString baseID(const QString& id)
{
    QStringList parts;
    for (const QStringView part : partsWithoutDate(id))
        parts.append(part.toString());
    return parts.join(u'-');
}

QString pretty(const QString& id)
{
    const QLatin1StringView prefix("claude-");
    if (!id.startsWith(prefix))
        return id;
    const QList<QStringView> parts = partsWithoutDate(QStringView(id).sliced(prefix.size()));
    QStringView family;
    QStringList version;
    // Numbers are gathered wherever they stand, and the first other part is the family:
    // "claude-3-5-abc" and "claude-abc-3-5" both give "Abc 3.5". Later words are dropped.
    for (const QStringView part : parts) {
        if (isWholeNumber(part))
            version.append(part.toString());
        else if (family.isNull())
            family = part;
    }
    // An id with numbers alone, such as "claude-3", has no family to show and comes back whole.
    if (family.isNull())
        return id;
    QString name = family.toString();
    name[0] = name[0].toUpper();
    return version.isEmpty() ? name : name + u' ' + version.join(u'.');
}

} // namespace wexly::ModelNames
