// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Case-name tables of stored enumerations. Each table lists the names in case order, so a
// case's underlying value is its position.

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstddef>

namespace wexly {

template <typename E, std::size_t N>
QString enumName(E value, const char* const (&names)[N])
{
    const auto i = std::size_t(value);
    return i < N ? QString::fromLatin1(names[i]) : QString();
}

template <typename E, std::size_t N>
bool enumFromName(QStringView text, E& out, const char* const (&names)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1StringView(names[i])) {
            out = E(i);
            return true;
        }
    }
    return false;
}

template <typename E, std::size_t N>
QList<E> enumCases(const char* const (&)[N])
{
    QList<E> cases;
    cases.reserve(qsizetype(N));
    for (std::size_t i = 0; i < N; ++i)
        cases.append(E(i));
    return cases;
}

// Every case of a stored enumeration in declared order (specialised beside each enumeration).
template <typename E>
QList<E> allCases();

// An interface text looked up in the string table of the current locale, with the
// Japanese text as its key.
QString localizedText(const char* japanese);
// A text stored under a key of its own, with the Japanese default when untranslated.
QString localizedText(const char* key, const char* defaultText);

} // namespace wexly
