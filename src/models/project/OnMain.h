// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work handed back to the main thread by the project's background tasks.
#include <QtCore/QCoreApplication>

#include <utility>

namespace wexly {

// Runs `work` on the main thread's event loop after what is queued there; callers capture the
// model it touches as a QPointer.
template <typename F>
void onMain(F work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

} // namespace wexly
