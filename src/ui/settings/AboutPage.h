// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The about page: the application's name, version and build, and the licences of what it
// contains, one section per kind of component.

#include "ui/settings/LicenseEntry.h"

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace wexly {

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

    const QList<LicenseEntry>& licenses() const { return m_licenses; }
    QLabel* versionLabel() const { return m_version; }
    // "バージョン 1.2（34）" in the interface language.
    static QString versionText(const QString& version, const QString& build);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadLicenses();

    QList<LicenseEntry> m_licenses;
    QLabel* m_version;
    QVBoxLayout* m_sections;
};

// One licence: its name, version and licence name, opening onto the licence text and the
// component's address.
class LicenseRow : public QWidget {
    Q_OBJECT
public:
    explicit LicenseRow(const LicenseEntry& entry, QWidget* parent = nullptr);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QWidget* header() const { return m_header; }
    // The text and the link, made when the row is first opened.
    QWidget* details() const { return m_details; }
    // The link to the component's address; none unless it is http or https.
    QWidget* link() const { return m_link; }

private:
    void makeDetails();

    LicenseEntry m_entry;
    QWidget* m_header;
    QWidget* m_details = nullptr;
    QWidget* m_link = nullptr;
};

} // namespace wexly
