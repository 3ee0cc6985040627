// SPDX-License-Identifier: GPL-3.0-or-later
// The AI panel's plain labels measure and draw as a QLabel of the same text does, and follow
// changes of their text, font and wrapping.
#include "ui/design/Theme.h"
#include "ui/sessions/SessionsPieces.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QLabel>

#include <memory>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace sessions_pieces_tests {

using namespace wexly;

namespace {

struct Case {
    const char* name;
    const char* text;
    bool wraps;
    QMargins margins;
    int minimumWidth;
    Qt::Alignment alignment;
};

// A QLabel set up as the panel's label is.
std::unique_ptr<QLabel> reference(const QString& text, bool wraps)
{
    auto label = std::make_unique<QLabel>();
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(Theme::font(11.5));
    label->setWordWrap(wraps);
    if (wraps)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // A QLabel's colour is its palette's.
    SessionsPieces::setLabelColor(label.get(), Theme::text());
    return label;
}

void expectSameAs(QLabel& plain, QLabel& label, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(plain.sizeHint(), label.sizeHint());
    EXPECT_EQ(plain.minimumSizeHint(), label.minimumSizeHint());
    EXPECT_EQ(plain.hasHeightForWidth(), label.hasHeightForWidth());
    for (const int width : {0, 40, 120, 333, 2000})
        EXPECT_EQ(plain.heightForWidth(width), label.heightForWidth(width)) << "at " << width;
    // Drawn at the size a layout would give, and squeezed below it.
    for (const QSize size : {label.sizeHint(), QSize(120, label.heightForWidth(120)), QSize(90, 12)}) {
        if (size.isEmpty())
            continue;
        plain.resize(size);
        label.resize(size);
        const QImage mine = plain.grab().toImage();
        const QImage theirs = label.grab().toImage();
        EXPECT_TRUE(mine == theirs) << "at " << size.width() << "×" << size.height();
    }
}

} // namespace

TEST(PlainLabels, MeasureAndDrawAsAQLabelOfTheirText)
{
    const Case cases[] = {
        {"short", "AI", false, {}, 0, Qt::AlignLeft | Qt::AlignVCenter},
        {"wide one line", "依頼 12：認証の流れを図にして、次の段で整える", false, {}, 0, Qt::AlignLeft | Qt::AlignVCenter},
        {"wrapping", "置きました。三つの段階を frame にまとめ、次の段で整えます。長い行は折り返して、言葉の切れ目で次の行に移ります。", true, {}, 0,
         Qt::AlignLeft | Qt::AlignVCenter},
        {"wrapping words", "a fairly long sentence of plain words that wraps at spaces only, never inside a word", true, {}, 0,
         Qt::AlignLeft | Qt::AlignVCenter},
        {"line feeds", "一行目\n二行目\n\n四行目", false, {}, 0, Qt::AlignLeft | Qt::AlignVCenter},
        {"wrapping line feeds", "一行目は短い\n二行目は少し長くて折り返すかもしれない行です", true, {}, 0, Qt::AlignLeft | Qt::AlignVCenter},
        {"margins", "（出力なし）", false, {8, 8, 8, 8}, 0, Qt::AlignTop | Qt::AlignLeft},
        {"minimum width, right", "12.", false, {}, 16, Qt::AlignRight | Qt::AlignTop},
        {"centred", "中", false, {}, 40, Qt::AlignCenter},
        {"empty", "", false, {}, 0, Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::unique_ptr<QLabel> plain(SessionsPieces::label(text, 11.5, Theme::text(), nullptr, QFont::Normal, c.wraps));
        std::unique_ptr<QLabel> label = reference(text, c.wraps);
        for (QLabel* l : {plain.get(), label.get()}) {
            l->setContentsMargins(c.margins);
            l->setAlignment(c.alignment);
            if (c.minimumWidth > 0)
                l->setMinimumWidth(c.minimumWidth);
        }
        expectSameAs(*plain, *label, c.name);
    }
}

TEST(PlainLabels, FollowChangesOfTextFontAndWrapping)
{
    std::unique_ptr<QLabel> plain(SessionsPieces::label(QStringLiteral("短い"), 11.5, Theme::text(), nullptr));
    std::unique_ptr<QLabel> label = reference(QStringLiteral("短い"), false);
    expectSameAs(*plain, *label, "before");
    // Labels of one text share what was shaped; a change of one leaves the others as they were.
    std::unique_ptr<QLabel> twin(SessionsPieces::label(QStringLiteral("短い"), 11.5, Theme::text(), nullptr));
    std::unique_ptr<QLabel> twinLabel = reference(QStringLiteral("短い"), false);
    const QString longer = QStringLiteral("もっと長い文になりました。折り返すと三行ほどになるかもしれません。");
    plain->setText(longer);
    label->setText(longer);
    expectSameAs(*plain, *label, "new text");
    expectSameAs(*twin, *twinLabel, "the same text beside it");
    twin->setWordWrap(true);
    twinLabel->setWordWrap(true);
    expectSameAs(*twin, *twinLabel, "the same text wrapping");
    plain->setFont(Theme::font(13, QFont::DemiBold));
    label->setFont(Theme::font(13, QFont::DemiBold));
    expectSameAs(*plain, *label, "new font");
    plain->setWordWrap(true);
    label->setWordWrap(true);
    expectSameAs(*plain, *label, "wrapping");
    SessionsPieces::setLabelColor(plain.get(), Theme::error());
    SessionsPieces::setLabelColor(label.get(), Theme::error());
    expectSameAs(*plain, *label, "new colour");

    // A selectable label is QLabel's own, and so still selects.
    std::unique_ptr<QLabel> selectable(SessionsPieces::label(longer, 11.5, Theme::text(), nullptr, QFont::Normal, true));
    std::unique_ptr<QLabel> selectableLabel = reference(longer, true);
    for (QLabel* l : {selectable.get(), selectableLabel.get()})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    expectSameAs(*selectable, *selectableLabel, "selectable");
}

} // namespace sessions_pieces_tests
