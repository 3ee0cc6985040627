// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The content of a database card's "属性" popover: the fields in stored order with their names
// and, for select fields, their options, all renamed in place through text cells that refuse
// names changed meanwhile; a button per select field that adds an option; and a name, a kind
// and "追加" for a new field. It reads the card's state from the board's host and is disabled
// while the database is locked.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace wexly {

class BoardModel;
class DatabaseCards;
class DatabaseTextCell;

class DatabaseSchemaEditor final : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 340;
    static constexpr int margin = 16;
    static constexpr int listMaxHeight = 280;

    DatabaseSchemaEditor(BoardModel& board, DatabaseCards& cards, const QUuid& nodeID, QWidget* parent = nullptr);
    ~DatabaseSchemaEditor() override;

    // Follows the database and the card's state; rebuilds the list only when fields or options
    // came or went, so that a cell being edited keeps its draft.
    void refresh();

    // The name cell of a field and of an option, when shown.
    DatabaseTextCell* fieldCell(const QString& fieldID) const;
    DatabaseTextCell* optionCell(const QString& fieldID, const QString& optionID) const;
    // "＋ 選択肢を追加" of a select field, when shown.
    QPushButton* addOptionButton(const QString& fieldID) const;
    QLineEdit* newFieldName() const { return m_newName; }
    QComboBox* newFieldKind() const { return m_kind; }
    QPushButton* addFieldButton() const { return m_addField; }
    QLabel* errorLabel() const { return m_error; }
    // The kinds' labels in the picker's order.
    static QStringList kindLabels();

signals:
    // Fields or options came or went: the editor's size changed.
    void contentChanged();

private:
    struct FieldRow {
        QString fieldID;
        QPointer<DatabaseTextCell> name;
        QList<QPair<QString, QPointer<DatabaseTextCell>>> options;
        QPointer<QPushButton> addOption;
    };

    void rebuild();
    QString shape() const;

    BoardModel& m_board;
    DatabaseCards& m_cards;
    QUuid m_nodeID;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLineEdit* m_newName = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_addField = nullptr;
    QLabel* m_error = nullptr;
    QList<FieldRow> m_rows;
    QString m_shape;
};

} // namespace wexly
