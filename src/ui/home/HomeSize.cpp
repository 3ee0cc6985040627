// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/home/HomeSize.h"

#include "domain/core/NumberText.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cmath>

namespace wexly::HomeSize {

// Takes a window size from the command line and applies it to a window found by its title. The
// flag's value is looked up and parsed at once, while the search for the window and the resize
// wait in a queued call. A missing or unreadable size ends the work before anything is queued.
std::optional<QSize> parse(const QString& value)
{
    QList<double> numbers;
    for (const QString& piece : value.split(u'x', Qt::SkipEmptyParts)) {
        if (const auto number = doubleFromText(piece))
            numbers.append(*number);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    for (const double number : numbers) {
        // Checked before rounding, so the results fit an int.
        if (!std::isfinite(number) || number < 0 || number > QWIDGETSIZE_MAX)
            return std::nullopt;
    }
    return QSize(int(std::lround(numbers[0])), int(std::lround(numbers[1])));
}

std::optional<QSize> requested(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--home-size"));
    // Only the first flag counts, and as the last argument it has no value.
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return parse(arguments[at + 1]);
}

QWidget* windowTitled(const QString& title)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->windowTitle() == title)
            return widget;
    }
    return nullptr;
}

void applyLater(const QStringList& arguments, const QString& title)
{
    // Read now; the queued call keeps copies of the size and title, as the references may be gone
    // when it runs.
    const std::optional<QSize> size = requested(arguments);
    if (!size)
        return;
    // The window is in the application's list only once the pass that shows it is over.
    QMetaObject::invokeMethod(
        qApp,
        [size = *size, title] {
            if (QWidget* window = windowTitled(title))
                window->resize(size);
        },
        Qt::QueuedConnection);
}

} // namespace wexly::HomeSize
