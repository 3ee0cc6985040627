// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseCardControls.h"
#include "ui/structured/DatabaseCards.h"
#include "ui/structured/DatabaseSchemaEditor.h"
#include "ui/structured/DatabaseTextCell.h"

#include "models/board/BoardModelTestSupport.h"
#include "ui/UiTestSupport.h"

#include "domain/core/Uuid.h"
#include "ui/design/Popover.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <QtWidgets/QAbstractItemView>
#include "ui/design/Theme.h"
#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace database_card_controls_tests {

using namespace wexly;
using namespace wexly::model_test;

namespace {

struct Scene {
    BoardDatabase db;
    QString state, note, todo, doing;
    std::unique_ptr<BoardModel> model;
    QWidget canvas;
    std::unique_ptr<DatabaseCardControls> controls;

    explicit Scene(JSONObject props = {})
    {
        DatabaseField status = DatabaseField::create(QStringLiteral("状態"), DatabaseField::Kind::select,
                                                     {DatabaseOption::create(QStringLiteral("未着手")),
                                                      DatabaseOption::create(QStringLiteral("完了"))});
        DatabaseField memo = DatabaseField::create(QStringLiteral("メモ"), DatabaseField::Kind::text);
        state = status.id;
        note = memo.id;
        todo = status.options[0].id;
        doing = status.options[1].id;
        db = BoardDatabase::create(QStringLiteral("タスク"), person, {status, memo},
                                   {DatabaseRecord::create(QStringLiteral("一"), {{state, todo}})});
        props.insert("database_id", uuidString(db.id));
        Board b = board({node(1, NodeKind::database, std::nullopt, {20, 20, 760, 420}, props)});
        b.databases.append(db);
        model = makeModel(b);
        canvas.resize(900, 600);
        canvas.show();
        // Word of an earlier window's activation going may still be on its way from the
        // window system: taken now, it cannot close the popovers this scene opens.
        QApplication::processEvents();
        QApplication::setActiveWindow(&canvas);
        controls = std::make_unique<DatabaseCardControls>(*model, canvas);
    }

    DatabaseCards& cards() { return DatabaseCards::of(*model); }
    const BoardDatabase& now() const { return *model->board().database(db.id); }
    void agentEdits(const QList<DatabaseEdit>& edits)
    {
        ASSERT_TRUE(model->apply({BoardCommand::editDatabase(db.id, edits)}, otherAgent).hasValue());
    }
    DatabaseSchemaEditor* openEditor()
    {
        DatabaseControlButton* fields = controls->fieldsButton(id(1));
        if (!fields)
            return nullptr;
        QTest::mouseClick(fields, Qt::LeftButton);
        QApplication::processEvents();
        return controls->schemaEditor(id(1));
    }
};

// Types into a cell and confirms with Return.
void typeAndReturn(DatabaseTextCell* cell, const QString& text)
{
    cell->setFocus();
    QApplication::processEvents();
    cell->selectAll();
    cell->textCursor().removeSelectedText();
    cell->insertPlainText(text);
    QTest::keyClick(cell, Qt::Key_Return);
}

} // namespace

TEST(DatabaseCardControls, RealControlsFollowTheCardTheZoomAndTheViewKind)
{
    Scene s;
    DatabaseControlButton* add = s.controls->addButton(id(1));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->objectName(), QStringLiteral("database.add"));
    EXPECT_EQ(s.canvas.findChild<QWidget*>(QStringLiteral("database.add")), add);
    EXPECT_TRUE(add->isVisible());
    // At scale 1 the button sits on the card's controls row.
    const DatabaseCardLayout::ControlsRow row = DatabaseCardLayout::controlsRow(760, false);
    EXPECT_EQ(add->geometry(), QRect(int(20 + row.add.origin.x), int(20 + row.add.origin.y), 56, 24));
    // The table view has no grouping pickers.
    EXPECT_FALSE(s.controls->groupingPicker(id(1), true)->isVisible());

    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(s.now().records.size(), 2);
    EXPECT_EQ(s.model->activities().last().summary, QStringLiteral("DBに項目を追加"));

    // Zoomed to 2 about the origin, the row doubles; below 0.2 the card is flat and shows none.
    CanvasViewport viewport = s.model->viewport();
    viewport.scale = 0.5;
    s.model->setViewport(viewport);
    EXPECT_EQ(add->geometry().topLeft(), QPoint(int(std::floor((20 + row.add.origin.x) * 0.5)),
                                                int(std::floor((20 + row.add.origin.y) * 0.5))));
    EXPECT_EQ(add->width(), 28);
    viewport.scale = 0.15;
    s.model->setViewport(viewport);
    EXPECT_FALSE(s.controls->addButton(id(1)));
    viewport.scale = 1;
    s.model->setViewport(viewport);
    ASSERT_TRUE(s.controls->addButton(id(1)));

    // The lanes view shows both pickers with the chosen fields' names.
    ASSERT_FALSE(s.model->act({BoardCommand::update(id(1), JSONObject{{"view", "lanes"}, {"row_field", s.state}})},
                              QStringLiteral("切り替え")));
    DatabaseControlButton* rows = s.controls->groupingPicker(id(1), true);
    DatabaseControlButton* columns = s.controls->groupingPicker(id(1), false);
    ASSERT_TRUE(rows && columns);
    EXPECT_TRUE(rows->isVisible());
    EXPECT_TRUE(columns->isVisible());
    EXPECT_EQ(rows->valueText(), QStringLiteral("状態"));
    EXPECT_EQ(columns->valueText(), QStringLiteral("なし"));
    EXPECT_EQ(rows->width(), 190);

    // Pinned: "追加" and the pickers are disabled, "属性" is not.
    ASSERT_FALSE(s.model->act({BoardCommand::pin({id(1)}, true)}, QStringLiteral("固定")));
    EXPECT_FALSE(s.controls->addButton(id(1))->isEnabled());
    EXPECT_FALSE(rows->isEnabled());
    EXPECT_TRUE(s.controls->fieldsButton(id(1))->isEnabled());
    QTest::mouseClick(s.controls->addButton(id(1)), Qt::LeftButton);
    EXPECT_EQ(s.now().records.size(), 2);

    // The node gone, its controls go.
    ASSERT_FALSE(s.model->act({BoardCommand::pin({id(1)}, false)}, QStringLiteral("固定解除")));
    ASSERT_FALSE(s.model->act({BoardCommand::delete_({id(1)})}, QStringLiteral("消す")));
    EXPECT_FALSE(s.controls->addButton(id(1)));
}

TEST(DatabaseCardControls, TheFieldsButtonOpensTheSchemaEditorAndClosingItEndsConfiguring)
{
    Scene s;
    DatabaseSchemaEditor* editor = s.openEditor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(s.cards().state(id(1)).configuring);
    auto* popover = qobject_cast<Popover*>(editor->parentWidget());
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(editor->width(), DatabaseSchemaEditor::contentWidth + 2 * DatabaseSchemaEditor::margin);

    // A select field lists its options and the add button; a text field neither.
    EXPECT_TRUE(editor->fieldCell(s.state));
    EXPECT_TRUE(editor->optionCell(s.state, s.todo));
    EXPECT_TRUE(editor->addOptionButton(s.state));
    EXPECT_TRUE(editor->fieldCell(s.note));
    EXPECT_FALSE(editor->addOptionButton(s.note));
    EXPECT_EQ(editor->fieldCell(s.state)->draft(), QStringLiteral("状態"));
    EXPECT_EQ(editor->optionCell(s.state, s.doing)->draft(), QStringLiteral("完了"));

    popover->close();
    QApplication::processEvents();
    EXPECT_FALSE(s.cards().state(id(1)).configuring);
    EXPECT_FALSE(s.controls->schemaEditor(id(1)));
    // Pressing "属性" again opens it again.
    ASSERT_TRUE(s.openEditor());
}

// The schema editor shows whole inside its popover, and every text in it, the lower controls
// and their pop-up list included, is drawn at the card's text size, not the platform's larger
// default.
TEST(DatabaseCardControls, TheSchemaEditorFitsItsPopoverAtTheCardsTextSize)
{
    // A desktop whose own text is larger than the card's.
    struct FontAfter {
        QFont font = QApplication::font();
        ~FontAfter() { QApplication::setFont(font); }
    } restore;
    QFont large = QApplication::font();
    large.setPointSizeF(13.5);
    QApplication::setFont(large);
    Scene s;
    DatabaseSchemaEditor* editor = s.openEditor();
    ASSERT_TRUE(editor);
    auto* popover = qobject_cast<Popover*>(editor->parentWidget());
    ASSERT_TRUE(popover);
    QApplication::processEvents();
    // Whole: the editor inside the popover, each control inside the editor's margins.
    EXPECT_TRUE(popover->rect().contains(QRect(editor->mapTo(popover, QPoint(0, 0)), editor->size())));
    const QRect inner = editor->rect().adjusted(DatabaseSchemaEditor::margin - 1, 0, -DatabaseSchemaEditor::margin + 1, 0);
    const double cardText = Theme::font(12).pointSizeF();
    const double titleText = Theme::font(13).pointSizeF(); // the editor's title
    for (QWidget* w : editor->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(editor) || w->objectName().startsWith(QStringLiteral("qt_")))
            continue;
        const QRect frame(w->mapTo(editor, QPoint(0, 0)), w->size());
        const auto* label = qobject_cast<QLabel*>(w);
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QComboBox*>(w) ||
            (label && !label->text().isEmpty())) {
            SCOPED_TRACE((w->metaObject()->className() + QStringLiteral(" ") + w->objectName() +
                          (label ? u' ' + label->text() : QString()))
                             .toStdString());
            EXPECT_LE(frame.right(), inner.right());
            EXPECT_LE(w->font().pointSizeF(), titleText + 0.01);
        }
    }
    auto* kind = editor->findChild<QComboBox*>(QStringLiteral("database.schema.kind"));
    ASSERT_TRUE(kind);
    EXPECT_LE(kind->view()->font().pointSizeF(), cardText + 0.01);
    for (const char* name : {"database.schema.newName", "database.schema.addField"}) {
        QWidget* w = editor->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), cardText) << name;
    }
}

TEST(DatabaseCardControls, SchemaEditorRenamesAddsAndRefusesNamesChangedMeanwhile)
{
    Scene s;
    DatabaseSchemaEditor* editor = s.openEditor();
    ASSERT_TRUE(editor);

    // A field renamed in place: one step "DBを編集".
    typeAndReturn(editor->fieldCell(s.note), QStringLiteral("備考"));
    EXPECT_EQ(s.now().field(s.note)->name, QStringLiteral("備考"));
    EXPECT_EQ(s.model->activities().last().summary, QStringLiteral("DBを編集"));

    // Names changed, or gone, while being edited are refused with the owner's text; the cell
    // shows the stored name and nothing is overwritten.
    const struct {
        const char* name;
        std::function<DatabaseTextCell*(Scene&, DatabaseSchemaEditor*)> cell;
        std::function<void(Scene&)> meanwhile;
        QString refusal;
        std::function<QString(Scene&)> stored;
    } stale[] = {
        {"field renamed", [](Scene& x, DatabaseSchemaEditor* e) { return e->fieldCell(x.state); },
         [](Scene& x) { x.agentEdits({DatabaseEdit::renameField(x.state, QStringLiteral("外の名前"))}); },
         QStringLiteral("属性名は更新されています"), [](Scene& x) { return x.now().field(x.state)->name; }},
        {"option renamed", [](Scene& x, DatabaseSchemaEditor* e) { return e->optionCell(x.state, x.todo); },
         [](Scene& x) { x.agentEdits({DatabaseEdit::renameOption(x.state, x.todo, QStringLiteral("外の選択肢"))}); },
         QStringLiteral("選択肢は更新されています"),
         [](Scene& x) { return x.now().field(x.state)->options[0].name; }},
    };
    for (const auto& c : stale) {
        DatabaseTextCell* cell = c.cell(s, editor);
        ASSERT_TRUE(cell) << c.name;
        cell->setFocus();
        QApplication::processEvents();
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("mine"));
        c.meanwhile(s);
        const qsizetype steps = s.model->activities().size();
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_EQ(s.cards().state(id(1)).error, c.refusal) << c.name;
        EXPECT_EQ(editor->errorLabel()->text(), c.refusal) << c.name;
        EXPECT_EQ(cell->draft(), c.stored(s)) << c.name;
        EXPECT_EQ(s.model->activities().size(), steps) << c.name;
    }

    // An empty name is the database checks' to refuse.
    typeAndReturn(editor->fieldCell(s.note), QString());
    EXPECT_EQ(editor->errorLabel()->text(), QStringLiteral("属性と選択肢の定義が正しくありません"));
    EXPECT_EQ(editor->fieldCell(s.note)->draft(), QStringLiteral("備考"));

    // "＋ 選択肢を追加" numbers the option after the ones drawn.
    QTest::mouseClick(editor->addOptionButton(s.state), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(s.now().field(s.state)->options.size(), 3);
    EXPECT_EQ(s.now().field(s.state)->options[2].name, QStringLiteral("選択肢 3"));
    EXPECT_FALSE(s.cards().state(id(1)).error);
    EXPECT_TRUE(editor->optionCell(s.state, s.now().field(s.state)->options[2].id));

    // A new field: blank names leave "追加" disabled; the name is trimmed; the kind stays.
    QLineEdit* name = editor->newFieldName();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("   "));
    EXPECT_FALSE(editor->addFieldButton()->isEnabled());
    QTest::keyClicks(name, QStringLiteral("owner  "));
    EXPECT_TRUE(editor->addFieldButton()->isEnabled());
    editor->newFieldKind()->setCurrentIndex(2);
    emit editor->newFieldKind()->activated(2);
    QTest::mouseClick(editor->addFieldButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(s.now().fields.size(), 3);
    EXPECT_EQ(s.now().fields[2].name, QStringLiteral("owner"));
    EXPECT_EQ(s.now().fields[2].kind, DatabaseField::Kind::date);
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(editor->newFieldKind()->currentText(), QStringLiteral("日付"));
    EXPECT_TRUE(editor->fieldCell(s.now().fields[2].id));
    EXPECT_FALSE(editor->addOptionButton(s.now().fields[2].id));

    // Locked: the whole editor is disabled.
    ASSERT_FALSE(s.model->act({BoardCommand::pin({id(1)}, true)}, QStringLiteral("固定")));
    EXPECT_FALSE(editor->isEnabled());
}

} // namespace database_card_controls_tests
