// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/AppSettings.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Keychain.h"
#include "services/platform/Preferences.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/home/DotGround.h"
#include "ui/home/LanguageMenu.h"
#include "ui/home/RecentRow.h"
#include "ui/home/StartButton.h"
#include "ui/home/WelcomeView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtTest/QTest>

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

#include <QtCore/QThread>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace welcome_view_tests {

using namespace wexly;

namespace {

class WelcomeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSecrets = Keychain::setStore(&secrets);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // Lets the settings' key check finish before its store goes.
        BlockingWork::pool().waitForDone();
        QCoreApplication::processEvents();
        Keychain::setStore(previousSecrets);
    }

    // `count` entries whose folders exist, in order a0, a1, ...
    QList<RecentProject> entries(int count)
    {
        QList<RecentProject> list;
        // Opened two hours ago: a row's date reads the same for an hour, where one opened now
        // reads a new count of seconds each second and a slow run sees its rows change.
        const Date opened{Date::now().secondsSince2001 - 2 * 3600};
        for (int i = 0; i < count; ++i) {
            const QString path = dir.path() + QStringLiteral("/a%1").arg(i);
            QDir().mkpath(path);
            list.append({path, opened, std::nullopt});
        }
        return list;
    }

    // The view laid out in a window of `size`.
    std::unique_ptr<WelcomeView> shown(QSize size, const QList<RecentProject>& recents)
    {
        auto view = std::make_unique<WelcomeView>(settings, [] {});
        view->setRecents(recents);
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return view;
    }

    // `widget`'s rectangle in the coordinates of `view`.
    static QRect in(const QWidget* widget, const QWidget* view)
    {
        return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
    }

    MemorySecretStore secrets;
    SecretStore* previousSecrets = nullptr;
    MemoryPreferences defaults;
    AppSettings settings{defaults};
    QTemporaryDir dir;
};

} // namespace

TEST(DotGround, DotsLieOnA24PointGridFrom12In)
{
    struct Case {
        QSizeF size;
        qsizetype count;
    };
    for (const Case& c : {Case{{60, 60}, 4}, Case{{61, 61}, 9}, Case{{12, 400}, 0}, Case{{400, 12}, 0},
                          Case{{12.5, 12.5}, 1}, Case{{-5, 100}, 0}, Case{{qInf(), 100}, 0}, Case{{100, qQNaN()}, 0}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        EXPECT_EQ(DotGround::dots(c.size).size(), c.count);
    }
    EXPECT_EQ(DotGround::dots({60, 60}), (QList<QPointF>{{12, 12}, {36, 12}, {12, 36}, {36, 36}}));
    EXPECT_EQ(DotGround::dots({61, 61}).last(), QPointF(60, 60));
    // Clicks go through to what lies above it.
    EXPECT_TRUE(DotGround().testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WelcomeViewTest, AnEmptyListShowsNoRecentSectionAndCentresTheRest)
{
    // As a process that has set no icon of its own.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    const auto restore = qScopeGuard([&] { QApplication::setWindowIcon(before); });
    auto view = shown({880, 560}, {});
    EXPECT_TRUE(view->recentSection()->isHidden());
    EXPECT_TRUE(view->rows().isEmpty());
    const QRect column = in(view->column(), view.get());
    // Taller than the content: as much room above the column as below, at least 48.
    const int above = column.top();
    const int below = view->height() - column.bottom() - 1;
    EXPECT_GE(above, 48);
    EXPECT_LE(std::abs(above - below), 1);
    EXPECT_EQ(view->newProjectButton()->text(), QStringLiteral("新しいプロジェクト…"));
    EXPECT_EQ(view->openFolderButton()->text(), QStringLiteral("フォルダを開く…"));
    // The application's icon, 72 points square, drawn above the title with its middle on the
    // column's, whether or not the application has set one.
    const auto* icon = view->findChild<QLabel*>(QStringLiteral("welcome.icon"));
    ASSERT_TRUE(icon);
    const QRect at = in(icon, view.get());
    EXPECT_EQ(at.size(), QSize(72, 72));
    EXPECT_LE(std::abs(at.center().x() - column.center().x()), 1);
    const QImage picture = view->grab(at).toImage();
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            inked += picture.pixelColor(x, y) != picture.pixelColor(0, 0) ? 1 : 0;
    EXPECT_GT(inked, picture.width() * picture.height() / 2) << "the icon's place is empty";
}

TEST_F(WelcomeViewTest, RowsFollowTheListTwoPointsApart)
{
    QList<RecentProject> list = entries(12);
    // A path that names a file is missing like a deleted folder.
    QFile file(dir.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    list[3].path = file.fileName();
    auto view = shown({880, 560}, list);
    const QList<RecentRow*> rows = view->rows();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_FALSE(view->recentSection()->isHidden());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->recent(), list[i]);
        EXPECT_EQ(rows[i]->exists(), i != 3);
        EXPECT_EQ(rows[i]->height(), RecentRow::rowHeight);
        if (i > 0) {
            EXPECT_EQ(rows[i]->y() - rows[i - 1]->geometry().bottom() - 1, 2);
        }
    }
    // The last entry gone, the section goes too.
    view->setRecents({});
    EXPECT_TRUE(view->recentSection()->isHidden());
}

TEST_F(WelcomeViewTest, ButtonRowAndListAre520WideOrTheWidthLessMargins)
{
    struct Case {
        int width;
        int expected;
    };
    for (const Case& c : {Case{880, 520}, Case{600, 520}, Case{560, 480}, Case{500, 420}}) {
        SCOPED_TRACE(c.width);
        auto view = shown({c.width, 900}, entries(2));
        for (const QWidget* part : {view->buttonRow(), view->recentSection()}) {
            const QRect r = in(part, view.get());
            EXPECT_EQ(r.width(), c.expected);
            EXPECT_LE(std::abs(r.center().x() * 2 + 1 - c.width), 2); // centred
        }
        // The two start buttons share the row equally, 12 apart.
        EXPECT_LE(std::abs(view->newProjectButton()->width() - view->openFolderButton()->width()), 1);
        EXPECT_EQ(view->newProjectButton()->height(), StartButton::buttonHeight);
    }
}

TEST_F(WelcomeViewTest, AShortWindowScrollsWithoutBarsWhileTheTopBarStays)
{
    auto view = shown({720, 300}, entries(12));
    QScrollArea* scroll = view->scrollArea();
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const QRect bar = in(view->topBar(), view.get());
    EXPECT_EQ(bar.right(), view->width() - 1);
    const QRect barContent = in(view->languageMenu(), view.get());
    EXPECT_EQ(barContent.top(), bar.top() + 20);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(in(view->topBar(), view.get()), bar);
    EXPECT_EQ(view->dotGround()->geometry(), view->rect());
    // The page keeps 48 below the column at the bottom of the scroll.
    EXPECT_EQ(in(view->column(), view.get()).bottom(), view->height() - 1 - 48);
}

TEST_F(WelcomeViewTest, ButtonsAndBarSignalTheirRequests)
{
    auto view = shown({880, 560}, entries(1));
    QStringList heard;
    QObject::connect(view.get(), &WelcomeView::newProjectRequested, [&] { heard << "new"; });
    QObject::connect(view.get(), &WelcomeView::chooseFolderRequested, [&] { heard << "choose"; });
    QObject::connect(view.get(), &WelcomeView::documentationRequested, [&] { heard << "docs"; });
    QObject::connect(view.get(), &WelcomeView::settingsRequested, [&] { heard << "settings"; });
    QObject::connect(view.get(), &WelcomeView::openRequested, [&](const RecentProject& r) { heard << "open " + RecentRow::folderName(r.path); });
    const QList<QAbstractButton*> buttons{view->newProjectButton(), view->openFolderButton(),
                                          view->documentationButton(), view->settingsButton(), view->rows().first()};
    for (QAbstractButton* button : buttons)
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(heard, (QStringList{"new", "choose", "docs", "settings", "open a0"}));
    EXPECT_EQ(view->newProjectButton()->objectName(), "welcome.new");
    EXPECT_EQ(view->openFolderButton()->objectName(), "welcome.open");
    EXPECT_TRUE(view->openFolderButton()->isPrimary());
    EXPECT_FALSE(view->newProjectButton()->isPrimary());
    EXPECT_EQ(view->documentationButton()->text(), QStringLiteral("ドキュメント"));
    EXPECT_EQ(view->documentationButton()->toolTip(), QStringLiteral("使い方をウェブで読む"));
    EXPECT_EQ(view->settingsButton()->text(), QStringLiteral("設定"));
    EXPECT_EQ(view->settingsButton()->toolTip(), QStringLiteral("設定（Ctrl+,）"));
}

// Each change repaints what it leaves: after a language is chosen (the bar's texts and width
// change), the rows are replaced and the window is resized, the window holds what a fresh
// paint of it draws.
TEST_F(WelcomeViewTest, WhatTheWindowHoldsAfterChangesIsAFreshPaint)
{
    test::Host window(Theme::resolve(Theme::canvas(), nullptr), QSize(880, 560));
    auto* view = new WelcomeView(settings, [] {}, &window);
    view->setRecents(entries(3));
    view->setGeometry(window.rect());
    window.show();
    QApplication::processEvents();
    const auto heldMatchesFresh = [&](const char* after) {
        // A layout that changes posts a request to the one around it: one round a level. A
        // busy machine may still be between two frames of a fade: what is stale stays so, and
        // what is only late is painted within a second.
        int differing = 0;
        QRect where;
        for (int attempt = 0; attempt < 20; ++attempt) {
            for (int round = 0; round < 8; ++round)
                QApplication::processEvents();
            // What the window's buffer holds, not a new rendering.
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage fresh = test::grabImage(&window);
            ASSERT_EQ(shown.size(), fresh.size()) << after;
            differing = 0;
            where = {};
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (test::distance(test::pixel(shown, x, y), test::pixel(fresh, x, y)) > 8) {
                        ++differing;
                        where |= QRect(x, y, 1, 1);
                    }
            if (differing == 0)
                break;
            QThread::msleep(50);
        }
        EXPECT_EQ(differing, 0) << after << ": stale pixels within " << where.x() << "," << where.y() << " "
                                << where.width() << "x" << where.height();
    };
    heldMatchesFresh("the first paint");
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::system, AppLanguage::japanese}) {
        view->languageMenu()->menu()->actions().at(int(allAppLanguages().indexOf(language)))->trigger();
        heldMatchesFresh(qPrintable(toString(language)));
    }
    view->setRecents(entries(2));
    heldMatchesFresh("fewer rows");
    window.resize(900, 600);
    view->setGeometry(window.rect());
    heldMatchesFresh("a resize");
}

TEST(StartButton, HoverEasesTheFillOver012Seconds)
{
    test::ClockScope time;
    struct Case {
        bool primary;
        double rest;
        double hovered;
    };
    for (const Case& c : {Case{true, 1.0, 0.92}, Case{false, 0.06, 0.10}}) {
        SCOPED_TRACE(c.primary);
        StartButton button(QStringLiteral("plus"), QStringLiteral("新しいプロジェクト…"), c.primary);
        EXPECT_NEAR(button.fill().alphaF(), c.rest, 0.005);
        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(&button, &enter);
        time.clock.advance(60);
        const double midway = button.fill().alphaF();
        EXPECT_GT(std::abs(midway - c.rest), 0.005);
        EXPECT_GT(std::abs(midway - c.hovered), 0.005);
        time.clock.advance(80);
        EXPECT_NEAR(button.fill().alphaF(), c.hovered, 0.005);
        QEvent leave(QEvent::HoverLeave);
        QCoreApplication::sendEvent(&button, &leave);
        time.clock.advance(120);
        EXPECT_NEAR(button.fill().alphaF(), c.rest, 0.005);
    }
}

} // namespace welcome_view_tests
