// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/design/FocusRing.h"

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace wexly;

namespace focus_ring_tests {

// A part rebuilt while its window is not the active one (another window shown a moment) still
// finds where its window's keyboard was and hands it to the new control of the same name.
TEST(FocusRing, ARebuildWhileTheWindowIsInactiveHandsTheKeyboardBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* part = new QWidget;
    layout->addWidget(part);
    auto* partLayout = new QVBoxLayout(part);
    auto* first = new QPushButton(QStringLiteral("first"));
    auto* next = new QPushButton(QStringLiteral("next"));
    first->setObjectName(QStringLiteral("first"));
    next->setObjectName(QStringLiteral("next"));
    partLayout->addWidget(first);
    partLayout->addWidget(next);
    window.show();
    next->setFocus();
    ASSERT_FALSE(window.isActiveWindow());
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(window.focusWidget(), next);

    const std::optional<FocusRing::Held> held = FocusRing::heldIn(part);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->name, QStringLiteral("next"));

    delete next;
    delete first;
    auto* again = new QPushButton(QStringLiteral("first"));
    auto* nextAgain = new QPushButton(QStringLiteral("next"));
    again->setObjectName(QStringLiteral("first"));
    nextAgain->setObjectName(QStringLiteral("next"));
    partLayout->addWidget(again);
    partLayout->addWidget(nextAgain);
    FocusRing::handBack(held, part);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), nextAgain);
}

} // namespace focus_ring_tests
