// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace wexly {

class Clock;
class Timer;

// Reports changed paths below one folder, on the thread that made it (the main thread).
// Every folder of the tree is watched except names of FileTree::hidden, other than ".git"
// and ".tessary"; a new folder is watched and then scanned, so files made in it before the
// watch are reported too. The first change after a quiet time is delivered at once, later
// ones gathered for 0.25 s. An overflow reports every watched folder. Nothing after stop().
class FileWatcher {
public:
    static constexpr int latencyMs = 250;

    FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange);
    FileWatcher(const QString& path, std::function<void(const QStringList&)> onChange, Clock& clock);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    void stop();
    bool isWatching() const { return m_fd >= 0; }
    int watchedFolderCount() const { return int(m_folders.size()); }

private:
    void watchTree(const QString& folder, bool reportContents);
    void readEvents();
    void report(const QString& path);
    void deliver();
    void flushWindow();

    std::function<void(const QStringList&)> m_onChange;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<Timer> m_window;
    QHash<int, QString> m_folders; // watch descriptor → folder path
    QHash<QString, int> m_watches;
    QStringList m_pending;
    QSet<QString> m_pendingSet;
};

} // namespace wexly
