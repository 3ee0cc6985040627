// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/FeedUpdater.h"

#include "domain/core/Sha256.h"
#include "domain/json/JSONValue.h"
#include "services/localization/UIText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <openssl/evp.h>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace wexly {

namespace {

// Looks in a JSON feed for a newer build, downloads its package, verifies it and unpacks it into a
// folder of its own under the install prefix. Control runs from check() through readFeed(),
// download() and finishDownload() to unpack(), with each stage reported to AppUpdater and m_busy
// keeping a second check out while a request runs. The "current" link moves only later, in
// switchCurrent(), when installNow is called or the application quits. m_readyFolder carries the
// unpacked folder between the two stages, and m_installed keeps the quit step from repeating a
// switch already made.
constexpr qsizetype versionLimit = 40;

bool fetchable(const QUrl& url, bool allowLoopbackHTTP)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return allowLoopbackHTTP && url.scheme() == u"http" && QHostAddress(url.host()).isLoopback();
}

QNetworkRequest request(const QUrl& url)
{
    QNetworkRequest made(url);
    // A redirect is not followed: its 3xx status reaches the finished handlers, which accept 200
    // only. Following it could lead to a host that fetchable() and the same-host test in
    // readFeed() never saw.
    made.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    made.setTransferTimeout(FeedUpdater::requestTimeoutMs);
    return made;
}

// Lower case only, since the digest is later compared as text with the output of toHex(), which is
// lower case. readFeed() lowers the feed's digest before it asks.
bool isHex64(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Judges a name from the archive's listing by its text. Any ".." part is refused, even in
// "a/../b", which would end up inside, and at least one part must be a real name, so "./" alone is
// refused too.
bool staysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return false;
    int depth = 0;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return false;
        if (part != u".")
            ++depth;
    }
    return depth > 0;
}

// A link's target, resolved from the folder of the link, stays inside the unpacked folder.
bool linkStaysInside(const QByteArray& name, const QByteArray& target)
{
    if (target.isEmpty() || target.startsWith('/'))
        return false;
    // Counts how deep below the unpacked folder the path is, starting at the link's own folder.
    // For a link "lib/a" the count starts at 1: "../b" goes to 0 and back to 1 and passes,
    // "../../b" reaches -1 and fails. This is arithmetic on text; links met on the way are left to
    // resolvesInside().
    int depth = int(name.count('/'));
    for (const QByteArray& part : target.split('/')) {
        if (part == "..")
            --depth;
        else if (!part.isEmpty() && part != ".")
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

// Where the link leads, resolved through every link on the way: inside the folder (canonical)
// or not. A link that leads nowhere is not inside: what it names could be made later.
bool resolvesInside(const QByteArray& path, const QByteArray& folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return false;
    const QByteArray real(resolved);
    // The added slash keeps a sibling with the same beginning out: "/p/1.0-x" does not count as
    // inside "/p/1.0".
    return real == folder || real.startsWith(folder + '/');
}

// What the unpacked folder holds that a version must not: asked of the entries themselves
// (lstat and readlink), not of a listing's text. Only folders, regular files with one name
// and links that stay inside pass. `folder` is canonical; `below` the entry's path inside it.
std::optional<QString> unpackedProblem(const QByteArray& folder, const QByteArray& below = {})
{
    DIR* dir = ::opendir((below.isEmpty() ? folder : folder + '/' + below).constData());
    if (!dir)
        return QStringLiteral("the unpacked folder cannot be read");
    std::optional<QString> problem;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray relative = below.isEmpty() ? name : below + '/' + name;
        const QByteArray path = folder + '/' + relative;
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            problem = QStringLiteral("the unpacked folder cannot be read");
        } else if (S_ISLNK(info.st_mode)) {
            // readlink() writes no terminator and cuts a long target without an error, so a result
            // that fills the whole buffer counts as unreadable rather than being judged in part.
            QByteArray target(PATH_MAX, '\0');
            const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
            if (length < 0 || length >= target.size())
                problem = QStringLiteral("the unpacked folder cannot be read");
            else if (target.truncate(length); !linkStaysInside(relative, target) || !resolvesInside(path, folder))
                problem = QStringLiteral("the package holds a link out of its folder");
        } else if (S_ISDIR(info.st_mode)) {
            // Links were sorted out by the branch before, so the recursion enters real folders
            // only and cannot go round in a loop of links.
            problem = unpackedProblem(folder, relative);
        } else if (!S_ISREG(info.st_mode) || info.st_nlink > 1) {
            problem = QStringLiteral("the package holds a device, a pipe or a hard link");
        }
        if (problem)
            break;
    }
    ::closedir(dir);
    return problem;
}

} // namespace

// Gives an Item only when every required field is present and well formed, and nothing at all
// otherwise, so callers need not test single fields. The size is tested before parsing. "critical"
// is optional and counts only as a JSON boolean; the text "true" is ignored.
std::optional<FeedUpdater::Item> FeedUpdater::readFeed(QByteArrayView json, const QUrl& feed, bool allowLoopbackHTTP)
{
    if (json.size() > feedLimit)
        return std::nullopt;
    const std::optional<JSONValue> parsed = JSONValue::parse(json);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JSONObject& object = parsed->object();
    const QString* version = object.findString(u"version");
    const QString* url = object.findString(u"url");
    const QString* digest = object.findString(u"sha256");
    const QString* signature = object.findString(u"signature");
    const JSONValue* build = object.find(u"build");
    if (!version || !url || !digest || !signature || !build || !build->isNumber())
        return std::nullopt;
    const double number = build->number();
    // The range is tested before the cast, which would be undefined for a value that does not fit,
    // and the negated form also turns NaN away. Below 9.0e15 a double still holds each whole
    // number exactly. The second test refuses fractions: 12.5 becomes 12 and no longer matches.
    if (!(number >= 0 && number < 9.0e15) || number != double(qint64(number)))
        return std::nullopt;
    Item item;
    // Control characters, line breaks among them, become U+FFFD before the text can reach the
    // interface; the result is then cut to versionLimit characters.
    for (const QChar c : *version)
        item.version += c.isPrint() ? c : QChar(0xFFFD);
    item.version = item.version.left(versionLimit);
    if (item.version.trimmed().isEmpty())
        return std::nullopt;
    item.build = qint64(number);
    // A relative address is resolved against the feed's: a feed at "/a/feed.json" that names
    // "b.tar.gz" gives "/a/b.tar.gz" on the same host.
    item.url = feed.resolved(QUrl(*url, QUrl::StrictMode));
    item.sha256 = digest->toLower();
    // Decoding stops at the first character that is not base64 instead of skipping it. The 64
    // bytes asked for below are the length of an Ed25519 signature, which verify() asks for again.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(signature->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 64 || !isHex64(item.sha256))
        return std::nullopt;
    item.signature = *decoded;
    if (const JSONValue* critical = object.find(u"critical"); critical && critical->isBool())
        item.critical = critical->boolean();
    // The package comes from the feed's own host only.
    if (!fetchable(item.url, allowLoopbackHTTP) || item.url.host() != feed.host() || item.url.port() != feed.port())
        return std::nullopt;
    return item;
}

// The signed message is the digest as text, its 64 hexadecimal characters, not the 32 raw bytes
// and not the package. A good signature therefore says something about a file only once that
// file's own digest has been found equal to `sha256`, as finishDownload() does first.
bool FeedUpdater::verify(const QByteArray& publicKey, const QString& sha256, const QByteArray& signature)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(publicKey.constData()), 32);
    if (!key)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const QByteArray message = sha256.toUtf8();
    // Ed25519 does its own hashing, so the digest argument stays null and the one-shot
    // EVP_DigestVerify() is used instead of update and final calls. If the context could not be
    // made, the chain stops at once; EVP_MD_CTX_free() accepts null.
    const bool good = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
                      EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return good;
}

namespace {

// The install prefix and the program's path inside a version folder, for a program started as
// "<prefix>/current/…" or found at "<prefix>/versions/<v>/…", "current" being a link.
std::optional<std::pair<QString, QString>> placeOf(const QString& executable)
{
    // absoluteFilePath() does not resolve links, which the search needs: a canonical path would no
    // longer contain "current".
    const QString program = QFileInfo(executable).absoluteFilePath();
    QDir dir = QFileInfo(program).absoluteDir();
    QString below = QFileInfo(program).fileName();
    // Climbs from the program's folder, collecting the path walked in `below`. For
    // "/opt/w/current/bin/app" the first pass makes it "bin/app", the second finds the link
    // "current" and returns "/opt/w" with "bin/app". Four folders are looked at, the program's own
    // included, so a program nested deeper is not recognised.
    for (int up = 0; up < 4; ++up) {
        const QFileInfo here(dir.absolutePath());
        const QString parent = here.absolutePath();
        if (here.fileName() == u"current" && here.isSymLink())
            return std::pair{parent, below};
        if (QFileInfo(parent).fileName() == u"versions" && QFileInfo(QFileInfo(parent).absolutePath() + QStringLiteral("/current")).isSymLink())
            return std::pair{QFileInfo(parent).absolutePath(), below};
        below = here.fileName() + u'/' + below;
        if (!dir.cdUp())
            break;
    }
    return std::nullopt;
}

} // namespace

// The prefix itself must be writable because switchCurrent() makes and renames links directly in
// it. Nothing is returned for a build folder or a system package without this layout.
std::optional<QString> FeedUpdater::installPrefix(const QString& executable)
{
    const auto place = placeOf(executable);
    if (!place || !QFileInfo(place->first).isWritable() || !QFileInfo(place->first + QStringLiteral("/versions")).isDir())
        return std::nullopt;
    return place->first;
}

// Gives nothing when installing is possible, otherwise a text for the person. The order of the
// cases matters: /usr comes before the test for writing, so a process that may write there still
// hears of the system package, and the last text is left for writable folders without the install
// layout.
std::optional<QString> FeedUpdater::cannotInstallReason(const QString& executable)
{
    if (installPrefix(executable))
        return std::nullopt;
    const auto place = placeOf(executable);
    const QString folder = place ? place->first : QFileInfo(QFileInfo(executable).absoluteFilePath()).absolutePath();
    // The distribution's packages live below /usr, whoever may write there.
    if (folder == u"/usr" || folder.startsWith(u"/usr/"))
        return UIText::l(QStringLiteral("この Wexly はシステムのパッケージとして入っている（%@）ため、自分では更新できません。"), {folder});
    if (!QFileInfo(folder).isWritable())
        return UIText::l(QStringLiteral("この Wexly は書き込めないフォルダ（%@）にあるため、自分では更新できません。"), {folder});
    return UIText::l(QStringLiteral("この Wexly はインストールしたものではなく、ビルドしたフォルダなどから動いているため、自分では更新できません。"));
}

// Returns the new version's folder or a short reason. Extraction goes to a sibling with the suffix
// ".unpacking", so the final rename stays in one parent folder and the version's own name appears
// only after the contents have been examined. Both runs of tar block the calling thread, for up to
// 2 and 10 minutes.
Expected<QString, QString> FeedUpdater::unpack(const QString& package, const QString& prefix, const QString& version)
{
    // Names first, before anything is written: none may leave the folder.
    QProcess list;
    list.start(QStringLiteral("tar"), {QStringLiteral("-tzf"), package});
    // waitForFinished() also returns false when tar could not be started, so a system without it
    // ends here too.
    if (!list.waitForFinished(120000) || list.exitStatus() != QProcess::NormalExit || list.exitCode() != 0)
        return unexpected(QStringLiteral("the package is not a readable archive"));
    for (const QString& name : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        if (!staysInside(name))
            return unexpected(QStringLiteral("the package holds a path outside its folder"));
    // Characters other than ASCII letters, digits, '.', '-' and '_' are replaced in the folder's
    // name: "1.4 b/2" becomes "1.4_b_2".
    QString safeVersion;
    for (const QChar c : version)
        safeVersion += (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_') && c.unicode() < 128 ? c : QChar(u'_');
    const QString folder = prefix + QStringLiteral("/versions/") + safeVersion;
    if (QFileInfo::exists(folder))
        QDir(folder).removeRecursively();
    const QString staging = folder + QStringLiteral(".unpacking");
    // A run that was cut short may have left this folder behind. mkpath() would accept it as it
    // is, and its old files would become part of the new version.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging))
        return unexpected(QStringLiteral("the folder for the new version cannot be made"));
    QProcess extract;
    // Without --no-same-owner, tar run as root would give the files the owners recorded in the
    // archive. --no-overwrite-dir keeps the metadata of folders that already exist, here the
    // staging folder.
    extract.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), package, QStringLiteral("-C"), staging,
                                          QStringLiteral("--no-same-owner"), QStringLiteral("--no-overwrite-dir")});
    if (!extract.waitForFinished(600000) || extract.exitStatus() != QProcess::NormalExit || extract.exitCode() != 0) {
        QDir(staging).removeRecursively();
        return unexpected(QStringLiteral("the package could not be unpacked"));
    }
    // What was unpacked is judged as it lies on disk, before it becomes the version.
    if (const std::optional<QString> problem = unpackedProblem(QFile::encodeName(QFileInfo(staging).canonicalFilePath()))) {
        QDir(staging).removeRecursively();
        return unexpected(*problem);
    }
    if (!QDir().rename(staging, folder)) {
        QDir(staging).removeRecursively();
        return unexpected(QStringLiteral("the new version could not be put in place"));
    }
    return folder;
}

// Makes "current" lead to `folder` and returns whether it does. The new link is built under a
// temporary name first, so a failure at any step leaves the old "current" as it was.
bool FeedUpdater::switchCurrent(const QString& prefix, const QString& folder)
{
    const QString current = prefix + QStringLiteral("/current");
    const QString fresh = prefix + QStringLiteral("/.current.new");
    // symlink() fails on a name that exists, so a link left by an interrupted switch has to go
    // first.
    QFile::remove(fresh);
    // The link is relative, for example "versions/1.5", so it still holds if the whole prefix is
    // moved.
    const QString relative = QDir(prefix).relativeFilePath(folder);
    if (::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(fresh).constData()) != 0)
        return false;
    // Both links swap in one step; the old one is then removed under the new name.
    if (::syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(fresh).constData(), AT_FDCWD, QFile::encodeName(current).constData(),
                  RENAME_EXCHANGE) != 0) {
        // Reached when the kernel or file system has no exchange, or when there is no "current" to
        // exchange with. A plain rename() also replaces the link in one step.
        const bool moved = ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(current).constData()) == 0;
        if (!moved)
            QFile::remove(fresh);
        return moved;
    }
    QFile::remove(fresh);
    return true;
}

// Without a fetchable feed and a 32-byte key the constructor stops early: checking is switched
// off, m_schedule stays null and the quit step is not connected.
FeedUpdater::FeedUpdater(AppUpdater& updater, Settings settings, QObject* parent)
    : QObject(parent), m_updater(updater), m_settings(std::move(settings)), m_network(new QNetworkAccessManager(this))
{
    // Does nothing until replaced, so installNow can call it without asking whether it was set.
    relaunch = [](const QString&) {};
    const bool usable = fetchable(m_settings.feed, m_settings.allowLoopbackHTTP) && m_settings.publicKey.size() == 32;
    m_updater.setCanCheck(usable);
    // Downloading by itself also needs a place to install to; without one a check can still report
    // a new version.
    m_updater.setCanDownloadAutomatically(usable && installPrefix(m_settings.executable).has_value());
    if (!usable)
        return;
    m_updater.setCannotInstallReason(cannotInstallReason(m_settings.executable));
    // Made even when automatic checks are off, so that setAutomaticallyChecks() can start it
    // later.
    m_schedule = Clock::shared().makeTimer(checkIntervalMs, Clock::TimerKind::repeating, [this] { scheduledCheck(); });
    if (m_updater.automaticallyChecks())
        m_schedule->start();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &FeedUpdater::installOnQuit);
}

FeedUpdater::~FeedUpdater() = default;

void FeedUpdater::setAutomaticallyChecks(bool on)
{
    // Null when the constructor found the feed or the key unusable; there is nothing to start
    // then.
    if (!m_schedule)
        return;
    if (on)
        m_schedule->start();
    else
        m_schedule->stop();
}

void FeedUpdater::scheduledCheck()
{
    check(false);
}

void FeedUpdater::checkForUpdates()
{
    check(true);
}

// `byPerson` matters only once a newer build is found: it allows the download even when automatic
// downloads are off. The rest of the check is the same for the timer and the person.
void FeedUpdater::check(bool byPerson)
{
    if (!m_updater.canCheck() || m_busy)
        return;
    // A ready update needs no further check: it waits for the restart.
    if (!m_readyFolder.isEmpty())
        return;
    m_busy = true;
    m_updater.setCheckState(AppUpdater::CheckState::checking);
    QNetworkReply* reply = m_network->get(request(m_settings.feed));
    // Shared by both handlers, so the bytes gathered by readyRead are still there for finished
    // after this method has returned.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        body->append(reply->readAll());
        // Tested as the data arrives, so an oversized feed is cut off without waiting for its end.
        // abort() makes the reply finish with an error, and the handler below reports the failure.
        if (body->size() > feedLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, byPerson] {
        reply->deleteLater();
        // Cleared before the returns below, so none of them can block later checks; download()
        // sets it again in the same call.
        m_busy = false;
        body->append(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200 || body->size() > feedLimit) {
            m_updater.setCheckState(AppUpdater::CheckState::failed);
            return;
        }
        const std::optional<Item> item = readFeed(QByteArrayView(*body), m_settings.feed, m_settings.allowLoopbackHTTP);
        if (!item) {
            m_updater.setCheckState(AppUpdater::CheckState::failed);
            return;
        }
        // Build numbers decide, not the version text: with build 120 running, a feed that says 120
        // is up to date and 121 is an update, whatever the versions are called.
        if (item->build <= m_settings.currentBuild) {
            m_updater.setCheckState(AppUpdater::CheckState::upToDate);
            return;
        }
        m_found = item;
        m_updater.setCheckState(AppUpdater::CheckState::available, item->version);
        const bool writable = installPrefix(m_settings.executable).has_value();
        // A critical update is never left to the band: it is fetched and installed on quit.
        if (!item->critical)
            m_updater.setPending(AppUpdater::Pending::available(item->version));
        // Nothing is fetched when there is no prefix to install into. Otherwise one of three
        // reasons is enough: the person asked, the update is critical, or automatic downloads are
        // on.
        if (writable && (byPerson || item->critical || m_updater.automaticallyDownloads()))
            download(*item);
    });
}

void FeedUpdater::download(const Item& item)
{
    m_busy = true;
    m_updater.setCheckState(AppUpdater::CheckState::downloading, item.version);
    if (!QDir().mkpath(m_settings.folder)) {
        m_busy = false;
        m_updater.setCheckState(AppUpdater::CheckState::failed);
        return;
    }
    QFile::setPermissions(m_settings.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = m_settings.folder + QStringLiteral("/package.tar.gz");
    // NewOnly below refuses a file that exists, so a package left from an earlier run is removed
    // first.
    QFile::remove(path);
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_busy = false;
        m_updater.setCheckState(AppUpdater::CheckState::failed);
        return;
    }
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QNetworkReply* reply = m_network->get(request(item.url));
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, file, tooLarge] {
        const QByteArray piece = reply->readAll();
        // The limit is tested before the piece is written. The flag has to be set before abort(),
        // because abort() can run the finished handler before it returns, and that handler reads
        // the flag.
        if (file->size() + piece.size() > packageLimit) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        // The result is not looked at here: a file that was not written in full no longer matches
        // its digest in finishDownload().
        file->write(piece);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, file, tooLarge, item, path] {
        reply->deleteLater();
        if (!*tooLarge)
            file->write(reply->readAll());
        // Closed before finishDownload() opens the same path again, so that buffered bytes are on
        // disk when the file is hashed.
        file->close();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge || reply->error() != QNetworkReply::NoError || status != 200) {
            QFile::remove(path);
            m_busy = false;
            m_updater.setCheckState(AppUpdater::CheckState::failed);
            return;
        }
        finishDownload(item, path);
    });
}

// Runs from verification to the ready update in one call, unpacking included. m_busy is cleared
// first, so each failure below leaves the updater free to check again, and the package file is
// removed on each way out.
void FeedUpdater::finishDownload(const Item& item, const QString& path)
{
    m_busy = false;
    QFile package(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The file is hashed as it lies on disk, not as it came in, so faults in writing are caught as
    // well.
    const bool read = package.open(QIODevice::ReadOnly) && hash.addData(&package);
    package.close();
    const QString digest = QString::fromLatin1(hash.result().toHex());
    // Nothing unverified is unpacked: a wrong digest or signature removes the package.
    if (!read || digest != item.sha256 || !verify(m_settings.publicKey, item.sha256, item.signature)) {
        QFile::remove(path);
        m_updater.setCheckState(AppUpdater::CheckState::failed);
        return;
    }
    m_updater.setCheckState(AppUpdater::CheckState::downloaded, item.version);
    // Asked again, since the folder may have stopped being writable after check() looked.
    const std::optional<QString> prefix = installPrefix(m_settings.executable);
    if (!prefix) {
        QFile::remove(path);
        m_updater.setCheckState(AppUpdater::CheckState::failed);
        return;
    }
    const Expected<QString, QString> folder = unpack(path, *prefix, item.version);
    QFile::remove(path);
    if (!folder) {
        m_updater.setCheckState(AppUpdater::CheckState::failed);
        return;
    }
    // From here on check() returns early and installOnQuit() has a folder to switch to.
    m_readyFolder = folder.value();
    m_readyCritical = item.critical;
    m_updater.setCheckState(AppUpdater::CheckState::idle);
    // A critical update gets no installNow and no pending entry here; installOnQuit() puts it in
    // place.
    if (item.critical)
        return;
    // The function is stored in m_updater, which is held by reference and may outlive this object;
    // the guarded pointer then turns the call into nothing.
    QPointer<FeedUpdater> self(this);
    m_updater.installNow = [self, prefix = *prefix] {
        if (!self || self->m_readyFolder.isEmpty() || !switchCurrent(prefix, self->m_readyFolder))
            return;
        // Set before relaunch(), which may end the application and so bring on installOnQuit().
        self->m_installed = true;
        // The path goes through "current", which now leads to the new version, and keeps the
        // program's place inside it, such as "bin/wexly".
        const auto place = placeOf(self->m_settings.executable);
        self->relaunch(prefix + QStringLiteral("/current/") + (place ? place->second : QStringLiteral("bin/wexly")));
    };
    m_updater.setPending(AppUpdater::Pending::ready(item.version));
}

bool FeedUpdater::confirmRestart(const QString& version)
{
    return m_updater.confirmRestartAsking(version);
}

// Covers critical updates and those whose restart was put off. The prefix is worked out again at
// this point, and a switch that fails leaves "current" on the old version without holding up the
// exit.
void FeedUpdater::installOnQuit()
{
    if (m_installed || m_readyFolder.isEmpty())
        return;
    if (const std::optional<QString> prefix = installPrefix(m_settings.executable))
        m_installed = switchCurrent(*prefix, m_readyFolder);
}

} // namespace wexly
