// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the start panel and its pieces in both appearances, against golden files: the
// seven drawings at two sizes, the panel, a tile at rest, hovered and highlighted, and a
// starter card at rest, hovered and pressed.
#include "models/project/ProjectModelSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"

#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/start/OriginTile.h"
#include "ui/start/OriginView.h"
#include "ui/start/StarterDeck.h"
#include "ui/start/StarterGlyph.h"

#include <QtWidgets/QLineEdit>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace start_pictures_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

// Draws the start panel's parts in light and dark and hands each picture to the golden comparison
// under the group "start", with the appearance at the end of its name. Each widget test opens a
// clock scope, builds a host, sets its appearance, adds and shows the pieces, puts them into their
// states, advances the test clock and only then grabs. Grabbing before the advance could catch a
// transition half way and make the picture depend on timing.
void compare(const QImage& image, const QString& name, double allowed = 0.004)
{
    test::comparePictureGolden(image, "start", name, allowed);
}

const char* appearance(bool dark) { return dark ? "dark" : "light"; }

QColor canvasColor(bool dark) { return Theme::resolve(Theme::canvas(), dark); }

// Takes the first match in registry order, so reordering the registry can change which starter the
// tiles and cards picture. With no match it falls back to the first starter.
const Starter& starterWith(bool skeleton)
{
    for (const Starter& s : StarterRegistry::all())
        if (s.skeleton.has_value() == skeleton)
            return s;
    return StarterRegistry::all().first();
}

class PicturesTest : public ProjectFixture {};

} // namespace

TEST(StartPictures, TheSevenDrawingsAtTwoSizes)
{
    for (bool dark : {false, true}) {
        // Seven columns of 104 give 728 pixels. In each, the 40×28 drawing spans y 4 to 32 and the
        // 96×67 one y 40 to 107. The 7 is fixed: an eighth form would start at x = 732, outside
        // the image.
        QImage image(7 * 104, 28 + 8 + 67 + 8, QImage::Format_ARGB32);
        image.fill(canvasColor(dark));
        QPainter painter(&image);
        const QList<StarterForm> forms = allCases<StarterForm>();
        for (int i = 0; i < forms.size(); ++i) {
            StarterGlyph::paint(painter, QRectF(i * 104 + 4, 4, 40, 28), forms[i], dark);
            StarterGlyph::paint(painter, QRectF(i * 104 + 4, 40, 96, 67), forms[i], dark);
        }
        painter.end();
        compare(image, QStringLiteral("glyphs-%1").arg(QString::fromUtf8(appearance(dark))));
    }
}

TEST_F(PicturesTest, ThePanelOnAnEmptyBoard)
{
    ProjectHandle& model = loaded();
    for (bool dark : {false, true}) {
        // Declared before the host and so destroyed after it: the widgets live wholly inside the
        // clock scope.
        test::ClockScope time;
        test::Host host(canvasColor(dark), QSize(528, 760));
        Appearance::set(&host, dark);
        auto* view = new OriginView(model.root(), 528, &host);
        view->setGeometry(host.rect());
        // The project's folder name changes with every run.
        view->findChild<QWidget*>(QStringLiteral("origin.project"))->setVisible(false);
        host.show();
        // Handles the events that showing posts before the clock moves, so that what they start is
        // also carried through the 3000.
        QCoreApplication::processEvents();
        time.clock.advance(3000);
        QCoreApplication::processEvents();
        // Keeps the prompt's focus look and text cursor out of the picture.
        view->promptField()->clearFocus();
        compare(test::grabImage(&host), QStringLiteral("panel-%1").arg(QString::fromUtf8(appearance(dark))), 0.01);
    }
}

TEST(StartPictures, ATileAtRestHoveredAndHighlighted)
{
    const Starter& s = starterWith(false);
    for (bool dark : {false, true}) {
        test::ClockScope time;
        test::Host host(canvasColor(dark), QSize(3 * 168, 142));
        Appearance::set(&host, dark);
        QList<OriginTile*> tiles;
        for (int i = 0; i < 3; ++i) {
            auto* tile = new OriginTile(s, i == 1, &host);
            tile->setGeometry(i * 168, 0, 168, 142);
            tiles.append(tile);
        }
        host.show();
        // A bare QEvent carries only its type, so a handler that cast it to QHoverEvent would read
        // a position that is not there.
        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(tiles[1], &enter);
        tiles[2]->setHighlighted(true);
        time.clock.advance(2000);
        compare(test::grabImage(&host), QStringLiteral("tiles-%1").arg(QString::fromUtf8(appearance(dark))));
    }
}

TEST(StartPictures, ACardAtRestHoveredAndPressed)
{
    const Starter& s = starterWith(true);
    for (bool dark : {false, true}) {
        test::ClockScope time;
        test::Host host(canvasColor(dark), QSize(3 * 330, 120));
        Appearance::set(&host, dark);
        QList<StarterCard*> cards;
        for (int i = 0; i < 3; ++i) {
            auto* card = new StarterCard(s, false, &host);
            card->setGeometry(i * 330 + 5, 5, 320, card->heightForWidth(320));
            cards.append(card);
        }
        host.show();
        QEvent enter(QEvent::HoverEnter);
        QCoreApplication::sendEvent(cards[1], &enter);
        // The pressed card is hovered too, as it would be under a real pointer.
        QCoreApplication::sendEvent(cards[2], &enter);
        QTest::mousePress(cards[2], Qt::LeftButton, {}, QPoint(160, 30));
        time.clock.advance(1000);
        EXPECT_TRUE(cards[2]->isDown());
        compare(test::grabImage(&host), QStringLiteral("cards-%1").arg(QString::fromUtf8(appearance(dark))));
        // Released only after the grab: a release inside a button counts as a click, which could
        // alter the picture.
        QTest::mouseRelease(cards[2], Qt::LeftButton, {}, QPoint(160, 30));
    }
}

} // namespace start_pictures_tests
