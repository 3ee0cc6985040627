// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Variables of snippet bodies ($TM_FILENAME, ${CURRENT_YEAR}, ${NAME:default}) replaced by
// their values before the body is parsed; values go in escaped, so they make no fields.
// Nothing is ever run.
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QString>

#include <optional>
#include <utility>

namespace wexly {

struct UserSnippet {
    QString name;
    QStringList prefixes;
    QString body;
    std::optional<QString> description;
    std::optional<QSet<QString>> languages;
    QString origin;
    QString id() const { return origin + u'/' + name; }
    friend bool operator==(const UserSnippet&, const UserSnippet&) = default;
};

namespace SnippetVariables {

struct Context {
    std::optional<QString> fileURL;
    std::optional<QString> projectRoot;
    QString selectedText;
    QString clipboard;
    std::optional<QString> lineComment;
    std::optional<std::pair<QString, QString>> blockComment;
    QDateTime now;
};

QString resolve(QStringView body, const Context& context);
std::optional<QString> value(const QString& name, const Context& context);

} // namespace SnippetVariables

} // namespace wexly
