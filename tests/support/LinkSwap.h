// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A second thread that keeps exchanging an entry (a folder or a file) with a link to
// somewhere else, as an attacker racing a check and a write would.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace wexly::test {

class LinkSwap {
public:
    // Exchanges `path` with a link to `target` until destroyed; `path` is then as it was.
    LinkSwap(const QString& path, const QString& target)
        : m_path(QFile::encodeName(path)), m_link(QFile::encodeName(path) + ".swap-link")
    {
        m_ready = ::symlink(QFile::encodeName(target).constData(), m_link.constData()) == 0;
        if (m_ready)
            m_thread = std::thread([this] { run(); });
    }
    ~LinkSwap()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_swaps % 2 != 0)
            exchange();
        ::unlink(m_link.constData());
    }
    LinkSwap(const LinkSwap&) = delete;
    LinkSwap& operator=(const LinkSwap&) = delete;

    bool ready() const { return m_ready; }
    int swaps() const { return m_swaps; }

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
