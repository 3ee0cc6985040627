// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FilePreferences.h"

#include "services/platform/Clock.h"
#include "services/project/SafeFile.h"

#include "domain/json/JSONDOM.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QObject>

#include <simdjson.h>

#include <algorithm>
#include <string_view>
#include <vector>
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

using FileIdentity = FilePreferences::FileIdentity;

FileIdentity identityOf(const struct stat& status)
{
    return {status.st_dev, status.st_ino, status.st_size,
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

struct FileBytes {
    FileState state = FileState::missing;
    QByteArray bytes;
    std::optional<FileIdentity> identity;
};

FileBytes readFileBytes(int folder, const QByteArray& name)
{
    // A link in the file's place reads as no file; the next write replaces the link itself.
    struct stat status {};
    auto bytes = SafeFile::readAt(folder, QFile::decodeName(name), maximumFileSize, SafeFile::Link::refuse, &status);
    if (!bytes) {
        const SafeFile::ReadError::Kind kind = bytes.error().kind;
        const bool missing = kind == SafeFile::ReadError::Kind::missing || kind == SafeFile::ReadError::Kind::link;
        return {missing ? FileState::missing : FileState::damaged, {}, {}};
    }
    return {FileState::readable, std::move(*bytes), identityOf(status)};
}

struct DomainFile {
    FileState state = FileState::missing;
    JSONObject values;
    std::optional<FileIdentity> identity;
};

DomainFile readDomainFile(int folder, const QByteArray& name)
{
    FileBytes file = readFileBytes(folder, name);
    if (file.state != FileState::readable)
        return {file.state, {}, {}};
    auto parsed = JSONValue::parse(QByteArrayView(file.bytes));
    if (!parsed || !parsed->isObject())
        return {FileState::damaged, {}, {}};
    return {FileState::readable, parsed->object(), file.identity};
}

} // namespace

// A domain file as read: parsed once, with values made only for the keys asked for.
class StoredDomain {
public:
    // Nothing when the bytes are not one JSON object the reader takes whole.
    static std::shared_ptr<const StoredDomain> read(const QByteArray& bytes)
    {
        auto domain = std::shared_ptr<StoredDomain>(new StoredDomain);
        domain->m_bytes = bytes;
        simdjson::dom::element root;
        if (domain->m_parser->parse(bytes.constData(), size_t(bytes.size())).get(root) != simdjson::SUCCESS)
            return nullptr; // including numbers the fast path refuses: the full reader decides
        simdjson::dom::object object;
        if (root.get_object().get(object) != simdjson::SUCCESS)
            return nullptr;
        auto& members = domain->m_members;
        members.reserve(object.size());
        for (const simdjson::dom::key_value_pair field : object)
            members.emplace_back(field.key, field.value);
        // Files we wrote come sorted; anything else is sorted here, a repeated key keeping
        // its last value.
        const auto before = [](const Member& a, const Member& b) { return a.first < b.first; };
        if (std::adjacent_find(members.begin(), members.end(), [](const Member& a, const Member& b) {
                return !(a.first < b.first);
            }) != members.end()) {
            std::stable_sort(members.begin(), members.end(), before);
            std::vector<Member> unique;
            unique.reserve(members.size());
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (i + 1 < members.size() && members[i + 1].first == members[i].first)
                    continue;
                unique.push_back(members[i]);
            }
            members.swap(unique);
        }
        return domain;
    }

    std::optional<JSONValue> value(const QString& key) const
    {
        const QByteArray utf8 = key.toUtf8();
        const std::string_view wanted(utf8.constData(), std::size_t(utf8.size()));
        const auto found = std::lower_bound(m_members.begin(), m_members.end(), wanted,
                                            [](const Member& member, std::string_view k) { return member.first < k; });
        if (found == m_members.end() || found->first != wanted)
            return std::nullopt;
        return convert(found->second);
    }

    // Every member, made by the full reader.
    JSONObject all() const
    {
        const auto parsed = JSONValue::parse(QByteArrayView(m_bytes));
        return parsed && parsed->isObject() ? parsed->object() : JSONObject();
    }

    // The members whose keys begin with `prefix`, in key order, until `visit` returns false.
    template <typename Visit>
    void forEach(std::string_view prefix, Visit visit) const
    {
        auto member = std::lower_bound(m_members.begin(), m_members.end(), prefix,
                                       [](const Member& m, std::string_view k) { return m.first < k; });
        for (; member != m_members.end() && member->first.substr(0, prefix.size()) == prefix; ++member) {
            if (!visit(QString::fromUtf8(member->first.data(), qsizetype(member->first.size())), convert(member->second)))
                return;
        }
    }

    ~StoredDomain()
    {
        // The parser's buffers serve the next file read on this thread.
        spareParser() = std::move(m_parser);
    }

private:
    StoredDomain()
    {
        m_parser = std::move(spareParser());
        if (!m_parser)
            m_parser = std::make_unique<simdjson::dom::parser>();
    }

    static std::unique_ptr<simdjson::dom::parser>& spareParser()
    {
        thread_local std::unique_ptr<simdjson::dom::parser> parser;
        return parser;
    }

    static JSONValue convert(simdjson::dom::element element)
    {
        JSONTextCache texts;
        return jsonValue(element, texts);
    }

    QByteArray m_bytes;
    std::unique_ptr<simdjson::dom::parser> m_parser;
    using Member = std::pair<std::string_view, simdjson::dom::element>;
    std::vector<Member> m_members; // sorted by key; keys point into the parser's strings
};

namespace {

// Writes a new file beside the old one and renames it into place; gives the new file's identity.
// The file's text: one member a line, each written compactly, in key order. A member's
// line is taken from `lines` (sorted by key, as last written) when there, and `lines`
// becomes the lines of this text. Nothing when a value cannot be written.
std::optional<QByteArray> encodeDomain(const JSONObject& values, std::vector<FilePreferences::Line>* lines)
{
    std::vector<FilePreferences::Line> made;
    made.reserve(std::size_t(values.size()));
    auto cached = lines ? lines->cbegin() : std::vector<FilePreferences::Line>::const_iterator();
    const auto cachedEnd = lines ? lines->cend() : cached;
    QByteArray text("{");
    qsizetype total = 4;
    for (const auto& [key, value] : values) {
        while (cached != cachedEnd && QStringView(cached->key).compare(key) < 0)
            ++cached;
        if (cached != cachedEnd && cached->key == key) {
            made.push_back(*cached);
        } else {
            const auto keyText = JSONValue(key).encoded();
            const auto valueText = value.encoded();
            if (!keyText || !valueText)
                return std::nullopt;
            made.push_back({key, "\n  " + *keyText + ": " + *valueText});
        }
        total += made.back().text.size() + 1;
    }
    text.reserve(total);
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append(made[i].text);
    }
    text.append(values.isEmpty() ? "}\n" : "\n}\n");
    if (lines)
        *lines = std::move(made);
    return text;
}

std::optional<FileIdentity> currentIdentity(int folder, const QByteArray& name);

std::optional<FileIdentity> writeDomainFile(int folder, const QByteArray& name, const JSONObject& values,
                                            std::vector<FilePreferences::Line>* lines = nullptr)
{
    const auto bytes = encodeDomain(values, lines);
    // A file the next start could not read would reset every setting: the one there stays.
    // (A failed write leaves the known file unknown, so `lines` are made afresh next time.)
    if (!bytes || bytes->size() > maximumFileSize)
        return std::nullopt;
    // A link in the file's place is replaced, never written through.
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
        ::unlinkat(folder, name.constData(), 0);
    if (!SafeFile::writeAt(folder, QFile::decodeName(name), *bytes, SafeFile::takeTicket(), 0600))
        return std::nullopt;
    // Taken after the rename, which changes the file's status time; the caller holds the lock.
    return currentIdentity(folder, name).value_or(FileIdentity{});
}

// The identity of what is at `name` now, without following a link.
std::optional<FileIdentity> currentIdentity(int folder, const QByteArray& name)
{
    struct stat status {};
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
}

void moveAside(int folder, const QByteArray& name, qint64 stamp)
{
    // A copy kept earlier within the same millisecond is never replaced.
    (void)SafeFile::moveAside(folder, QFile::decodeName(name), QFile::decodeName(name + ".damaged-" + QByteArray::number(stamp)));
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
        FileBytes file = fd.valid() ? readFileBytes(fd.get(), fileName(m_domain)) : FileBytes{};
        if (file.state == FileState::missing) {
            m_knownFile = FileIdentity{}; // nothing there: nothing to merge with yet
        } else if (file.state == FileState::readable) {
            if ((m_stored = StoredDomain::read(file.bytes))) {
                m_knownFile = file.identity;
            } else if (auto parsed = JSONValue::parse(QByteArrayView(file.bytes)); parsed && parsed->isObject()) {
                m_values = parsed->object();
                m_knownFile = file.identity;
            }
            // Anything else is damaged: it reads as empty and is looked at again before a write.
        }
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

void FilePreferences::materialize() const
{
    if (!m_stored)
        return;
    // The full reader over the same bytes is what every later step works on.
    JSONObject values = m_stored->all();
    for (auto change = m_overlay.cbegin(); change != m_overlay.cend(); ++change) {
        if (change.value())
            values.insert(change.key(), *change.value());
        else
            values.remove(change.key());
    }
    m_values = std::move(values);
    m_stored.reset();
    m_overlay.clear();
}

std::optional<JSONValue> FilePreferences::persistentObject(const QString& key) const
{
    if (!m_stored)
        return m_values.value(key);
    const auto change = m_overlay.constFind(key);
    return change != m_overlay.cend() ? change.value() : m_stored->value(key);
}

std::optional<JSONValue> FilePreferences::object(const QString& key) const
{
    if (auto value = persistentObject(key))
        return value;
    return m_defaults.value(key);
}

void FilePreferences::setObject(const QString& key, const JSONValue& value)
{
    if (m_stored)
        m_overlay.insert(key, value);
    else
        m_values.insert(key, value);
    changed(key);
}

void FilePreferences::removeObject(const QString& key)
{
    if (m_stored)
        m_overlay.insert(key, std::nullopt);
    else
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
    materialize();
    if (m_defaults.isEmpty())
        return m_values;
    JSONObject all = m_defaults;
    for (const auto& [key, value] : m_values)
        all.insert(key, value);
    return all;
}

void FilePreferences::forEachKey(QStringView prefix,
                                 const std::function<bool(const QString& key, const JSONValue& value)>& visit) const
{
    if (!m_stored) {
        Preferences::forEachKey(prefix, visit);
        return;
    }
    // Stored values (as changed since), then the registered defaults they do not cover.
    bool going = true;
    for (auto change = m_overlay.cbegin(); going && change != m_overlay.cend(); ++change) {
        if (change.value() && change.key().startsWith(prefix))
            going = visit(change.key(), *change.value());
    }
    if (going) {
        const QByteArray utf8Prefix = prefix.toUtf8();
        m_stored->forEach(std::string_view(utf8Prefix.constData(), std::size_t(utf8Prefix.size())),
                          [&](const QString& key, const JSONValue& value) {
            return m_overlay.contains(key) || (going = visit(key, value));
        });
    }
    for (const auto& [key, value] : m_defaults) {
        if (!going)
            break;
        if (key.startsWith(prefix) && !persistentObject(key))
            going = visit(key, value);
    }
}

std::optional<JSONObject> FilePreferences::persistentDomain(const QString& name) const
{
    if (name == m_domain) {
        materialize();
        return m_values;
    }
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
        m_stored.reset();
        m_overlay.clear();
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
    materialize();
    JSONObject merged;
    if (m_replaceAll) {
        if (readDomainFile(fd.get(), file).state == FileState::damaged)
            moveAside(fd.get(), file, qint64(m_clock->now().unixSeconds() * 1000));
        merged = m_values;
        m_lines.clear();
    } else if (m_knownFile && currentIdentity(fd.get(), file).value_or(FileIdentity{}) == *m_knownFile) {
        // Nobody replaced the file since this store read or wrote it: what it holds plus the
        // changes made here is what this store holds, and only changed lines are made anew.
        merged = m_values;
        for (const QString& key : std::as_const(m_changedKeys)) {
            const auto line = std::lower_bound(m_lines.begin(), m_lines.end(), key,
                                               [](const Line& l, const QString& k) { return QStringView(l.key).compare(k) < 0; });
            if (line != m_lines.end() && line->key == key)
                m_lines.erase(line);
        }
    } else {
        DomainFile onDisk = readDomainFile(fd.get(), file);
        if (onDisk.state == FileState::damaged)
            moveAside(fd.get(), file, qint64(m_clock->now().unixSeconds() * 1000));
        merged = std::move(onDisk.values);
        for (const QString& key : std::as_const(m_changedKeys)) {
            if (const JSONValue* value = m_values.find(key))
                merged.insert(key, *value);
            else
                merged.remove(key);
        }
        m_lines.clear();
    }
    const auto written = writeDomainFile(fd.get(), file, merged, &m_lines);
    if (!written) {
        m_knownFile.reset(); // whatever is there now gets read again
        return;
    }
    ++m_diskWrites;
    m_knownFile = written;
    m_values = std::move(merged);
    m_changedKeys.clear();
    m_replaceAll = false;
}

} // namespace wexly
