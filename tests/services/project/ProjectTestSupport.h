// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A temporary folder with real files, links and FIFOs for the project services tests.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>

// Texts in failure messages as text, not as arrays of code units.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace wexly::test {

class TempTree {
public:
    TempTree() { EXPECT_TRUE(m_dir.isValid()); }
    // The real path, so that resolved paths compare equal.
    QString root() const { return QFileInfo(m_dir.path()).canonicalFilePath(); }
    QString path(const QString& relative) const { return relative.isEmpty() ? root() : root() + u'/' + relative; }

    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void mkdir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    // `target` as written into the link (relative or absolute).
    void link(const QString& relative, const QString& target) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()), 0);
    }
    void fifo(const QString& relative) const
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(relative)).constData(), 0600), 0);
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path(relative)).constData(), &info) == 0;
    }
    static int mode(const QString& absolute)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(absolute).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace wexly::test
