// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// HTML and CSS candidates that need no language server: tag names, the tag to close,
// attributes and their values, properties and values, pseudo-classes and elements and
// at-rules, from the data files "html.json" and "css.json" among the resources, read once.
#include "services/completion/LocalCompletionItem.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <optional>

namespace wexly::LocalCompletions {

struct HTMLData {
    struct Attribute {
        QString n;
        std::optional<QString> v;
        std::optional<QString> d;
    };
    struct Tag {
        QString n;
        std::optional<QString> d;
        QList<Attribute> a;
        bool isVoid = false;
    };
    QList<Tag> tags;
    QList<Attribute> globalAttributes;
    QHash<QString, QStringList> valueSets;
    // Nothing when a required key is missing or of the wrong type.
    static std::optional<HTMLData> decode(const QByteArray& json);
};

struct CSSData {
    struct Property {
        QString n;
        std::optional<QString> d;
        qint64 r = 0;
        QStringList v;
    };
    QList<Property> properties;
    QStringList pseudoClasses;
    QStringList pseudoElements;
    QStringList atDirectives;
    static std::optional<CSSData> decode(const QByteArray& json);
};

// The bundled data, decoded on first use; nothing when missing or broken.
const std::optional<HTMLData>& html();
const std::optional<CSSData>& css();

// Nothing when the cursor is not in a tag.
std::optional<QList<Item>> htmlItems(QStringView text, qsizetype location);
std::optional<QList<Item>> htmlItems(QStringView text, qsizetype location, const std::optional<HTMLData>& data);
QList<Item> cssItems(QStringView text, qsizetype location);
QList<Item> cssItems(QStringView text, qsizetype location, const std::optional<CSSData>& data);
std::optional<QString> unclosedTag(QStringView before);
std::optional<QString> unclosedTag(QStringView before, const std::optional<HTMLData>& data);
QList<Item> rank(const QList<Item>& items, const QString& prefix);

} // namespace wexly::LocalCompletions
