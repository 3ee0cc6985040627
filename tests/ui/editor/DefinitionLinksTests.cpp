// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DefinitionLinks.h"

#include "models/project/ProjectModelSupport.h"
#include "models/settings/AppSettings.h"
#include "services/git/GitTestSupport.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace wexly::DefinitionLinksTests {

LSPLocation at(const QString& uri, qint64 line, qint64 character)
{
    return LSPLocation{uri, LSPRange{{line, character}, {line, character + 3}}};
}

TEST(DefinitionLinks, EachPlaceIsALinkWithItsLabelWhereItLiesAndItsLine)
{
    QTemporaryDir folder;
    const QString button = folder.path() + QStringLiteral("/src/app/Button.tsx");
    QDir().mkpath(folder.path() + QStringLiteral("/src/app"));
    QStringList lines;
    for (int i = 0; i < 42; ++i)
        lines.append(QStringLiteral("line %1").arg(i));
    lines[41] = QStringLiteral("  export function foo() {  ");
    gittest::write(button, lines.join(u'\n').toUtf8());
    const QString self = folder.path() + QStringLiteral("/main.ts");
    gittest::write(self, "on disk\n");
    const QString text = QStringLiteral("obj.foo();\n  unsaved line  \n");
    const qsizetype afterFoo = text.indexOf(QStringLiteral("foo")) + 3;

    const QList<DefinitionLink> found = DefinitionLinks::links(
        {at(QUrl::fromLocalFile(button).toString(), 41, 7), at(QUrl::fromLocalFile(self).toString(), 1, 2),
         at(QUrl::fromLocalFile(button).toString(), 900, 0), at(QStringLiteral("::not a uri::"), 3, 4)},
        self, text, afterFoo);
    const QList<DefinitionLink> expected{
        {button, 42, 8, QStringLiteral("foo"), QStringLiteral("Button.tsx:42"), QStringLiteral("export function foo() {")},
        // The document's own line comes from its unsaved text.
        {self, 2, 3, QStringLiteral("foo"), QStringLiteral("main.ts:2"), QStringLiteral("unsaved line")},
        // Past the end of the file: no preview.
        {button, 901, 1, QStringLiteral("foo"), QStringLiteral("Button.tsx:901"), QString()},
        {std::nullopt, 4, 5, QStringLiteral("foo"), std::nullopt, QString()},
    };
    EXPECT_EQ(found, expected);

    // Pointing past a non-identifier character: the label is the file name, or "定義".
    const QList<DefinitionLink> unnamed = DefinitionLinks::links(
        {at(QUrl::fromLocalFile(button).toString(), 0, 0), at(QStringLiteral("::"), 0, 0)}, self, text, afterFoo + 1);
    ASSERT_EQ(unnamed.size(), 2);
    EXPECT_EQ(unnamed[0].label, QStringLiteral("Button.tsx"));
    EXPECT_EQ(unnamed[1].label, QStringLiteral("定義"));
    EXPECT_TRUE(DefinitionLinks::links({}, self, text, 0).isEmpty());
}

TEST(DefinitionLinks, CtrlClickOnAWordOpensItsDefinition)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    const QString text = QStringLiteral("int main() { return helper(); }\n");
    EditorLanguageSupport support(QStringLiteral("/p/main.c"), DocumentLanguage::detect(QStringLiteral("/p/main.c")), text,
                                  settings);
    std::optional<LSPPosition> asked;
    support.definitions = [&](LSPPosition position, std::function<void(QList<LSPLocation>)> done) {
        asked = position;
        done({at(QStringLiteral("file:///p/helper.c"), 4, 2)});
    };
    std::optional<std::pair<QString, EditorPosition>> opened;
    support.openFile = [&](const QString& path, const EditorPosition& position) { opened = std::pair(path, position); };
    SourceEditorView view;
    view.resize(600, 200);
    view.show();
    support.attach(&view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int byte = EditorOffsets::toBytes(view, int(text.indexOf(QStringLiteral("helper"))) + 2);
    const QPoint point(int(view.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(byte))),
                       int(view.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(byte))) + 5);
    // A plain click only moves the caret.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_FALSE(asked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    ASSERT_TRUE(project_test::waitFor([&] { return opened.has_value(); }, 2000));
    EXPECT_EQ(asked, (LSPPosition{0, 20}));
    EXPECT_EQ(opened->first, QStringLiteral("/p/helper.c"));
    EXPECT_EQ(opened->second, (EditorPosition{5, 3, 0}));
}

// The list of several definitions stays usable when the editor under it goes while it is open
// (its pane closes, the document staying open in another): it belongs to no editor widget, and
// the place chosen in it still opens.
TEST(DefinitionLinks, TheListOfPlacesOutlivesItsEditorClosingUnderIt)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    const QString text = QStringLiteral("int main() { return helper(); }\n");
    EditorLanguageSupport support(QStringLiteral("/p/main.c"), DocumentLanguage::detect(QStringLiteral("/p/main.c")), text,
                                  settings);
    // Two places, answered a moment later, as a language server answers.
    support.definitions = [&](LSPPosition, std::function<void(QList<LSPLocation>)> done) {
        QTimer::singleShot(20, &support, [done] {
            done({at(QStringLiteral("file:///p/helper.c"), 4, 2), at(QStringLiteral("file:///p/other.c"), 9, 0)});
        });
    };
    std::optional<std::pair<QString, EditorPosition>> opened;
    support.openFile = [&](const QString& path, const EditorPosition& position) { opened = std::pair(path, position); };
    auto owned = std::make_unique<SourceEditorView>();
    SourceEditorView* view = owned.get();
    view->resize(600, 200);
    view->show();
    support.attach(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const int byte = EditorOffsets::toBytes(*view, int(text.indexOf(QStringLiteral("helper"))) + 2);
    const QPoint point(int(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, long(byte))),
                       int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, long(byte))) + 5);

    // Once the list shows, the editor goes; then the second place is chosen with the keys.
    // The steps run from a timer, as they must also while a menu runs a loop of its own.
    // (A list on the stack, the editor's child, was freed with the editor.)
    QPointer<QMenu> shown;
    bool closed = false, chosen = false;
    QTimer steps;
    steps.setInterval(10);
    QObject::connect(&steps, &QTimer::timeout, [&] {
        if (!closed) {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!shown)
                return;
            support.detach();
            owned.reset();
            closed = true;
            return;
        }
        if (!chosen && shown) {
            chosen = true;
            QTest::keyClick(shown, Qt::Key_Down);
            QTest::keyClick(shown, Qt::Key_Down);
            QTest::keyClick(shown, Qt::Key_Return);
        }
    });
    steps.start();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, point);
    ASSERT_TRUE(project_test::waitFor([&] { return opened.has_value(); }, 5000))
        << (closed ? "the list went with its editor" : "no list of places showed");
    steps.stop();
    EXPECT_EQ(opened->first, QStringLiteral("/p/other.c"));
    EXPECT_EQ(opened->second, (EditorPosition{10, 1, 0}));
    EXPECT_TRUE(project_test::waitFor([&] { return !shown; }, 2000)) << "the closed list is not deleted";
}

} // namespace wexly::DefinitionLinksTests
