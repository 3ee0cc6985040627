// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real controls over the controls row of every database card in view: the grouping pickers of
// the lanes view, the "属性" button with the schema editor's popover and the "追加" button. The
// card paints the rest of itself; these take the keyboard, screen readers and scripts. They
// follow the viewport, the card's frame and its view kind, and are hidden where the card is
// drawn as a flat body.

#include "domain/core/IdHash.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtWidgets/QAbstractButton>

class QWidget;

namespace wexly {

class BoardModel;
class DatabaseCards;
class DatabaseSchemaEditor;
class Popover;

// A borderless control of the row drawn at the zoom: a symbol and a label, or a picker showing
// its title, the chosen value and a chevron in a rounded box.
class DatabaseControlButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { button, picker };
    DatabaseControlButton(Look look, QString symbol, const QString& title, QWidget* parent = nullptr);

    void setScale(double scale);
    void setValueText(const QString& value);
    const QString& valueText() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QString m_symbol;
    QString m_value;
    double m_scale = 1;
};

class DatabaseCardControls final : public QObject {
    Q_OBJECT
public:
    DatabaseCardControls(BoardModel& board, QWidget& canvas);
    ~DatabaseCardControls() override;

    // Places, shows and hides every card's controls for the board as it is now.
    void sync();

    // A card's controls while shown; null otherwise.
    DatabaseControlButton* addButton(const QUuid& nodeID) const;
    DatabaseControlButton* fieldsButton(const QUuid& nodeID) const;
    DatabaseControlButton* groupingPicker(const QUuid& nodeID, bool rows) const;
    // The schema editor while its popover is open.
    DatabaseSchemaEditor* schemaEditor(const QUuid& nodeID) const;

private:
    struct Controls {
        QPointer<DatabaseControlButton> rows, columns, fields, add;
        QPointer<Popover> popover;
        QPointer<DatabaseSchemaEditor> editor;
    };

    Controls& make(const QUuid& nodeID);
    void drop(Controls& controls);
    void syncPopover(const QUuid& nodeID, Controls& controls);
    void showGrouping(const QUuid& nodeID, bool rows);
    void toggleFields(const QUuid& nodeID);

    BoardModel& m_board;
    QWidget& m_canvas;
    DatabaseCards& m_cards;
    IdMap<Controls> m_controls;
    bool m_syncing = false;
};

} // namespace wexly
