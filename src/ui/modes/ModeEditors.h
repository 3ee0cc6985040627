// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-place fields over the canvas that rename what is not a node: a header of a band
// frame and the label of an edge. Return or focus leaving the field saves once, Escape
// saves nothing; while an input method composes, Return and the focus moving to its window
// belong to the composition. A field closes itself by clearing the interaction's editing
// field, but only while that field still names its own header or edge, so a late commit of a
// replaced field cannot close its successor.

#include "domain/diagrams/DiagramQueries.h"

#include <QtCore/QPointer>
#include <QtCore/QPointF>
#include <QtCore/QUuid>
#include <QtWidgets/QLineEdit>

namespace wexly {

class BoardModel;

class InPlaceField : public QLineEdit {
    Q_OBJECT
public:
    explicit InPlaceField(BoardModel& board, QWidget* parent = nullptr);

    // Saves the text once; later calls and calls after a cancel do nothing.
    void commit();
    // Ends without saving.
    void cancel();
    bool isDone() const { return m_done; }
    bool isComposing() const { return m_composing; }

protected:
    // The editor's own save, and whether the interaction still names this editor.
    virtual void save(const QString& text) = 0;
    virtual void close() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    QPointer<BoardModel> m_board;

private:
    bool m_done = false;
    bool m_composing = false;
    QString m_preedit;
};

class HeaderEditor final : public InPlaceField {
    Q_OBJECT
public:
    HeaderEditor(BoardModel& board, const HeaderHit& hit, QWidget* parent = nullptr);

    const HeaderHit& hit() const { return m_hit; }
    // The frame id, the key and the name: a different header is a different editor.
    static QString identity(const HeaderHit& hit);
    // The field's place and size in view points, and its font size, at the current viewport.
    static QRectF fieldRect(const HeaderHit& hit, double scale, QPointF offset);
    static double fontSize(double scale);
    // Follows the viewport.
    void place();

protected:
    void save(const QString& text) override;
    void close() override;

private:
    HeaderHit m_hit;
};

class EdgeLabelEditor final : public InPlaceField {
    Q_OBJECT
public:
    static constexpr int fieldWidth = 140;
    static constexpr int fieldHeight = 24;

    EdgeLabelEditor(BoardModel& board, const QUuid& edgeID, const QString& initial, QWidget* parent = nullptr);

    const QUuid& edgeID() const { return m_edgeID; }
    // Centred on the middle of the drawn edge.
    void placeAt(QPointF at);

protected:
    void save(const QString& text) override;
    void close() override;

private:
    QUuid m_edgeID;
};

} // namespace wexly
