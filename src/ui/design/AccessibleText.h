// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A control's accessible name and description, set only when they change: every set tells the
// listening reader of a change, and a reader speaks a changed name again, so a view that names
// its controls on each refresh would be heard over and over.

#include <QtCore/QString>

class QAbstractButton;
class QWidget;

namespace wexly {

void setAccessibleNameIfChanged(QWidget* widget, const QString& name);
void setAccessibleDescriptionIfChanged(QWidget* widget, const QString& description);
// A button's shown text. A button named apart from its text keeps its name, so the text's
// change tells the reader nothing: a reader would hear the same name a second time.
void setButtonText(QAbstractButton* button, const QString& text);

} // namespace wexly
