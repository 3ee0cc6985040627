// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/SessionRecords.h"

#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Clock.h"
#include "services/project/ProjectLocalStore.h"
#include "services/project/SafeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace wexly {

SessionRecords::SessionRecords(const ProjectServices& services, QObject* parent)
    : QObject(parent),
      m_localStore(services.localStore),
      m_alwaysAllowed(m_localStore.loadAlwaysAllowed()),
      m_model(std::make_unique<SessionsModel>())
{
    // Every run's policy: the permission mode of the settings and what this project always
    // allows; nothing is entrusted here (the sessions model adds a starter's frame).
    AppSettings* settings = &services.settings;
    const QPointer<SessionRecords> self(this);
    m_model->setBasePolicy([self, settings] {
        if (!self)
            return PermissionPolicy::never();
        PermissionPolicy policy;
        policy.mode = settings->permissionMode();
        for (PermissionCategory category : std::as_const(self->m_alwaysAllowed))
            policy.alwaysAllowed.insert(category);
        return policy;
    });
    m_model->setOnAlwaysAllow([self](PermissionCategory category) {
        if (self)
            self->setAlwaysAllowed(category, true);
    });
}

SessionRecords::~SessionRecords() = default;

// ---- AI sessions

void SessionRecords::restoreSessions()
{
    if (m_sessionsWired)
        return;
    std::optional<QString> aside;
    const std::optional<SessionsFile> file = m_localStore.loadSessions(&aside);
    if (file)
        m_model->restore(*file);
    // What did not read is kept whole aside; the panel says where.
    if (aside)
        m_model->setNotice(file ? UIText::l(QStringLiteral("読めないセッションや発言があったので、元の記録を取っておきました: %@"), {*aside})
                                : UIText::l(QStringLiteral("セッションの記録が読めなかったので、取っておきました: %@"), {*aside}));
    m_sessionsWired = true;
    const QPointer<SessionRecords> self(this);
    m_model->setOnChange([self] {
        if (self)
            self->scheduleSessionsSave();
    });
}

void SessionRecords::removeSavedSessions()
{
    m_model->removeAll();
    m_sessionsSaveTimer.reset();
    m_localStore.removeSessions();
}

void SessionRecords::scheduleSessionsSave()
{
    const QPointer<SessionRecords> self(this);
    m_sessionsSaveTimer = Clock::shared().startSingleShot(sessionsSaveDelayMs, [self] {
        if (!self)
            return;
        const SessionsFile snapshot = self->m_model->snapshot();
        const ProjectLocalStore local = self->m_localStore;
        const quint64 ticket = SafeFile::takeTicket();
        const qint64 bound = self->m_sessionsBound;
        BlockingWork::start([self, local, snapshot, ticket, bound] {
            const std::optional<qsizetype> leftOut = local.saveSessions(snapshot, ticket, bound);
            if (leftOut == qsizetype(0))
                return;
            const qsizetype count = snapshot.sessions.size();
            // The records live on the main thread; the pointer is only read there.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, leftOut, count] {
                if (self)
                    self->sessionsSaved(leftOut, count);
            }, Qt::QueuedConnection);
        });
    });
}

void SessionRecords::saveSessionsNow()
{
    m_sessionsSaveTimer.reset();
    if (m_sessionsWired) {
        const SessionsFile snapshot = m_model->snapshot();
        sessionsSaved(m_localStore.saveSessions(snapshot, SafeFile::takeTicket(), m_sessionsBound), snapshot.sessions.size());
    }
}

void SessionRecords::sessionsSaved(std::optional<qsizetype> leftOut, qsizetype sessions)
{
    if (leftOut == qsizetype(0) || sessions == 0)
        return;
    // Past the reader's bound a whole file would read as nothing at the next start.
    m_model->setNotice(leftOut ? UIText::l(QStringLiteral("記録が大きくなりすぎたので、大きいセッション %@ 件を保存しませんでした"),
                                           {QString::number(*leftOut)})
                               : UIText::l(QStringLiteral("記録が大きくなりすぎたので、セッションを保存できませんでした")));
}

// ---- always allowed

void SessionRecords::setAlwaysAllowed(PermissionCategory category, bool allowed)
{
    QList<PermissionCategory> list = m_alwaysAllowed;
    list.removeAll(category);
    if (allowed)
        list.append(category);
    if (list != m_alwaysAllowed) {
        m_alwaysAllowed = list;
        emit alwaysAllowedChanged();
    }
    // Silently losing the write would bring a switched-off permission back at the next start.
    if (!m_localStore.saveAlwaysAllowed(list))
        emit notice(UIText::l(QStringLiteral("常に許可する操作を保存できませんでした。次に開いたときは元に戻ります")));
}

} // namespace wexly
