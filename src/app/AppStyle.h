// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtWidgets/QProxyStyle>

namespace wexly {

// The platform's style, but the extension buttons of menu and tool bars take their arrow
// when it is first drawn: the style reads that picture from a file, and finding its format
// loads every image plugin, which the first menu bar paid for before the first frame.
class AppStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace wexly
