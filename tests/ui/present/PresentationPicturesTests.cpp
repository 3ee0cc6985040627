// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of a show's chrome in both appearances, against golden files: the controls pill,
// the notes overlay, and the presenter's screen wide and narrow.
#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "support/BuildPaths.h"
#include "support/FakeShows.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/present/PresentationControls.h"
#include "ui/present/PresentationNotesOverlay.h"
#include "ui/present/PresenterView.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace presentation_pictures_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Starts a show on a board of four slides, lays its widgets on a host window and compares the
// grabbed picture with a stored one. Each test calls open first, which loads the project and gives
// the show fake windows and pictures. Every picture then has its own start, one step forward and
// end, so nothing carries over from one appearance or size to the next.
void compareGolden(const QImage& image, const QString& name, double allowed = 0.01)
{
    test::comparePictureGolden(image, "present", name, allowed);
}

QString look(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

// handle and show stay null until a test calls open, and both point to objects that the fixture's
// project owns.
class ShowPictures : public ProjectFixture {
protected:
    void open()
    {
        QList<BoardNode> nodes;
        for (unsigned i = 1; i <= 4; ++i) {
            // The frames stand in a row without touching: 960 wide at steps of 1100, so they begin
            // at 1100, 2200, 3300 and 4400 with gaps of 140.
            BoardNode slide = frame(i, std::nullopt, Rect{double(i) * 1100, 0, 960, 540});
            slide.props.insert(QStringLiteral("slide"), QStringLiteral("16:9"));
            slide.props.insert(QStringLiteral("title"), QStringLiteral("第%1章").arg(i));
            slide.props.insert(QStringLiteral("notes"), QStringLiteral("ここで売上の推移を話す。前年より二割多い。"));
            nodes.append(slide);
        }
        // The board is written with its slides before the project is loaded below.
        writeOutside(namedBoard(QStringLiteral("発表"), 1, nodes));
        handle = &loaded();
        shownBoard(*handle)->setCanvasSize({1600, 900});
        show = &handle->root().presentation();
        // The show is given a plain pointer to the fixture's windows, while the pictures on the
        // next line are handed over for it to own. Both are set before any start.
        show->setWindows(&windows);
        show->setPictures(std::make_unique<test::FakeShowPictures>());
    }
    void TearDown() override
    {
        // Ends a show that a failed test left running, before the base takes the project down;
        // show is null if open was never reached.
        if (show)
            show->end();
        ProjectFixture::TearDown();
    }
    // Outlives the project model, whose show keeps timers of it.
    test::ClockScope time;
    test::FakeShowWindows windows;
    ProjectHandle* handle = nullptr;
    Presentation* show = nullptr;
};

} // namespace

TEST_F(ShowPictures, TheControlsPillAndTheNotesOverlay)
{
    open();
    for (bool dark : {false, true}) {
        show->start(std::nullopt, Presentation::Style::windowed);
        show->next();
        test::Host host(QColor(60, 60, 60), QSize(948, 260));
        Appearance::set(&host, dark);
        // The host is the parent of both widgets and deletes them when it goes out of scope, at
        // the end of each round.
        auto* controls = new PresentationControls(*show, &host);
        // Centres the pill: one 300 wide would start at (948 - 300) / 2 = 324.
        controls->setGeometry(QRect(QPoint((948 - controls->sizeHint().width()) / 2, 200), controls->sizeHint()));
        auto* overlay = new PresentationNotesOverlay(*show, handle->root(), &host);
        // Capped at 190 so that long notes end above the pill, whose top is at 200.
        overlay->setGeometry(0, 0, 948, std::min(190, overlay->heightForWidth(948)));
        host.show();
        // Lets pending layout and paint events run, so the grab shows the settled widgets.
        QCoreApplication::processEvents();
        compareGolden(test::grabImage(&host), "chrome-" + look(dark), 0.02);
        show->end();
    }
}

TEST_F(ShowPictures, ThePresentersScreenWideAndNarrow)
{
    open();
    for (bool dark : {false, true}) {
        for (const QSize size : {QSize(1100, 720), QSize(600, 400)}) {
            show->start(std::nullopt, Presentation::Style::fullScreen);
            show->next();
            // The ground is resolved for the same appearance that the next line sets on the host.
            test::Host host(Theme::resolve(Theme::canvas(), dark), size);
            Appearance::set(&host, dark);
            auto* view = new PresenterView(*show, handle->root(), &host);
            view->setGeometry(host.rect());
            // The wall clock differs between machines' time zones.
            view->findChild<QWidget*>(QStringLiteral("presenter.clock"))->setVisible(false);
            host.show();
            QCoreApplication::processEvents();
            // Size and appearance are part of the name, as in presenter-600x400-dark, so the four
            // rounds have a golden each.
            compareGolden(test::grabImage(&host),
                          QStringLiteral("presenter-%1x%2-%3").arg(size.width()).arg(size.height()).arg(look(dark)), 0.02);
            show->end();
        }
    }
}

} // namespace presentation_pictures_tests
