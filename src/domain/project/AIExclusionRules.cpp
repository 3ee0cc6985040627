// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/project/AIExclusionRules.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <fnmatch.h>

namespace wexly::AIExclusion {

namespace {

// A path split once for every pattern: its components as text and, made on first need, as
// UTF-8 and the UTF-8 texts of its leading parts ("a", "a/b", ...) for anchored patterns.
struct PathParts {
    QList<QStringView> components;

    explicit PathParts(QStringView path) : components(path.split(u'/', Qt::SkipEmptyParts)) {}
    QStringView name() const { return components.isEmpty() ? QStringView() : components.last(); }

    const QList<QByteArray>& utf8() const
    {
        if (m_utf8.size() != components.size()) {
            for (QStringView piece : components)
                m_utf8.append(piece.toUtf8());
        }
        return m_utf8;
    }
    const QList<QByteArray>& prefixes() const
    {
        if (m_prefixes.size() != components.size()) {
            for (const QByteArray& piece : utf8())
                m_prefixes.append(m_prefixes.isEmpty() ? piece : m_prefixes.last() + '/' + piece);
        }
        return m_prefixes;
    }

private:
    mutable QList<QByteArray> m_utf8;
    mutable QList<QByteArray> m_prefixes;
};

// The name and stem shortcuts only hold for plain text: anything with a "/" or a glob
// character is left to the general rule, so "**/.env.*" and "*.py[cod]" keep their meaning.
bool isPlainText(QStringView text)
{
    for (const QChar c : text) {
        if (c == u'/' || c == u'*' || c == u'?' || c == u'[' || c == u'\\')
            return false;
    }
    return true;
}

bool globRule(QStringView pattern, const PathParts& path)
{
    const bool folder = pattern.endsWith(u'/');
    if (folder)
        pattern.chop(1);
    const bool anchored = pattern.contains(u'/');
    if (pattern.startsWith(u'/'))
        pattern = pattern.mid(1);
    const qsizetype n = path.components.size();
    const qsizetype last = folder ? n - 1 : n;
    if (!anchored) {
        // On one component, plain text matches itself alone and "text*" what begins with
        // it; only other globs need fnmatch (and its conversions in a multibyte locale).
        const bool star = pattern.endsWith(u'*') && isPlainText(pattern.chopped(1));
        if (star || isPlainText(pattern)) {
            const QStringView stem = star ? pattern.chopped(1) : pattern;
            for (qsizetype k = 0; k < last; ++k) {
                if (star ? path.components[k].startsWith(stem) : path.components[k] == stem)
                    return true;
            }
            return false;
        }
    }
    const QByteArray glob = pattern.toUtf8();
    const QList<QByteArray>& texts = anchored ? path.prefixes() : path.utf8();
    const int flags = anchored ? FNM_PATHNAME : 0;
    for (qsizetype k = 0; k < last; ++k) {
        if (fnmatch(glob.constData(), texts[k].constData(), flags) == 0)
            return true;
    }
    return false;
}

bool matchesPattern(const QString& pattern, const QString& path, const PathParts& parts)
{
    const QStringView name = parts.name();
    if (pattern.startsWith(u"**/") && pattern.endsWith(u"/**")) {
        const QStringView middle = pattern.size() >= 6 ? QStringView(pattern).mid(3, pattern.size() - 6) : QStringView();
        if (middle.isEmpty() || middle.contains(u'/'))
            return false;
        for (QStringView component : parts.components) {
            if (component == middle)
                return true;
        }
        return false;
    }
    if (pattern.startsWith(u"*.") && isPlainText(QStringView(pattern).mid(2)))
        return name.endsWith(QStringView(pattern).mid(1));
    if (!pattern.startsWith(u"*.") && pattern.endsWith(u".*") && isPlainText(QStringView(pattern).chopped(2)))
        return name.startsWith(QStringView(pattern).chopped(1));
    return name == pattern || path == pattern || globRule(pattern, parts);
}

} // namespace

const QStringList& builtIn()
{
    static const QStringList patterns{
        QStringLiteral(".env"),       QStringLiteral(".env.*"),        QStringLiteral("*.pem"),
        QStringLiteral("*.key"),      QStringLiteral("*.p12"),         QStringLiteral("*.pfx"),
        QStringLiteral("*.mobileprovision"), QStringLiteral("*.keystore"), QStringLiteral("*.jks"),
        QStringLiteral("id_rsa*"),    QStringLiteral("id_ed25519*"),   QStringLiteral("**/node_modules/**"),
        QStringLiteral("**/.git/**"), QStringLiteral("**/DerivedData/**"), QStringLiteral("**/.build/**"),
        QStringLiteral("**/Pods/**"), QStringLiteral("**/.venv/**"),   QStringLiteral("**/__pycache__/**")};
    return patterns;
}

bool isExcluded(const QString& path, const QStringList& patterns)
{
    if (patterns.isEmpty())
        return false;
    const PathParts parts(path);
    for (const QString& pattern : patterns) {
        if (matchesPattern(pattern, path, parts))
            return true;
    }
    return false;
}

bool gitignoreMatches(const QString& pattern, const QString& path)
{
    return globRule(pattern, PathParts(path));
}

} // namespace wexly::AIExclusion
