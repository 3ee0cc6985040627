// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilePreferences.h"

#include "Clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace {

// A file larger than this is not a preferences file.
constexpr qint64 maximumFileSize = 64ll << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool validDomainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

// Opens the folder, making it and any missing parent 0700 (an existing folder of ours is
// set to 0700 too). The folder itself must not be a link.
int openPrivateFolder(const QString& folder, bool create)
{
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || path[0] != '/')
        return -1;
    if (create) {
        for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
            const QByteArray prefix = slash < 0 ? path : path.left(slash);
            if (::mkdir(prefix.constData(), 0700) == 0)
                ::chmod(prefix.constData(), 0700); // whatever the umask took away
            else if (errno != EEXIST)
                return -1;
            if (slash < 0)
                break;
        }
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (create && ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    return fd;
}

enum class FileState { missing, readable, damaged };

struct DomainFile {
    FileState state = FileState::missing;
    JSONObject values;
};

DomainFile readDomainFile(int folder, const QByteArray& name)
{
    // A link in the file's place reads as no file; the next write replaces the link itself.
    FileDescriptor fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        return {errno == ENOENT || errno == ELOOP ? FileState::missing : FileState::damaged, {}};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumFileSize)
        return {FileState::damaged, {}};
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {FileState::damaged, {}};
        if (got == 0)
            break;
        bytes.append(buffer, got);
        if (bytes.size() > maximumFileSize)
            return {FileState::damaged, {}};
    }
    auto parsed = JSONValue::parse(QByteArrayView(bytes));
    if (!parsed || !parsed->isObject())
        return {FileState::damaged, {}};
    return {FileState::readable, parsed->object()};
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        left -= written;
    }
    return true;
}

// Writes a new file beside the old one and renames it into place.
bool writeDomainFile(int folder, const QByteArray& name, const JSONObject& values)
{
    const auto bytes = JSONValue(values).encoded(true);
    if (!bytes)
        return false;
    static std::atomic<unsigned> counter{0};
    const QByteArray temporary = '.' + name + ".tmp-" + QByteArray::number(::getpid()) + '-'
        + QByteArray::number(counter.fetch_add(1));
    FileDescriptor fd(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return false;
    const bool written = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), *bytes) && ::fsync(fd.get()) == 0;
    if (!written || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        ::unlinkat(folder, temporary.constData(), 0);
        return false;
    }
    return true;
}

void moveAside(int folder, const QByteArray& name, qint64 stamp)
{
    const QByteArray aside = name + ".damaged-" + QByteArray::number(stamp);
    ::renameat(folder, name.constData(), folder, aside.constData());
}

// Holds the folder's lock for a scope. Another process holding it for long (a stopped
// writer) does not stop this one for ever: after a while it writes without the lock.
class FolderLock {
public:
    explicit FolderLock(int folder) : m_folder(folder)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(10000);
        }
    }
    ~FolderLock()
    {
        if (m_locked)
            ::flock(m_folder, LOCK_UN);
    }

private:
    int m_folder;
    bool m_locked = false;
};

QByteArray fileName(const QString& domain)
{
    return QFile::encodeName(domain) + ".json";
}

} // namespace

FilePreferences::FilePreferences(QString folder, QString domain, Clock* clock)
    : m_folder(std::move(folder)), m_domain(std::move(domain)), m_clock(clock ? clock : &Clock::shared())
{
    if (validDomainName(m_domain)) {
        FileDescriptor fd(openPrivateFolder(m_folder, false));
        if (fd.valid())
            m_values = readDomainFile(fd.get(), fileName(m_domain)).values;
    }
    if (QCoreApplication* application = QCoreApplication::instance()) {
        m_quitWatch = std::make_unique<QObject>();
        QObject::connect(application, &QCoreApplication::aboutToQuit, m_quitWatch.get(), [this] { flush(); });
    }
}

FilePreferences::~FilePreferences()
{
    flush();
}

QString FilePreferences::filePath() const
{
    return m_folder + u'/' + m_domain + QStringLiteral(".json");
}

std::optional<JSONValue> FilePreferences::object(const QString& key) const
{
    if (const JSONValue* value = m_values.find(key))
        return *value;
    return m_defaults.value(key);
}

void FilePreferences::setObject(const QString& key, const JSONValue& value)
{
    m_values.insert(key, value);
    changed(key);
}

void FilePreferences::removeObject(const QString& key)
{
    m_values.remove(key);
    changed(key);
}

void FilePreferences::registerDefaults(const JSONObject& defaults)
{
    for (const auto& [key, value] : defaults)
        m_defaults.insert(key, value);
}

JSONObject FilePreferences::dictionaryRepresentation() const
{
    if (m_defaults.isEmpty())
        return m_values;
    JSONObject all = m_defaults;
    for (const auto& [key, value] : m_values)
        all.insert(key, value);
    return all;
}

std::optional<JSONObject> FilePreferences::persistentDomain(const QString& name) const
{
    if (name == m_domain)
        return m_values;
    if (!validDomainName(name))
        return std::nullopt;
    FileDescriptor fd(openPrivateFolder(m_folder, false));
    if (!fd.valid())
        return std::nullopt;
    DomainFile file = readDomainFile(fd.get(), fileName(name));
    if (file.state != FileState::readable)
        return std::nullopt;
    return std::move(file.values);
}

void FilePreferences::setPersistentDomain(const JSONObject& values, const QString& name)
{
    if (name == m_domain) {
        m_values = values;
        m_replaceAll = true;
        m_changedKeys.clear();
        scheduleWrite();
        return;
    }
    if (!validDomainName(name))
        return;
    FileDescriptor fd(openPrivateFolder(m_folder, true));
    if (!fd.valid())
        return;
    FolderLock lock(fd.get());
    const QByteArray file = fileName(name);
    if (readDomainFile(fd.get(), file).state == FileState::damaged)
        moveAside(fd.get(), file, qint64(m_clock->now().unixSeconds() * 1000));
    if (writeDomainFile(fd.get(), file, values))
        ++m_diskWrites;
}

void FilePreferences::changed(const QString& key)
{
    if (!m_replaceAll)
        m_changedKeys.insert(key);
    scheduleWrite();
}

void FilePreferences::scheduleWrite()
{
    if (!m_timer)
        m_timer = m_clock->makeTimer(mergeWindowMs, Clock::TimerKind::singleShot, [this] { flush(); });
    if (!m_timer->isActive())
        m_timer->start();
}

void FilePreferences::flush()
{
    if (m_timer)
        m_timer->stop();
    if ((m_changedKeys.isEmpty() && !m_replaceAll) || !validDomainName(m_domain))
        return;
    FileDescriptor fd(openPrivateFolder(m_folder, true));
    if (!fd.valid())
        return; // kept for the next write
    FolderLock lock(fd.get());
    const QByteArray file = fileName(m_domain);
    DomainFile onDisk = readDomainFile(fd.get(), file);
    if (onDisk.state == FileState::damaged)
        moveAside(fd.get(), file, qint64(m_clock->now().unixSeconds() * 1000));
    JSONObject merged;
    if (m_replaceAll) {
        merged = m_values;
    } else {
        merged = std::move(onDisk.values);
        for (const QString& key : std::as_const(m_changedKeys)) {
            if (const JSONValue* value = m_values.find(key))
                merged.insert(key, *value);
            else
                merged.remove(key);
        }
    }
    if (!writeDomainFile(fd.get(), file, merged))
        return;
    ++m_diskWrites;
    m_values = std::move(merged);
    m_changedKeys.clear();
    m_replaceAll = false;
}

} // namespace wexly
