// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A control's accessible name and description, set only when they change: every set tells the
// listening reader of a change, and a reader speaks a changed name again, so a view that names
// its controls on each refresh would be heard over and over.

#include <QtCore/QString>

class QWidget;

namespace wexly {

void setAccessibleNameIfChanged(QWidget* widget, const QString& name);
void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description);

} // namespace wexly
