// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A project model on a real folder in a private temporary place, with its own preferences
// and local store. The model is made and driven in ProjectModelSupport.cpp and held by a
// ProjectHandle, so a test that reaches its areas includes the areas' headers, not the root's.
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardFile.h"
#include "domain/edit/EditTestSupport.h"
#include "models/settings/AppSettings.h"
#include "services/search/ProjectSearch.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/ProjectStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace wexly {
class BoardModel;
class EditorTabs;
class FileReferences;
class FileTreeModel;
class ProjectBoards;
class ProjectModel;
class ProjectSeams;
class SessionRecords;
class TerminalsModel;
class UnsavedBackups;
class WindowLayout;
} // namespace wexly

namespace wexly::project_test {

using namespace edit_test;
using C = BoardCommand;

// Owns a project model and answers its areas and services as the root does, passing as the
// root where a function takes one.
class ProjectHandle {
public:
    ProjectHandle(const Project& project, AppSettings& settings);
    ~ProjectHandle();
    ProjectHandle(const ProjectHandle&) = delete;
    ProjectHandle& operator=(const ProjectHandle&) = delete;

    operator ProjectModel&() const { return *m_model; }
    ProjectModel& root() const { return *m_model; }
    const Project& project() const { return m_project; }
    AppSettings& settings() const { return m_settings; }
    ProjectStore& store() const { return m_store; }
    TerminalsModel& terminals() const { return m_terminals; }
    FileTreeModel& fileTree() const { return m_fileTree; }
    FileReferences& references() const { return m_references; }
    UnsavedBackups& backups() const { return m_backups; }
    ProjectBoards& boards() const { return m_boards; }
    EditorTabs& tabs() const { return m_tabs; }
    WindowLayout& layout() const { return m_layout; }
    SessionRecords& sessionRecords() const { return m_sessionRecords; }
    ProjectSeams& seams() const { return m_seams; }

private:
    ProjectModel* m_model;
    const Project& m_project;
    AppSettings& m_settings;
    ProjectStore& m_store;
    TerminalsModel& m_terminals;
    FileTreeModel& m_fileTree;
    FileReferences& m_references;
    UnsavedBackups& m_backups;
    ProjectBoards& m_boards;
    EditorTabs& m_tabs;
    WindowLayout& m_layout;
    SessionRecords& m_sessionRecords;
    ProjectSeams& m_seams;
};

// Runs the store's queue and the main thread's queued calls until both are quiet.
void settle(ProjectModel& model);
// Replaces the matches and waits until the replace has ended (it runs in slices).
bool replaceAndWait(ProjectModel& model, const QList<ProjectSearch::Match>& matches);
// The board model the project shows.
BoardModel* shownBoard(const ProjectModel& model);

// Real time: processes events until `done` holds or `ms` passed.
inline bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    const qint64 until = Clock::system().monotonicMs() + ms;
    while (Clock::system().monotonicMs() < until) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    return done();
}

inline Board namedBoard(const QString& name, double createdAt, QList<BoardNode> nodes = {})
{
    Board b = board(std::move(nodes));
    b.id = QUuid::createUuid();
    b.name = name;
    b.createdAt = Date{createdAt};
    return b;
}

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        root = QDir(folder.path()).canonicalPath();
        project.rootURL = root;
        Preferences::setStandard(&preferences);
        ASSERT_TRUE(storeFolder.isValid());
        ProjectLocalStore::setRootOverride(storeFolder.path());
        settings = std::make_unique<AppSettings>(preferences);
    }
    void TearDown() override
    {
        models.clear();
        Preferences::setStandard(nullptr);
        ProjectLocalStore::setRootOverride(std::nullopt);
    }

    ProjectHandle& make();
    ProjectHandle& loaded();
    static void load(ProjectModel& model);
    // Writes a board file the way another program would: replaced whole, outside the
    // model's ordering of its own writes.
    void writeOutside(const Board& b) const
    {
        QDir().mkpath(project.boardsURL());
        const std::optional<QByteArray> text = boardFileText(b);
        ASSERT_TRUE(text);
        QSaveFile file(project.boardFileURL(b.id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*text);
        ASSERT_TRUE(file.commit());
    }
    void writeBytes(const QUuid& id, const QByteArray& bytes) const
    {
        QFile file(project.boardFileURL(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray fileBytes(const QUuid& id) const
    {
        QFile file(project.boardFileURL(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<Board> fileBoard(const QUuid& id) const
    {
        ProjectStore store(project);
        auto loaded = store.loadBoard(id);
        if (!loaded || !*loaded)
            return std::nullopt;
        return (*loaded)->board;
    }
    static QStringList names(const QList<Board>& boards)
    {
        QStringList out;
        for (const Board& b : boards)
            out.append(b.name);
        return out;
    }

    QTemporaryDir folder;
    QTemporaryDir storeFolder; // removed with the test, unlike a fresh override
    QString root;
    Project project;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::vector<std::unique_ptr<ProjectHandle>> models;
};

} // namespace wexly::project_test
