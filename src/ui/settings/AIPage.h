// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Wexly AI page: default model, permission mode, tool records, commit-message
// suggestions, the API key of the model provider, and the instructions for every project.

#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace wexly {

class AppSettings;
class SegmentedPicker;
class SettingsPopUp;
class SettingsRow;
class SettingsSection;
class SettingsTextEditor;

class AIPage : public QWidget {
    Q_OBJECT
public:
    explicit AIPage(AppSettings& settings, QWidget* parent = nullptr);

    // The key typed and not yet saved; starts empty, never the stored key.
    QString keyDraft() const;
    const std::optional<QString>& keyMessage() const { return m_keyMessage; }

    SettingsSection* section() const { return m_section; }
    SettingsRow* modelRow() const { return m_modelRow; }
    SettingsPopUp* modelPopUp() const { return m_model; }
    SettingsRow* permissionRow() const { return m_permissionRow; }
    SegmentedPicker* permissionPicker() const { return m_permission; }
    QCheckBox* recordsSwitch() const { return m_records; }
    QCheckBox* suggestsSwitch() const { return m_suggests; }
    SettingsRow* keyRow() const { return m_keyRow; }
    QLineEdit* keyField() const { return m_keyField; }
    QPushButton* saveKeyButton() const { return m_saveKey; }
    QPushButton* removeKeyButton() const { return m_removeKey; }
    QLabel* keyMessageLabel() const { return m_keyMessageLabel; }
    SettingsTextEditor* instructions() const { return m_instructions; }

signals:
    // A key store or removal answered (for tests and the window's harness).
    void keyStoreAnswered();

private:
    void refresh();
    void refreshKey();
    void saveKey();
    void removeKey();
    void answered(bool ok, bool stored);

    AppSettings& m_settings;
    SettingsSection* m_section;
    SettingsRow* m_modelRow;
    SettingsPopUp* m_model;
    SettingsRow* m_permissionRow;
    SegmentedPicker* m_permission;
    QCheckBox* m_records;
    QCheckBox* m_suggests;
    SettingsRow* m_keyRow;
    QLineEdit* m_keyField;
    QPushButton* m_saveKey;
    QPushButton* m_removeKey;
    QLabel* m_keyMessageLabel;
    SettingsTextEditor* m_instructions;
    std::optional<QString> m_keyMessage;
    bool m_keyBusy = false;
};

} // namespace wexly
