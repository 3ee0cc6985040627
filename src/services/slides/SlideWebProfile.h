// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every web page showing a slide runs in: an off-the-record profile that keeps nothing
// on disk, refuses every scheme but inline data and the app's own document scheme, runs no
// page script, downloads nothing and opens no window; and a page that goes nowhere but the
// one document it was given.

#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEnginePage>

class QWebEngineProfile;

namespace wexly {

class SlideDocumentServer;

struct SlideWebProfile {
    QWebEngineProfile* profile = nullptr;
    SlideDocumentServer* server = nullptr; // owned by the profile
};

SlideWebProfile makeSlideWebProfile(QObject* parent);

class SlidePage final : public QWebEnginePage {
public:
    // Refuses every permission the page asks for.
    SlidePage(QWebEngineProfile* profile, QObject* parent);
    // The one URL the page may load; anything else, and every later navigation away, is refused.
    QUrl allowed;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace wexly
