// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/structured/DatabaseSchemaEditor.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/structured/DatabaseCards.h"
#include "ui/structured/DatabaseTextCell.h"
#include "ui/structured/DatabaseView.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace wexly {

namespace {

// Builds a panel for one board node's database: a scrolling list of fields with names editable in
// place, the options under select fields, and a row for adding a field. Edits go through a
// DatabaseView made on the spot from the board, the node and the card state held by DatabaseCards,
// and are followed by cardChanged. That signal and boardChanged both lead to refresh(), which
// compares shape() with the shape last built and either rebuilds the rows or only puts the stored
// names back into the existing cells. The new field's draft name and kind and the error text live
// in the card state, so refresh() can restore the controls from there.
constexpr DatabaseField::Kind kinds[] = {DatabaseField::Kind::text, DatabaseField::Kind::select,
                                         DatabaseField::Kind::date};
// Equals the 16 wide symbol pixmap plus the 6 spacing in a field's head row, so options start
// below the field's name and not below its symbol.
constexpr int optionIndent = 22;

// In the layout's points, as the card's own text.
QFont sized(const QFont& base, double points, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    // Layout points become font points at 96 per inch, where 72 font points make an inch: 12
    // becomes 9, 13 becomes 9.75.
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    return f;
}

// Sets both roles because labels and plain frames draw with WindowText while text views use Text.
// The colour is resolved for the given widget at the time of the call.
void tint(QWidget* widget, const ThemeColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, widget));
    palette.setColor(QPalette::Text, Theme::resolve(color, widget));
    widget->setPalette(palette);
}

// A cell in a layout grows with its lines, one to four.
void fitLines(DatabaseTextCell* cell)
{
    const double line = QFontMetricsF(cell->font()).lineSpacing();
    // Text lines, the document margin above and below, and 2 spare pixels, rounded up so that the
    // last line is not cut. With a line spacing of 15, two lines and a margin of 4 this gives 30 +
    // 8 + 2 = 40.
    cell->setFixedHeight(int(std::ceil(line * cell->shownLines() + 2 * cell->document()->documentMargin() + 2)));
}

DatabaseTextCell* nameCell(BoardModel& board, const QString& placeholder, DatabaseTextCell::Commit commit,
                           QWidget* parent)
{
    auto* cell = new DatabaseTextCell(&board, placeholder, std::move(commit), parent);
    // The font has to be set before the first fitLines(), which measures the line height from it.
    cell->setFont(sized(cell->font(), 12));
    fitLines(cell);
    // The cell is also the connection's context, so the lambda cannot run with a dead pointer once
    // the cell is deleted.
    QObject::connect(cell, &QPlainTextEdit::textChanged, cell, [cell] { fitLines(cell); });
    return cell;
}

} // namespace

DatabaseSchemaEditor::DatabaseSchemaEditor(BoardModel& board, DatabaseCards& cards, const QUuid& nodeID,
                                           QWidget* parent)
    : QWidget(parent), m_board(board), m_cards(cards), m_nodeID(nodeID)
{
    setObjectName(QStringLiteral("database.schema"));
    // The width is fixed, so the adjustSize() calls in refresh() only ever change the height.
    setFixedWidth(contentWidth + 2 * margin);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);

    auto* title = new QLabel(UIText::l(QStringLiteral("属性")), this);
    title->setFont(sized(font(), 13, QFont::DemiBold));
    column->addWidget(title);
    auto* note = new QLabel(UIText::l(QStringLiteral("名前はそのまま編集できます。選択属性はレーンの行・列に使えます。")), this);
    note->setWordWrap(true);
    note->setFont(sized(font(), 11));
    tint(note, Theme::text3());
    column->addWidget(note);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Past this height the list scrolls, while the title, the add row and the error stay in view.
    scroll->setMaximumHeight(listMaxHeight);
    m_list = new QWidget(scroll);
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(12);
    // The list gets its layout before it is handed over; QScrollArea does not show a widget whose
    // layout is added later.
    scroll->setWidget(m_list);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    tint(divider, Theme::line());
    column->addWidget(divider);

    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("database.schema.newName"));
    m_newName->setPlaceholderText(UIText::l(QStringLiteral("新しい属性名")));
    m_newName->setFont(sized(font(), 12));
    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // writing the same text back into the state.
    connect(m_newName, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_cards.editState(m_nodeID).newFieldName = text;
        m_addField->setEnabled(!text.trimmed().isEmpty());
    });
    // Return ends the edit and nothing more.
    connect(m_newName, &QLineEdit::returnPressed, m_newName, [this] { m_newName->clearFocus(); });
    column->addWidget(m_newName);

    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    auto* kindTitle = new QLabel(UIText::l(QStringLiteral("種類")), this);
    kindTitle->setFont(sized(font(), 12));
    addRow->addWidget(kindTitle);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("database.schema.kind"));
    m_kind->addItems(kindLabels());
    // The card's text size, for the pop-up list as well as the box.
    m_kind->setFont(sized(font(), 12));
    m_kind->view()->setFont(sized(font(), 12));
    kindTitle->setBuddy(m_kind);
    // activated fires only on a user's choice, so setCurrentIndex() in refresh() does not come
    // back here. The index can be used on kinds directly because kindLabels() lists the labels in
    // that order.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_cards.editState(m_nodeID).newFieldKind = kinds[std::clamp(index, 0, 2)]; });
    addRow->addWidget(m_kind, 1);
    m_addField = new QPushButton(UIText::l(QStringLiteral("追加")), this);
    m_addField->setObjectName(QStringLiteral("database.schema.addField"));
    m_addField->setFont(sized(font(), 12));
    connect(m_addField, &QPushButton::clicked, this, [this] {
        DatabaseView view(m_board, m_nodeID, m_cards.editState(m_nodeID));
        // Asked again at the click, since the button's enabled state follows only the draft name
        // and not the view's other conditions.
        if (!view.canAddField())
            return;
        view.addField();
        emit m_cards.cardChanged(m_nodeID);
        refresh();
    });
    addRow->addWidget(m_addField);
    column->addLayout(addRow);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("database.schema.error"));
    m_error->setWordWrap(true);
    // Plain text keeps markup characters in a message, for instance from a name the user typed,
    // from being read as rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(sized(font(), 10));
    tint(m_error, Theme::waiting());
    column->addWidget(m_error);

    connect(&m_board, &BoardModel::boardChanged, this, &DatabaseSchemaEditor::refresh);
    connect(&m_cards, &DatabaseCards::cardChanged, this, [this](const QUuid& id) {
        if (id == m_nodeID)
            refresh();
    });
    // Comes last because refresh() uses the name field, the kind box, the button and the error
    // label, which must all exist by then.
    refresh();
}

DatabaseSchemaEditor::~DatabaseSchemaEditor() = default;

// Keeps the order of kinds, on which the combo box index depends in both directions.
QStringList DatabaseSchemaEditor::kindLabels()
{
    QStringList out;
    for (DatabaseField::Kind kind : kinds)
        out.append(UIText::l(label(kind)));
    return out;
}

// Searches the rows now shown and gives null for an unknown field. The pointer holds only until
// the next rebuild(), which deletes the cells.
DatabaseTextCell* DatabaseSchemaEditor::fieldCell(const QString& fieldID) const
{
    for (const FieldRow& row : m_rows)
        if (row.fieldID == fieldID)
            return row.name;
    return nullptr;
}

DatabaseTextCell* DatabaseSchemaEditor::optionCell(const QString& fieldID, const QString& optionID) const
{
    for (const FieldRow& row : m_rows)
        if (row.fieldID == fieldID)
            for (const auto& option : row.options)
                if (option.first == optionID)
                    return option.second;
    return nullptr;
}

QPushButton* DatabaseSchemaEditor::addOptionButton(const QString& fieldID) const
{
    for (const FieldRow& row : m_rows)
        if (row.fieldID == fieldID)
            return row.addOption;
    return nullptr;
}

// A text key for the list's structure: a select field f1 with options o1 and o2 adds "f1/", its
// kind number, ",o1,o2;". Names are left out on purpose, so a rename keeps the cells and their
// focus, while adding, removing, reordering or changing the kind gives a new key. No database and
// a database without fields both give an empty key.
QString DatabaseSchemaEditor::shape() const
{
    const BoardNode* node = m_board.board().node(m_nodeID);
    const std::optional<QUuid> id = node ? databaseID(node->props) : std::nullopt;
    const BoardDatabase* db = id ? m_board.board().database(*id) : nullptr;
    if (!db)
        return {};
    // The ids of the fields and options, with the kinds: what the list is built from.
    QString out;
    for (const DatabaseField& field : db->fields) {
        out += field.id + u'/' + QString::number(int(field.kind));
        if (field.kind == DatabaseField::Kind::select)
            for (const DatabaseOption& option : field.options)
                out += u',' + option.id;
        out += u';';
    }
    return out;
}

void DatabaseSchemaEditor::rebuild()
{
    // Cells going away save their drafts first.
    m_rows.clear();
    // A layout item does not own its widget, so both are deleted. The closing stretch is an item
    // without a widget.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
    // Looked up only after the old cells are gone, as their commits can change the board and a
    // pointer taken earlier might no longer hold.
    const BoardNode* node = m_board.board().node(m_nodeID);
    const std::optional<QUuid> id = node ? databaseID(node->props) : std::nullopt;
    const BoardDatabase* db = id ? m_board.board().database(*id) : nullptr;
    if (!db)
        return;
    const QUuid nodeID = m_nodeID;
    DatabaseCards* cards = &m_cards;
    BoardModel* board = &m_board;
    // Captures the board, the host and the id instead of this, so a cell's commit does not touch
    // the editor and still works while the editor's children are being destroyed. A new view per
    // call reads the card state of that moment.
    const auto viewOf = [board, cards, nodeID] { return DatabaseView(*board, nodeID, cards->editState(nodeID)); };
    for (const DatabaseField& field : db->fields) {
        FieldRow row;
        row.fieldID = field.id;
        auto* block = new QWidget(m_list);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        auto* symbolLabel = new QLabel(block);
        symbolLabel->setPixmap(SymbolIcon::icon(symbol(field.kind), Theme::resolve(Theme::text3(), this), 12).pixmap(16, 16));
        head->addWidget(symbolLabel, 0, Qt::AlignVCenter);
        // The callbacks keep a copy of the id; the field reference belongs to the board's data and
        // lasts only for this loop.
        const QString fieldID = field.id;
        row.name = nameCell(m_board, UIText::l(QStringLiteral("属性名")),
                            [viewOf, cards, nodeID, fieldID](const QString& d, const QString& o) {
                                // When another model has taken the host's place, the commit is
                                // refused before the old board is touched.
                                if (cards->retired())
                                    return false;
                                const bool ok = viewOf().commitFieldName(fieldID, d, o);
                                // Emitted for a refused commit too, so that refresh() shows
                                // whatever error the state then holds.
                                emit cards->cardChanged(nodeID);
                                return ok;
                            },
                            block);
        row.name->setValue(field.name);
        head->addWidget(row.name, 1);
        auto* kindLabel = new QLabel(UIText::l(label(field.kind)), block);
        kindLabel->setFont(sized(font(), 10));
        tint(kindLabel, Theme::text3());
        head->addWidget(kindLabel, 0, Qt::AlignVCenter);
        blockLayout->addLayout(head);
        if (field.kind == DatabaseField::Kind::select) {
            for (const DatabaseOption& option : field.options) {
                const QString optionID = option.id;
                DatabaseTextCell* cell = nameCell(m_board, UIText::l(QStringLiteral("選択肢")),
                                                  [viewOf, cards, nodeID, fieldID, optionID](const QString& d, const QString& o) {
                                                      if (cards->retired())
                                                          return false;
                                                      const bool ok = viewOf().commitOptionName(fieldID, optionID, d, o);
                                                      emit cards->cardChanged(nodeID);
                                                      return ok;
                                                  },
                                                  block);
                cell->setValue(option.name);
                cell->setContentsMargins(0, 0, 0, 0);
                auto* indented = new QHBoxLayout;
                indented->setContentsMargins(optionIndent, 0, 0, 0);
                indented->addWidget(cell);
                blockLayout->addLayout(indented);
                row.options.append({optionID, cell});
            }
            auto* add = new QPushButton(UIText::l(QStringLiteral("＋ 選択肢を追加")), block);
            add->setFlat(true);
            add->setFont(sized(font(), 12));
            add->setCursor(Qt::PointingHandCursor);
            // The number of options at the time of building, handed to addOption() with the click.
            // It stays in step with the list because a changed set of options changes shape() and
            // builds a new button: with three options shown it is 3, after one is added 4.
            const qsizetype shown = field.options.size();
            connect(add, &QPushButton::clicked, this, [this, viewOf, fieldID, shown] {
                viewOf().addOption(fieldID, shown);
                emit m_cards.cardChanged(m_nodeID);
            });
            auto* indented = new QHBoxLayout;
            indented->setContentsMargins(optionIndent, 0, 0, 0);
            indented->addWidget(add, 0, Qt::AlignLeft);
            blockLayout->addLayout(indented);
            row.addOption = add;
        }
        m_listLayout->addWidget(block);
        m_rows.append(row);
    }
    // Takes up spare height, so a short list keeps its blocks at the top.
    m_listLayout->addStretch(1);
}

void DatabaseSchemaEditor::refresh()
{
    const QString now = shape();
    if (now != m_shape) {
        // Stored before rebuild() so that a nested refresh(), set off by a cell saving its draft,
        // finds the shape unchanged and does not start a second rebuild.
        m_shape = now;
        rebuild();
        // The size is settled before contentChanged goes out, so a listener that places the panel
        // can read the new one.
        adjustSize();
        emit contentChanged();
    } else {
        // The same fields and options: each cell takes its stored name (ignored while focused).
        const BoardNode* node = m_board.board().node(m_nodeID);
        const std::optional<QUuid> id = node ? databaseID(node->props) : std::nullopt;
        if (const BoardDatabase* db = id ? m_board.board().database(*id) : nullptr) {
            for (const FieldRow& row : std::as_const(m_rows)) {
                const DatabaseField* field = db->field(row.fieldID);
                if (!field)
                    continue;
                if (row.name)
                    row.name->setValue(field->name);
                // Options are matched by id, not by position; an id without a match leaves its
                // cell as it is.
                for (const auto& option : row.options)
                    for (const DatabaseOption& o : field->options)
                        if (o.id == option.first && option.second)
                            option.second->setValue(o.name);
            }
        }
    }
    const DatabaseCardState& state = m_cards.state(m_nodeID);
    // A field being typed in is left alone, and equal text is not set again, which would move the
    // cursor.
    if (!m_newName->hasFocus() && m_newName->text() != state.newFieldName)
        m_newName->setText(state.newFieldName);
    // A kind that is not in kinds gives the end position, 3, which the clamp turns into 2, the
    // last entry.
    const int kindIndex = int(std::find(std::begin(kinds), std::end(kinds), state.newFieldKind) - std::begin(kinds));
    m_kind->setCurrentIndex(std::clamp(kindIndex, 0, 2));
    // The same trimmed test as while typing, so a name of spaces only keeps the button off.
    m_addField->setEnabled(!state.newFieldName.trimmed().isEmpty());
    m_error->setText(state.error.value_or(QString()));
    m_error->setVisible(state.error.has_value());
    DatabaseView view(m_board, m_nodeID, m_cards.editState(m_nodeID));
    // Disabling the panel disables all its children, so a locked database can be looked at but not
    // edited here.
    setEnabled(!view.locked());
    // Needed on both paths, since the error label may have appeared, gone or changed its number of
    // lines even when the list stayed the same.
    adjustSize();
}

} // namespace wexly
