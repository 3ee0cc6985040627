// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QLineEdit;

namespace wexly {

// A name typed in place of a list row: Return commits, Escape cancels, and a press of any
// mouse button outside the entry's content commits a real change and drops an empty or
// unchanged one, after the press has reached what it pressed.
class NameEntryRow final : public QWidget {
    Q_OBJECT
public:
    NameEntryRow(int depth, const QString& symbol, const QString& initial, const QString& placeholder, QWidget* parent);
    ~NameEntryRow() override;

    std::function<void(const QString& text)> onCommit;
    std::function<void()> onCancel;

    QLineEdit* field() const { return m_field; }
    QString text() const;
    // The single place that decides how editing ends.
    void finish(bool submit);
    // The content (icon column and field, without the row's paddings) on the screen.
    QRect contentOnScreen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_depth;
    QString m_symbol;
    QString m_initial;
    QLineEdit* m_field;
    bool m_finished = false;
    // The press the filter acted on: it sees one press at the window and at the widget.
    quint64 m_lastPress = 0;
    QPoint m_lastPressAt;
};

} // namespace wexly
