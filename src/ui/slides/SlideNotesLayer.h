// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The speaker-notes band under every visible slide whose deck shows notes: the notes at board
// scale, or an invitation to write some. The slide whose notes are being edited gets an
// inline editor in its band's place, which saves while typing and once more when it closes.
// Nothing is drawn below scale 0.25.

#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QUuid>
#include <QtWidgets/QPlainTextEdit>

#include <memory>

namespace wexly {

class BoardModel;
class Timer;

class SlideNotesInlineEditor final : public QPlainTextEdit {
    Q_OBJECT
public:
    SlideNotesInlineEditor(BoardModel& board, const QUuid& slide, double fontSize, double padding, double minHeight,
                           double radius, QWidget* parent);
    // Closing saves the draft.
    ~SlideNotesInlineEditor() override;

    const QUuid& slideID() const { return m_slide; }
    // Saves now and ends the notes edit of this slide.
    void finish();
    // Lays the editor at the band's top-left, as wide as the band and at least its height.
    void place(const QRectF& band, double fontSize, double padding, double minHeight, double radius);

    static constexpr int saveDelayMs = 700;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void save();
    void fit();

    QPointer<BoardModel> m_board;
    QUuid m_slide;
    double m_minHeight = 0;
    double m_radius = 0;
    double m_padding = 0;
    bool m_loaded = false;
    bool m_finishing = false;
    std::unique_ptr<Timer> m_saveTimer;
};

class SlideNotesLayer final : public CanvasLayer {
public:
    explicit SlideNotesLayer(const CanvasContext& context);
    ~SlideNotesLayer() override;

    void paint(QPainter& painter) override;
    void sync() override;

    struct Band {
        QUuid slide;
        QRectF rect; // on screen
        QString notes;
    };
    // The bands drawn now, in slide order; none below scale 0.25.
    QList<Band> bands() const;
    SlideNotesInlineEditor* editor() const { return m_editor; }

    // The band's corner radius on screen at a scale.
    static double radius(double scale);

private:
    QPointer<SlideNotesInlineEditor> m_editor;
};

} // namespace wexly
