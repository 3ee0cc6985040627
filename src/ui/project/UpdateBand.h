// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The notice a project window shows while a newer version is available or ready: the update
// action, the release notes and a close button that hides it for that version until quit.

#include "services/platform/AppUpdater.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

namespace wexly {

class NoticeBand;

class UpdateBand : public QWidget {
    Q_OBJECT
public:
    UpdateBand(AppUpdater::Pending pending, QUrl releaseNotes, QWidget* parent = nullptr);

    NoticeBand* band() const { return m_band; }
    // The update it was made for.
    const AppUpdater::Pending& pending() const { return m_pending; }
    // Whether a window shows the band for the shared updater's state.
    static bool isShown(const AppUpdater& updater);
    // Opens a page in the browser; replaceable for tests.
    static std::function<void(const QUrl&)>& openURL();

private:
    AppUpdater::Pending m_pending;
    NoticeBand* m_band;
};

} // namespace wexly
