// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;

namespace wexly {

class LanguageAddonStore;
class LanguageServers;

// The last item of the editor's breadcrumb row: the active document's errors and warnings,
// its language server's state, or the download of the add-on its language needs. Passive:
// no menu, no click; it explains itself in tooltips (plain text).
class LanguageStatus : public QWidget {
    Q_OBJECT
public:
    // What the chip shows, decided afresh on every redraw.
    struct Look {
        enum class Dot { none, text3, waiting, running };
        bool visible = false;
        bool spinner = false; // the download line
        int errors = 0;
        int warnings = 0;
        Dot dot = Dot::none;
        QString text;
        QString tooltip;
        friend bool operator==(const Look&, const Look&) = default;
    };
    static Look look(const QString& path, const LanguageServers& servers, const LanguageAddonStore& store);

    LanguageStatus(LanguageServers& servers, LanguageAddonStore& store, QWidget* parent = nullptr);

    // The file of the active tab; none hides the chip.
    void setPath(const std::optional<QString>& path);
    const Look& currentLook() const { return m_look; }

private:
    void refresh();

    QPointer<LanguageServers> m_servers;
    QPointer<LanguageAddonStore> m_store;
    std::optional<QString> m_path;
    Look m_look;
    QHBoxLayout* m_row = nullptr;
};

} // namespace wexly
