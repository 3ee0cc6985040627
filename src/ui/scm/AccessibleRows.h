// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>

namespace wexly {

// A list whose rows are painted, not widgets: it tells assistive technology how many rows it
// has, what each is called and where it stands, and each row becomes an item of the list's
// accessible tree.
class AccessibleRows {
public:
    virtual ~AccessibleRows() = default;
    virtual int accessibleRowCount() const = 0;
    virtual QString accessibleRowText(int index) const = 0;
    // In the list widget's coordinates.
    virtual QRect accessibleRowRect(int index) const = 0;

    // Makes the accessible tree of every such list (once per process).
    static void install();
};

} // namespace wexly
