// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/slides/SlideDocumentServer.h"

#include <QtCore/QBuffer>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>

namespace wexly {

void SlideDocumentServer::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(scheme).name() == scheme)
        return;
    QWebEngineUrlScheme entry(scheme);
    // One host, so that every document is of one site and the render process is kept from one
    // to the next (an opaque origin per document starts a process for each, ~80 ms).
    entry.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not LocalAccessAllowed: a document of this scheme reaches no file.
    entry.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(entry);
}

void SlideDocumentServer::serve(const QUrl& url, const QString& document)
{
    m_url = url;
    m_document = document.toUtf8();
}

void SlideDocumentServer::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestUrl() != m_url || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(m_document);
    body->open(QIODevice::ReadOnly);
    job->reply("text/html;charset=utf-8", body);
}

} // namespace wexly
