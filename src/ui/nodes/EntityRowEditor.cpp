// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nodes/EntityRowEditor.h"
#include "services/localization/UIText.h"

#include "domain/entity/EntityColumn.h"
#include "ui/design/Theme.h"

#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Edits one draft line through one line edit, or two for a column, and keeps fields and line in
// step. Typing goes through nameEdited or typeEdited, which rebuild m_line with writeName or
// writeType before they emit lineEdited; a line from outside comes in through setLine. Both write
// m_line before they show or report it. The fields' textEdited signal answers only to the user, so
// text set by showLine does not come back as an edit. restyle stores the zoom that layoutFields
// and paintEvent measure with, and eventFilter turns the fields' focus and composition events into
// the editor's own state and signals.
QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Expects a font sized in points. The floor of 0.5 keeps the size positive, because QFont refuses
// a point size of zero or less.
QFont zoomed(QFont font, double zoom)
{
    font.setPointSizeF(std::max(0.5, font.pointSizeF() * zoom));
    return font;
}

// The parent owns the field, so nobody else deletes it. Frame, margins and background go, leaving
// the text directly on the drawn row.
QLineEdit* field(QWidget* parent, const QString& placeholder)
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setAutoFillBackground(false);
    edit->setAttribute(Qt::WA_InputMethodEnabled);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setContentsMargins(0, 0, 0, 0);
    return edit;
}

} // namespace

// With the line "user_id bigint", the name "user_id " gives "user_id bigint" and toType true: the
// tail is empty and the type stays. The name "uid" holds no space, so it gives "uid bigint" and
// toType false. An emptied name beside a type leaves a line that starts with the space.
EntityRowEditor::NameWrite EntityRowEditor::writeName(const QString& line, const QString& name)
{
    const QString type = EntityColumn::split(line).second;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!name[i].isSpace())
            continue;
        // What follows the first space moves to the front of the type, joined as typed.
        const QString tail = trimmedBlanks(name.mid(i));
        return NameWrite{name.left(i) + QLatin1Char(' ') + tail + type, true};
    }
    return NameWrite{type.isEmpty() ? name : name + QLatin1Char(' ') + type, false};
}

// A blank type leaves the name alone, without a trailing space. "text " written into "user_id
// bigint" gives "user_id text".
QString EntityRowEditor::writeType(const QString& line, const QString& type)
{
    const QString name = EntityColumn::split(line).first;
    const QString trimmed = trimmedBlanks(type);
    return trimmed.isEmpty() ? name : name + QLatin1Char(' ') + trimmed;
}

EntityRowEditor::EntityRowEditor(Mode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setAutoFillBackground(false);
    m_name = field(this, mode == Mode::title ? UIText::l(QStringLiteral("テーブル名")) : UIText::l(QStringLiteral("列名")));
    m_name->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this, &EntityRowEditor::nameEdited);
    connect(m_name, &QLineEdit::textChanged, this, &EntityRowEditor::widthWanted);
    if (mode == Mode::column) {
        m_type = field(this, UIText::l(QStringLiteral("型")));
        m_type->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_type->installEventFilter(this);
        connect(m_type, &QLineEdit::textEdited, this, &EntityRowEditor::typeEdited);
    }
    // A first look at zoom 1, so that fonts, colours and geometry are set before the owner calls
    // restyle.
    restyle(1, false, false);
}

void EntityRowEditor::setLine(const QString& line)
{
    // A null string equals an empty one, so the isNull test lets the first line through even when
    // it is empty.
    if (line == m_line && !m_line.isNull())
        return;
    m_line = line;
    showLine(line);
}

void EntityRowEditor::showLine(const QString& line)
{
    if (m_mode == Mode::title) {
        // setText moves the caret to the end and drops the undo history, so a field that already
        // shows its part is left alone.
        if (m_name->text() != line)
            m_name->setText(line);
        return;
    }
    const auto [name, type] = EntityColumn::split(line);
    if (m_name->text() != name)
        m_name->setText(name);
    if (m_type->text() != type)
        m_type->setText(type);
}

void EntityRowEditor::nameEdited(const QString& text)
{
    if (m_mode == Mode::title) {
        // A title is the whole line: spaces stay in it and nothing is split off.
        m_line = text;
        emit lineEdited(m_line);
        return;
    }
    const NameWrite written = writeName(m_line, text);
    m_line = written.line;
    showLine(m_line);
    emit lineEdited(m_line);
    // Comes last, so the type field already shows the moved text when the focus reaches it.
    if (written.toType)
        emit typeWanted();
}

void EntityRowEditor::typeEdited(const QString& text)
{
    // The field is not shown anew here: a blank typed at its end is missing from the line but must
    // stay visible while the next word follows.
    m_line = writeType(m_line, text);
    emit lineEdited(m_line);
}

void EntityRowEditor::restyle(double zoom, bool primaryKey, bool dark)
{
    // A zoom that is zero, negative, infinite or not a number counts as 1, so the fonts and widths
    // below stay usable.
    m_zoom = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
    m_dark = dark;
    m_primaryKey = primaryKey;
    const QFont name = m_mode == Mode::title ? Theme::font(14, QFont::DemiBold)
                                             : Theme::font(13, primaryKey ? QFont::DemiBold : QFont::Normal);
    m_name->setFont(zoomed(name, m_zoom));
    QPalette colours = m_name->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Theme::resolve(Theme::text(), dark));
    colours.setColor(QPalette::PlaceholderText, Theme::resolve(Theme::text3(), dark));
    m_name->setPalette(colours);
    if (m_type) {
        m_type->setFont(zoomed(Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced), m_zoom));
        // The type reuses the name's palette, so only its text colour is set apart.
        colours.setColor(QPalette::Text, Theme::resolve(Theme::text2(), dark));
        m_type->setPalette(colours);
    }
    layoutFields();
    update();
}

// Measured with the unzoomed font, as the result is in board points. The preedit is added because
// QLineEdit::text() leaves it out. A name 80 wide needs 26 + 80 + 4 + 20 + 104 + 12 = 246.
double EntityRowEditor::wantedWidth() const
{
    if (m_mode != Mode::column)
        return 0;
    const QFont font = Theme::font(13, m_primaryKey ? QFont::DemiBold : QFont::Normal);
    // The key cell, the name with room for the caret, 20 before the type's well of 104, 12 at the end.
    return 26 + QFontMetricsF(font).horizontalAdvance(m_name->text() + m_preedit) + 4 + 20 + 104 + 12;
}

void EntityRowEditor::setTypeFocused(bool on)
{
    if (!m_type)
        return;
    // The choice is kept even while the editor is hidden or its window inactive; focusNow then
    // puts the focus in the right field later.
    m_typeFocused = on;
    update();
    if (isVisible() && window() && window()->isActiveWindow())
        focusField()->setFocus(Qt::OtherFocusReason);
}

QLineEdit* EntityRowEditor::focusField() const
{
    return m_typeFocused && m_type ? m_type : m_name;
}

void EntityRowEditor::focusNow()
{
    QLineEdit* target = focusField();
    target->setFocus(Qt::OtherFocusReason);
    // Puts the caret at the end without selecting, so the next key adds to the text.
    target->end(false);
}

void EntityRowEditor::layoutFields()
{
    const int w = width();
    const int h = height();
    if (!m_type) {
        m_name->setGeometry(0, 0, w, h);
        return;
    }
    // The type sits in a well 96 wide with 4 on each side; 20 at least between the two.
    const int pad = int(std::lround(4 * m_zoom));
    // At zoom 1 a width of 300 gives the name 300 - 104 - 20 = 176 and puts the type at 200, 96
    // wide. An editor narrower than the well gives it all to the type and leaves the name no
    // width.
    const int well = std::min(w, int(std::lround(104 * m_zoom)));
    const int gap = int(std::lround(20 * m_zoom));
    m_name->setGeometry(0, 0, std::max(0, w - well - gap), h);
    m_type->setGeometry(w - well + pad, 0, std::max(0, well - 2 * pad), h);
}

void EntityRowEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFields();
}

void EntityRowEditor::paintEvent(QPaintEvent*)
{
    if (!m_type || !m_typeFocused)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int pad = int(std::lround(4 * m_zoom));
    // Widens the field's geometry by the same rounded pad that layoutFields took off, so the well
    // fills the room kept for it.
    const QRectF well = QRectF(m_type->geometry()).adjusted(-pad, 3 * m_zoom, pad, -3 * m_zoom);
    QColor ink = Theme::resolve(Theme::ink(), m_dark);
    ink.setAlphaF(ink.alphaF() * 0.07f);
    QPainterPath path;
    path.addRoundedRect(well, 4 * m_zoom, 4 * m_zoom);
    painter.fillPath(path, ink);
}

bool EntityRowEditor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod: {
        const QString preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
        // The preedit is empty once a composition is committed or cancelled, which ends the
        // composing state.
        m_composing = !preedit.isEmpty();
        if (watched == m_name && preedit != m_preedit) {
            m_preedit = preedit;
            // After the field has taken the event: the row is placed anew then.
            QMetaObject::invokeMethod(this, &EntityRowEditor::widthWanted, Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::FocusIn:
        if (m_type) {
            const bool type = watched == m_type;
            // The flag changes before focusMoved goes out, so focusField already names the new
            // field for whoever listens.
            if (type != m_typeFocused) {
                m_typeFocused = type;
                update();
            }
            emit focusMoved(type);
        }
        break;
    case QEvent::FocusOut: {
        // Moving between the two fields resigns too; the listener has to find out whether the
        // focus stayed in the editor.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup and the menu bar keep the edit, as for the text editors.
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            emit resigned();
        break;
    }
    default: break;
    }
    // The events are only watched: the base filter lets them go on to the field.
    return QWidget::eventFilter(watched, event);
}

} // namespace wexly
