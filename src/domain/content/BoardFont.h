// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The font family of board text, and the platform fonts it stands for.
//
// Fonts here are sized in points where one point is one board unit at zoom 1; text is
// measured at 72 points to the inch (TextMeasurer), so a view drawing on another device must
// scale its painter so that a point is one board unit.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <optional>

namespace wexly {

enum class BoardFont { sans, serif, rounded, mono, hand };

QString toString(BoardFont font);
bool fromString(QStringView text, BoardFont& out);
// Exact, case-sensitive match of a stored name.
std::optional<BoardFont> boardFontFromString(QStringView text);
// Every case in menu order.
const QList<BoardFont>& allBoardFonts();

// The menu label ("ゴシック" ...), a localisation key.
QString label(BoardFont font);
// The families tried for the case, as boards name them; empty for the system fonts.
QStringList families(BoardFont font);

// The font of a family at a size, platform weight and slant; never fails. A missing family
// falls back to the system font, and a family without an italic face is slanted.
QFont nsFont(BoardFont font, double size, QFont::Weight weight, bool italic);
// The family a font belongs to.
BoardFont boardFontOf(const QFont& font);

// A size that fonts can take: Qt turns point sizes into whole pixels, so sizes that are not
// finite or lie far past any board text are brought into range (1 for none).
double fontPointSize(double size);

// The system fonts of a size and weight.
QFont systemFont(double size, QFont::Weight weight);
QFont monospacedSystemFont(double size, QFont::Weight weight);

// The installed family that a family name stands for: the names boards carry for the
// macOS families map to the fonts we install; nothing when no such family is installed.
std::optional<QString> installedFamily(const QString& name);

} // namespace wexly
