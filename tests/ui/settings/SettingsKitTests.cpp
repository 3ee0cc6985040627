// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/UIText.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsPageScaffold.h"
#include "ui/settings/SettingsPopUp.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SettingsTextEditor.h"
#include "ui/settings/TextLabel.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace settings_kit_tests {

using namespace wexly;

namespace {

QWidget* plainRow() { return new SettingsRow(QStringLiteral("行"), std::nullopt, std::nullopt, nullptr); }

TEST(SettingsSectionTest, HeaderOnlyWithTitleOrBadge)
{
    SettingsSection bare(std::nullopt, nullptr, std::nullopt);
    EXPECT_EQ(bare.header(), nullptr);
    EXPECT_TRUE(bare.footerLabel()->isHidden());

    auto* badge = new QLabel(QStringLiteral("β"));
    SettingsSection badged(std::nullopt, badge, QStringLiteral("下の文"));
    ASSERT_NE(badged.header(), nullptr);
    EXPECT_EQ(badged.titleLabel(), nullptr);
    EXPECT_EQ(badge->parentWidget(), badged.header());
    EXPECT_FALSE(badged.footerLabel()->isHidden());
    EXPECT_EQ(badged.footerLabel()->text(), QStringLiteral("下の文"));
    badged.setFooter(std::nullopt);
    EXPECT_TRUE(badged.footerLabel()->isHidden());

    SettingsSection titled(QStringLiteral("テキスト"), nullptr, std::nullopt);
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->text(), QStringLiteral("テキスト"));
    EXPECT_DOUBLE_EQ(titled.titleLabel()->font().pointSizeF(), Theme::font(10.5, QFont::DemiBold).pointSizeF());
}

TEST(SettingsSectionTest, HairlinesOnlyBetweenShownRows)
{
    SettingsSection one(std::nullopt, nullptr, std::nullopt);
    one.addRow(plainRow());
    EXPECT_EQ(one.hairlineCount(), 0);

    SettingsSection three(std::nullopt, nullptr, std::nullopt);
    QWidget* first = plainRow();
    three.addRow(first);
    three.addRow(plainRow());
    three.addRow(plainRow());
    EXPECT_EQ(three.hairlineCount(), 2);
    // A hidden first row takes its place with it: the next row leads without a line.
    first->hide();
    EXPECT_EQ(three.hairlineCount(), 1);
    first->show();
    EXPECT_EQ(three.hairlineCount(), 2);
}

// The card drawn in pieces is the picture of its two rounded outlines filled whole, at any size,
// with see-through colours too, and leaves what is round it untouched.
TEST(SettingsSectionTest, CardIsThePictureOfItsRoundedOutlines)
{
    struct Case {
        QRect rect;
        QColor line;
        QColor fill;
    };
    const QColor clearLine = QColor::fromRgbF(1, 1, 1, 0.1f);
    const QColor clearFill = QColor::fromRgbF(0.114f, 0.118f, 0.133f, 0.6f);
    const QList<Case> cases{
        {QRect(0, 0, 640, 233), clearLine, QColor::fromRgbF(0.114f, 0.118f, 0.133f)},
        {QRect(3, 5, 301, 57), clearLine, clearFill},
        {QRect(0, 0, 22, 22), QColor(200, 40, 40), QColor(20, 200, 60)},
        {QRect(7, 2, 23, 140), QColor(0, 0, 0, 40), QColor(255, 255, 255)},
        {QRect(1, 1, 21, 30), clearLine, clearFill},
        {QRect(0, 0, 90, 8), QColor(10, 10, 10), clearFill},
    };
    for (const Case& c : cases) {
        QImage reference(c.rect.size() + QSize(12, 12), QImage::Format_ARGB32_Premultiplied);
        reference.fill(QColor(30, 31, 35));
        QImage drawn = reference;
        {
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath outer;
            outer.addRoundedRect(QRectF(c.rect), 10.5, 10.5);
            painter.fillPath(outer, c.line);
            QPainterPath inner;
            inner.addRoundedRect(QRectF(c.rect).adjusted(1, 1, -1, -1), 9.5, 9.5);
            painter.fillPath(inner, c.fill);
        }
        {
            QPainter painter(&drawn);
            SettingsStyle::paintCard(painter, c.rect, c.line, c.fill);
            EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
            EXPECT_FALSE(painter.hasClipping());
        }
        EXPECT_EQ(drawn, reference) << c.rect.width() << 'x' << c.rect.height();
    }
}

// A label that keeps its laid-out text draws what QLabel draws: wrapped or not, in every
// alignment, with several lines, too long for its place, and after its text and size change.
TEST(SettingsTextLabelTest, DrawsWhatQLabelDraws)
{
    struct Case {
        QString text;
        bool wrap;
        Qt::Alignment alignment;
        QSize size;
        QFont font;
        QMargins margins;
    };
    const QString sentence = QStringLiteral("アプリを見ていないときに、AI の作業の完了と確認待ちを通知します");
    const QList<Case> cases{
        {QStringLiteral("一般"), false, Qt::AlignLeft | Qt::AlignVCenter, QSize(80, 30), Theme::font(13), QMargins()},
        {QStringLiteral("Wexly AI"), false, Qt::AlignRight | Qt::AlignBottom, QSize(120, 40), Theme::font(13, QFont::DemiBold), QMargins()},
        {QStringLiteral("二行の\n見出し"), false, Qt::AlignHCenter | Qt::AlignTop, QSize(90, 50), Theme::font(12), QMargins()},
        {sentence, true, Qt::AlignLeft | Qt::AlignVCenter, QSize(230, 60), Theme::font(12), QMargins()},
        {sentence, true, Qt::AlignCenter, QSize(151, 90), Theme::font(11.5), QMargins()},
        {sentence, false, Qt::AlignLeft | Qt::AlignVCenter, QSize(120, 20), Theme::font(12), QMargins()},
        {sentence, true, Qt::AlignLeft | Qt::AlignTop, QSize(100, 20), Theme::font(19, QFont::DemiBold), QMargins()},
        // Kept inside its margins where it does not fit.
        {sentence, false, Qt::AlignLeft | Qt::AlignVCenter, QSize(120, 30), Theme::font(12), QMargins(8, 6, 8, 6)},
        {sentence, true, Qt::AlignRight | Qt::AlignTop, QSize(90, 40), Theme::font(12), QMargins(5, 4, 12, 3)},
    };
    const auto shot = [](QLabel& label, const Case& c) {
        label.setFont(c.font);
        label.setWordWrap(c.wrap);
        label.setAlignment(c.alignment);
        label.setContentsMargins(c.margins);
        label.resize(c.size);
        QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 31, 35));
        label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    TextLabel kept;
    for (const Case& c : cases) {
        QLabel plain(c.text);
        plain.setTextFormat(Qt::PlainText);
        TextLabel fresh(c.text);
        const QImage expected = shot(plain, c);
        EXPECT_EQ(shot(fresh, c), expected) << c.text.toStdString();
        // Drawn again from what it kept, and one label through every case.
        EXPECT_EQ(shot(fresh, c), expected) << c.text.toStdString();
        kept.setText(c.text);
        EXPECT_EQ(shot(kept, c), expected) << c.text.toStdString();
    }
}

TEST(SettingsRowTest, StorageTagsAndDetail)
{
    const struct {
        std::optional<SettingsStorage> storage;
        const char* tag; // null: no tag
    } cases[] = {
        {SettingsStorage::thisMac, "この Mac だけ"},
        {SettingsStorage::repository, "リポジトリ（チームと共有）"},
        {std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SettingsRow row(QStringLiteral("表示名"), std::nullopt, c.storage, new QLabel);
        if (c.tag) {
            ASSERT_NE(row.storageTag(), nullptr);
            // Looked up: the interface language may name no platform.
            EXPECT_EQ(row.storageTag()->text(), UIText::l(QString::fromUtf8(c.tag)));
        } else {
            EXPECT_EQ(row.storageTag(), nullptr);
        }
        EXPECT_TRUE(row.detailLabel()->isHidden());
        row.setDetail(QStringLiteral("説明"));
        EXPECT_FALSE(row.detailLabel()->isHidden());
        EXPECT_GE(row.minimumHeight(), 50);
    }
}

TEST(SettingsRowTest, TheTitleNamesTheRowsControlForReaders)
{
    // What the row holds, and which of its widgets is then named by the title (and has the title
    // as its buddy); "none": no widget is.
    enum class Holds { aSwitch, aPopUpBesideARestart, aSliderBesideItsReset, twoPopUps, aPushButton, aNamedSwitch };
    const struct {
        Holds holds;
        const char* named; // the object name of the widget named by the title, or "none"
    } cases[] = {
        {Holds::aSwitch, "switch"},
        {Holds::aPopUpBesideARestart, "popUp"},
        {Holds::aSliderBesideItsReset, "slider"},
        {Holds::twoPopUps, "none"},
        {Holds::aPushButton, "none"},
        {Holds::aNamedSwitch, "none"},
    };
    for (const auto& c : cases) {
        QWidget* control = nullptr;
        const auto make = [](QWidget* widget, const char* name, QWidget* parent = nullptr) {
            widget->setObjectName(QString::fromUtf8(name));
            if (parent)
                parent->layout()->addWidget(widget);
            return widget;
        };
        const auto box = [] {
            auto* widget = new QWidget;
            new QHBoxLayout(widget);
            return widget;
        };
        switch (c.holds) {
        case Holds::aSwitch: control = make(new QCheckBox, "switch"); break;
        case Holds::aNamedSwitch:
            control = make(new QCheckBox, "switch");
            control->setAccessibleName(QStringLiteral("自分の名前"));
            break;
        case Holds::aPushButton: control = make(new QPushButton(QStringLiteral("開く")), "button"); break;
        case Holds::aPopUpBesideARestart:
            control = box();
            make(new QPushButton(QStringLiteral("再起動")), "restart", control);
            make(new QComboBox, "popUp", control);
            break;
        case Holds::aSliderBesideItsReset:
            control = box();
            make(new QSlider(Qt::Horizontal), "slider", control);
            make(new QLabel(QStringLiteral("12")), "value", control);
            make(new QPushButton(QStringLiteral("リセット")), "reset", control);
            break;
        case Holds::twoPopUps:
            control = box();
            make(new QComboBox, "first", control);
            make(new QComboBox, "second", control);
            break;
        }
        SettingsRow row(QStringLiteral("見た目"), std::nullopt, std::nullopt, control);
        QStringList named;
        for (QWidget* widget : row.findChildren<QWidget*>()) {
            if (widget != row.titleLabel() && widget->accessibleName() == QStringLiteral("見た目"))
                named.append(widget->objectName());
        }
        EXPECT_EQ(named, c.named == std::string("none") ? QStringList{} : QStringList{QString::fromUtf8(c.named)})
            << c.named;
        if (c.named != std::string("none")) {
            ASSERT_NE(row.titleLabel()->buddy(), nullptr) << c.named;
            EXPECT_EQ(row.titleLabel()->buddy()->objectName(), QString::fromUtf8(c.named));
            // A new title names it again.
            row.setTitle(QStringLiteral("透け方"));
            EXPECT_EQ(row.titleLabel()->buddy()->accessibleName(), QStringLiteral("透け方"));
        }
        if (c.holds == Holds::aPushButton) {
            // A push button keeps saying what it does; the title is still its label.
            EXPECT_EQ(row.titleLabel()->buddy(), control);
            EXPECT_TRUE(control->accessibleName().isEmpty());
        }
        if (c.holds == Holds::aNamedSwitch) {
            EXPECT_EQ(control->accessibleName(), QStringLiteral("自分の名前"));
        }
    }
}

TEST(SettingsBlockTest, NoLabelsWithoutTitleAndDetail)
{
    SettingsBlock bare(std::nullopt, std::nullopt, SettingsStorage::thisMac, new QLabel);
    EXPECT_EQ(bare.labels(), nullptr);
    EXPECT_TRUE(bare.findChildren<StorageTag*>().isEmpty());

    SettingsBlock detailed(std::nullopt, QStringLiteral("説明だけ"), SettingsStorage::repository, new QLabel);
    ASSERT_NE(detailed.labels(), nullptr);
    ASSERT_EQ(detailed.findChildren<StorageTag*>().size(), 1);
}

TEST(SettingsTextEditorTest, PlaceholderWhileEmptyAndClicksReachTheEditor)
{
    test::Host host(Qt::white, {300, 200});
    auto* editor = new SettingsTextEditor(QStringLiteral("例：返答は短く"), 96, &host);
    editor->setGeometry(0, 0, 300, 120);
    host.show();
    EXPECT_GE(editor->minimumHeight(), 96);
    EXPECT_TRUE(editor->showsPlaceholder());
    EXPECT_EQ(editor->editor()->placeholderText(), QStringLiteral("例：返答は短く"));
    QStringList typed;
    QObject::connect(editor, &SettingsTextEditor::textEdited, [&typed](const QString& t) { typed << t; });
    // A click where the placeholder is drawn puts the caret in the editor.
    QTest::mouseClick(editor->editor()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QApplication::setActiveWindow(&host);
    editor->editor()->setFocus();
    QTest::keyClicks(editor->editor(), QStringLiteral("ab"));
    EXPECT_FALSE(editor->showsPlaceholder());
    EXPECT_EQ(typed, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    editor->editor()->clear();
    EXPECT_TRUE(editor->showsPlaceholder());
    EXPECT_EQ(typed.last(), QString());
    // Text set from the model is not reported as typed.
    editor->setText(QStringLiteral("保存済み"));
    EXPECT_EQ(typed.size(), 3);
}

TEST(SettingsPopUpTest, RebuildsOnlyWhenAnOptionDiffers)
{
    SettingsPopUp popUp;
    int rebuilt = 0;
    QObject::connect(popUp.model(), &QAbstractItemModel::rowsRemoved, [&rebuilt] { ++rebuilt; });
    const QList<SettingsPopUp::Option> options{
        {QStringLiteral("システムに合わせる"), false}, {QStringLiteral("ライト"), false}, {QStringLiteral("ダーク"), true}};
    popUp.update(options, 2);
    EXPECT_EQ(popUp.count(), 3);
    EXPECT_EQ(popUp.currentIndex(), 2);
    EXPECT_EQ(SettingsPopUp::options(&popUp), options);
    QStandardItem* first = qobject_cast<QStandardItemModel*>(popUp.model())->item(0);

    // The same options with another selection only move it.
    popUp.update(options, 0);
    EXPECT_EQ(popUp.currentIndex(), 0);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_EQ(qobject_cast<QStandardItemModel*>(popUp.model())->item(0), first);

    // One enabled flag differing rebuilds every item.
    QList<SettingsPopUp::Option> changed = options;
    changed[1].isEnabled = true;
    popUp.update(changed, 0);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(SettingsPopUp::options(&popUp), changed);

    // A choice goes to onSelect; the page's stored selection comes back at the next update.
    QList<int> chosen;
    popUp.onSelect = [&chosen](int i) { chosen << i; };
    emit popUp.activated(2);
    EXPECT_EQ(chosen, QList<int>{2});
    popUp.setCurrentIndex(2);
    popUp.update(changed, 0);
    EXPECT_EQ(popUp.currentIndex(), 0);
}

TEST(SettingsPageScaffoldTest, ColumnAtMost680AgainstTheLeft)
{
    for (const int width : {500, 1200}) {
        SettingsPageScaffold page(QStringLiteral("一般"), std::nullopt);
        page.addContent(new SettingsSection(std::nullopt, nullptr, std::nullopt));
        page.resize(width, 400);
        page.show();
        QApplication::processEvents();
        EXPECT_EQ(page.leadLabel(), nullptr);
        EXPECT_EQ(page.column()->x(), 34);
        EXPECT_EQ(page.column()->y(), 26);
        EXPECT_EQ(page.column()->width(), std::min(width - 68, SettingsPageScaffold::maximumColumnWidth)) << width;
    }
    SettingsPageScaffold led(QStringLiteral("情報"), QStringLiteral("前置き"));
    ASSERT_NE(led.leadLabel(), nullptr);
    EXPECT_EQ(led.titleLabel()->text(), QStringLiteral("情報"));
}

class SettingAnchorTest : public ::testing::Test {
protected:
    SettingAnchorTest() : host(Qt::white, {300, 200})
    {
        highlight = new SettingsHighlight(&host);
        auto* layout = new QVBoxLayout(&host);
        row = new QWidget;
        row->setMinimumHeight(40);
        layout->addWidget(row);
        anchor = SettingAnchor::attach(row, QStringLiteral("フォントサイズ"));
    }
    test::ClockScope time;
    test::Host host;
    SettingsHighlight* highlight;
    QWidget* row;
    SettingAnchor* anchor;
};

TEST_F(SettingAnchorTest, GlowsWhenTheHighlightTakesItsKeyThenFades)
{
    host.show();
    EXPECT_EQ(SettingAnchor::find(&host, QStringLiteral("フォントサイズ")), row);
    EXPECT_EQ(SettingAnchor::find(&host, QStringLiteral("ミニマップ")), nullptr);
    highlight->setKey(QStringLiteral("ミニマップ"));
    EXPECT_FALSE(anchor->isGlowing());
    highlight->setKey(QStringLiteral("フォントサイズ"));
    EXPECT_DOUBLE_EQ(anchor->glow(), 1);
    const QPoint inRow = row->geometry().topLeft() + QPoint(5, 5);
    const QColor lit = test::pixel(test::grabImage(&host), inRow.x(), inRow.y());
    EXPECT_LE(test::distance(lit, test::over(Theme::resolve(Theme::aiBackground(), row), Qt::white)), 3);
    time.clock.advance(SettingAnchor::holdMs);
    EXPECT_DOUBLE_EQ(anchor->glow(), 1);
    time.clock.advance(SettingAnchor::fadeMs / 2);
    EXPECT_GT(anchor->glow(), 0);
    EXPECT_LT(anchor->glow(), 1);
    time.clock.advance(SettingAnchor::fadeMs);
    EXPECT_FALSE(anchor->isGlowing());
    EXPECT_EQ(time.clock.activeTimerCount(), 0);
    EXPECT_EQ(test::pixel(test::grabImage(&host), inRow.x(), inRow.y()), QColor(Qt::white));
    // Shown anew (a scroll, a relayout): no second glow for the same highlight.
    row->hide();
    row->show();
    EXPECT_FALSE(anchor->isGlowing());
    // The same key chosen again is a new highlight.
    highlight->setKey(std::nullopt);
    highlight->setKey(QStringLiteral("フォントサイズ"));
    EXPECT_TRUE(anchor->isGlowing());
}

TEST_F(SettingAnchorTest, ARowOutOfSightGlowsWhenItAppears)
{
    row->hide();
    host.show();
    highlight->setKey(QStringLiteral("フォントサイズ"));
    EXPECT_FALSE(anchor->isGlowing());
    time.clock.advance(5000);
    row->show();
    EXPECT_DOUBLE_EQ(anchor->glow(), 1);
}

// A picker is one stop, as a group of radio buttons is: Tab lands on the chosen segment (a
// reader hears the checked choice), the arrows choose along it, and Return is not its key.
TEST(SegmentedPickerKeys, TabLandsOnTheChosenSegmentAndTheArrowsChoose)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* picker = new SegmentedPicker({QStringLiteral("1×"), QStringLiteral("2×"), QStringLiteral("3×")});
    auto* after = new QLineEdit;
    column->addWidget(before);
    column->addWidget(picker);
    column->addWidget(after);
    picker->setSelected(1);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy chosen(picker, &SegmentedPicker::chosen);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->button(1));
    QTest::keyClick(picker->button(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), picker->button(1));
    QTest::keyClick(picker->button(1), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), picker->button(2));
    EXPECT_EQ(picker->selected(), 2);
    QTest::keyClick(picker->button(2), Qt::Key_Right);
    EXPECT_EQ(picker->selected(), 2);
    QTest::keyClick(picker->button(2), Qt::Key_Return);
    QTest::keyClick(picker->button(2), Qt::Key_Left);
    EXPECT_EQ(picker->selected(), 1);
    EXPECT_EQ(chosen.count(), 2);
    QTest::keyClick(picker->button(1), Qt::Key_Tab);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), picker->button(1));
}

} // namespace

} // namespace settings_kit_tests
