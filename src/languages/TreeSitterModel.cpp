// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/TreeSitterModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <tree_sitter/api.h>

namespace wexly {

namespace {

// Query files are a few kilobytes; anything far larger is not one of ours.
constexpr qint64 maxQueryFileBytes = 4 * 1024 * 1024;

// None when the file can't be opened, is over the limit or is not valid UTF-8. An empty file still
// counts as read and gives an empty text.
std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxQueryFileBytes)
        return std::nullopt;
    // Asks for one byte past the limit, so that a file that grew after the size() check is refused
    // rather than cut at the limit and taken for whole.
    const QByteArray bytes = file.read(maxQueryFileBytes + 1);
    if (bytes.size() > maxQueryFileBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs in this conversion to QString, so hasError() has to be asked after it.
    // Being stateless, the decoder also reports a sequence cut off at the end of the file.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

TreeSitterModel::TreeSitterModel(std::optional<QString> root)
    : root_(std::move(root))
{
}

TreeSitterModel::~TreeSitterModel()
{
    for (auto& [language, query] : cache_)
        ts_query_delete(query);
    // Unlike cache_, this map also holds nulls, one for each language found to have no injection
    // patterns.
    for (auto& [language, query] : injectionCache_)
        if (query)
            ts_query_delete(query);
}

TreeSitterModel& TreeSitterModel::shared()
{
    // Lives until the process ends: callers keep the queries it hands out.
    static TreeSitterModel* model = new TreeSitterModel(defaultRoot());
    return *model;
}

std::optional<QString> TreeSitterModel::defaultRoot()
{
    // shared() asks for the root only on its first call, so a first call made before the
    // application object exists leaves the shared model without queries for good.
    if (!QCoreApplication::instance())
        return std::nullopt;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Queries");
}

std::optional<QString> TreeSitterModel::source(const CodeLanguage& language) const
{
    if (!root_)
        return std::nullopt;
    QStringList texts;
    for (const QueryFile& entry : language.queryFiles) {
        const QString path = *root_ + u'/' + TreeSitterLanguages::rawValue(entry.language) + u'/' + entry.file
                             + QStringLiteral(".scm");
        // An unreadable file is skipped and the others are still joined. The order of queryFiles
        // matters, since the patterns are numbered by their place in the joined text.
        if (std::optional<QString> text = readUtf8(path))
            texts.append(std::move(*text));
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(u'\n');
}

// The caller owns the result. This takes no lock and touches no cache, so it can run while lock_
// is held.
TSQuery* TreeSitterModel::compile(TreeSitterLanguage language) const
{
    for (const CodeLanguage& entry : CodeLanguage::allLanguages()) {
        if (entry.id != language)
            continue;
        const TSLanguage* grammar = entry.language();
        if (!grammar)
            return nullptr;
        const std::optional<QString> text = source(entry);
        if (!text)
            return nullptr;
        const QByteArray bytes = text->toUtf8();
        uint32_t errorOffset = 0;
        TSQueryError error = TSQueryErrorNone;
        return ts_query_new(grammar, bytes.constData(), static_cast<uint32_t>(bytes.size()), &errorOffset, &error);
    }
    return nullptr;
}

const TSQuery* TreeSitterModel::query(TreeSitterLanguage language)
{
    // Held through the compile as well, so two threads asking for one language compile it once and
    // get the same object.
    std::lock_guard guard(lock_);
    if (const auto found = cache_.find(language); found != cache_.end())
        return found->second;
    if (missing_.contains(language))
        return nullptr;
    if (TSQuery* query = compile(language)) {
        cache_.emplace(language, query);
        return query;
    }
    missing_.insert(language);
    return nullptr;
}

const TSQuery* TreeSitterModel::injectionQuery(TreeSitterLanguage language)
{
    // Has to come before the guard: query() takes lock_ itself, and a std::mutex can't be locked
    // twice by one thread.
    if (!query(language))
        return nullptr;
    std::lock_guard guard(lock_);
    if (const auto found = injectionCache_.find(language); found != injectionCache_.end())
        return found->second;
    // Compiled from the same text as query(), so its numbers are the same.
    TSQuery* injections = compile(language);
    bool any = false;
    if (injections) {
        const std::optional<uint32_t> content = captureNamed(injections, "injection.content");
        for (uint32_t pattern = 0, count = ts_query_pattern_count(injections); pattern < count; ++pattern) {
            // A pattern stays enabled only if it can capture injection.content; without that
            // capture in the query, all are disabled. Disabling can't be undone, which is why this
            // works on a second compiled object and not on the one query() shares.
            if (content && ts_query_capture_quantifier_for_id(injections, pattern, *content) != TSQuantifierZero)
                any = true;
            else
                ts_query_disable_pattern(injections, pattern);
        }
    }
    if (!any && injections) {
        ts_query_delete(injections);
        injections = nullptr;
    }
    // Null is stored too, so a language that injects nothing is compiled for this only once.
    injectionCache_.emplace(language, injections);
    return injections;
}

// The name is given without the leading @ of the query text. The answer is the capture's id as the
// tree-sitter functions take it.
std::optional<uint32_t> TreeSitterModel::captureNamed(const TSQuery* query, const char* name)
{
    for (uint32_t i = 0, count = ts_query_capture_count(query); i < count; ++i) {
        uint32_t length = 0;
        const char* captured = ts_query_capture_name_for_id(query, i, &length);
        if (QByteArrayView(captured, length) == QByteArrayView(name))
            return i;
    }
    return std::nullopt;
}

} // namespace wexly
