// SPDX-License-Identifier: GPL-3.0-or-later
// Reply texts as their blocks and styled runs, offscreen.
#include "ui/design/Theme.h"
#include "ui/sessions/ReplyText.h"

#include <gtest/gtest.h>

#include <QtCore/QUrl>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextBrowser>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace reply_text_tests {

using namespace wexly;

TEST(ReplyText, RunsBecomeFormatsAndHTMLStaysText)
{
    QTextDocument document;
    const QFont base = Theme::font(12.5);
    ReplyText::write(document, ReplyMarkdown::inlineRuns(QStringLiteral("<b>x</b> **強く** [a](https://e.x) `c`")), base);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>x</b> 強く a c"));
    struct Seen {
        QString text;
        bool bold;
        QString href;
        bool mono;
    };
    QList<Seen> seen;
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        seen.append({it.fragment().text(), f.font().weight() >= QFont::DemiBold, f.anchorHref(),
                     f.font().fixedPitch() || f.font().family() != base.family()});
    }
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0].text, QStringLiteral("<b>x</b> "));
    EXPECT_FALSE(seen[0].bold);
    EXPECT_TRUE(seen[1].bold);
    EXPECT_EQ(seen[3].href, QStringLiteral("https://e.x"));
    EXPECT_TRUE(seen[5].mono);
}

TEST(ReplyText, OnlyWebAndMailLinksOpen)
{
    const struct {
        const char* url;
        bool opens;
    } cases[] = {{"https://a.b", true}, {"HTTP://a.b", true},    {"mailto:a@b.c", true},
                 {"file:///etc/passwd", false}, {"javascript:alert(1)", false}, {"wexly://board/x", false},
                 {"relative/path", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ReplyText::opensLink(QUrl(QString::fromUtf8(c.url))), c.opens) << c.url;
}

TEST(ReplyText, OneChildPerBlockWithPositionalMarkers)
{
    ReplyText view(QStringLiteral("# 見出し\n段落\n\n5. 一\n9. 二\n```\ncode *x*\n```"));
    view.resize(320, 400);
    const QList<QTextBrowser*> areas = view.findChildren<QTextBrowser*>();
    ASSERT_EQ(areas.size(), 5); // heading, paragraph, two items, code
    EXPECT_EQ(areas.last()->toPlainText(), QStringLiteral("code *x*"));
    QStringList markers;
    for (const QLabel* label : view.findChildren<QLabel*>())
        markers.append(label->text());
    EXPECT_EQ(markers, (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
    view.setText(QString());
    EXPECT_TRUE(view.findChildren<QTextBrowser*>().isEmpty());
}

} // namespace reply_text_tests
