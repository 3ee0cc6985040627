// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Render switches turned off from the command line for diagnosis: "--off glass,nodes".
// Known names: "glass" (panels draw solid), "nodes", "edges", "overlay", "grid", "sharp",
// "thumbs" (canvas layers and modes), "modes" (the aids of diagram frames), "pdfTiers" (PDF
// pages at one decoding tier).

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly::PerfFlags {

// The switches of this process, read once from its arguments.
const QSet<QString>& off();

// The switches named by an argument list, the program's path first: the value after the
// first "--off", split at "," with empty pieces dropped, taken as they are.
QSet<QString> parse(const QStringList& arguments);

} // namespace wexly::PerfFlags
