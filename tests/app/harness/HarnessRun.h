// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A loaded project with its own trace log (under a private runtime folder) and a fake host,
// for tests that run script steps.
#include "app/harness/FakeHarnessHost.h"
#include "models/project/ProjectModelSupport.h"

#include "app/harness/DebugSnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

namespace wexly::harness_test {

using namespace wexly::project_test;

// Gives script tests a project on disk, a fake host and a runtime folder of their own, then lets
// them read the trace log as bare lines. A test writes and loads its board with loadedWith, runs
// steps through run or script, and compares logLines(logPath()). A log that does not exist reads
// as no bytes and so as no lines.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The trace log's lines without their time of day.
inline QStringList logLines(const QString& path)
{
    QStringList lines;
    // The first nine characters of an entry are its time and the space after it; the empty part
    // behind the last line break is skipped.
    for (const QString& line : QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts))
        lines.append(line.mid(9));
    return lines;
}

class HarnessRun : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        runtime = folder.path() + "/run";
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // A scripted run happens once until this flag is cleared, so each test starts with it
        // cleared.
        DebugSnapshot::resetScriptedRanForTesting();
    }
    void TearDown() override
    {
        // Pending steps stop before the fixture is torn down, so none of them runs on afterwards.
        DebugSnapshot::stopTasksForTesting();
        TraceLog::setTracedForTesting({});
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
        DebugSnapshot::resetScriptedRanForTesting();
        ProjectFixture::TearDown();
    }
    QString projectName() const { return QFileInfo(root).fileName(); }
    ProjectHandle& loadedWith(QList<BoardNode> nodes)
    {
        writeOutside(namedBoard("B", 1, std::move(nodes)));
        return loaded();
    }
    void run(ProjectHandle& model, const QStringList& options)
    {
        DebugSnapshot::runScriptedActions(model, host, QStringList{"wexly", "--project", root} + options);
    }
    void script(ProjectHandle& model, const QString& text) { DebugSnapshot::runScript(model, host, text); }
    QString logPath() const { return runtime + "/tsry-dev.log"; }

    FakeHarnessHost host;
    QString runtime;
    QByteArray previousRuntime;
};

} // namespace wexly::harness_test
