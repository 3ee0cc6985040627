// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A second thread that keeps exchanging an entry (a folder or a file) with a link to
// somewhere else, as an attacker racing a check and a write would.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace wexly::test {

class LinkSwap {
public:
    // Exchanges `path` with a link to `target` until destroyed; `path` is then as it was. Returns
    // once the first exchange is done, so that however the threads are scheduled the race runs.
    LinkSwap(const QString& path, const QString& target)
        : m_path(QFile::encodeName(path)), m_link(QFile::encodeName(path) + ".swap-link")
    {
        m_ready = ::symlink(QFile::encodeName(target).constData(), m_link.constData()) == 0;
        if (m_ready)
            resume();
    }
    ~LinkSwap()
    {
        pause();
        ::unlink(m_link.constData());
    }
    LinkSwap(const LinkSwap&) = delete;
    LinkSwap& operator=(const LinkSwap&) = delete;

    bool ready() const { return m_ready; }
    int swaps() const { return m_swaps; }

    // Stops exchanging and leaves `path` as it was at the start, until resume().
    void pause()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_swaps % 2 != 0 && exchange())
            ++m_swaps;
    }
    void resume()
    {
        if (!m_ready || m_thread.joinable())
            return;
        m_stop = false;
        const int before = m_swaps;
        m_thread = std::thread([this] { run(); });
        // A loaded machine may not run the new thread for a while; a path that cannot be
        // exchanged at all shows as no swaps.
        for (int i = 0; i < 10'000 && m_swaps == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    bool exchange()
    {
        return ::renameat2(AT_FDCWD, m_path.constData(), AT_FDCWD, m_link.constData(), RENAME_EXCHANGE) == 0;
    }
    void run()
    {
        while (!m_stop) {
            if (exchange())
                ++m_swaps;
        }
    }

    QByteArray m_path;
    QByteArray m_link;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};

} // namespace wexly::test
