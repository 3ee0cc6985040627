// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board model on a real project folder, with a second folder outside it, and the picture
// and PDF fixtures.

#include "BoardModelTestSupport.h"
#include "support/BuildPaths.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace wexly::model_test {

inline QString picture(const char* name)
{
    return wexly::build::testData("/fixtures/pictures/") + QString::fromUtf8(name);
}

inline QString pdf(const char* name) { return wexly::build::testData("/fixtures/pdf/") + QString::fromUtf8(name); }

// The model is declared after the folders, so it is destroyed before QTemporaryDir removes them
// from disk.
struct TempProject {
    QTemporaryDir rootDir;
    QTemporaryDir outsideDir;
    std::unique_ptr<BoardModel> model;

    explicit TempProject(Board b = board(), QStringList excluded = {})
    {
        model = std::make_unique<BoardModel>(std::move(b), person, root(), std::move(excluded));
    }

    // Canonical, so that symbolic links in the temporary path are resolved and paths built here
    // share one prefix.
    QString root() const { return QDir(rootDir.path()).canonicalPath(); }
    QString outside() const { return QDir(outsideDir.path()).canonicalPath(); }
    QString inRoot(const QString& relative) const { return root() + u'/' + relative; }
    QString inOutside(const QString& relative) const { return outside() + u'/' + relative; }

    // Writes a file (and its folders); its path.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. An
        // existing file is truncated.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    static QString copy(const QString& from, const QString& to)
    {
        QDir().mkpath(QFileInfo(to).path());
        // QFile::copy does not overwrite, so a target that already exists fails the test.
        EXPECT_TRUE(QFile::copy(from, to)) << to.toStdString();
        return to;
    }

    // Every file below the asset folder, relative to the root, sorted.
    QStringList assets() const
    {
        QStringList out;
        // Hidden files are listed too, so leftovers with a dot name show up. A folder that does
        // not exist gives an empty list.
        QDirIterator it(inRoot(QStringLiteral(".tessary/assets")), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next().mid(root().size() + 1));
        // The iterator promises no order; sorting lets tests compare whole lists.
        out.sort();
        return out;
    }

    // Null on an empty board. The pointer goes into the board's own list, so read it before
    // changing the board again.
    const BoardNode* last() const { return model->board().nodes.isEmpty() ? nullptr : &model->board().nodes.last(); }
    QStringList summaries() const { return model_test::summaries(model->activities()); }
};

} // namespace wexly::model_test
