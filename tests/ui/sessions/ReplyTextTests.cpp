// SPDX-License-Identifier: GPL-3.0-or-later
// Reply texts as their blocks and styled runs, offscreen.
#include "ui/design/Theme.h"
#include "ui/sessions/ReplyText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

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

    // NUL and bidirectional controls are written as the characters they are.
    const QString hostile = QStringLiteral("a") + QChar(0) + QStringLiteral("\u202Eb\u2066c");
    QTextDocument odd;
    ReplyText::write(odd, ReplyText::inlineRuns(hostile), base);
    EXPECT_EQ(odd.toPlainText(), hostile);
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
    const QList<ReplyTextBlock*> areas = view.findChildren<ReplyTextBlock*>();
    ASSERT_EQ(areas.size(), 5); // heading, paragraph, two items, code
    EXPECT_EQ(areas.last()->toPlainText(), QStringLiteral("code *x*"));
    QStringList markers;
    for (const QLabel* label : view.findChildren<QLabel*>())
        markers.append(label->text());
    EXPECT_EQ(markers, (QStringList{QStringLiteral("1."), QStringLiteral("2.")}));
    view.setText(QString());
    EXPECT_TRUE(view.findChildren<ReplyTextBlock*>().isEmpty());
}

// The character format of the fragment holding `text`.
QTextCharFormat formatOf(const ReplyTextBlock& block, const QString& text)
{
    for (QTextBlock line = block.document()->begin(); line.isValid(); line = line.next())
        for (QTextBlock::iterator it = line.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
    ADD_FAILURE() << text.toStdString();
    return {};
}

TEST(ReplyText, EachKindOfBlockHasItsLookAndListsCountWithinTheirBlock)
{
    ReplyText view(QStringLiteral("# *斜め* 見出し\n段落\n1. a\n\n2. `b`\n- **c**"));
    view.resize(320, 400);
    const QList<ReplyTextBlock*> areas = view.findChildren<ReplyTextBlock*>();
    ASSERT_EQ(areas.size(), 5); // heading, paragraph and the three items
    QStringList markers;
    for (const QLabel* label : view.findChildren<QLabel*>())
        markers.append(label->text());
    EXPECT_EQ(markers, (QStringList{QStringLiteral("1."), QStringLiteral("1."), QStringLiteral("•")}));
    // Inline markup in headings and items is styled as in paragraphs.
    EXPECT_TRUE(formatOf(*areas[0], QStringLiteral("斜め")).font().italic());
    EXPECT_FALSE(formatOf(*areas[0], QStringLiteral("見出し")).font().italic());
    EXPECT_TRUE(formatOf(*areas[3], QStringLiteral("b")).font().fixedPitch());
    EXPECT_GE(formatOf(*areas[4], QStringLiteral("c")).font().weight(), QFont::DemiBold);
    // A heading has room above it, measured and painted with its text; a paragraph has none.
    const auto firstLineTop = [](const ReplyTextBlock& block) {
        block.document()->setTextWidth(300);
        return block.document()->documentLayout()->blockBoundingRect(block.document()->begin()).top();
    };
    EXPECT_EQ(firstLineTop(*areas[0]), 4);
    EXPECT_EQ(firstLineTop(*areas[1]), 0);
    // A paragraph's and an item's lines are 3 points further apart than the font's own lines;
    // a heading's are not.
    const auto lineGap = [](const QString& text) {
        ReplyText two(text);
        const ReplyTextBlock* block = two.findChildren<ReplyTextBlock*>().last();
        block->document()->setTextWidth(300);
        const QTextBlock first = block->document()->begin();
        const QRectF a = block->document()->documentLayout()->blockBoundingRect(first);
        const QRectF b = block->document()->documentLayout()->blockBoundingRect(first.next());
        return (b.top() - a.top()) - QFontMetricsF(block->document()->defaultFont()).lineSpacing();
    };
    EXPECT_NEAR(lineGap(QStringLiteral("一\n二")), 3, 0.5);
    EXPECT_NEAR(lineGap(QStringLiteral("- 一&#10;二")), 3, 0.5);
    EXPECT_LT(lineGap(QStringLiteral("# 一&#10;二")), 1.5); // the fallback face of its weight may add a little

    // Heading sizes by level.
    const struct {
        const char* text;
        double size;
    } headings[] = {{"# a", 13.5}, {"## a", 13.5}, {"### a", 12.5}, {"###### a", 12.5}};
    for (const auto& h : headings) {
        ReplyText heading(QString::fromUtf8(h.text));
        const ReplyTextBlock* area = heading.findChild<ReplyTextBlock*>();
        ASSERT_TRUE(area) << h.text;
        const QFont font = area->document()->defaultFont();
        EXPECT_EQ(font.pointSizeF(), Theme::font(h.size, QFont::DemiBold).pointSizeF()) << h.text;
        EXPECT_GE(font.weight(), QFont::DemiBold) << h.text;
    }
}

// Where the given text of a block lies, in the block's coordinates.
QPoint pointOf(const ReplyTextBlock& block, const QString& text)
{
    QTextCursor at = block.document()->find(text);
    const QTextBlock line = at.block();
    const QTextLine row = line.layout()->lineForTextPosition(at.selectionStart() - line.position());
    const QPointF origin = line.layout()->position();
    const double x = row.cursorToX(at.selectionStart() - line.position()) + 2;
    return QPointF(origin.x() + x, origin.y() + row.y() + row.height() / 2).toPoint();
}

TEST(ReplyText, ABlockIsAsTallAsItsTextAtItsWidth)
{
    ReplyText view(QStringLiteral("とても長い段落がここにあります。") .repeated(12) + QStringLiteral("\n\n```\n") +
                   QStringLiteral("x").repeated(300) + QStringLiteral("\n```"));
    const QList<ReplyTextBlock*> blocks = view.findChildren<ReplyTextBlock*>();
    ASSERT_EQ(blocks.size(), 2);
    ReplyTextBlock* text = blocks.first();
    const int narrow = text->heightForWidth(120);
    const int wide = text->heightForWidth(600);
    EXPECT_GT(narrow, 2 * wide);
    EXPECT_EQ(text->heightForWidth(120), narrow); // asked again, the same answer
    view.resize(300, 2000);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
    // The code keeps its lines: one line high, scrolled sideways by the wheel, within its ends.
    ReplyTextBlock* code = blocks.last();
    EXPECT_FALSE(code->hasHeightForWidth());
    EXPECT_LT(code->height(), 3 * code->fontMetrics().height() + 16);
    EXPECT_EQ(code->scroll(), 0);
    QWheelEvent sideways(QPointF(10, 10), code->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(-480, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(code, &sideways);
    EXPECT_GT(code->scroll(), 0);
    for (int i = 0; i < 100; ++i)
        QCoreApplication::sendEvent(code, &sideways);
    EXPECT_EQ(code->scroll(), int(std::ceil(code->document()->idealWidth())) - code->width());
    // Up and down is the transcript's.
    QWheelEvent down(QPointF(10, 10), code->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(code, &down);
    EXPECT_FALSE(down.isAccepted());
}

TEST(ReplyText, ALinkOpensOnAClickAndADragSelectsAndCopies)
{
    QList<QUrl> opened;
    ReplyText::setLinkOpener([&](const QUrl& url) { opened.append(url); });
    ReplyText view(QStringLiteral("前に [設計](https://example.com/a) と [手元](file:///etc/passwd) の後ろ"));
    view.resize(400, 200);
    view.show();
    QCoreApplication::processEvents();
    ReplyTextBlock* block = view.findChild<ReplyTextBlock*>();
    ASSERT_TRUE(block);
    QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("設計")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    // A link of another scheme, or a click beside links, opens nothing.
    QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("手元")));
    QTest::mouseClick(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("後ろ")));
    EXPECT_EQ(opened.size(), 1);
    // Pressing on a link and dragging off selects; the release opens nothing.
    QTest::mousePress(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("設計")));
    QMouseEvent move(QEvent::MouseMove, QPointF(pointOf(*block, QStringLiteral("後ろ"))), block->mapToGlobal(QPointF()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(block, &move);
    QTest::mouseRelease(block, Qt::LeftButton, {}, pointOf(*block, QStringLiteral("後ろ")));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(block->selectedText().startsWith(QStringLiteral("設計 と 手元")));
    block->setFocus();
    QTest::keySequence(block, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), block->selectedText());
    QTest::keySequence(block, QKeySequence::SelectAll);
    EXPECT_EQ(block->selectedText(), block->toPlainText());
    ReplyText::setLinkOpener({});
}

namespace {

// Sections of a long reply: a heading, a paragraph, a short list, now and then some code.
QString sections(int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("## 節 %1\n認証の流れは **%1** 段目で、`login()` を呼びます。\n\n- 一つ目\n- 二つ目\n\n").arg(i);
        if (i % 7 == 3)
            text += QStringLiteral("```\nlet x = %1;\n```\n").arg(i);
    }
    return text;
}

// The children's places, top to bottom.
QList<QRect> places(const ReplyText& view)
{
    QList<QRect> out;
    for (const QObject* child : view.children())
        if (const auto* widget = qobject_cast<const QWidget*>(child))
            out.append(widget->geometry());
    std::sort(out.begin(), out.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    return out;
}

} // namespace

TEST(ReplyText, AStreamedReplyLaysOutOnlyItsLastBlocksAndEndsAsIfBuiltWhole)
{
    // Held in a column, as a message holds it: the column asks heights at widths and places it.
    const QString text = sections(120);
    const auto held = [](QWidget& holder, const QString& start) {
        auto* column = new QVBoxLayout(&holder);
        column->setContentsMargins(0, 0, 0, 0);
        auto* view = new ReplyText(start, &holder);
        column->addWidget(view);
        holder.resize(360, 800);
        // Shown for its layout only: painting a holder as tall as the whole reply at every
        // piece would cost most of the test (a window-sized picture made and cleared each time).
        holder.setUpdatesEnabled(false);
        holder.show();
        return view;
    };
    const auto settle = [](QWidget& holder) {
        QCoreApplication::processEvents();
        QLayout* column = holder.layout();
        column->invalidate();
        const int height = column->totalHeightForWidth(360);
        (void)column->totalHeightForWidth(352);
        holder.resize(360, height);
        column->activate();
    };
    QWidget holder;
    ReplyText* view = held(holder, QString());
    qint64 mostPerPiece = 0;
    QList<QWidget*> earlier;
    for (qsizetype end = 0; end <= text.size(); end += 9) {
        const qint64 before = ReplyTextBlock::layoutCount();
        view->setText(text.left(end));
        settle(holder);
        mostPerPiece = std::max(mostPerPiece, ReplyTextBlock::layoutCount() - before);
        // The blocks above the last two are the ones shown before, untouched.
        const QList<QWidget*> now = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i + 3 < earlier.size(); ++i)
            ASSERT_TRUE(now.contains(earlier[i])) << end;
        earlier = now;
    }
    view->setText(text);
    settle(holder);
    // A piece costs its own block at the widths asked, whatever stands above it.
    EXPECT_LE(mostPerPiece, 12);

    QWidget wholeHolder;
    ReplyText* whole = held(wholeHolder, text);
    settle(wholeHolder);
    EXPECT_EQ(holder.height(), wholeHolder.height());
    const QList<QRect> streamed = places(*view);
    const QList<QRect> built = places(*whole);
    ASSERT_EQ(streamed.size(), built.size());
    for (qsizetype i = 0; i < built.size(); ++i)
        ASSERT_EQ(streamed[i], built[i]) << "block " << i << " of " << built.size();
}

TEST(ReplyText, ALongParagraphIsShownInPiecesThatALongerTextKeeps)
{
    const QString words = QStringLiteral("word ").repeated(5000);
    const QString lines = QStringLiteral("一行の文。\n").repeated(3000);
    const QString solid = QStringLiteral("字").repeated(30000) + QString(QChar(0xD83D)) + QString(QChar(0xDE00));
    const struct {
        const char* name;
        QString text;
        qsizetype atLeast;
    } cases[] = {
        {"short", QStringLiteral("短い段落"), 1},
        {"words", words, 2},
        {"lines", lines, 2},
        {"no space at all", solid, 2},
    };
    for (const auto& c : cases) {
        const QStringList pieces = ReplyText::pieces(c.text);
        EXPECT_GE(pieces.size(), c.atLeast) << c.name;
        QString joined;
        for (const QString& piece : pieces) {
            EXPECT_LE(piece.size(), 3 * 4096) << c.name;
            EXPECT_FALSE(piece.isEmpty() && pieces.size() > 1) << c.name;
            EXPECT_FALSE(!piece.isEmpty() && piece.back().isHighSurrogate() && &piece != &pieces.last()) << c.name;
            joined += piece;
        }
        // Only line breaks at a cut are left out.
        EXPECT_EQ(QString(joined).remove(u'\n'), QString(c.text).remove(u'\n')) << c.name;
        EXPECT_GE(joined.size(), c.text.size() - (pieces.size() - 1)) << c.name;
        // A text cut short has the same pieces but its last.
        for (const qsizetype end : {c.text.size() / 3, c.text.size() / 2, c.text.size() - 1}) {
            const QStringList shorter = ReplyText::pieces(c.text.left(end));
            ASSERT_LE(shorter.size(), pieces.size()) << c.name;
            EXPECT_EQ(shorter.first(shorter.size() - 1), pieces.first(shorter.size() - 1)) << c.name << " " << end;
        }
    }
}

} // namespace reply_text_tests
