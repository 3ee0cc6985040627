// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace wexly {

// Posted once the slot rectangles of a slide HTML are measured and stored; the object is
// that HTML text. Process-wide; may be posted from any thread.
class SlideSlotsSignal final : public QObject {
    Q_OBJECT
public:
    static const QString name; // "WexlySlideSlotsChanged"
    static SlideSlotsSignal& shared();

    void post(const QVariant& object) { emit slotsChanged(object); }

signals:
    void slotsChanged(const QVariant& object);
};

} // namespace wexly
