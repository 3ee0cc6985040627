// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real repositories for the git tests: a private HOME with a fixed identity, the fixture
// script's repositories, plain git to check what an operation left, and a wait for replies.

#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <cstdlib>
#include <functional>
#include <type_traits>
#include <optional>

namespace wexly::gittest {

// The answer of one asynchronous call, waiting at most 30 s through the event loop.
template <typename T>
T await(const std::function<void(std::function<void(T)>)>& start)
{
    std::optional<T> out;
    QEventLoop loop;
    start([&](T value) {
        out = std::move(value);
        loop.quit();
    });
    if (!out) {
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!out) {
        ADD_FAILURE() << "no reply within 30 s";
        if constexpr (std::is_default_constructible_v<T>)
            return T{};
        else
            std::abort();
    }
    return std::move(*out);
}

// A HOME, XDG folders and a git identity of its own for the scope of a test.
class GitHome {
public:
    GitHome()
    {
        const QString home = m_dir.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        QDir().mkpath(home + QStringLiteral("/.local/share"));
        QDir().mkpath(home + QStringLiteral("/.config"));
        set("HOME", home);
        set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        set("GIT_CONFIG_NOSYSTEM", QStringLiteral("1"));
        set("GIT_AUTHOR_NAME", QStringLiteral("Tester"));
        set("GIT_AUTHOR_EMAIL", QStringLiteral("tester@example.com"));
        set("GIT_COMMITTER_NAME", QStringLiteral("Tester"));
        set("GIT_COMMITTER_EMAIL", QStringLiteral("tester@example.com"));
        QFile config(home + QStringLiteral("/.gitconfig"));
        if (config.open(QIODevice::WriteOnly))
            config.write("[init]\n\tdefaultBranch = main\n[protocol \"file\"]\n\tallow = always\n");
    }
    ~GitHome()
    {
        // Names that are no UTF-8 defeat QDir's removal: rm takes them as bytes.
        QProcess::execute(QStringLiteral("/bin/rm"), {QStringLiteral("-rf"), QStringLiteral("--"), m_dir.path() + QStringLiteral("/repos")});
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it->has_value())
                qputenv(it.key().constData(), **it);
            else
                qunsetenv(it.key().constData());
        }
    }
    QString path() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // The fixture script's repositories in a fresh folder; their parent.
    QString repositories()
    {
        const QString top = m_dir.path() + QStringLiteral("/repos");
        QProcess script;
        script.start(QStringLiteral("/bin/sh"), {build::testData("/fixtures/git/make-repositories.sh"), top});
        script.waitForFinished(60000);
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        return top;
    }
    void set(const char* name, const QString& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toUtf8());
    }

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

inline QString gitPath() { return QStandardPaths::findExecutable(QStringLiteral("git")); }

// Plain git in `dir`: its standard output, with input when given.
inline QByteArray git(const QString& dir, const QStringList& arguments, const QByteArray& input = {},
                      int* status = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(gitPath(), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (status)
        *status = process.exitCode();
    return process.readAllStandardOutput();
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "git" that logs each run's arguments to `folder`/runs.txt and then runs the real one.
inline QString loggingGit(const QString& folder)
{
    const QString path = folder + QStringLiteral("/bin/git");
    QDir().mkpath(folder + QStringLiteral("/bin"));
    write(path, "#!/bin/sh\necho \"$*\" >> \"" + folder.toUtf8() + "/runs.txt\"\nexec " + gitPath().toUtf8() + " \"$@\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace wexly::gittest
