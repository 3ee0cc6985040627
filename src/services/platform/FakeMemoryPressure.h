// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/platform/MemoryPressure.h"

namespace wexly {

// A memory source for tests: the memory size it is given, and events sent by hand.
class FakeMemoryPressure final : public MemoryPressure {
    Q_OBJECT
public:
    explicit FakeMemoryPressure(qint64 physicalMemory = qint64(16) << 30) : m_physical(physicalMemory) {}

    qint64 physicalMemory() const override { return m_physical; }
    void setPhysicalMemory(qint64 bytes) { m_physical = bytes; }
    void send(Level level) { emit pressure(level); }

private:
    qint64 m_physical;
};

} // namespace wexly
