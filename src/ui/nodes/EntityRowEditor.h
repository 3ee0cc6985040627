// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-place editor of an entity table: one field for the table's name, or, for a column,
// a name field and a type field over one draft line ("user_id bigint"). A space typed in
// the name moves what follows it to the front of the type and hands the focus to the type
// field. The fields report committed text only.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLineEdit;

namespace wexly {

class EntityRowEditor final : public QWidget {
    Q_OBJECT

public:
    enum class Mode { title, column };

    // Writing a name into a draft line: the new line, and whether the type field takes the
    // focus.
    struct NameWrite {
        QString line;
        bool toType = false;
        friend bool operator==(const NameWrite&, const NameWrite&) = default;
    };
    static NameWrite writeName(const QString& line, const QString& name);
    static QString writeType(const QString& line, const QString& type);

    EntityRowEditor(Mode mode, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* typeField() const { return m_type; } // none for the title

    // The draft line from outside; the fields show its parts.
    void setLine(const QString& line);
    const QString& line() const { return m_line; }
    // Fonts and the type field's width at the zoom; a primary key's name is semibold.
    void restyle(double zoom, bool primaryKey, bool dark);
    // The type field has the focus (and its well shows); otherwise the name field.
    void setTypeFocused(bool on);
    // Whether either field holds a preedit.
    bool composing() const { return m_composing; }
    // The width in board points a column's row needs for its name as typed (a preedit
    // included) beside the type field's well; 0 for the title.
    double wantedWidth() const;
    // The field that takes the keyboard.
    QLineEdit* focusField() const;
    void focusNow();

signals:
    void lineEdited(const QString& line);
    // A space after the name: the type field should take over.
    void typeWanted();
    // A field took the focus (by a click, say): whether it is the type field.
    void focusMoved(bool typeField);
    void resigned();
    // The name as typed changed: the row may want another width.
    void widthWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void nameEdited(const QString& text);
    void typeEdited(const QString& text);
    void showLine(const QString& line);
    void layoutFields();

    Mode m_mode;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_type = nullptr;
    QString m_line;
    double m_zoom = 1;
    bool m_typeFocused = false;
    bool m_composing = false;
    bool m_dark = false;
    bool m_primaryKey = false;
    QString m_preedit;
};

} // namespace wexly
