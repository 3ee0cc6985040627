// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs speak the interface language fixed at start.
#include "services/localization/UIText.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace message_box_language_tests {

using namespace wexly;

TEST(MessageBoxLanguage, StandardButtonsFollowTheLanguageInForce)
{
    struct Case {
        const char* language;
        const char* cancel;
    };
    for (const Case& c : {Case{"ja", "キャンセル"}, Case{"en", "Cancel"}, Case{"ja", "キャンセル"}}) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(UIText::install(QString::fromLatin1(c.language)));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel);
        const QAbstractButton* cancel = box.button(QMessageBox::Cancel);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text().remove(u'&'), QString::fromUtf8(c.cancel));
    }
}

} // namespace message_box_language_tests
