// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/platform/CrashHandler.h"

#include "domain/json/JSONValue.h"
#include "services/project/SafeFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace wexly::CrashHandler {

namespace {

// Writes a plain text record when a fatal signal arrives and later turns such records into JSON
// reports. install() fills static buffers with the record path, the header and the module list,
// then registers handle() for the signals listed here. handle() writes those buffers and the stack
// frames to the record and passes the signal on. convertPending() runs each record through
// reportFromRecord(), saves the result, deletes the record and prunes old reports. The record's
// line format is shared by handle(), install() and reportFromRecord(), so they must change
// together.
constexpr std::array handledSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr qint64 reportLimit = 256 * 1024;
constexpr int reportsKept = 20;

// Everything the handler touches is prepared before any fault.
char recordPath[4096];
// Holds the header lines as bytes without a closing NUL; preambleSize tells how much is valid.
char preamble[2048];
size_t preambleSize = 0;
char maps[65536];
size_t mapsSize = 0;
// Entry i is the action that handledSignals[i] had before install(); handle() relies on the
// matching order.
struct sigaction previous[std::size(handledSignals)];

// Loops because write() may take fewer bytes than it is given. On a failure the rest is dropped,
// as the handler has no one to tell.
void put(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, text, size);
        if (written <= 0)
            return;
        text += written;
        size -= size_t(written);
    }
}

void put(int fd, const char* text) { put(fd, text, std::strlen(text)); }

// Formats without the heap or printf, which a signal handler must not use. Digits come out lowest
// first and are then reversed: 255 in base 16 yields f, f and is written as 0xff. The do loop
// makes zero print one digit.
void putNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && n < 32);
    char out[34];
    int at = 0;
    if (base == 16) {
        out[at++] = '0';
        out[at++] = 'x';
    }
    while (n)
        out[at++] = digits[--n];
    put(fd, out, size_t(at));
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIG?";
    }
}

// Runs inside the signal handler, where the interrupted code may hold the allocator's lock, so it
// works with static buffers, the stack and direct writes only. If the record cannot be opened, the
// signal is still passed on.
void handle(int sig, siginfo_t* info, void* context)
{
    // O_NOFOLLOW refuses a symbolic link at the record's path, and mode 0600 keeps the record to
    // its owner.
    const int fd = ::open(recordPath, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        put(fd, preamble, preambleSize);
        put(fd, "signal ");
        putNumber(fd, unsigned(sig), 10);
        put(fd, " ");
        put(fd, signalName(sig));
        put(fd, "\naddress ");
        putNumber(fd, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), 16);
        put(fd, "\nframes\n");
        void* frames[64];
        // At most 64 frames are kept; the symbols go straight to the descriptor because
        // backtrace_symbols() would allocate.
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        put(fd, "maps\n");
        put(fd, maps, mapsSize);
        ::close(fd);
    }
    // Whoever handled the signal before us (a sanitizer, or the default action) has it next.
    for (size_t i = 0; i < std::size(handledSignals); ++i) {
        if (handledSignals[i] != sig)
            continue;
        const struct sigaction& before = previous[i];
        // SA_SIGINFO decides which member of the handler union is valid, so it is tested before
        // either is called.
        if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
            break;
        }
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler) {
            before.sa_handler(sig);
            break;
        }
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        // With the default action back in place, the raised signal stays blocked until this
        // handler returns, and then ends the process.
        break;
    }
}

// Cuts the bytes to the capacity and adds no NUL, so readers must go by size.
void copyInto(char* target, size_t capacity, size_t& size, const QByteArray& bytes)
{
    size = std::min<size_t>(size_t(bytes.size()), capacity);
    std::memcpy(target, bytes.constData(), size);
}

QString homeless(QString text, const QString& home)
{
    // A home of "/" would turn every slash into a tilde, and an empty one would match everywhere,
    // so both leave the text alone.
    if (home.size() > 1)
        text.replace(home, QStringLiteral("~"));
    return text;
}

} // namespace

bool install(const QString& folder, const QString& processName, const QString& appVersion, const QString& buildVersion,
             const QString& osVersion)
{
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // The process id keeps instances running side by side from sharing a record, as in
    // wexly-4321.crash; convertPending() reads it back from the name.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(processName + u'-' + QString::number(::getpid()) + QStringLiteral(".crash")));
    // Equal length is refused too, since the closing NUL copied below needs one more byte.
    if (size_t(path.size()) >= sizeof recordPath)
        return false;
    std::memcpy(recordPath, path.constData(), size_t(path.size()) + 1);
    const QString home = QDir::homePath();
    const QByteArray head = (QStringLiteral("name ") + processName + QStringLiteral("\nversion ") + appVersion +
                             QStringLiteral("\nbuild ") + buildVersion + QStringLiteral("\nos ") + homeless(osVersion, home) + u'\n')
                                .toUtf8();
    copyInto(preamble, sizeof preamble, preambleSize, head);
    QFile mapsFile(QStringLiteral("/proc/self/maps"));
    // Without the module list the install still goes on; the maps section of a record is then
    // empty.
    if (mapsFile.open(QIODevice::ReadOnly)) {
        // Only the modules: the executable and libraries mapped from files.
        QByteArray modules;
        QByteArray last;
        for (const QByteArray& line : mapsFile.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            // Lines without a slash are memory with no file behind it, such as the heap.
            if (slash < 0)
                continue;
            const QByteArray file = line.mid(slash);
            // A library is usually mapped in several neighbouring segments; only the first is
            // kept.
            if (file == last)
                continue;
            last = file;
            // Keeps the address range and the path: "7f10a000-7f10b000 r-xp 00000000 08:01 42
            // /usr/lib/libc.so.6" becomes "7f10a000-7f10b000 /usr/lib/libc.so.6".
            modules += homeless(QString::fromUtf8(line.left(line.indexOf(' ')) + ' ' + file), home).toUtf8() + '\n';
        }
        copyInto(maps, sizeof maps, mapsSize, modules);
    }
    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void* warm[2];
    ::backtrace(warm, 2);

    // A stack overflow leaves no room for the handler on the normal stack. The buffer is static
    // because the kernel keeps its address, and it serves only the thread that calls install().
    static std::array<char, 1 << 16> stack;
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    ::sigaltstack(&alternate, nullptr);
    for (size_t i = 0; i < std::size(handledSignals); ++i) {
        struct sigaction action {};
        action.sa_sigaction = handle;
        // SA_ONSTACK selects the alternate stack. SA_RESETHAND restores the default action on
        // entry, so the same fault inside the handler ends the process instead of looping.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(handledSignals[i], &action, &previous[i]);
    }
    return true;
}

// Reads the record line by line through three sections in fixed order: header fields, frames,
// maps. A record cut short still gives a report, with empty strings or lists for what is missing.
QString reportFromRecord(const QByteArray& record, const QString& home)
{
    QHash<QString, QString> fields;
    QStringList frames;
    QStringList images;
    enum class Section { head, frames, maps } section = Section::head;
    for (const QByteArray& raw : record.split('\n')) {
        // The handler writes frames with their full paths, so the home folder has to be taken out
        // here.
        const QString line = homeless(QString::fromUtf8(raw), home);
        if (line.isEmpty())
            continue;
        if (section == Section::head && line == u"frames") {
            section = Section::frames;
            continue;
        }
        if (section == Section::frames && line == u"maps") {
            section = Section::maps;
            continue;
        }
        if (section == Section::head) {
            // Splits at the first space only, so a value may hold spaces: "signal 11 SIGSEGV" is
            // stored under signal as "11 SIGSEGV".
            const qsizetype space = line.indexOf(u' ');
            if (space > 0)
                fields.insert(line.left(space), line.mid(space + 1));
        } else if (section == Section::frames && frames.size() < 256) {
            frames.append(line);
        } else if (section == Section::maps && images.size() < 4096) {
            const QString file = line.mid(line.indexOf(u' ') + 1);
            const QString name = QFileInfo(file).fileName();
            // Images are listed once by file name, without their folder; their positions serve as
            // imageIndex below.
            if (!name.isEmpty() && !images.contains(name))
                images.append(name);
        }
    }
    // "module(symbol+offset) [address]" or "module(+offset) [address]" as backtrace writes them.
    static const QRegularExpression frameForm(QStringLiteral("^(.*?)\\((.*)\\)\\s*\\[(0x[0-9a-fA-F]+)\\]$"));
    JSONArray frameObjects;
    for (const QString& frame : frames) {
        const QRegularExpressionMatch match = frameForm.match(frame);
        QString module = match.hasMatch() ? match.captured(1) : frame;
        QString symbol = match.hasMatch() ? match.captured(2) : QString();
        // A frame without a symbol name shows its address: "libfoo.so(+0x12) [0x7f10]" gives
        // "0x7f10 +0x12", while "libfoo.so(bar+0x12) [0x7f10]" keeps "bar+0x12". A line of another
        // form gives "?".
        if (symbol.isEmpty() || symbol.startsWith(u'+'))
            symbol = match.hasMatch() ? match.captured(3) + (symbol.isEmpty() ? QString() : u' ' + symbol) : QStringLiteral("?");
        const QString name = QFileInfo(module).fileName();
        qsizetype index = images.indexOf(name);
        // A module loaded after install() took its list can still appear in a frame. Appending it
        // leaves earlier indexes valid, and usedImages is built after this loop so that it
        // includes such names.
        if (index < 0 && !name.isEmpty()) {
            images.append(name);
            index = images.size() - 1;
        }
        JSONObject object;
        object.insert(u"symbol"_qs, JSONValue(symbol));
        if (index >= 0)
            object.insert(QStringLiteral("imageIndex"), JSONValue(qint64(index)));
        frameObjects.append(JSONValue(std::move(object)));
    }
    JSONArray imageObjects;
    for (const QString& image : images)
        imageObjects.append(JSONValue(JSONObject{{QStringLiteral("name"), JSONValue(image)}}));
    // "11 SIGSEGV" is split again below into the type "signal 11" and the signal "SIGSEGV".
    const QString signal = fields.value(QStringLiteral("signal"));
    const JSONObject header{{QStringLiteral("app_version"), JSONValue(fields.value(QStringLiteral("version")))},
                            {QStringLiteral("build_version"), JSONValue(fields.value(QStringLiteral("build")))},
                            {QStringLiteral("os_version"), JSONValue(fields.value(QStringLiteral("os")))},
                            {QStringLiteral("name"), JSONValue(fields.value(QStringLiteral("name")))}};
    const JSONObject body{
        {QStringLiteral("exception"),
         JSONValue(JSONObject{{QStringLiteral("type"), JSONValue(QStringLiteral("signal ") + signal.section(u' ', 0, 0))},
                              {QStringLiteral("signal"), JSONValue(signal.section(u' ', 1, 1))},
                              {QStringLiteral("address"), JSONValue(fields.value(QStringLiteral("address")))}})},
        {QStringLiteral("faultingThread"), JSONValue(0)},
        {QStringLiteral("threads"), JSONValue(JSONArray{JSONValue(JSONObject{{QStringLiteral("frames"), JSONValue(std::move(frameObjects))}})})},
        {QStringLiteral("usedImages"), JSONValue(std::move(imageObjects))},
    };
    // The result is two JSON values, the header first and the body after a newline, not one
    // document.
    return JSONValue(header).encodedString() + u'\n' + JSONValue(body).encodedString(true);
}

int convertPending(const QString& folder, const QString& processName)
{
    const QDir dir(folder);
    const QString home = QDir::homePath();
    int written = 0;
    for (const QFileInfo& record : dir.entryInfoList({processName + QStringLiteral("-*.crash")}, QDir::Files | QDir::Hidden)) {
        // Links are removed without being followed, and records above 4 * 256 KiB, which is 1 MiB,
        // without being read.
        if (record.isSymLink() || record.size() > 4 * reportLimit) {
            QFile::remove(record.filePath());
            continue;
        }
        QFile file(record.filePath());
        // A record that cannot be opened stays in place for the next call.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString report = reportFromRecord(file.read(4 * reportLimit), home);
        file.close();
        QByteArray bytes = report.toUtf8().left(reportLimit);
        // The record's own time is the time of the crash, not of this conversion. In UTC it gives
        // names such as wexly-2024-05-01-101500-4321.ips.
        const QDateTime when = record.lastModified().toUTC();
        const QString name = processName + u'-' + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + u'-' +
                             record.baseName().section(u'-', -1) + QStringLiteral(".ips");
        if (SafeFile::writeAtomically(dir.filePath(name), bytes, 0600)) {
            QFile stamped(dir.filePath(name));
            // The report takes over the crash time because the pruning below sorts by modification
            // time.
            if (stamped.open(QIODevice::ReadWrite))
                stamped.setFileTime(when, QFileDevice::FileModificationTime);
            ++written;
        }
        // The record goes even when the report could not be written, so it is not tried again.
        QFile::remove(record.filePath());
    }
    // The newest reports only.
    QFileInfoList reports = dir.entryInfoList({processName + QStringLiteral("-*.ips")}, QDir::Files, QDir::Time);
    // QDir::Time lists the newest first, so everything from index 20 on is older than the 20
    // reports kept.
    for (qsizetype i = reportsKept; i < reports.size(); ++i)
        QFile::remove(reports[i].filePath());
    return written;
}

} // namespace wexly::CrashHandler
