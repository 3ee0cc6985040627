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

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxQueryFileBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maxQueryFileBytes + 1);
    if (bytes.size() > maxQueryFileBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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
}

TreeSitterModel& TreeSitterModel::shared()
{
    // Lives until the process ends: callers keep the queries it hands out.
    static TreeSitterModel* model = new TreeSitterModel(defaultRoot());
    return *model;
}

std::optional<QString> TreeSitterModel::defaultRoot()
{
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
        if (std::optional<QString> text = readUtf8(path))
            texts.append(std::move(*text));
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(u'\n');
}

const TSQuery* TreeSitterModel::query(TreeSitterLanguage language)
{
    std::lock_guard guard(lock_);
    if (const auto found = cache_.find(language); found != cache_.end())
        return found->second;
    if (missing_.contains(language))
        return nullptr;
    for (const CodeLanguage& entry : CodeLanguage::allLanguages()) {
        if (entry.id != language)
            continue;
        const TSLanguage* grammar = entry.language();
        if (!grammar)
            break;
        const std::optional<QString> text = source(entry);
        if (!text)
            break;
        const QByteArray bytes = text->toUtf8();
        uint32_t errorOffset = 0;
        TSQueryError error = TSQueryErrorNone;
        TSQuery* query = ts_query_new(grammar, bytes.constData(), static_cast<uint32_t>(bytes.size()), &errorOffset, &error);
        if (!query)
            break;
        cache_.emplace(language, query);
        return query;
    }
    missing_.insert(language);
    return nullptr;
}

} // namespace wexly
