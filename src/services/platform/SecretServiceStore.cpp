// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/SecretServiceStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QObject>
#include <QtCore/QThread>
#include <QtCore/QWaitCondition>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusVariant>

#include <qt6keychain/keychain.h>

#include <memory>

namespace wexly {

namespace {

// One thread runs every job: qtkeychain queues its jobs on the thread of the first one.
class Worker {
public:
    static Worker& instance()
    {
        static Worker* worker = new Worker; // outlives the application object's post routine
        return *worker;
    }

    // The context on the worker thread, started on first use.
    QObject* context()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_thread) {
            m_thread = new QThread;
            m_thread->setObjectName(QStringLiteral("secret store"));
            m_context = new QObject;
            m_context->moveToThread(m_thread);
            m_thread->start();
            qAddPostRoutine(&Worker::stop);
        }
        return m_context;
    }

private:
    static void stop()
    {
        Worker& worker = instance();
        QMutexLocker locker(&worker.m_mutex);
        if (!worker.m_thread)
            return;
        worker.m_thread->quit();
        // A job stuck on an unanswered prompt must not hold up the exit.
        if (worker.m_thread->wait(1000)) {
            delete worker.m_thread;
            worker.m_thread = nullptr;
            worker.m_context = nullptr; // its thread is gone with the object tree it owned
        }
    }

    QMutex m_mutex;
    QThread* m_thread = nullptr;
    QObject* m_context = nullptr;
};

// What a caller waits for; shared with the job, which may finish after the caller left.
struct Call {
    QMutex mutex;
    QWaitCondition finished;
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QByteArray data;
};

qint32 statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return 0;
    case QKeychain::EntryNotFound:
        return KeychainStatus::itemNotFound;
    case QKeychain::NoBackendAvailable:
        return KeychainStatus::notAvailable;
    case QKeychain::AccessDeniedByUser:
        return KeychainStatus::userCanceled;
    case QKeychain::AccessDenied:
        return KeychainStatus::authFailed;
    default:
        return KeychainStatus::internalComponent;
    }
}

enum class JobKind { read, write, erase };

// Runs one job on the worker thread; nothing when the time limit passed first.
std::optional<std::pair<QKeychain::Error, QByteArray>> run(JobKind kind, const QString& service, const QString& account,
                                                           const QByteArray& data, int timeLimitMs)
{
    auto call = std::make_shared<Call>();
    QDeadlineTimer deadline(timeLimitMs);
    QMetaObject::invokeMethod(
        Worker::instance().context(),
        [call, kind, service, account, data] {
            QKeychain::Job* job = nullptr;
            switch (kind) {
            case JobKind::read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case JobKind::write: {
                auto* write = new QKeychain::WritePasswordJob(service);
                write->setTextData(QString::fromUtf8(data)); // stored as UTF-8 text, not base64
                job = write;
                break;
            }
            case JobKind::erase:
                job = new QKeychain::DeletePasswordJob(service);
                break;
            }
            job->setInsecureFallback(false); // never a file in the clear
            job->setAutoDelete(true);
            job->setKey(account);
            QObject::connect(job, &QKeychain::Job::finished, job, [call](QKeychain::Job* finished) {
                QMutexLocker locker(&call->mutex);
                call->error = finished->error();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    call->data = read->binaryData();
                call->done = true;
                call->finished.wakeAll();
            });
            job->start();
        },
        Qt::QueuedConnection);
    QMutexLocker locker(&call->mutex);
    while (!call->done) {
        if (!call->finished.wait(&call->mutex, deadline))
            break;
    }
    if (!call->done)
        return std::nullopt;
    return std::make_pair(call->error, call->data);
}

// The name a person sees for the item in a keyring manager: the application's, not the
// service's identifier, which the store names it after. Asked of the Secret Service itself,
// for the items of this service and account; a store that does not answer keeps its label.
void labelItems(const QString& service, const QString& account, const QString& label, int timeLimitMs)
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusMessage search = QDBusMessage::createMethodCall(secrets, QStringLiteral("/org/freedesktop/secrets"),
                                                         QStringLiteral("org.freedesktop.Secret.Service"),
                                                         QStringLiteral("SearchItems"));
    const QMap<QString, QString> attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
    search << QVariant::fromValue(attributes);
    const QDBusMessage found = bus.call(search, QDBus::Block, timeLimitMs);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return;
    const QList<QDBusObjectPath> items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().first());
    for (const QDBusObjectPath& item : items) {
        QDBusMessage set = QDBusMessage::createMethodCall(secrets, item.path(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
        set << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label")
            << QVariant::fromValue(QDBusVariant(label));
        bus.call(set, QDBus::Block, timeLimitMs);
    }
}

} // namespace

SecretServiceStore::SecretServiceStore(int timeLimitMs) : m_timeLimitMs(timeLimitMs) {}

SecretStore::Lookup SecretServiceStore::find(const QString& service, const QString& account)
{
    const auto result = run(JobKind::read, service, account, {}, m_timeLimitMs);
    if (!result)
        return {Outcome::unavailable, {}, KeychainStatus::interactionNotAllowed};
    if (result->first == QKeychain::NoError)
        return {Outcome::found, result->second, 0};
    if (result->first == QKeychain::EntryNotFound)
        return {Outcome::absent, {}, KeychainStatus::itemNotFound};
    return {Outcome::unavailable, {}, statusOf(result->first)};
}

qint32 SecretServiceStore::store(const QString& service, const QString& account, const QByteArray& data)
{
    const auto result = run(JobKind::write, service, account, data, m_timeLimitMs);
    if (result && result->first == QKeychain::NoError)
        labelItems(service, account, QStringLiteral("Wexly"), m_timeLimitMs);
    return result ? statusOf(result->first) : KeychainStatus::interactionNotAllowed;
}

qint32 SecretServiceStore::erase(const QString& service, const QString& account)
{
    const auto result = run(JobKind::erase, service, account, {}, m_timeLimitMs);
    if (!result)
        return KeychainStatus::interactionNotAllowed;
    // Nothing to remove is what was asked for.
    return result->first == QKeychain::EntryNotFound ? 0 : statusOf(result->first);
}

} // namespace wexly
