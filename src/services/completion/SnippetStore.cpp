// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/SnippetStore.h"

#include "domain/json/JSONValue.h"
#include "services/localization/UIText.h"
#include "services/platform/AppSupport.h"

#include <QtCore/QDir>
#include <QtCore/QStringDecoder>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wexly {

namespace JSONC {

// Collects snippets from the user's folder and, when enabled, the project's, and returns those
// that fit a language. Each request compares the modification times of both folders' entries with
// the last ones seen and reloads only on a difference. Loading goes from a sorted listing through
// a guarded read to parsing, which first strips comments and trailing commas so that a strict JSON
// parser can take the text. Snippets from extensions are asked for on each request and are not
// cached.
QByteArray clean(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    bool inString = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        // Strings are copied untouched, so "a//b" and a comma before a bracket inside quotes
        // survive.
        if (inString) {
            out += c;
            // The escaped character is copied along with its backslash, so \" does not end the
            // string.
            if (c == '\\' && i + 1 < n)
                out += text[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            out += c;
            inString = true;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            // Stops in front of the newline, which the next round copies.
            while (i + 1 < n && text[i + 1] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            // Ends on the closing slash, which the loop then steps over. An unclosed comment drops
            // the rest of the text.
            const qsizetype end = text.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == ',') {
            // A comma is dropped when only whitespace separates it from a closing bracket: "[1, 2,
            // ]" becomes "[1, 2 ]".
            qsizetype j = i + 1;
            while (j < n && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r'))
                ++j;
            if (j < n && (text[j] == '}' || text[j] == ']'))
                continue;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace JSONC

namespace {

// Code-point order of the canonical forms.
bool nameBefore(const QString& a, const QString& b)
{
    // Normalizing makes composed and decomposed spellings of a name compare equal. UCS-4 is needed
    // because UTF-16 units would sort surrogate pairs before U+E000 to U+FFFF.
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

bool isFolder(const QString& path)
{
    struct stat info {};
    // lstat does not follow a link, so a link to a folder is not a folder here.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The item's names, sorted, when the folder is a real folder (not a link to one).
QStringList listing(const QString& folder)
{
    if (!isFolder(folder))
        return {};
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Unsorted);
    // A fixed order makes the caps on files pick the same ones each time.
    std::sort(names.begin(), names.end(), nameBefore);
    return names;
}

std::optional<QByteArray> readRegular(const QString& path)
{
    // O_NOFOLLOW refuses a link as the last path component, and O_NONBLOCK keeps the open from
    // hanging on a FIFO. Type and size are then checked on the descriptor, so they belong to the
    // file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> data;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= SnippetFile::sizeLimit) {
        QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (r <= 0)
                break;
            got += r;
        }
        // A file that ends before its stated size gives nothing instead of a partly filled buffer.
        if (got == bytes.size())
            data = bytes;
    }
    ::close(fd);
    return data;
}

// Accepts one string or a list of strings; a single element of another type rejects the whole
// list. The body of a snippet is read with it too.
std::optional<QStringList> prefixes(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (value->isString())
        return QStringList{value->string()};
    if (!value->isArray())
        return std::nullopt;
    QStringList out;
    for (const JSONValue& element : value->array()) {
        if (!element.isString())
            return std::nullopt;
        out.append(element.string());
    }
    return out;
}

} // namespace

namespace SnippetFile {

QList<UserSnippet> parse(QByteArrayView data, const std::optional<QString>& language, const QString& origin)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Only text that is UTF-8 throughout is read.
    (void)QString(decoder.decode(data));
    if (decoder.hasError())
        return {};
    // Cleaning works on bytes, which is sound for UTF-8: the ASCII characters it looks for never
    // occur inside a multi-byte sequence.
    const std::optional<JSONValue> root = JSONValue::parse(QByteArrayView(JSONC::clean(data)));
    if (!root || !root->isObject())
        return {};
    QList<UserSnippet> snippets;
    for (const auto& [name, value] : root->object().members()) {
        if (!value.isObject())
            continue;
        const JSONObject& member = value.object();
        const std::optional<QStringList> words = prefixes(member.find(u"prefix"));
        // A faulty entry is skipped on its own; the others in the file are still read.
        if (!words || words->isEmpty())
            continue;
        UserSnippet snippet;
        snippet.name = name;
        snippet.prefixes = *words;
        const JSONValue* body = member.find(u"body");
        if (!body)
            continue;
        if (body->isString()) {
            snippet.body = body->string();
        } else if (const std::optional<QStringList> lines = prefixes(body); lines && body->isArray()) {
            snippet.body = lines->join(u'\n');
        } else {
            continue;
        }
        if (const QString* description = member.findString(u"description"))
            snippet.description = *description;
        if (language)
            snippet.languages = QSet<QString>{*language};
        // A scope replaces the language taken from the file name: "css, html" gives those two. One
        // with only blanks and commas changes nothing. With neither, languages stays unset and the
        // snippet fits every language.
        if (const QString* scope = member.findString(u"scope")) {
            QSet<QString> languages;
            for (const QString& piece : scope->split(u',', Qt::SkipEmptyParts)) {
                qsizetype from = 0;
                qsizetype to = piece.size();
                while (from < to && (piece[from] == u' ' || piece[from] == u'\t'))
                    ++from;
                while (to > from && (piece[to - 1] == u' ' || piece[to - 1] == u'\t'))
                    --to;
                if (to > from)
                    languages.insert(piece.mid(from, to - from));
            }
            if (!languages.isEmpty())
                snippet.languages = languages;
        }
        snippet.origin = origin;
        snippets.append(std::move(snippet));
    }
    std::stable_sort(snippets.begin(), snippets.end(),
                     [](const UserSnippet& a, const UserSnippet& b) { return nameBefore(a.name, b.name); });
    return snippets;
}

QList<UserSnippet> load(const QString& folder, const QString& origin)
{
    QList<UserSnippet> snippets;
    int files = 0;
    for (const QString& name : listing(folder)) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            continue;
        const QString extension = name.mid(dot + 1).toLower();
        std::optional<QString> language;
        // "css.json" holds snippets for "css"; a ".code-snippets" file names no language and
        // leaves that to each scope.
        if (extension == u"json")
            language = name.left(dot);
        else if (extension != u"code-snippets")
            continue;
        // Only files with a fitting extension count, including those that then cannot be read.
        if (++files > filesPerFolder)
            break;
        if (const std::optional<QByteArray> data = readRegular(folder + u'/' + name))
            snippets.append(parse(*data, language, origin));
    }
    return snippets;
}

} // namespace SnippetFile

SnippetStore::SnippetStore(QString projectRoot) : m_projectRoot(std::move(projectRoot)) {}

QString SnippetStore::userFolder()
{
    return AppSupport::base() + QStringLiteral("/Snippets");
}

QString SnippetStore::projectFolder() const
{
    return m_projectRoot + QStringLiteral("/.vscode");
}

void SnippetStore::reloadIfChanged()
{
    const bool projectOn = projectSnippetsEnabled();
    QStringList folders{userFolder()};
    if (projectOn)
        folders.append(projectFolder());
    // Modification time in nanoseconds by path, so an added, removed or renamed file shows up as a
    // difference as well as an edited one.
    QMap<QString, qint64> stamp;
    for (const QString& folder : folders) {
        const QStringList names = listing(folder);
        for (qsizetype i = 0; i < names.size() && i < SnippetFile::filesPerFolder * 4; ++i) {
            const QString path = folder + u'/' + names[i];
            struct stat info {};
            if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
                stamp.insert(path, qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec);
        }
    }
    // Makes switching project snippets on or off a change in itself, even when the project folder
    // has no files. The key cannot clash with a path, as those contain a slash.
    stamp.insert(QStringLiteral("project-on"), projectOn ? 1'000'000'000 : 0);
    if (stamp == m_stamp)
        return;
    // The times were taken before the files are read, so an edit during loading differs at the
    // next request and is picked up then.
    m_stamp = stamp;
    m_cache = SnippetFile::load(userFolder(), UIText::l(QStringLiteral("自分")));
    if (projectOn)
        m_cache.append(SnippetFile::load(projectFolder(), UIText::l(QStringLiteral("プロジェクト"))));
}

QList<UserSnippet> SnippetStore::snippets(const QString& language)
{
    reloadIfChanged();
    // Filtering works on a copy, so the cache keeps the snippets of the other languages.
    QList<UserSnippet> all = m_cache;
    if (extensionSnippets)
        all.append(extensionSnippets());
    // A snippet without a language set is kept for every language; otherwise the name must match
    // exactly, case included.
    all.removeIf([&](const UserSnippet& s) { return s.languages && !s.languages->contains(language); });
    return all;
}

} // namespace wexly
