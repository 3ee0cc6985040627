// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/SlideWebProfile.h"

#include "services/slides/SlideDocumentServer.h"

#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>

namespace wexly {

namespace {

// Only what a slide document may hold inline, and the document itself.
class OfflineInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Compares the whole scheme, so http, https and file requests are blocked alike and an image
    // linked from the network stays empty. A new scheme the slides should load from has to be
    // added here as well as served.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        const bool allowed = scheme == u"data" || scheme == u"blob" || scheme == u"about" ||
                             scheme == QLatin1String(SlideDocumentServer::scheme);
        if (!allowed)
            info.block(true);
    }
};

} // namespace

// The interceptor and the document server are children of the profile, so the returned pointers
// live exactly as long as it does. Pages made on the profile have to be destroyed before it.
SlideWebProfile makeSlideWebProfile(QObject* parent)
{
    // No storage name: the profile is off the record and keeps nothing on disk.
    auto* profile = new QWebEngineProfile(parent);
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->setUrlRequestInterceptor(new OfflineInterceptor(profile));
    auto* server = new SlideDocumentServer(profile);
    profile->installUrlSchemeHandler(SlideDocumentServer::scheme, server);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    QWebEngineSettings* settings = profile->settings();
    // This stops scripts in the page's main world. The renderer's own scripts still run, because
    // they are started in ApplicationWorld, which this setting does not cover.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // A prefetch looks up host names found in links without making a request the interceptor could
    // block.
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // A load that fails is reported through loadFinished(false) and puts no error page of the
    // engine in the slide's place.
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    return {profile, server};
}

SlidePage::SlidePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // Each request is answered at once, so the page is not left waiting for a prompt that nobody
    // would see.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

// The URL has to match in full, so allowed must be set before load() is called, or the page's own
// document is refused. Frames inside the slide are refused whatever their URL.
bool SlidePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return isMainFrame && url == allowed;
}

} // namespace wexly
