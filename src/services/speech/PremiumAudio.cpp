// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/PremiumAudio.h"

#include "services/account/WexlyAccount.h"

#include "domain/core/Sha256.h"
#include "services/speech/MediaSegmentPlayer.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <list>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

// "ttsProxy" of the application's cloud account: a JSON body with the text and the voice, the
// bearer ID token in its header only, no redirect followed, 30 s. Nothing but the status and the
// byte count is ever told about a request.
class CloudSource final : public PremiumAudioSource {
public:
    bool available() const override
    {
        const WexlyAccount* account = WexlyAccount::shared();
        return account && account->server() && account->isSignedIn();
    }
    void request(const QString& text, const QString& voice, std::function<void(Reply)> done) override
    {
        WexlyAccount* account = WexlyAccount::shared();
        const std::optional<WexlyServer> server = account ? account->server() : std::nullopt;
        // Here `done` runs before request() returns, with status 0 and no audio, so callers must
        // be ready for an immediate answer.
        if (!server || !account->isSignedIn()) {
            done({});
            return;
        }
        const QUrl url = server->function(QStringLiteral("ttsProxy"));
        if (!server->allows(url)) {
            done({});
            return;
        }
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("voice"), voice}}).toJson(QJsonDocument::Compact);
        // The URL and body are captured by value because the token may come after request() has
        // returned. The lambda is mutable so that `done` can be moved on into the reply's handler.
        account->currentIDToken([this, url, body, done = std::move(done)](Expected<QString, AccountError> token) mutable {
            if (!token) {
                done({});
                return;
            }
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            request.setRawHeader("Authorization", "Bearer " + token.value().toUtf8());
            // A redirect comes back as its own 3xx status without audio, so the bearer token is
            // not sent on to another address.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setTransferTimeout(30000);
            QNetworkReply* reply = network().post(request, body);
            // Shared by the two handlers below, and freed with the last of them.
            auto received = std::make_shared<QByteArray>();
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received] {
                // Drained as it arrives, so the limit stops a long download midway instead of
                // after it is all in memory.
                received->append(reply->readAll());
                // Audio of one segment is a few hundred kilobytes; far more is no answer.
                if (received->size() > replyLimit)
                    reply->abort();
            });
            // Also reached after an abort or a timeout. Status 200 may already have been received
            // by then, so the size is checked again; with no HTTP response the missing attribute
            // converts to 0.
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, received, done = std::move(done)] {
                // Deleted later, since this handler is running inside the reply's own signal.
                reply->deleteLater();
                received->append(reply->readAll());
                Reply answer;
                answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (answer.status == 200 && received->size() <= replyLimit)
                    answer.audio = decodeReply(*received);
                done(std::move(answer));
            });
        });
    }

private:
    static constexpr qsizetype replyLimit = 32 * 1024 * 1024;
    QNetworkAccessManager& network()
    {
        if (!m_network)
            m_network = std::make_unique<QNetworkAccessManager>();
        return *m_network;
    }
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// Returns a reference to the pointer so that setShared() can assign through it; null means the
// cloud source.
PremiumAudioSource*& sharedSource()
{
    static PremiumAudioSource* source = nullptr;
    return source;
}

AudioSegmentPlayer::Factory& playerFactory()
{
    static AudioSegmentPlayer::Factory factory;
    return factory;
}

// Least recently used first.
struct Memory {
    // Each entry carries its key, so that evicting from the front can find the matching index
    // entry.
    std::list<std::pair<QString, QByteArray>> entries;
    // List iterators survive splicing and the removal of other entries, which is what allows them
    // to be stored here.
    std::unordered_map<std::u16string, std::list<std::pair<QString, QByteArray>>::iterator> index;
    // The sum of the audio sizes in `entries`, keys not counted. Every change to the list must
    // adjust it.
    qint64 bytes = 0;
};

Memory& memoryCache()
{
    static Memory memory;
    return memory;
}

QString& folderOverride()
{
    static QString path;
    return path;
}

std::u16string indexKey(const QString& key) { return key.toStdU16String(); }

// A single thread makes queued trims run one after another instead of deleting from the same
// listing at once. The pool is never destroyed, so no destructor waits for it at exit.
QThreadPool& trimmer()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

} // namespace

PremiumAudioSource::~PremiumAudioSource() = default;

PremiumAudioSource& PremiumAudioSource::shared()
{
    static CloudSource* cloud = new CloudSource; // its network access lives with the process
    return sharedSource() ? *sharedSource() : *cloud;
}

// The pointer is not owned: a replacement must outlive its use here, until another one or null is
// set.
void PremiumAudioSource::setShared(PremiumAudioSource* source) { sharedSource() = source; }

std::optional<QByteArray> PremiumAudioSource::decodeReply(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue audio = document.object().value(QStringLiteral("audio"));
    if (!audio.isString())
        return std::nullopt;
    // Strict decoding: by default Qt skips invalid characters, which would turn a damaged reply
    // into wrong audio instead of none.
    const auto decoded = QByteArray::fromBase64Encoding(audio.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

namespace PremiumAudioCache {

// Voice "a" and text "b" give "a|b". The file name is a hash of this, so changing the format makes
// existing cache files unreachable.
QString key(const QString& voice, const QString& text) { return voice + u'|' + text; }

std::optional<QByteArray> memory(const QString& k)
{
    Memory& m = memoryCache();
    const auto found = m.index.find(indexKey(k));
    if (found == m.index.end())
        return std::nullopt;
    // Moves the entry to the back as the most recently used. The iterator stays valid, so it can
    // still be read on the next line.
    m.entries.splice(m.entries.end(), m.entries, found->second);
    return found->second->second;
}

void remember(const QString& k, const QByteArray& audio)
{
    Memory& m = memoryCache();
    // Checked before anything is inserted; audio over the budget would otherwise push out every
    // entry, itself included.
    if (audio.size() > memoryBudget)
        return;
    if (const auto found = m.index.find(indexKey(k)); found != m.index.end()) {
        // The replaced audio is taken off the total first, or the key would count twice.
        m.bytes -= found->second->second.size();
        m.entries.erase(found->second);
        m.index.erase(found);
    }
    m.entries.emplace_back(k, audio);
    m.index[indexKey(k)] = std::prev(m.entries.end());
    m.bytes += audio.size();
    // With 33,000,000 bytes held and 1,000,000 added, the total passes 33,554,432 and entries
    // leave from the front until it fits. The new one sits at the back and fits alone, so it
    // stays.
    while (m.bytes > memoryBudget && !m.entries.empty()) {
        m.bytes -= m.entries.front().second.size();
        // The index entry goes first, because its key is read from the list entry about to be
        // popped.
        m.index.erase(indexKey(m.entries.front().first));
        m.entries.pop_front();
    }
}

void forgetMemory()
{
    Memory& m = memoryCache();
    m.entries.clear();
    m.index.clear();
    m.bytes = 0;
}

void setFolder(const QString& path) { folderOverride() = path; }

// Both read() and store() come through here, so a lookup can create the folder too. An empty
// result means there is no disk cache for this call.
QString folder()
{
    const QString path = !folderOverride().isEmpty()
                             ? folderOverride()
                             : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                   QStringLiteral("/Tessary/voice");
    struct stat info {};
    // lstat() looks at the path itself, so a symbolic link in the folder's place is seen as a link
    // and refused.
    if (lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return {};
        return path;
    }
    if (!QDir().mkpath(path))
        return {};
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

// Hashing gives a valid name whatever the length of the text or the slashes in it.
QString fileName(const QString& k) { return sha256Hex(k.toUtf8()) + QStringLiteral(".mp3"); }

std::optional<QByteArray> read(const QString& k)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return std::nullopt;
    // Opened without following a link or blocking on a FIFO; only a regular file is read.
    const int fd = ::open(QFile::encodeName(dir + u'/' + fileName(k)).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> out;
    // The checks use the open descriptor, so they hold for the very file that is read, even if the
    // path is replaced meanwhile. An empty file counts as a miss.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && info.st_size <= fileLimit) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype at = 0;
        while (at < bytes.size()) {
            // One read may return less than asked, so it goes on from `at`. An error or an early
            // end leaves `at` short, and the partial audio is dropped.
            const ssize_t got = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
            if (got <= 0)
                break;
            at += got;
        }
        if (at == bytes.size())
            out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

void store(const QString& k, const QByteArray& audio, bool trimNow)
{
    // The same bounds as in read(), so nothing is written that could not be read back.
    if (audio.isEmpty() || audio.size() > fileLimit)
        return;
    const QString dir = folder();
    if (dir.isEmpty())
        return;
    const QString path = dir + u'/' + fileName(k);
    // A link or anything but a regular file in the way is left alone.
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader finds the old
    // audio or the whole new one, never half.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the audio is written, so the bytes are not readable by others in between.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(audio);
    if (!file.commit())
        return;
    // Trimming at once lets the caller see the result on return. The queued trim takes its own
    // copy of `dir`, as it runs after this function has ended.
    if (trimNow)
        trim(dir, folderLimit);
    else
        trimmer().start([dir] { trim(dir, folderLimit); });
}

void trim(const QString& dir, qint64 limit)
{
    struct Entry {
        QString path;
        qint64 size;
        qint64 modified;
    };
    QList<Entry> entries;
    qint64 total = 0;
    // Lists this folder only, without its subfolders.
    QDirIterator files(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (files.hasNext()) {
        const QString path = files.next();
        struct stat info {};
        if (lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Seconds and nanoseconds in one number, so files written within the same second still
        // sort by age.
        entries.append({path, qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec});
        total += info.st_size;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.modified < b.modified; });
    for (const Entry& entry : entries) {
        // With a limit of 100 and files of 60, 50 and 30 bytes, oldest first, the total of 140
        // drops to 80 after the first, and the other two stay.
        if (total <= limit)
            break;
        QFile::remove(entry.path);
        total -= entry.size;
    }
}

} // namespace PremiumAudioCache

AudioSegmentPlayer::~AudioSegmentPlayer() = default;

std::unique_ptr<AudioSegmentPlayer> AudioSegmentPlayer::make()
{
    // An empty factory tests as false, so setting one brings back the media player.
    if (playerFactory())
        return playerFactory()();
    return std::make_unique<MediaSegmentPlayer>();
}

void AudioSegmentPlayer::setFactory(Factory factory) { playerFactory() = std::move(factory); }

} // namespace wexly
