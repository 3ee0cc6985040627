// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseTextCell.h"

#include "models/board/BoardModelTestSupport.h"

#include <QtCore/QMimeData>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_text_cell_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

// A cell beside another focusable widget, with every commit recorded; the owner accepts or
// refuses as told and, when it accepts, stores the draft.
struct Scene {
    // Declared before window, so it is destroyed after it: the cell, a child of window, holds this
    // model's raw pointer for its whole life.
    std::unique_ptr<BoardModel> model = makeModel(board());
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    QList<QPair<QString, QString>> commits;
    bool accept = true;
    // Owned by window through Qt's parent link. A test may still delete it directly, because a
    // deleted child removes itself from its parent, so window does not delete it again.
    DatabaseTextCell* cell;

    explicit Scene(const QString& value)
    {
        // The callback records the pair before it answers, so refused commits are counted too. It
        // reads accept at the time of the commit, which lets a test change the answer halfway
        // through.
        cell = new DatabaseTextCell(model.get(), QStringLiteral("無題"), [this](const QString& draft, const QString& original) {
            commits.append({draft, original});
            return accept;
        }, &window);
        cell->setValue(value);
        other->move(0, 60);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // A widget reports hasFocus() only inside the active window, so the tests depend on this
        // activation.
        QApplication::setActiveWindow(&window);
    }
    void focus()
    {
        cell->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    void type(const QString& text) { QTest::keyClicks(cell, text); }
    void key(Qt::Key k) { QTest::keyClick(cell, k); }
};

} // namespace

TEST(DatabaseTextCell, ReturnAndItsFocusLossCommitOnceAndEscapeNever)
{
    Scene s(QStringLiteral("旧"));
    s.focus();
    ASSERT_TRUE(s.cell->hasFocus());
    EXPECT_TRUE(s.model->databaseFocused());
    s.key(Qt::Key_Return); // unchanged: nothing
    EXPECT_TRUE(s.commits.isEmpty());
    EXPECT_FALSE(s.model->databaseFocused());

    s.focus();
    s.type(QStringLiteral("x"));
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.commits.size(), 1);
    // The pair is the draft first, then the text the edit started from: "x" typed after "旧" gives
    // "旧x" against "旧".
    EXPECT_EQ(s.commits[0], (QPair<QString, QString>{QStringLiteral("旧x"), QStringLiteral("旧")}));
    EXPECT_FALSE(s.cell->hasFocus());
    // Return has already ended the edit, so moving the focus on must not save the same draft
    // again.
    s.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s.commits.size(), 1);

    s.focus();
    s.type(QStringLiteral("y"));
    s.key(Qt::Key_Escape);
    EXPECT_EQ(s.commits.size(), 1);
    // Escape drops the "y" and returns to "旧x", the text accepted last, not to the "旧" given at
    // the start.
    EXPECT_EQ(s.cell->draft(), QStringLiteral("旧x"));

    // Focus loss saves; clearing the text commits the empty string.
    s.focus();
    s.cell->selectAll();
    s.key(Qt::Key_Backspace);
    s.other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(s.commits.size(), 2);
    // QString compares null and empty as equal, so either form of the cleared text passes.
    EXPECT_EQ(s.commits[1].first, QString());
}

TEST(DatabaseTextCell, StoredValuesWaitWhileFocusedAndRefusalsShowThem)
{
    Scene s(QStringLiteral("旧"));
    s.focus();
    s.type(QStringLiteral("!"));
    // A value stored during an edit must not overwrite what the person is typing; it is held back
    // until the edit ends.
    s.cell->setValue(QStringLiteral("外から"));
    EXPECT_EQ(s.cell->draft(), QStringLiteral("旧!"));
    s.accept = false;
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.commits.size(), 1);
    // The original is still "旧", where this edit began, not the newer "外から". That lets the owner
    // see that the stored value has moved.
    EXPECT_EQ(s.commits[0].second, QStringLiteral("旧"));
    EXPECT_EQ(s.cell->draft(), QStringLiteral("外から"));
    s.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(s.commits.size(), 1);

    // An edit that ends unchanged after the stored value moved shows the stored value.
    s.focus();
    // The draft still equals its original "外から", so Return has nothing to commit and only brings
    // in the waiting value.
    s.cell->setValue(QStringLiteral("また外から"));
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.commits.size(), 1);
    EXPECT_EQ(s.cell->draft(), QStringLiteral("また外から"));
    EXPECT_EQ(s.cell->original(), QStringLiteral("また外から"));

    // Not focused: every stored value shows at once.
    s.cell->setValue(QStringLiteral("三度"));
    EXPECT_EQ(s.cell->draft(), QStringLiteral("三度"));
}

TEST(DatabaseTextCell, ReturnDuringACompositionConfirmsItAndSavesNothing)
{
    // Braces are needed: with parentheses, Scene s(QString()) would declare a function.
    Scene s{QString()};
    s.focus();
    // No commit string is set, so the text is still being composed when the first Return arrives.
    // That Return turns it into plain draft text and keeps the focus; the second one commits.
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QApplication::sendEvent(s.cell, &preedit);
    s.key(Qt::Key_Return);
    EXPECT_TRUE(s.commits.isEmpty());
    EXPECT_TRUE(s.cell->hasFocus());
    EXPECT_EQ(s.cell->draft(), QStringLiteral("にほん"));
    s.key(Qt::Key_Return);
    ASSERT_EQ(s.commits.size(), 1);
    EXPECT_EQ(s.commits[0].first, QStringLiteral("にほん"));
}

TEST(DatabaseTextCell, PastesArePlainAndGoingAwaySaves)
{
    Scene s{QString()};
    s.focus();
    QMimeData rich;
    // Both forms are offered, so the draft shows which one the cell takes: "太" without the tags.
    rich.setHtml(QStringLiteral("<b>太</b>"));
    rich.setText(QStringLiteral("太"));
    s.cell->insertFromMimeDataForTest(&rich);
    EXPECT_EQ(s.cell->draft(), QStringLiteral("太"));
    // The cell is deleted while focused with an unsaved draft. It must commit once and also clear
    // the model's focus flag, as no later focus loss will do so.
    delete s.cell;
    ASSERT_EQ(s.commits.size(), 1);
    EXPECT_EQ(s.commits[0].first, QStringLiteral("太"));
    EXPECT_FALSE(s.model->databaseFocused());
}

} // namespace database_text_cell_tests
