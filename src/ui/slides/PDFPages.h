// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pages taken from PDF documents and joined into one document, kept as they were drawn (text
// stays text). Only documents with a classic cross-reference table are read: what the web
// engine and the app's own PDF writer make; others are rewritten in that form first
// (PDFNormalize).

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSizeF>

#include <memory>
#include <optional>

namespace wexly::PDFPages {

struct Taken;
struct Placed;

// One page of a document and everything it draws with.
class Page {
public:
    // The box the page is shown in (its crop box, else its media box), in points.
    QSizeF size() const;

private:
    friend std::optional<Page> take(const QByteArray&, int);
    friend std::optional<QByteArray> join(const QList<Placed>&);
    std::shared_ptr<const Taken> m_taken;
};

// The page numbered from 1, or nothing when the document cannot be read or has no such page.
std::optional<Page> take(const QByteArray& pdf, int number);

enum class Fit {
    stretch, // scaled in each direction to fill the box
    centre,  // scaled uniformly to fit inside the box, centred on white
};

struct Placed {
    Page page;
    QSizeF box; // the new page's size in points
    Fit fit = Fit::stretch;
};

// One document of the pages in order; nothing for no pages.
std::optional<QByteArray> join(const QList<Placed>& pages);

} // namespace wexly::PDFPages
