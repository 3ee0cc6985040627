// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/json/JSONValue.h"

#include <QtCore/QString>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace wexly::test {

inline JSONValue parseJSON(const char* text)
{
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // Text that does not parse fails the test, yet the caller still gets a default JSONValue.
    const auto value = JSONValue::parse(QByteArrayView(text));
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(JSONValue());
}

// JSON that is valid but no object gives an empty JSONObject without a failure.
inline JSONObject propsOf(const char* text) { return parseJSON(text).objectValue().value_or(JSONObject()); }

} // namespace wexly::test
