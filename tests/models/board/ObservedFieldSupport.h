// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rule every observed field of a model keeps: assigning the value it holds signals
// nothing, another value signals once.

#include <gtest/gtest.h>

#include <QtCore/QObject>

#include <functional>

namespace wexly::observed_test {

// One observed field: an assignment of the value it holds, then of another one.
template <typename M>
struct ObservedField {
    const char* name;
    void (M::*changed)();
    std::function<void(M&)> same;
    std::function<void(M&)> other;
};

template <typename M>
void expectSignalsOnlyRealChanges(M& object, const ObservedField<M>& field)
{
    int count = 0;
    const QMetaObject::Connection counting = QObject::connect(&object, field.changed, [&] { ++count; });
    field.same(object);
    EXPECT_EQ(count, 0) << field.name;
    field.other(object);
    EXPECT_EQ(count, 1) << field.name;
    field.other(object);
    EXPECT_EQ(count, 1) << field.name;
    field.same(object);
    EXPECT_EQ(count, 1) << field.name;
    QObject::disconnect(counting);
}

} // namespace wexly::observed_test
