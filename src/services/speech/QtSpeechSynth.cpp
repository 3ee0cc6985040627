// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/QtSpeechSynth.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTextToSpeech/QTextToSpeech>
#include <QtTextToSpeech/QVoice>

#include <algorithm>
#include <optional>

#include <sys/socket.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace wexly {

namespace {

// Where the speech service listens, as its client library finds it; none for a network
// address or when no runtime folder is known, which are not looked at.
std::optional<QByteArray> serviceSocket()
{
    const QByteArray address = qgetenv("SPEECHD_ADDRESS");
    if (!address.isEmpty()) {
        const QByteArray prefix = "unix_socket:";
        if (!address.startsWith(prefix))
            return std::nullopt;
        return address.mid(prefix.size());
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return std::nullopt;
    return runtime + "/speech-dispatcher/speechd.sock";
}

// The socket the service listens on, told apart from one a new service made at the same path
// (a freed inode number can come back at once; its birth time does not).
struct ServiceSocket {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 bornSeconds = 0;
    quint32 bornNanoseconds = 0;
    bool operator==(const ServiceSocket&) const = default;
};

std::optional<ServiceSocket> socketAt(const QByteArray& path)
{
    struct statx info{};
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO | STATX_BTIME | STATX_CTIME, &info) != 0)
        return std::nullopt;
    // Without a birth time, the change time: set as the socket is bound and made ready.
    const statx_timestamp born = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    return ServiceSocket{(quint64(info.stx_dev_major) << 32) | info.stx_dev_minor, info.stx_ino, born.tv_sec, born.tv_nsec};
}

// Whether the speech service an engine was made with still takes connections: a service that
// went away, even one replaced at once by a new service on the same path, leaves the engine's
// connection dead. Its client library does not notice, and its next call then reads freed memory.
bool serviceAnswers(const std::optional<ServiceSocket>& madeWith)
{
    const std::optional<QByteArray> path = serviceSocket();
    if (!path)
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path->isEmpty() || size_t(path->size()) >= sizeof(address.sun_path))
        return true;
    if (madeWith && socketAt(*path) != madeWith)
        return false;
    std::copy(path->begin(), path->end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Engines whose service went away: closing one calls into the dead connection, so they are
// kept, still reachable, until the process ends. Each synthesizer's thread adds its own.
void keepUntilExit(std::unique_ptr<QTextToSpeech> engine)
{
    static QMutex lock;
    static QList<QTextToSpeech*> engines;
    const QMutexLocker locked(&lock);
    engines.append(engine.release());
}

} // namespace

// The engine and what it reports, on the synthesizer's thread.
class QtSpeechSynth::Engine final : public QObject {
public:
    explicit Engine(QtSpeechSynth& owner) : m_owner(&owner) {}
    ~Engine() override
    {
        if (!m_tts)
            return;
        m_tts->disconnect(this);
        if (m_failed || !serviceAnswers(m_service))
            keepUntilExit(std::move(m_tts));
        else
            m_tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    // The engine, made at the first call; none once it failed. Every call into it goes
    // through here, so nothing reaches an engine whose service went away.
    QTextToSpeech* tts()
    {
        if (m_made) {
            if (!m_failed && !serviceAnswers(m_service))
                fail();
            return m_failed ? nullptr : m_tts.get();
        }
        m_made = true;
        const QString name = QString::fromLatin1(engineName);
        if (!QTextToSpeech::availableEngines().contains(name)) {
            fail();
            return nullptr;
        }
        m_tts = std::make_unique<QTextToSpeech>(name);
        if (m_tts->state() == QTextToSpeech::Error) {
            m_tts.reset(); // never connected: closing it calls into nothing
            fail();
            return nullptr;
        }
        // Looked at once connected: the engine may have started the service itself.
        if (const std::optional<QByteArray> path = serviceSocket())
            m_service = socketAt(*path);
        m_tts->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        connect(m_tts.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error)
                fail();
            else
                report(int(state));
        });
        connect(m_tts.get(), &QTextToSpeech::errorOccurred, this, [this] { fail(); });
        QList<Voice> voices;
        for (const QVoice& voice : m_tts->availableVoices())
            voices.append({voice.name(), voice.name(), voice.locale().bcp47Name(), Quality::standard, false});
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, voices] {
            if (owner) {
                owner->m_voices = voices;
                emit owner->voicesChanged();
            }
        }, Qt::QueuedConnection);
        return m_tts.get();
    }

    void fail()
    {
        if (m_failed && !m_tts)
            return;
        m_failed = true;
        if (m_tts) {
            m_tts->disconnect(this);
            keepUntilExit(std::move(m_tts));
        }
        QMetaObject::invokeMethod(m_owner, [owner = m_owner] {
            if (owner)
                owner->engineFailed();
        }, Qt::QueuedConnection);
    }

    // Says the text as `utterance`; whether the service took it.
    bool say(quint64 utterance, const QString& text)
    {
        QTextToSpeech* engine = tts();
        if (!engine)
            return false;
        m_utterance = utterance - 1; // the stop's report belongs to the one before
        engine->stop(QTextToSpeech::BoundaryHint::Immediate);
        m_utterance = utterance;
        engine->say(text);
        return !m_failed && engine->state() != QTextToSpeech::Error;
    }

    // Ends the utterance as `utterance`, whose reports are dropped.
    void silence(quint64 utterance)
    {
        m_utterance = utterance;
        if (m_tts && !m_failed)
            m_tts->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

    void report(int state)
    {
        const quint64 utterance = m_utterance;
        QMetaObject::invokeMethod(m_owner, [owner = m_owner, utterance, state] {
            if (owner)
                owner->stateChanged(utterance, state);
        }, Qt::QueuedConnection);
    }

    QPointer<QtSpeechSynth> m_owner;
    std::unique_ptr<QTextToSpeech> m_tts;
    // The service's socket as the engine connected; none when there was none to look at.
    std::optional<ServiceSocket> m_service;
    bool m_made = false;
    bool m_failed = false;
    quint64 m_utterance = 0;
};

QtSpeechSynth::QtSpeechSynth() : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("speech"));
    m_engine = new Engine(*this);
    m_engine->moveToThread(m_thread.get());
    m_thread->start();
    // The engine is made at once, so its voices are listed before the first reading.
    post([](Engine& engine) { (void)engine.tts(); });
}

QtSpeechSynth::~QtSpeechSynth()
{
    // The engine goes on its own thread, after whatever it is doing. A speech service that
    // never answers (its start hangs) must not hang the window or the quit with it: after a
    // while (at once for an engine taken for stuck) the thread is left to end with the
    // process, still reachable.
    Engine* engine = m_engine;
    QThread* thread = m_thread.get();
    QMetaObject::invokeMethod(engine, [engine, thread] {
        delete engine;
        thread->quit();
    }, Qt::QueuedConnection);
    if (!m_thread->wait(QDeadlineTimer(m_abandoned ? 0 : stopWaitMs))) {
        static QList<QThread*> leftRunning;
        leftRunning.append(m_thread.release());
    }
}

void QtSpeechSynth::post(std::function<void(Engine&)> work)
{
    Engine* engine = m_engine;
    QMetaObject::invokeMethod(engine, [engine, work = std::move(work)] { work(*engine); }, Qt::QueuedConnection);
}

void QtSpeechSynth::engineFailed()
{
    if (m_failed)
        return;
    m_failed = true;
    m_waiting = m_sounding = false;
    m_watch.reset();
    emit failed();
}

void QtSpeechSynth::watch()
{
    if (m_failed || (!m_waiting && !m_sounding)) {
        m_watch.reset();
        return;
    }
    if (m_watch)
        return;
    // While an utterance is on its way or sounding, the service is looked at now and then: one
    // that went away reports nothing more, and the reading would wait for it.
    m_watch = std::make_unique<QTimer>();
    m_watch->setInterval(serviceWatchMs);
    QObject::connect(m_watch.get(), &QTimer::timeout, this, [this] {
        if (m_failed || (!m_waiting && !m_sounding)) {
            m_watch.reset();
            return;
        }
        post([](Engine& engine) { (void)engine.tts(); });
    });
    m_watch->start();
}

void QtSpeechSynth::stateChanged(quint64 utterance, int value)
{
    if (utterance != m_utterance)
        return;
    const auto state = QTextToSpeech::State(value);
    if (state == QTextToSpeech::Error) {
        m_waiting = m_sounding = false;
    } else if (state == QTextToSpeech::Speaking && m_waiting) {
        m_waiting = false;
        m_sounding = true;
        emit started();
    } else if (state == QTextToSpeech::Ready && m_sounding) {
        m_sounding = false;
        emit finished();
    }
    watch();
}

void QtSpeechSynth::serviceAccepted(quint64 utterance)
{
    if (utterance == m_utterance && m_waiting && !m_failed)
        emit accepted();
}

void QtSpeechSynth::say(const QString& text)
{
    if (m_abandoned)
        return;
    const quint64 utterance = ++m_utterance;
    m_sounding = m_paused = false;
    m_waiting = true;
    m_text = text.left(maximumText);
    post([utterance, text = m_text](Engine& engine) {
        if (!engine.say(utterance, text))
            return;
        QMetaObject::invokeMethod(engine.m_owner, [owner = engine.m_owner, utterance] {
            if (owner)
                owner->serviceAccepted(utterance);
        }, Qt::QueuedConnection);
    });
    watch();
}

void QtSpeechSynth::setVoice(const QString& id)
{
    post([id](Engine& engine) {
        QTextToSpeech* tts = engine.tts();
        if (!tts)
            return;
        for (const QVoice& voice : tts->availableVoices()) {
            if (voice.name() == id) {
                tts->setVoice(voice);
                return;
            }
        }
    });
}

void QtSpeechSynth::setRate(double rate)
{
    post([rate = std::clamp(rate, -1.0, 1.0)](Engine& engine) {
        if (QTextToSpeech* tts = engine.tts())
            tts->setRate(rate);
    });
}

// The engine's own pause holds its service's client paused, and the resume cannot always undo
// that (the service pauses at the utterance's end, after which the engine no longer counts
// itself paused): every later utterance would wait behind it. So the utterance is ended
// instead, and the resume says it again from its start.
void QtSpeechSynth::pause()
{
    if (m_abandoned || m_failed || m_paused || (!m_waiting && !m_sounding))
        return;
    m_paused = true;
    m_waiting = m_sounding = false;
    const quint64 utterance = ++m_utterance;
    post([utterance](Engine& engine) { engine.silence(utterance); });
    watch();
}

void QtSpeechSynth::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    say(m_text);
}

void QtSpeechSynth::stop()
{
    const quint64 utterance = ++m_utterance;
    m_waiting = m_sounding = m_paused = false;
    post([utterance](Engine& engine) { engine.silence(utterance); });
    watch();
}

void QtSpeechSynth::abandon()
{
    m_abandoned = m_failed = true;
    m_waiting = m_sounding = m_paused = false;
    m_watch.reset();
    post([](Engine& engine) {
        engine.m_failed = true;
        if (engine.m_tts) {
            engine.m_tts->disconnect(&engine);
            keepUntilExit(std::move(engine.m_tts));
        }
    });
}

} // namespace wexly
