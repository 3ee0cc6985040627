// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsTextEditor.h"

#include "services/localization/UIText.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsStyle.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPlainTextEdit>

namespace wexly {

// Draws a rounded field and lays a frameless, transparent plain-text editor over it. The layout's
// margin of 1 leaves the border painted by paintEvent() uncovered. Changes of the text go out
// through textEdited() unless setText() has raised m_setting, so an owner can pass text in without
// hearing it back.
SettingsTextEditor::SettingsTextEditor(const QString& placeholder, int minHeight, QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(minHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("settings.textEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::font(12.5, QFont::Normal, Theme::FontDesign::monospaced));
    // The editor's own background gives way to the field drawn behind it.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_editor->document()->setDocumentMargin(6);
    // The editor draws its placeholder itself, so a click on it lands in the editor.
    m_editor->setPlaceholderText(UIText::l(placeholder));
    // Read back from the editor so that readers get the localized text, not the key passed in.
    m_editor->setAccessibleName(m_editor->placeholderText());
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::PlaceholderText, Theme::resolve(Theme::text3(), this));
    m_editor->setPalette(palette);
    layout->addWidget(m_editor);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_setting)
            emit textEdited(m_editor->toPlainText());
    });
}

QString SettingsTextEditor::text() const { return m_editor->toPlainText(); }

void SettingsTextEditor::setText(const QString& text)
{
    // Equal text is left alone because setPlainText() resets the cursor and the undo history. An
    // owner that answers textEdited() by passing the same text back therefore does not disturb the
    // typing.
    if (m_editor->toPlainText() == text)
        return;
    // textChanged is emitted inside setPlainText(), so the flag has to be up before the call and
    // down right after it.
    m_setting = true;
    m_editor->setPlainText(text);
    m_setting = false;
}

bool SettingsTextEditor::showsPlaceholder() const { return m_editor->document()->isEmpty(); }

void SettingsTextEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset puts the middle of the one-wide pen on pixel centres, so the border is
    // sharp and stays inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, Theme::resolve(SettingsStyle::field(), this));
    painter.setPen(QPen(Theme::resolve(Theme::line(), this), 1));
    painter.drawPath(path);
}

} // namespace wexly
