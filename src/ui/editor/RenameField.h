// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inline rename field: a small floating text field below the identifier, filled with its
// name. Return hands the trimmed name on after the field closed; Escape, a click elsewhere or
// a second opening close it without one. The keyboard goes back to the editor on every close.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace wexly {

class KeyablePanel;
class SourceEditorView;

class RenameFieldView : public QWidget {
    Q_OBJECT
public:
    RenameFieldView(const QString& initial, std::function<void(std::optional<QString>)> onDone, QWidget* parent = nullptr);
    QLineEdit* field() const { return m_field; }
    // Spaces and tabs off both ends; line breaks stay.
    static QString trimmed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    std::function<void(std::optional<QString>)> m_onDone;
};

class RenameFieldController : public QObject {
    Q_OBJECT
public:
    explicit RenameFieldController(QObject* parent = nullptr);
    ~RenameFieldController() override;

    void show(SourceEditorView& view, int location, const QString& initial, std::function<void(const QString&)> onSubmit);
    void close();

    bool isOpen() const { return m_panel != nullptr; }
    KeyablePanel* panel() const { return m_panel; }
    RenameFieldView* content() const { return m_content; }

private:
    QPointer<KeyablePanel> m_panel;
    QPointer<RenameFieldView> m_content;
    QPointer<SourceEditorView> m_textView;
};

} // namespace wexly
