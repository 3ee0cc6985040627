// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The general page: interface language (with the relaunch it needs), appearance, panel
// translucency, notifications, trackpad feedback, crash reports and updates.

#include <QtWidgets/QWidget>

#include <functional>

// Declares a page widget that builds its controls once, in the constructor, and lets callers reach
// them through accessors. The accessors hand out the page's own pointers, so a caller must not
// delete them or keep them longer than the page.
class QCheckBox;
class QComboBox;
class QPushButton;

namespace wexly {

class AppSettings;
class SegmentedPicker;
class SettingsPopUp;
class SettingsRow;
class SettingsSection;
class UpdateRow;

class GeneralPage : public QWidget {
    Q_OBJECT
public:
    GeneralPage(AppSettings& settings, std::function<void()> relaunch, QWidget* parent = nullptr);

    SettingsSection* section() const { return m_section; }
    SettingsRow* languageRow() const { return m_languageRow; }
    QComboBox* languagePicker() const { return m_language; }
    QPushButton* relaunchButton() const { return m_relaunch; }
    SettingsPopUp* appearancePopUp() const { return m_appearance; }
    SegmentedPicker* glassPicker() const { return m_glass; }
    QCheckBox* notificationsSwitch() const { return m_notifications; }
    QCheckBox* hapticsSwitch() const { return m_haptics; }
    QComboBox* crashPicker() const { return m_crash; }
    UpdateRow* updateRow() const { return m_update; }

private:
    // Brings the controls back in line with the stored values; run at the end of construction and
    // after a change.
    void refresh();

    // Held by reference: the settings must outlive the page.
    AppSettings& m_settings;
    SettingsSection* m_section;
    SettingsRow* m_languageRow;
    QComboBox* m_language;
    QPushButton* m_relaunch;
    SettingsPopUp* m_appearance;
    SegmentedPicker* m_glass;
    QCheckBox* m_notifications;
    QCheckBox* m_haptics;
    QComboBox* m_crash;
    UpdateRow* m_update;
};

} // namespace wexly
