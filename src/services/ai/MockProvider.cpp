// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/ai/MockProvider.h"

#include <QtCore/QMutexLocker>

namespace wexly {

// Each call takes the next index under the shared lock and plays the script at that position, or
// an empty list past the end, through scriptedStream.
MockProvider::MockProvider(QList<QList<ModelEvent>> scripts, QString name)
    : m_name(std::move(name)), m_scripts(std::move(scripts))
{
}

std::unique_ptr<ModelStream> MockProvider::stream(const ModelRequest&)
{
    qsizetype index;
    {
        const QMutexLocker locker(&m_counter->lock);
        // The first call gets index 0 and leaves the count at 1.
        index = m_counter->value++;
    }
    return scriptedStream(index < m_scripts.size() ? m_scripts[index] : QList<ModelEvent>());
}

qsizetype MockProvider::calls() const
{
    const QMutexLocker locker(&m_counter->lock);
    return m_counter->value;
}

} // namespace wexly
