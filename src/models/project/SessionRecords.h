// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the project keeps for its agents in the per-user local store: the AI sessions, held by
// the sessions model and saved from its snapshot, and the categories of operations the person
// always allows. Main thread only.
#include "domain/project/LocalRecords.h"
#include "models/project/ProjectServices.h"
#include "models/sessions/SessionsModel.h"
#include "services/project/ProjectLocalStore.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace wexly {

class Timer;

class SessionRecords final : public QObject {
    Q_OBJECT
public:
    // Reads the always-allowed categories at once.
    explicit SessionRecords(const ProjectServices& services, QObject* parent = nullptr);
    ~SessionRecords() override;

    // ---- AI sessions
    // The project's sessions model, made with the records and kept for their whole life.
    SessionsModel& sessions() const { return *m_model; }
    // Reads "sessions.json" once at load into the model, and from then on saves every change
    // the model reports.
    void restoreSessions();
    bool sessionsWired() const { return m_sessionsWired; }
    SessionsFile sessionsSnapshot() const { return m_model->snapshot(); }
    // Saved 1.0 s after the last change of a burst, encoded and written off the main thread.
    static constexpr int sessionsSaveDelayMs = 1000;
    // Clears every session, drops the waiting save and deletes the sessions file.
    void removeSavedSessions();
    // For the quit: drops the waiting save and writes the sessions at once, once wired.
    void saveSessionsNow();
    // The most a save writes (the reader's bound); sessions past it are left out with a notice.
    // Tests lower it rather than build a quarter of a gigabyte.
    void setSessionsBound(qint64 bytes) { m_sessionsBound = bytes; }

    // ---- always allowed (observed)
    const QList<PermissionCategory>& alwaysAllowed() const { return m_alwaysAllowed; }
    // Moves the category to the end of the list or drops it, and writes the list at once. A
    // failed write keeps the change in memory and tells the person it was not saved.
    void setAlwaysAllowed(PermissionCategory category, bool allowed);

signals:
    void alwaysAllowedChanged();
    // A message for the person about these records; the boards show it on the current board.
    void notice(const QString& text);

private:
    void scheduleSessionsSave();
    // Tells the person, on the main thread, what a save left out.
    void sessionsSaved(std::optional<qsizetype> leftOut, qsizetype sessions);

    ProjectLocalStore& m_localStore;
    QList<PermissionCategory> m_alwaysAllowed;
    std::unique_ptr<SessionsModel> m_model;
    bool m_sessionsWired = false;
    qint64 m_sessionsBound = ProjectLocalStore::maximumSessionsBytes;
    std::unique_ptr<Timer> m_sessionsSaveTimer;
};

} // namespace wexly
