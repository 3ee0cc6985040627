// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text a web view showing a slide is given: the document a fragment is rendered,
// measured, printed and edited in, with its stylesheet, and the scripts that change one
// element or start and end editing the text in place. Pure text; values reach the scripts
// only as JSON literals.

#include "domain/core/Geometry.h"
#include "domain/slides/DeckStyle.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace wexly::SlideWebDocument {

using ElementPath = QList<qint64>;

// 960 wide, the height following the slide's aspect; 960 × 540 for no width.
Size designSize(Size slide);
QString html(const QString& content, Size size, DeckStyle style);
QString baseCSS(Size size, DeckStyle style);
// Scripts, event handler attributes, embedding elements and script URLs removed.
QString sanitize(const QString& fragment);

// A number as the scripts are given it: the shortest text reading back to the same double,
// integral values with ".0"; "0.0" for what is not finite.
QString number(double value);
// The JSON array of a path: "[0,2,1]".
QString json(const ElementPath& path);

// Each evaluates to the JSON text {"html": the slide's fragment after the change, "path":
// the element's new path, or [] when it is gone}, or to null for a path naming no element.
QString moveElementScript(const ElementPath& path, const std::optional<ElementPath>& before);
QString placeElementScript(const ElementPath& path, Point at, std::optional<double> width);
QString resizeElementScript(const ElementPath& path, double width);
QString deleteElementScript(const ElementPath& path);

// Makes the slide editable with the caret at a slide point; true.
QString beginEditingScript(Point at);
// Ends editing: the cleaned fragment, or null when the text did not change.
const QString& endEditingScript();
// The edited fragment as it stands, cleaned as at the end, leaving the editing on: null while
// nothing changed.
const QString& readingScript();

} // namespace wexly::SlideWebDocument
