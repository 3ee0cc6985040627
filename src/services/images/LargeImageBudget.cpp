// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/images/LargeImageBudget.h"

#include <utility>

namespace wexly {

// Tracks large pictures in a list ordered by use, with m_total kept equal to the sum of the bytes
// listed. Adding or using a picture puts it at the back, and trimming evicts from the front.
// Additions, a change of presenting mode and pressure signals all end in trim(), which differs
// only in the bound it is given.
LargeImageBudget::LargeImageBudget(MemoryPressure& source) : m_source(source)
{
    connect(&source, &MemoryPressure::pressure, this, &LargeImageBudget::onPressure);
}

LargeImageBudget& LargeImageBudget::shared()
{
    static LargeImageBudget* budget = new LargeImageBudget(MemoryPressure::shared());
    return *budget;
}

qsizetype LargeImageBudget::indexOf(const QVariant& key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Equal types first: QVariant would also call numbers of two types equal.
        if (m_items[i].key.metaType() == key.metaType() && m_items[i].key == key)
            return i;
    }
    return -1;
}

void LargeImageBudget::add(const QVariant& key, qint64 bytes, std::function<void()> evict)
{
    if (bytes < trackingThreshold)
        return;
    // The old entry goes first so its bytes are not counted twice: replacing 10 MiB with 20 MiB
    // raises the total by 10.
    forget(key);
    m_items.append(Item{key, bytes, std::move(evict)});
    m_total += bytes;
    trim();
}

void LargeImageBudget::use(const QVariant& key)
{
    const qsizetype at = indexOf(key);
    if (at >= 0 && at != m_items.size() - 1)
        m_items.move(at, m_items.size() - 1);
}

void LargeImageBudget::drop(const QVariant& key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return;
    // The entry and its bytes are gone before the action runs, so an action that calls forget()
    // for this key finds nothing.
    Item item = m_items.takeAt(at);
    m_total -= item.bytes;
    if (item.evict)
        item.evict();
}

void LargeImageBudget::forget(const QVariant& key)
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        return;
    m_total -= m_items.takeAt(at).bytes;
}

void LargeImageBudget::setPresenting(bool presenting)
{
    if (presenting == m_presenting)
        return;
    m_presenting = presenting;
    trim();
}

qint64 LargeImageBudget::presentingLimit(qint64 physicalMemory)
{
    if (physicalMemory < (qint64(2) << 30))
        return normalLimit;
    if (physicalMemory >= (qint64(8) << 30))
        return qint64(1) << 30;
    // Meets both fixed values at the ends: 2 GiB gives 256 MiB, 4 GiB gives 512 MiB.
    return physicalMemory / 8;
}

qint64 LargeImageBudget::limit() const
{
    return m_presenting ? presentingLimit(m_source.physicalMemory()) : normalLimit;
}

void LargeImageBudget::trim(std::optional<qint64> target)
{
    const qint64 bound = target.value_or(limit());
    // The last picture stays even when it alone exceeds the bound, as a 300 MiB one does under the
    // normal limit.
    while (m_total > bound && m_items.size() >= 2) {
        Item item = m_items.takeFirst();
        m_total -= item.bytes;
        // The action may call back into the budget; the item has left the list already.
        if (item.evict)
            item.evict();
    }
}

QList<QVariant> LargeImageBudget::keys() const
{
    QList<QVariant> result;
    for (const Item& item : m_items)
        result.append(item.key);
    return result;
}

void LargeImageBudget::onPressure(MemoryPressure::Level level)
{
    // A bound of zero leaves just the most recently used picture.
    if (level == MemoryPressure::Level::critical)
        trim(0);
    else if (level == MemoryPressure::Level::warning)
        trim(m_total / 2);
}

} // namespace wexly
