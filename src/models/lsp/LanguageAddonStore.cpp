// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/lsp/LanguageAddonStore.h"

#include "domain/core/Uuid.h"
#include "services/localization/UIText.h"
#include "services/lsp/LanguageAddonFiles.h"
#include "services/lsp/LanguageAddonRegistry.h"
#include "services/lsp/LanguageRuntime.h"
#include "services/lsp/LanguageServerSpec.h"
#include "services/platform/AppSupport.h"
#include "services/platform/Clock.h"
#include "services/platform/NotificationCenter.h"
#include "services/platform/PrivateFolder.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <sys/stat.h>

namespace wexly {

namespace {

// Downloads language add-ons by running the bundled npm in a staging folder and moving the result
// into place when npm succeeds. fetch() registers an Install in m_tasks and its id in m_fetching;
// the process signals lead to finished(), which takes both out again and either records a failure
// or announces the change through changed(). A task's entry in m_tasks is what makes it current:
// cancel() and finished() take it out first, so a late callback finds no match and returns.
// status() combines these sets with what is found on disk.
constexpr qsizetype keptOutput = 64 * 1024;

// Eight hex digits of a fresh UUID, so that folders of different downloads don't share a name.
QString shortID() { return newUuid().toString(QUuid::WithoutBraces).left(8); }

// mkpath() also succeeds for a folder that exists already, so its mode is set to owner-only again
// on each call.
bool makePrivateFolder(const QString& path, QString& error)
{
    if (!QDir().mkpath(path)) {
        error = UIText::l(QStringLiteral("フォルダを作れません：%@"), {path});
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
}

} // namespace

// One download: npm in a staging folder, then the move into place.
struct LanguageAddonStore::Install : QObject {
    LanguageAddon addon;
    QString staging;
    QString cache;
    QString stamp;
    QProcess* process = nullptr;
    std::unique_ptr<Timer> watch;
    bool timedOut = false;
    bool cancelled = false;
    QByteArray head;
    QByteArray tail;
    qint64 dropped = 0;

    // head fills once and then stays; later bytes go to tail, which is trimmed from the front. 200
    // KiB in one call: head takes 64, the other 136 reach tail, and 72 of those are dropped.
    void keep(const QByteArray& bytes)
    {
        // npm's error output: its first and last 64 KiB, so megabytes of it cost nothing.
        QByteArray rest = bytes;
        if (head.size() < keptOutput) {
            const qsizetype room = keptOutput - head.size();
            head.append(rest.left(room));
            rest.remove(0, std::min(room, rest.size()));
        }
        tail.append(rest);
        if (tail.size() > keptOutput) {
            dropped += tail.size() - keptOutput;
            tail.remove(0, tail.size() - keptOutput);
        }
    }
    QString output() const
    {
        // Joined before decoding, so a UTF-8 character split between head and tail still comes out
        // whole when nothing was dropped.
        QStringDecoder decoder(QStringDecoder::Utf8);
        return decoder(head + tail);
    }
    // Removes whatever the download still owns. An empty path means the folder was never named or,
    // for staging, has been moved into place.
    void cleanUp() const
    {
        if (!staging.isEmpty())
            PrivateFolder::removeTree(staging);
        if (!cache.isEmpty())
            PrivateFolder::removeTree(cache);
    }
};

LanguageAddonStore& LanguageAddonStore::shared()
{
    static LanguageAddonStore* store = new LanguageAddonStore();
    return *store;
}

LanguageAddonStore::LanguageAddonStore(std::optional<QList<LanguageAddon>> catalog, QObject* parent)
    : QObject(parent), m_catalog(catalog ? *catalog : LanguageAddonCatalog::bundled().addons)
{
    removeLegacyFolder();
    LanguageAddonRegistry::update(m_catalog);
}

LanguageAddonStore::~LanguageAddonStore()
{
    for (Install* install : std::as_const(m_tasks)) {
        if (install->process) {
            // Disconnected before the kill, so the process's end can't call back into a store that
            // is being destroyed; the wait lets npm go before its folders are removed.
            install->process->disconnect();
            install->process->kill();
            install->process->waitForFinished(1000);
        }
        install->cleanUp();
        delete install;
    }
}

void LanguageAddonStore::removeLegacyFolder()
{
    const QString legacy = AppSupport::base() + QStringLiteral("/Extensions");
    if (QFileInfo(legacy).isDir())
        PrivateFolder::removeTree(legacy);
}

void LanguageAddonStore::bumpVersion()
{
    ++m_version;
    emit versionChanged();
}

// The first add-on in catalogue order wins when several serve the language.
std::optional<LanguageAddon> LanguageAddonStore::addon(const QString& languageID) const
{
    for (const LanguageAddon& addon : m_catalog) {
        if (addon.languageIDs().contains(languageID))
            return addon;
    }
    return std::nullopt;
}

void LanguageAddonStore::ensure(const DocumentLanguage& language)
{
    if (!automaticEnabled || !automaticEnabled())
        return;
    if (LanguageSupportRegistry::bundledServer(language))
        return;
    const std::optional<LanguageAddon> found = addon(language.id);
    if (!found || !found->isAutomatic() || !found->needsDownload())
        return;
    // A failed add-on isn't tried again for each document opened; its failure stays until fetch()
    // or remove() clears it.
    if (m_failures.contains(found->id) || m_fetching.contains(found->id))
        return;
    if (LanguageAddonFiles::isInstalled(*found))
        return;
    fetch(*found);
}

// The order of the checks decides what is shown: a running download comes before a failure, and a
// missing tool before "not installed".
LanguageAddonStore::Status LanguageAddonStore::status(const LanguageAddon& addon) const
{
    if (m_fetching.contains(addon.id))
        return {Status::Kind::downloading, {}};
    if (m_failures.contains(addon.id))
        return {Status::Kind::failed, m_failures.value(addon.id)};
    for (const LanguageAddon::Server& server : addon.servers.value_or(QList<LanguageAddon::Server>{})) {
        // Concerns servers that don't come from npm and need a program on the PATH; the first one
        // missing supplies the instruction.
        if (!server.npm && server.executable && !LanguageRuntime::findInPath(server.executable->name))
            return {Status::Kind::needsTool, server.executable->install};
    }
    if (!LanguageAddonFiles::isInstalled(addon))
        return {Status::Kind::notInstalled, {}};
    return {Status::Kind::installed, {}};
}

std::optional<QString> LanguageAddonStore::npmResult(int exitCode, bool endedBySignal, bool timedOut,
                                                     const QString& output)
{
    // Comes first, so an npm that ended well counts as success even if the timer fired just
    // before.
    if (exitCode == 0 && !endedBySignal)
        return std::nullopt;
    // Must precede the signal test: the timeout terminates npm, which can end it by a signal, and
    // it would then read as cancelled.
    if (timedOut)
        return UIText::l(QStringLiteral("ダウンロードがタイムアウトしました。接続を確認して、設定から再試行してください"));
    if (endedBySignal)
        return UIText::l(QStringLiteral("取り消しました"));
    for (const char* code : {"ENOTFOUND", "EAI_AGAIN", "ECONNREFUSED", "ETIMEDOUT"}) {
        if (output.contains(QLatin1String(code)))
            return UIText::l(QStringLiteral("npm に接続できません。インターネット接続を確認してください"));
    }
    if (output.contains(u"EINTEGRITY"))
        return UIText::l(QStringLiteral("ダウンロードした内容が検証値と一致しないため、インストールしませんでした"));
    // Falls back to the first 200 characters unless a line contains "ERR". From "npm WARN old\nnpm
    // ERR! code E404" the second line is shown, cut to 500 characters if longer.
    QString detail = output.left(200);
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.contains(u"ERR")) {
            detail = line;
            break;
        }
    }
    return UIText::l(QStringLiteral("ダウンロードできませんでした：")) + detail.left(500);
}

void LanguageAddonStore::fetch(const LanguageAddon& addon)
{
    if (!addon.needsDownload() || m_tasks.contains(addon.id))
        return;
    if (m_failures.remove(addon.id))
        emit failuresChanged();
    m_fetching.insert(addon.id);
    emit fetchingChanged();

    auto* install = new Install;
    install->addon = addon;
    // Registered before any step that can fail, because finished() ignores an id without a task
    // and the id would stay in m_fetching.
    m_tasks.insert(addon.id, install);
    const QString id = addon.id;
    const auto fail = [this, id](const QString& text) {
        // Reported from the event loop, as a download that ended at once.
        QMetaObject::invokeMethod(this, [this, id, text] { finished(id, text, false); }, Qt::QueuedConnection);
    };

    const std::optional<QString> root = LanguageRuntime::bundledRoot();
    if (!root)
        return fail(UIText::l(QStringLiteral("同梱の Node が見つかりません。アプリを再インストールしてください")));
    const QString npm = *root + QStringLiteral("/npm/bin/npm-cli.js");
    if (!QFileInfo::exists(npm))
        return fail(UIText::l(QStringLiteral("同梱の npm が見つかりません。アプリを再インストールしてください")));
    const std::optional<QString> lock = LanguageAddonFiles::lockFolder(id);
    const std::optional<QString> stamp = LanguageAddonFiles::lockStamp(id);
    if (!lock || !stamp)
        return fail(UIText::l(QStringLiteral("言語サポートの一覧が見つかりません。アプリを再インストールしてください")));
    install->stamp = *stamp;
    const QString languages = LanguageAddonFiles::root();
    QString error;
    if (!makePrivateFolder(languages, error))
        return fail(error);
    // Both paths are set before either folder is made, so if the second can't be created,
    // cleanUp() still removes the first.
    install->staging = languages + QStringLiteral("/.staging-") + id + u'-' + shortID();
    install->cache = languages + QStringLiteral("/.npm-cache-") + shortID();
    if (!makePrivateFolder(install->staging, error) || !makePrivateFolder(install->cache, error))
        return fail(error);
    // npm ci needs both files and installs exactly the versions in the lock file.
    for (const char* name : {"package.json", "package-lock.json"}) {
        const QString file = QString::fromLatin1(name);
        if (!QFile::copy(*lock + u'/' + file, install->staging + u'/' + file))
            return fail(UIText::l(QStringLiteral("ファイルを写せません：%@"), {file}));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bundled folder goes first, so anything npm starts as "node" finds the bundled one; the
    // fallback serves an environment without PATH.
    environment.insert(QStringLiteral("PATH"), *root + u':' + environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")));
    install->process = new QProcess(install);
    install->process->setProgram(*root + QStringLiteral("/node"));
    // --ignore-scripts keeps the packages' own install scripts from running, and the separate
    // cache leaves the user's npm cache alone.
    install->process->setArguments({npm, QStringLiteral("ci"), QStringLiteral("--omit=dev"), QStringLiteral("--ignore-scripts"),
                                    QStringLiteral("--no-audit"), QStringLiteral("--no-fund"), QStringLiteral("--loglevel=error"),
                                    QStringLiteral("--update-notifier=false"), QStringLiteral("--cache"), install->cache});
    install->process->setWorkingDirectory(install->staging);
    install->process->setProcessEnvironment(environment);
    // Only the error output is read. With null devices, npm can't wait for input that never comes.
    install->process->setStandardOutputFile(QProcess::nullDevice());
    install->process->setStandardInputFile(QProcess::nullDevice());
    connect(install->process, &QProcess::readyReadStandardError, install,
            [install] { install->keep(install->process->readAllStandardError()); });
    connect(install->process, &QProcess::finished, this, [this, install, id](int exitCode, QProcess::ExitStatus status) {
        // Compares the pointer, not just the id: after a cancel, a new download may hold the same
        // id.
        if (m_tasks.value(id) != install)
            return;
        // Picks up bytes that arrived after the last read signal, before npmResult() looks at the
        // output.
        install->keep(install->process->readAllStandardError());
        if (install->watch)
            install->watch->stop();
        const std::optional<QString> failure =
            npmResult(exitCode, status == QProcess::CrashExit, install->timedOut, install->output());
        if (failure)
            return finished(id, failure, install->cancelled);
        // npm succeeded: the old folder goes, the staging folder takes its place.
        const QString target = LanguageAddonFiles::folder(id);
        // A rename doesn't replace a folder that has contents, so the old one must be gone first.
        PrivateFolder::removeTree(target);
        if (!QDir().rename(install->staging, target))
            return finished(id, UIText::l(QStringLiteral("フォルダを移せません：%@"), {target}), false);
        // The folder now belongs to the installed add-on; cleanUp() has just the cache left to
        // remove.
        install->staging.clear();
        // Written after the move, and through QSaveFile, so the marker holds the whole stamp or
        // isn't replaced at all.
        QSaveFile marker(LanguageAddonFiles::marker(id));
        if (!marker.open(QIODevice::WriteOnly) || marker.write(install->stamp.toUtf8()) < 0 || !marker.commit())
            return finished(id, marker.errorString(), false);
        finished(id, std::nullopt, false);
    });
    connect(install->process, &QProcess::errorOccurred, this, [this, install, id](QProcess::ProcessError error) {
        // QProcess sends no finished signal when the program can't start, so that case ends here.
        // A crash does send one and is left to the handler above.
        if (error == QProcess::FailedToStart && m_tasks.value(id) == install)
            finished(id, install->process->errorString(), false);
    });
    // Only asks npm to stop. The finished handler then reports the end, with timedOut choosing the
    // text; the default limit of 180000 ms is three minutes.
    install->watch = Clock::shared().makeTimer(timeoutMs, Clock::TimerKind::singleShot, [install] {
        if (install->process && install->process->state() != QProcess::NotRunning) {
            install->timedOut = true;
            install->process->terminate();
        }
    });
    install->process->start();
    // If start() failed at once, finished() may have run already; its deleteLater() keeps install
    // valid for this line.
    install->watch->start();
}

void LanguageAddonStore::finished(const QString& id, const std::optional<QString>& failure, bool cancelled)
{
    // Taking the task out makes the end happen once: a second report for it returns below.
    Install* install = m_tasks.take(id);
    if (!install)
        return;
    install->cleanUp();
    // Often called from a signal of the process that install owns, so it can't be deleted on the
    // spot.
    install->deleteLater();
    if (install->process)
        install->process->disconnect(this);
    m_fetching.remove(id);
    emit fetchingChanged();
    // A cancelled download leaves neither a failure nor a change notice, just the new version
    // number.
    if (!cancelled) {
        if (failure) {
            m_failures.insert(id, *failure);
            emit failuresChanged();
        } else {
            changed(install->addon);
        }
    }
    bumpVersion();
}

void LanguageAddonStore::cancel(const QString& id)
{
    // Also fine for an id with no download: nothing is stopped, but the version still moves on.
    if (Install* install = m_tasks.take(id)) {
        install->cancelled = true;
        if (install->process) {
            install->process->disconnect(this);
            if (install->process->state() != QProcess::NotRunning) {
                install->process->kill();
                // Blocks for up to two seconds, so npm has stopped writing before its folders are
                // removed.
                install->process->waitForFinished(2000);
            }
        }
        install->cleanUp();
        install->deleteLater();
    }
    if (m_fetching.remove(id))
        emit fetchingChanged();
    bumpVersion();
}

void LanguageAddonStore::remove(const LanguageAddon& addon)
{
    // Comes first, or a running download could put the folder back after its removal.
    cancel(addon.id);
    PrivateFolder::removeTree(LanguageAddonFiles::folder(addon.id));
    if (m_failures.remove(addon.id))
        emit failuresChanged();
    changed(addon);
    bumpVersion();
}

void LanguageAddonStore::changed(const LanguageAddon& addon)
{
    // The registry is brought up to date before anyone is told, so listeners that consult it find
    // the new state.
    LanguageAddonRegistry::update(m_catalog);
    QStringList servers;
    for (const LanguageAddon::Server& server : addon.servers.value_or(QList<LanguageAddon::Server>{}))
        servers.append(addon.serverSpecID(server));
    emit addonsChanged(addon.languageIDs(), servers);
    NotificationCenter::defaultCenter().post(QStringLiteral("io.wexly.Wexly.languageAddonsChanged"));
}

// Counts the space taken on disk, not file lengths: st_blocks is in units of 512 bytes, so a
// one-byte file stored in a 4 KiB block adds 8 × 512 = 4096. A folder that doesn't exist gives 0.
qint64 LanguageAddonStore::size(const QString& id)
{
    qint64 total = 0;
    QDirIterator it(LanguageAddonFiles::folder(id), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        struct stat info {};
        // lstat() measures a symbolic link itself, so a linked file isn't counted a second time;
        // entries it can't read are left out.
        if (::lstat(QFile::encodeName(it.filePath()).constData(), &info) == 0)
            total += qint64(info.st_blocks) * 512;
    }
    return total;
}

} // namespace wexly
