// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/TextSpacingMenu.h"

#include "models/board/BoardModelTestSupport.h"

#include "services/localization/UIText.h"
#include "ui/chrome/ChromeParts.h"
#include "ui/design/HoverName.h"
#include "ui/design/PopUpMenu.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace text_spacing_menu_tests {

using namespace wexly;
using namespace wexly::model_test;
using K = NodeKind;

namespace {

// The tests put styled items on a board, select them all, read the menu's entries, and run entries
// to see which steps are recorded and what style stays on the items. styled() and selected() build
// the model; TextSpacingMenu::items() then gives one flat list in which section headings are
// entries too. lines() and marked() turn that list into text for comparison, while choose() finds
// an entry under its heading and runs its action. styleText() reads the result back from the
// item's props.
BoardNode styled(unsigned n, K kind, const char* styleJSON = nullptr)
{
    JSONObject props;
    // Without a style the props get no "style" key at all, which styleText() later shows as "-".
    // The parse result is dereferenced at once, so a given text must be valid JSON.
    if (styleJSON)
        props.insert("style", *JSONValue::parse(QString::fromUtf8(styleJSON)));
    // The first number grows with n, so item 1 gets 200 and item 2 gets 400.
    return node(n, kind, std::nullopt, {n * 200.0, 0, 120, 96}, std::move(props));
}

// Selects each given item, images and frames included, so the menu itself has to pick out the text
// items.
std::unique_ptr<BoardModel> selected(const QList<BoardNode>& nodes)
{
    auto model = makeModel(board(nodes));
    QList<QUuid> all;
    for (const BoardNode& n : nodes)
        all.append(n.id);
    model->select(all);
    return model;
}

// The menu as lines: headers in brackets, marked entries with "✓ " in front.
QStringList lines(const QList<PopUpItem>& items)
{
    QStringList out;
    for (const PopUpItem& item : items) {
        if (std::holds_alternative<PopUpItem::Section>(item.kind))
            out.append(u'[' + item.title + u']');
        else
            out.append((item.checked ? QStringLiteral("✓ ") : QString()) + item.title);
    }
    return out;
}

// Puts the section's name before each marked title, because a title alone can be ambiguous: "既定"
// stands in all three sections. A mark on 1.6 under 行間 comes out as "行間 1.6".
QStringList marked(const QList<PopUpItem>& items)
{
    QStringList out;
    QString section;
    for (const PopUpItem& item : items) {
        if (std::holds_alternative<PopUpItem::Section>(item.kind))
            section = item.title;
        else if (item.checked)
            out.append(section + u' ' + item.title);
    }
    return out;
}

// Runs the entry with this title under this heading. The list is built anew on each call, so it
// reflects what earlier calls changed. Both names must match the language in use, and the entry
// must hold an Action, or std::get throws.
void choose(BoardModel& model, const char* section, const char* title)
{
    QString current;
    for (const PopUpItem& item : TextSpacingMenu::items(model)) {
        if (std::holds_alternative<PopUpItem::Section>(item.kind)) {
            current = item.title;
        } else if (current == QString::fromUtf8(section) && item.title == QString::fromUtf8(title)) {
            std::get<PopUpItem::Action>(item.kind).run();
            return;
        }
    }
    // This is reached only when no entry matched. It marks the test as failed but does not stop
    // it, so the caller's later checks still run.
    ADD_FAILURE() << "no entry " << section << " " << title;
}

// The item must be on the board, since the node pointer is used unchecked. "-" stands for a
// missing style key and cannot be confused with an encoded object.
QString styleText(const BoardModel& model, unsigned n)
{
    const JSONValue* style = model.board().node(id(n))->props.find(u"style");
    return style ? style->encodedString() : QStringLiteral("-");
}

} // namespace

// The three sections in order, their entries' titles, and the marks of items without settings.
TEST(TextSpacingMenu, SectionsAndTitles)
{
    // The expected titles are Japanese, so the language is set before the menu is read.
    UIText::setLanguage(QStringLiteral("ja"));
    auto model = selected({styled(1, K::note)});
    // In the letter spacing section 既定 stands between -0.5 and 0.5 rather than first, as it takes
    // the place of 0.
    EXPECT_EQ(lines(TextSpacingMenu::items(*model)),
              (QStringList{"[太さ]", "✓ 既定", "Light  300", "Regular  400", "Medium  500", "Semibold  600", "Bold  700",
                           "Heavy  800", "Black  900", "[行間]", "✓ 既定", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0",
                           "[文字間隔]", "-1", "-0.5", "✓ 既定", "0.5", "1", "2", "4"}));
}

// Marks appear only where every selected text item agrees.
TEST(TextSpacingMenu, MarksWhereEveryItemAgrees)
{
    UIText::setLanguage(QStringLiteral("ja"));
    // Sections are judged apart: weights 400 and 700 leave 太さ unmarked while the two unset
    // settings still mark 既定. The image's weight of 300 does not count against the shape's 700. A
    // line height of 1.3 has no entry, so that section gets no mark, not even 既定. Spacing 0 counts
    // as unset, but 2 beside an unset one is a disagreement.
    const struct {
        const char* name;
        QList<BoardNode> nodes;
        QStringList marked;
    } cases[] = {
        {"weights 400 and 700", {styled(1, K::note, R"j({"weight":400})j"), styled(2, K::text, R"j({"weight":700})j")},
         {"行間 既定", "文字間隔 既定"}},
        {"one bold item beside an image", {styled(1, K::shape, R"j({"weight":700})j"), styled(2, K::image, R"j({"weight":300})j")},
         {"太さ Bold  700", "行間 既定", "文字間隔 既定"}},
        {"no text item", {styled(1, K::image), frame(2)}, {}},
        {"a line height of 1.3 from an agent", {styled(1, K::note, R"j({"lineHeight":1.3})j")}, {"太さ 既定", "文字間隔 既定"}},
        {"a shared line height and spacing", {styled(1, K::note, R"j({"lineHeight":1.6,"letterSpacing":-0.5})j"), styled(2, K::note, R"j({"lineHeight":1.6,"letterSpacing":-0.5})j")},
         {"太さ 既定", "行間 1.6", "文字間隔 -0.5"}},
        {"no spacing and spacing 0 agree", {styled(1, K::note, R"j({"letterSpacing":0})j"), styled(2, K::note)},
         {"太さ 既定", "行間 既定", "文字間隔 既定"}},
        {"spacings that differ", {styled(1, K::note, R"j({"letterSpacing":2})j"), styled(2, K::note)}, {"太さ 既定", "行間 既定"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = selected(c.nodes);
        EXPECT_EQ(marked(TextSpacingMenu::items(*model)), c.marked);
    }
}

// Each entry is one step under its summary on the selected text; 0 clears the spacing, and
// with no text item nothing is recorded.
TEST(TextSpacingMenu, EntriesMakeOneStepEach)
{
    UIText::setLanguage(QStringLiteral("ja"));
    auto model = selected({styled(1, K::note), styled(2, K::image)});
    choose(*model, "太さ", "Bold  700");
    choose(*model, "行間", "1.4");
    choose(*model, "文字間隔", "0.5");
    EXPECT_EQ(summaries(model->activities()),
              (QStringList{QStringLiteral("文字の太さを変える"), QStringLiteral("行間を変える"), QStringLiteral("文字間隔を変える")}));
    // The keys come out in alphabetical order, not in the order chosen above.
    EXPECT_EQ(styleText(*model, 1), QStringLiteral(R"j({"letterSpacing":0.5,"lineHeight":1.4,"weight":700})j"));
    EXPECT_EQ(styleText(*model, 2), QStringLiteral("-"));
    // Clearing the last setting must remove the style key itself: an empty object left behind
    // would not read as "-".
    choose(*model, "文字間隔", "既定");
    choose(*model, "行間", "既定");
    choose(*model, "太さ", "既定");
    EXPECT_EQ(styleText(*model, 1), QStringLiteral("-"));
    // Three settings and three clearings make six steps, so clearing is recorded too.
    EXPECT_EQ(model->activities().size(), 6);

    // The entries are still listed for an image alone, or choose() would fail; running them just
    // changes nothing.
    auto none = selected({styled(1, K::image)});
    choose(*none, "太さ", "Bold  700");
    choose(*none, "文字間隔", "4");
    EXPECT_TRUE(none->activities().isEmpty());
}

// The chrome makes the menu's face under its name and hover text.
TEST(TextSpacingMenu, TheChromeMakesTheFace)
{
    auto model = selected({styled(1, K::note)});
    ASSERT_TRUE(ChromeParts::shared().textSpacingMenu);
    // The pointer takes ownership of the face. It is declared after the model, so the face is
    // destroyed first and never outlives the model it was made for.
    std::unique_ptr<QWidget> face(ChromeParts::shared().textSpacingMenu(*model));
    ASSERT_TRUE(face);
    EXPECT_EQ(face->objectName(), QStringLiteral("textSpacingMenu"));
    EXPECT_EQ(face->sizeHint(), QSize(28, 28));
    ASSERT_TRUE(HoverName::of(face.get()));
}

} // namespace text_spacing_menu_tests
