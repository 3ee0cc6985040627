// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the mode and style controls in both appearances, against golden files: the
// sketch of each mode, the mode chooser, the overlay's pills and drop markers, the
// appearance panel with every row and the colour grid.
#include "models/board/BoardModelTestSupport.h"
#include "support/BuildPaths.h"
#include "support/Goldens.h"
#include "ui/PictureGoldens.h"
#include "ui/UiTestSupport.h"

#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/canvas/ModeSkeletonPreview.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/modes/ModeAffordances.h"
#include "ui/modes/ModeChooser.h"
#include "ui/style/AppearancePanel.h"
#include "ui/style/StyleColorWell.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace mode_style_pictures_tests {

using namespace wexly;

namespace {

void compare(const QImage& image, const QString& name, double allowed = 0.004)
{
    test::comparePictureGolden(image, "modes", name, allowed);
}

QString named(const char* what, bool dark) { return QString::fromLatin1(what) + QString::fromLatin1(dark ? "-dark" : "-light"); }

QColor canvasColor(bool dark) { return Theme::resolve(Theme::canvas(), dark); }

class ModeStylePicturesTest : public ::testing::Test {
protected:
    void SetUp() override { UIText::setLanguage(QStringLiteral("ja")); }
};

} // namespace

// Each mode's sketch, both directions where the mode has them, at one size.
TEST_F(ModeStylePicturesTest, TheSketchOfEachMode)
{
    const ModeSkeleton sketches[] = {
        {BoardMode::flowchart, ModeDirection::right, 3, 0}, {BoardMode::flowchart, ModeDirection::down, 3, 0},
        {BoardMode::swimlane, ModeDirection::right, 3, 2},  {BoardMode::swimlane, ModeDirection::down, 3, 2},
        {BoardMode::tree, ModeDirection::right, 3, 0},      {BoardMode::tree, ModeDirection::down, 3, 0},
        {BoardMode::timeline, ModeDirection::right, 4, 0},  {BoardMode::timeline, ModeDirection::down, 4, 0},
        {BoardMode::er, ModeDirection::right, 3, 0},
    };
    for (const bool dark : {false, true}) {
        QImage image(3 * 208, 3 * 128, QImage::Format_ARGB32);
        image.fill(canvasColor(dark));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < int(std::size(sketches)); ++i)
            ModeSkeletonPreview::paint(painter, QRectF((i % 3) * 208 + 4, (i / 3) * 128 + 4, 200, 120), sketches[i],
                                       Theme::resolve(Theme::selection(), dark));
        painter.end();
        compare(image, named("sketches", dark));
    }
}

// The chooser with its five modes, the slide row and the sizes.
TEST_F(ModeStylePicturesTest, TheChooser)
{
    for (const bool dark : {false, true}) {
        test::ClockScope time;
        BoardModel model(Board{}, Author::human(QStringLiteral("わたし")), QStringLiteral("/tmp/project"), QStringList{});
        model.interaction()->setModeChooserOpen(true);
        test::Host host(canvasColor(dark), {ModeChooser::width + 24, 520});
        Appearance::set(&host, dark);
        auto* chooser = new ModeChooser(*model.interaction(), &host);
        host.show();
        chooser->adjustSize();
        chooser->move(12, 12);
        host.resize(chooser->geometry().width() + 24, chooser->geometry().height() + 24);
        QCoreApplication::processEvents();
        compare(test::grabImage(&host), named("chooser", dark), 0.01);
    }
}

// Strong and plain pills, the ring of a new parent and the plus dot of a flow line.
TEST_F(ModeStylePicturesTest, PillsAndDropMarkers)
{
    for (const bool dark : {false, true}) {
        QImage image(420, 150, QImage::Format_ARGB32);
        image.fill(canvasColor(dark));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ModeAffordances::paintPill(painter, {QStringLiteral("「担当 A」×「工程 1」へ"), true, {12, 12}}, dark);
        ModeAffordances::paintPill(painter, {QStringLiteral("Tab で次へ · Return で同じ升に"), false, {12, 48}}, dark);
        ModeAffordances::paintMarker(painter, {OverlayMarker::Kind::ring, QRectF(20, 88, 128, 52)}, QRectF(image.rect()), dark);
        ModeAffordances::paintMarker(painter, {OverlayMarker::Kind::plus, QRectF(200, 107, 14, 14)}, QRectF(image.rect()), dark);
        painter.end();
        compare(image, named("pills", dark), 0.01);
    }
}

// The panel over a note, a table and an image, so every row shows, with a few values set.
TEST_F(ModeStylePicturesTest, TheAppearancePanel)
{
    using namespace wexly::model_test;
    JSONObject styledNote{{"style", *JSONValue::parse(QStringLiteral(
                                        R"j({"fill":"#E5484D","stroke":{"color":"#000000","width":2},"radius":8,"opacity":0.6})j"))}};
    for (const bool dark : {false, true}) {
        auto model = makeModel(board({node(1, NodeKind::note, std::nullopt, {0, 0, 120, 96}, styledNote),
                                      node(2, NodeKind::table), node(3, NodeKind::image)}));
        model->select({id(1), id(2), id(3)});
        test::Host host(Theme::resolve(Theme::panelSolid(), dark), {AppearancePanel::panelWidth, 400});
        Appearance::set(&host, dark);
        auto* panel = new AppearancePanel(*model, &host);
        host.show();
        panel->refresh();
        host.resize(panel->size());
        QCoreApplication::processEvents();
        compare(test::grabImage(&host), named("panel", dark), 0.01);
    }
}

// The colour grid with a palette colour marked.
TEST_F(ModeStylePicturesTest, TheColourGrid)
{
    for (const bool dark : {false, true}) {
        test::Host host(Theme::resolve(Theme::panelSolid(), dark), {300, 300});
        Appearance::set(&host, dark);
        auto* grid = new StyleColorGrid(NodeStyle::Paint{NodeStyle::Paint::Color{*NodeStyle::StyleColor::fromText(u"#E5484D")}},
                                        true, {}, {}, &host);
        host.show();
        grid->adjustSize();
        host.resize(grid->size());
        QCoreApplication::processEvents();
        compare(test::grabImage(&host), named("grid", dark), 0.01);
    }
}

} // namespace mode_style_pictures_tests
