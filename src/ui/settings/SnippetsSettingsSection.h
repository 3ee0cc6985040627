// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings section of the user's own snippets: where they live, in which format, and a
// button that shows their folder, made with an example file the first time.
#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <functional>

class QPushButton;

namespace wexly {

class SettingsSection;

class SnippetsSettingsSection final : public QWidget {
    Q_OBJECT
public:
    explicit SnippetsSettingsSection(QWidget* parent = nullptr);

    SettingsSection* section() const { return m_section; }
    QPushButton* openButton() const { return m_open; }

    static const QByteArray& exampleFile();
    // Makes the folder with the example file when nothing stands at its place, then shows it;
    // failures are not reported (what exists is shown).
    static void revealUserFolder();
    // The file manager's reveal, replaced in tests.
    static std::function<void(const QString& path)>& reveal();

private:
    SettingsSection* m_section;
    QPushButton* m_open;
};

} // namespace wexly
