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
    friend bool operator==(const Span&, const Span&) = default;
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
// Where the elements of a list sit: a list value, or a list under a key of an object value
// (completion answers come in both forms, as a list or under "items").
struct ListSpans {
    QList<Span> elements;
    qsizetype members = -1; // the object's number of members; -1 for a list value
    friend bool operator==(const ListSpans&, const ListSpans&) = default;
};

// The value at `at`, as `value` finds it, and where its list's elements sit (into `list`) when
// it is a list or an object with a list under `listKey` written once and as it is.
std::optional<Span> listValue(QByteArrayView text, qsizetype at, std::optional<ListSpans>& list,
                              QByteArrayView listKey = "items");
// As `members`, and the list of the member `key` as `listValue` finds it, in the same pass.
std::optional<QList<Member>> members(QByteArrayView text, qsizetype at, QByteArrayView key,
                                     std::optional<ListSpans>& list, QByteArrayView listKey = "items");

} // namespace wexly::JSONSlices
