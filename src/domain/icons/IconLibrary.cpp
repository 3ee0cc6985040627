// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/IconLibrary.h"

#include "domain/icons/SVGPath.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QResource>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace wexly {

namespace {

// Answers icon questions by name, by search words and by outline from one shipped JSON text.
// Existence, name lists, searches and suggestions go through file(), which decodes the whole text
// on first use, while path() first tries a table of views cut straight from the text and decodes
// only when that has no answer. exists(), suggestions() and path() normalise the name first. The
// overloads without a File ask the shipped one and come back empty when it could not be loaded.
// Shared data sits in function-local statics, initialised once even with several threads; the
// cache of parsed outlines has a mutex.
struct Entry {
    const char* term;
    std::initializer_list<const char*> words;
};

// Turns the list round so that each word is a key: サーバ and サーバー both lead to "server". A word
// listed under two terms would keep the later one, since insert replaces.
QHash<QString, QString> makeJapanese()
{
    static const Entry entries[] = {
        {"server", {"サーバ", "サーバー"}},
        {"database", {"データベース"}},
        {"user", {"人", "ユーザ", "ユーザー"}},
        {"users", {"人々"}},
        {"cloud", {"クラウド", "雲"}},
        {"mail", {"メール"}},
        {"settings", {"設定"}},
        {"key", {"鍵"}},
        {"lock", {"鍵穴"}},
        {"file", {"ファイル"}},
        {"folder", {"フォルダ"}},
        {"search", {"検索"}},
        {"clock", {"時計"}},
        {"calendar", {"カレンダー"}},
        {"bell", {"通知"}},
        {"house", {"家"}},
        {"map", {"地図"}},
        {"phone", {"電話"}},
        {"smartphone", {"スマホ"}},
        {"camera", {"カメラ"}},
        {"image", {"画像", "写真"}},
        {"video", {"動画"}},
        {"music", {"音楽"}},
        {"bot", {"ロボット"}},
        {"star", {"星"}},
        {"heart", {"ハート"}},
        {"arrow", {"矢印"}},
        {"check", {"チェック"}},
        {"laptop", {"パソコン"}},
        {"notebook", {"ノート"}},
        {"book", {"本"}},
        {"chart", {"グラフ"}},
        {"network", {"ネットワーク"}},
        {"terminal", {"ターミナル"}},
        {"code", {"コード"}},
        {"globe", {"ブラウザ", "地球"}},
        {"wallet", {"お金"}},
        {"credit-card", {"カード"}},
        {"save", {"保存"}},
        {"trash", {"ごみ箱", "ゴミ箱"}},
        {"triangle-alert", {"警告"}},
        {"info", {"情報"}},
        {"shield", {"盾", "セキュリティ"}},
        {"refresh", {"同期"}},
    };
    QHash<QString, QString> table;
    for (const Entry& entry : entries)
        for (const char* word : entry.words)
            table.insert(QString::fromUtf8(word), QString::fromLatin1(entry.term));
    return table;
}

// The shipped catalogue's text, read once; empty when it cannot be read. Stored uncompressed,
// it is a view of the program's own pages, which only the lookups read.
const QByteArray& shippedText()
{
    static const QByteArray text = [] {
        const QResource resource(QStringLiteral(":/LucideIcons.json"));
        // Only uncompressed bytes can be used in place. A compressed resource goes through QFile
        // below, which unpacks it into an array that owns its memory.
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
        QFile file(QStringLiteral(":/LucideIcons.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return text;
}

std::optional<IconLibrary::File> loadShipped()
{
    if (shippedText().isEmpty())
        return std::nullopt;
    return IconLibrary::File::decode(shippedText());
}

// Such a name survives the conversion to Latin-1 unchanged and needs no JSON escape, so it can be
// compared byte for byte with the raw catalogue text. An empty name is refused.
bool isPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    });
}

// The category covers the no-break and the ideographic space as well as the ASCII one. A tab is a
// control character in Unicode and needs its own test.
bool isSpaceOrTab(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The text split into user-perceived characters.
QStringList characters(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary ends one character and starts the next, so the pieces joined together give the
    // text again. Empty text has no boundary to move to and gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// The first rule that fits decides, so points for one word do not add up: "user" scores 100 on
// "user", 50 on "user-plus" and 25 on "circle-user". Zero means no match and makes search() drop
// the icon. The comparison is case-sensitive, which is why search() lower-cases the query
// beforehand.
int score(const QString& name, const QStringList& tags, const QString& word)
{
    if (name == word)
        return 100;
    if (name.startsWith(word))
        return 50;
    if (name.contains(word))
        return 25;
    if (tags.contains(word))
        return 10;
    for (const QString& tag : tags)
        if (tag.contains(word))
            return 3;
    return 0;
}

} // namespace

std::optional<IconLibrary::File> IconLibrary::File::decode(QByteArrayView json)
{
    const auto value = JSONValue::parse(json);
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONValue* version = value->find(u"version");
    const JSONValue* icons = value->find(u"icons");
    if (!version || !version->isString() || !icons || !icons->isObject())
        return std::nullopt;
    File file;
    file.version = version->string();
    file.icons.reserve(icons->object().size());
    // It is all or nothing: a single entry without a string outline or a list of string tags
    // rejects the whole catalogue instead of being skipped.
    for (const auto& [name, entry] : icons->object()) {
        const JSONValue* d = entry.find(u"d");
        const JSONValue* t = entry.find(u"t");
        if (!d || !d->isString() || !t || !t->isArray())
            return std::nullopt;
        QStringList tags;
        for (const JSONValue& tag : t->array()) {
            if (!tag.isString())
                return std::nullopt;
            tags.append(tag.string());
        }
        file.icons.insert(name, Icon{d->string(), std::move(tags)});
    }
    return file;
}

const std::optional<IconLibrary::File>& IconLibrary::file()
{
    // A failed load is kept as well, so a missing or malformed catalogue is not tried again.
    static const std::optional<File> shipped = loadShipped();
    return shipped;
}

const QHash<QString, QString>& IconLibrary::japanese()
{
    static const QHash<QString, QString> table = makeJapanese();
    return table;
}

QString IconLibrary::normalized(const QString& name)
{
    qsizetype start = 0, end = name.size();
    while (start < end && isSpaceOrTab(name[start]))
        ++start;
    while (end > start && isSpaceOrTab(name[end - 1]))
        --end;
    // Lower-casing has to come before the prefix test: " Lucide:Bell" becomes "lucide:bell" and
    // then "bell". Spaces are trimmed before the prefix goes, so one that follows the colon stays
    // in the name.
    QString result = name.mid(start, end - start).toLower();
    if (result.startsWith(u"lucide:"))
        result.remove(0, 7);
    return result;
}

bool IconLibrary::exists(const QString& name)
{
    const auto& catalogue = file();
    return catalogue && catalogue->icons.contains(normalized(name));
}

QStringList IconLibrary::names(const File& file)
{
    QStringList result = file.icons.keys();
    // The hash hands out its keys in no fixed order; sorting makes the lists repeatable.
    std::sort(result.begin(), result.end());
    return result;
}

QStringList IconLibrary::names()
{
    const auto& catalogue = file();
    return catalogue ? names(*catalogue) : QStringList();
}

QStringList IconLibrary::search(const File& file, const QString& text, qsizetype limit)
{
    // mid() takes a length of -1 as "all the rest", so a negative limit must become zero to return
    // nothing.
    limit = std::max<qsizetype>(limit, 0);
    const QString query = text.trimmed().toLower();
    if (query.isEmpty())
        return names(file).mid(0, limit);

    // Words are split at ASCII and ideographic spaces only; a Japanese word stands for its term.
    QStringList words;
    qsizetype start = 0;
    // The index runs one past the end so that the last word is closed without a separator after
    // it. Neighbouring separators leave i equal to start and add no empty word.
    for (qsizetype i = 0; i <= query.size(); ++i) {
        if (i < query.size() && query[i] != u' ' && query[i] != QChar(0x3000))
            continue;
        if (i > start) {
            const QString word = query.mid(start, i - start);
            words.append(japanese().value(word, word));
        }
        start = i + 1;
    }

    // The name points at a key inside file.icons, so hits are valid only while that hash is left
    // unchanged; the names are copied out at the end.
    struct Hit {
        int score;
        const QString* name;
    };
    QList<Hit> hits;
    for (auto it = file.icons.cbegin(); it != file.icons.cend(); ++it) {
        int total = 0;
        for (const QString& word : std::as_const(words)) {
            const int points = score(it.key(), it.value().t, word);
            // Every word has to match. One miss sets the total to -1 and drops the icon, whatever
            // the other words scored. For "user plus", the name "user-plus" gets 50 + 25 = 75.
            if (points == 0) {
                total = -1;
                break;
            }
            total += points;
        }
        if (total > 0)
            hits.append({total, &it.key()});
    }
    // Names are unique, so the last comparison settles every tie and the result does not depend on
    // the hash order.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.name->size() != b.name->size())
            return a.name->size() < b.name->size();
        return *a.name < *b.name;
    });
    QStringList result;
    for (qsizetype i = 0; i < hits.size() && i < limit; ++i)
        result.append(*hits[i].name);
    return result;
}

QStringList IconLibrary::search(const QString& text, qsizetype limit)
{
    const auto& catalogue = file();
    return catalogue ? search(*catalogue, text, limit) : QStringList();
}

QStringList IconLibrary::suggestions(const File& file, const QString& name)
{
    const QString plain = normalized(name);
    // With spaces for hyphens each piece is searched as a word of its own, in any order:
    // "plus-user" can find "user-plus". An empty name becomes an empty query, which returns the
    // first six names.
    QString spaced = plain;
    spaced.replace(u'-', u' ');
    QStringList found = search(file, spaced, 6);
    if (!found.isEmpty())
        return found;

    // Nothing matched all the pieces, so only the first non-empty one is used from here on.
    QString part;
    for (const QString& piece : plain.split(u'-'))
        if (!piece.isEmpty()) {
            part = piece;
            break;
        }
    const QStringList chars = characters(part);
    const QStringList all = names(file);
    // The piece loses one character at a time from its end until some name starts with it: "foldr"
    // is tried first, then "fold", then "fol". Fewer than three characters would match too
    // loosely, so a shorter piece gets no suggestions. Cutting whole characters never splits a
    // surrogate pair.
    for (qsizetype length = chars.size(); length >= 3; --length) {
        const QString prefix = chars.mid(0, length).join(QString());
        QStringList matches;
        for (const QString& candidate : all)
            if (candidate.startsWith(prefix)) {
                matches.append(candidate);
                if (matches.size() == 6)
                    break;
            }
        if (!matches.isEmpty())
            return matches;
    }
    return {};
}

QStringList IconLibrary::suggestions(const QString& name)
{
    const auto& catalogue = file();
    return catalogue ? suggestions(*catalogue, name) : QStringList();
}

std::optional<QString> IconLibrary::outlineData(QByteArrayView json, const QString& name)
{
    if (!isPlainName(name))
        return std::nullopt;
    // An icon's key is the only place a name is followed by a colon: tags sit in arrays.
    const QByteArray key = '"' + name.toLatin1() + QByteArrayLiteral("\":{\"d\":\"");
    // The key includes the quote before the name, so "user" cannot match the tail of
    // "circle-user".
    const qsizetype at = json.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype begin = at + key.size();
    const qsizetype end = json.indexOf('"', begin);
    if (end < 0)
        return std::nullopt;
    // An escaped quote would end the data too early, but its backslash then lies inside the slice
    // and the test below refuses it.
    const QByteArrayView data = json.sliced(begin, end - begin);
    if (data.contains('\\'))
        return std::nullopt;
    return QString::fromUtf8(data);
}

QHash<QByteArrayView, QByteArrayView> IconLibrary::outlines(QByteArrayView json)
{
    QHash<QByteArrayView, QByteArrayView> found;
    // Each icon opens one brace; room for all of them saves the table's regrowths, which cost
    // more than the pass itself.
    found.reserve(qsizetype(std::count(json.cbegin(), json.cend(), '{')));
    static constexpr QByteArrayView opening("{\"d\":\"");
    const auto plain = [](QByteArrayView name) {
        return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        });
    };
    // An icon's entry is the only brace after a key's colon that opens with its outline.
    for (qsizetype brace = json.indexOf('{'); brace >= 0; brace = json.indexOf('{', brace + 1)) {
        // The test for brace < 2 must come first, as it keeps the two look-backs inside the text.
        if (brace < 2 || json[brace - 1] != ':' || json[brace - 2] != '"' || !json.sliced(brace).startsWith(opening))
            continue;
        const qsizetype at = brace - 2;
        // Walks back from the key's closing quote to just after its opening one. In
        // "bell":{"d":"M1" the brace is at 7, at is 5 and nameBegin stops at 1; the data begins at
        // 7 + 6 = 13.
        qsizetype nameBegin = at;
        while (nameBegin > 0 && json[nameBegin - 1] != '"')
            --nameBegin;
        const qsizetype begin = brace + opening.size();
        const qsizetype end = json.indexOf('"', begin);
        // Without a closing quote no later entry can be told apart, so the pass stops and keeps
        // what it has.
        if (end < 0)
            break;
        const QByteArrayView name = json.sliced(nameBegin, at - nameBegin);
        const QByteArrayView data = json.sliced(begin, end - begin);
        // The first key wins, as a search from the start finds it; a name that is not plain
        // (an escape before it) or data with an escape is left to the decoder.
        if (nameBegin > 0 && !found.contains(name))
            found.insert(name, plain(name) && !data.contains('\\') ? data : QByteArrayView());
        // The search resumes after the outline's closing quote, so braces inside the data are not
        // looked at.
        brace = end;
    }
    // A null view marks a name whose first entry was refused; it stayed in the table until now so
    // that a later duplicate could not take its place. An empty outline is a view with a pointer
    // and is kept.
    found.removeIf([](const auto& entry) { return entry.value().isNull(); });
    return found;
}

std::optional<QPainterPath> IconLibrary::path(const QString& name)
{
    static QMutex lock;
    static QHash<QString, QPainterPath> cache;
    const QString key = normalized(name);
    std::optional<QString> data;
    {
        // The lock covers the cache and the building of the view table, and is released before
        // decoding and parsing so that other threads need not wait for those. Two threads may
        // therefore parse the same icon at once; the second insert replaces an equal path.
        QMutexLocker locker(&lock);
        const auto cached = cache.constFind(key);
        if (cached != cache.cend())
            return *cached;
        // The chrome's icons are found in the text, so that start decodes no catalogue. One pass
        // over the text finds them all: a search of the whole text per icon cost the first
        // window more than the pass.
        if (isPlainName(key)) {
            static const QHash<QByteArrayView, QByteArrayView> shipped = outlines(shippedText());
            // The lookup key is only a view of these bytes, so the array must outlive the search.
            const QByteArray latin = key.toLatin1();
            const auto found = shipped.constFind(QByteArrayView(latin));
            if (found != shipped.cend())
                data = QString::fromUtf8(*found);
        }
    }
    // Reached for names that are not plain, entries the pass left out and unknown names. The first
    // such call pays for the full decoding. Unknown names are not cached and come through here
    // each time.
    if (!data) {
        const auto& catalogue = file();
        if (!catalogue)
            return std::nullopt;
        const auto icon = catalogue->icons.constFind(key);
        if (icon == catalogue->icons.cend())
            return std::nullopt;
        data = icon->d;
    }
    QPainterPath parsed = SVGPath::parse(*data);
    QMutexLocker locker(&lock);
    cache.insert(key, parsed);
    return parsed;
}

} // namespace wexly
