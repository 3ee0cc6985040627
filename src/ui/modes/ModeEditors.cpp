// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/ModeEditors.h"

#include "models/board/BoardModel.h"
#include "models/board/BoardModelConnect.h"
#include "models/board/BoardModelDiagrams.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/design/Theme.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Pasted or typed, a name stays a name: bounded like the board's other short texts.
constexpr int longestText = 10000;

// The alpha goes in as a fraction, so an ink at 0.6 opacity ends in a number near 0.6, beside red,
// green and blue as whole numbers.
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

InPlaceField::InPlaceField(BoardModel& board, QWidget* parent) : QLineEdit(parent), m_board(&board)
{
    setMaxLength(longestText);
    setFrame(false);
    setAttribute(Qt::WA_InputMethodEnabled);
}

// Return and a lost focus both end here. The text goes to the subclass's save as it stands, empty
// or unchanged text included.
void InPlaceField::commit()
{
    if (m_done)
        return;
    // Set before save and close, since either may take the focus from the field and focusOutEvent
    // would then call commit a second time.
    m_done = true;
    if (m_board)
        save(text());
    // Asked again because save runs model code and m_board is a QPointer: close uses the board
    // without a test of its own.
    if (m_board)
        close();
}

void InPlaceField::cancel()
{
    if (m_done)
        return;
    // Marks the field done before it closes, so the focus loss that follows finds commit already
    // spent and saves nothing.
    m_done = true;
    if (m_board)
        close();
}

void InPlaceField::keyPressEvent(QKeyEvent* event)
{
    const bool submit = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (m_composing && (submit || event->key() == Qt::Key_Escape)) {
        // The composition's keys: Return confirms what is being composed, nothing is saved.
        if (submit) {
            // The composed text is handed to the base class as committed text, past this class's
            // own inputMethodEvent, which is why the composing state is reset by hand below. With
            // かな being composed, the first Return puts かな into the field and the second one saves
            // it.
            QInputMethodEvent confirm;
            confirm.setCommitString(m_preedit);
            QLineEdit::inputMethodEvent(&confirm);
        }
        m_composing = false;
        m_preedit.clear();
        event->accept();
        return;
    }
    if (submit) {
        event->accept();
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InPlaceField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Focus lent to the input method's window comes back; it is no leaving.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    commit();
}

void InPlaceField::inputMethodEvent(QInputMethodEvent* event)
{
    // An event that carries just committed text has an empty pre-edit string, so it ends the
    // composition and the next Return saves.
    m_preedit = event->preeditString();
    m_composing = !m_preedit.isEmpty();
    QLineEdit::inputMethodEvent(event);
}

HeaderEditor::HeaderEditor(BoardModel& board, const HeaderHit& hit, QWidget* parent)
    : InPlaceField(board, parent), m_hit(hit)
{
    setObjectName(QStringLiteral("mode.headerEditor"));
    setPlaceholderText(UIText::l(QStringLiteral("名前")));
    setText(hit.name.left(longestText));
    selectAll();
    const QColor card = Theme::resolve(Theme::card(), parentWidget());
    const QColor outline = Theme::resolve(Theme::ink().withOpacity(0.6), parentWidget());
    const QColor textColor = Theme::resolve(Theme::text(), parentWidget());
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 4px; color: %3;"
                                 " padding: 0px 5px; }")
                      .arg(rgba(card), rgba(outline), rgba(textColor)));
    place();
}

QString HeaderEditor::identity(const HeaderHit& hit)
{
    return hit.frame.toString(QUuid::WithoutBraces) + hit.key + hit.name;
}

// A header at (100, 50) sized 60 by 14, at scale 0.5 and offset (20, 10), lands on (70, 35) and
// gives a field at (65, 35) sized 90 by 22, both sizes raised to their minimum. The shift of 5
// makes up for the style sheet's left padding, so the text starts near the header's own edge.
QRectF HeaderEditor::fieldRect(const HeaderHit& hit, double scale, QPointF offset)
{
    const double x = hit.rect.minX() * scale + offset.x();
    const double y = hit.rect.minY() * scale + offset.y();
    const double width = std::max(hit.rect.width() * scale, 90.0);
    const double height = std::max(hit.rect.height() * scale, 22.0);
    return QRectF(x - 5, y, width, height);
}

// Scale 2 gives 22, while scale 0.5 would give 5.5 and is raised to 10. place caps the result at
// 200.
double HeaderEditor::fontSize(double scale) { return std::max(11 * scale, 10.0); }

void HeaderEditor::place()
{
    if (!m_board)
        return;
    const CanvasViewport& v = m_board->viewport();
    const QRectF r = fieldRect(m_hit, v.scale, QPointF(v.offset.width, v.offset.height));
    // std::clamp lets a NaN through and a rounded NaN has no meaning as a pixel, so the field
    // keeps its last geometry instead.
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return;
    // A huge header at a deep zoom stays a field the canvas can hold.
    const QRectF bounded(std::clamp(r.x(), -1e5, 1e5), std::clamp(r.y(), -1e5, 1e5), std::min(r.width(), 1e4),
                         std::min(r.height(), 1e3));
    setFont(Theme::font(std::min(fontSize(v.scale), 200.0), QFont::Medium));
    setGeometry(bounded.toRect());
}

void HeaderEditor::save(const QString& text) { renameHeader(*m_board, m_hit, text); }

// Runs only behind the m_board tests in commit and cancel, so the pointer is used directly.
void HeaderEditor::close()
{
    CanvasInteraction* interaction = m_board->interaction();
    if (interaction && interaction->editingHeader() == m_hit)
        interaction->setEditingHeader(std::nullopt);
}

EdgeLabelEditor::EdgeLabelEditor(BoardModel& board, const QUuid& edgeID, const QString& initial, QWidget* parent)
    : InPlaceField(board, parent), m_edgeID(edgeID)
{
    setObjectName(QStringLiteral("mode.edgeLabelEditor"));
    setPlaceholderText(UIText::l(QStringLiteral("ラベル")));
    setText(initial.left(longestText));
    selectAll();
    setAlignment(Qt::AlignCenter);
    setFont(Theme::font(11));
    const QColor canvas = Theme::resolve(Theme::canvas(), parentWidget());
    const QColor outline = Theme::resolve(Theme::selection(), parentWidget());
    const QColor textColor = Theme::resolve(Theme::text(), parentWidget());
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1.5px solid %2; border-radius: 5px; color: %3;"
                                 " padding: 0px 6px; }")
                      .arg(rgba(canvas), rgba(outline), rgba(textColor)));
    setFixedSize(fieldWidth, fieldHeight);
}

void EdgeLabelEditor::placeAt(QPointF at)
{
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    const QPointF clamped(std::clamp(at.x(), -1e5, 1e5), std::clamp(at.y(), -1e5, 1e5));
    // The given point is the centre: (200, 100) puts the top left corner at (130, 88).
    move(QPoint(int(std::lround(clamped.x() - fieldWidth / 2.0)), int(std::lround(clamped.y() - fieldHeight / 2.0))));
}

void EdgeLabelEditor::save(const QString& text) { setEdgeLabel(*m_board, m_edgeID, text); }

void EdgeLabelEditor::close()
{
    CanvasInteraction* interaction = m_board->interaction();
    // An empty optional equals no id, so nothing is cleared when no label is being edited.
    if (interaction && interaction->editingEdgeLabel() == m_edgeID)
        interaction->setEditingEdgeLabel(std::nullopt);
}

} // namespace wexly
