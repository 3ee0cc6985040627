// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor page's "言語サポート": the automatic-download switch and the catalogue's add-ons,
// each with the one action its state allows. Shows only the add-ons in use until expanded.
// Made afresh with the page, so the list opens collapsed and sizes are measured anew.

#include "services/lsp/LanguageAddonCatalog.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QMessageBox;
class QVBoxLayout;

namespace wexly {

class AppSettings;
class LanguageAddonStore;
class SettingsSection;

class LanguagesSettingsSection : public QWidget {
    Q_OBJECT
public:
    // The shared store unless one is given.
    explicit LanguagesSettingsSection(AppSettings& settings, LanguageAddonStore* store = nullptr,
                                      QWidget* parent = nullptr);
    ~LanguagesSettingsSection() override;

    // Installed, downloading or failed.
    static bool isActive(const LanguageAddonStore& store, const LanguageAddon& addon);
    // The row's second line: the failure, or the note of an add-on that is not automatic.
    static std::optional<QString> detail(const LanguageAddonStore& store, const LanguageAddon& addon);

    bool showsAll() const { return m_showsAll; }
    const QHash<QString, qint64>& sizes() const { return m_sizes; }
    // The consent alert while an add-on's download waits for it.
    QMessageBox* consentAlert() const { return m_alert; }
    SettingsSection* section() const { return m_section; }

private:
    void rebuild();
    QWidget* control(const LanguageAddon& addon);
    void download(const LanguageAddon& addon);
    void measure();

    AppSettings& m_settings;
    QPointer<LanguageAddonStore> m_store;
    QHash<QString, qint64> m_sizes;
    bool m_showsAll = false;
    QVBoxLayout* m_column = nullptr;
    SettingsSection* m_section = nullptr;
    QPointer<QMessageBox> m_alert;
    int m_measureRun = 0;
};

} // namespace wexly
