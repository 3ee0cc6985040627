// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A multi-line plain-text input on a rounded field, with a placeholder while it is empty.

#include <QtWidgets/QWidget>

class QPlainTextEdit;

namespace wexly {

class SettingsTextEditor : public QWidget {
    Q_OBJECT
public:
    SettingsTextEditor(const QString& placeholder, int minHeight = 96, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without reporting it as typed.
    void setText(const QString& text);
    QPlainTextEdit* editor() const { return m_editor; }
    bool showsPlaceholder() const;

signals:
    // Each edit by the person.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPlainTextEdit* m_editor;
    bool m_setting = false;
};

} // namespace wexly
