// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The app's own scheme for slide documents: it serves the one current document and nothing
// else, so a slide can reach neither disk nor other documents through it. Large documents
// need it: a page given its text directly refuses more than 2 MB.

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

namespace wexly {

class SlideDocumentServer final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* scheme = "wexly-slide";
    // Before the application object exists.
    static void registerScheme();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void serve(const QUrl& url, const QString& document);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QUrl m_url;
    QByteArray m_document;
};

} // namespace wexly
