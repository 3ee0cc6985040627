// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the members and elements of a JSON text sit, found without parsing it, so that parts
// of a large message can be handed on as text. Nothing here checks the text: callers parse
// what they take, or compare with a parse of the whole. Broken text gives nothing, never a
// read beyond its end.

#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <optional>

namespace wexly::JSONSlices {

struct Span {
    qsizetype start = 0;
    qsizetype end = 0; // one past the last byte
};

struct Member {
    QByteArrayView key; // as written, escapes kept
    Span value;
};

// The value that starts at `at` or after the blanks there.
std::optional<Span> value(QByteArrayView text, qsizetype at = 0);
// The members of the object at `at`, in their order; nothing when no object starts there.
std::optional<QList<Member>> members(QByteArrayView text, qsizetype at = 0);
// The elements of the array at `at`; nothing when no array starts there. `end` takes the
// place after the array.
std::optional<QList<Span>> elements(QByteArrayView text, qsizetype at = 0, qsizetype* end = nullptr);
// The elements of the array under `key` in the object at `at`, in one pass over the object,
// when the key is written once and as it is; `members` takes the number of members.
std::optional<QList<Span>> memberElements(QByteArrayView text, QByteArrayView key, qsizetype* members);

} // namespace wexly::JSONSlices
