// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor page: text size, indentation, wrapping, minimap, formatting on save, the
// language sections (add-ons, snippets) and two source-control settings.

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace wexly {

class AppSettings;
class SegmentedPicker;
class SettingsPageScaffold;

// The two sections the languages feature adds to the page, add-ons then user snippets, each
// made afresh whenever the page is built so that its own view state starts over.
struct LanguageSettingsSections {
    using Languages = std::function<QWidget*(AppSettings& settings)>;
    using Snippets = std::function<QWidget*()>;
    // The language add-ons' section by default.
    static Languages& languages();
    // The user snippets' section by default.
    static Snippets& snippets();
};

class EditorPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorPage(AppSettings& settings, QWidget* parent = nullptr);

    // The slider's steps: half points from 9 to 24.
    static int sliderValue(double fontSize);
    static double fontSize(int sliderValue);

    QSlider* fontSlider() const { return m_slider; }
    QLabel* fontSizeLabel() const { return m_sizeText; }
    QPushButton* resetButton() const { return m_reset; }
    SegmentedPicker* indentPicker() const { return m_indent; }
    SegmentedPicker* widthPicker() const { return m_width; }
    QCheckBox* detectSwitch() const { return m_detect; }
    QComboBox* wrapPicker() const { return m_wrap; }
    QCheckBox* minimapSwitch() const { return m_minimap; }
    QCheckBox* formatSwitch() const { return m_format; }
    QComboBox* listStylePicker() const { return m_listStyle; }
    QCheckBox* confirmsPushSwitch() const { return m_confirmsPush; }
    SettingsPageScaffold* scaffold() const { return m_page; }

private:
    void refresh();

    AppSettings& m_settings;
    SettingsPageScaffold* m_page;
    QSlider* m_slider;
    QLabel* m_sizeText;
    QPushButton* m_reset;
    SegmentedPicker* m_indent;
    SegmentedPicker* m_width;
    QCheckBox* m_detect;
    QComboBox* m_wrap;
    QCheckBox* m_minimap;
    QCheckBox* m_format;
    QComboBox* m_listStyle;
    QCheckBox* m_confirmsPush;
};

} // namespace wexly
