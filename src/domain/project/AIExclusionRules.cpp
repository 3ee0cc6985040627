// SPDX-License-Identifier: GPL-3.0-or-later
#include "AIExclusionRules.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <fnmatch.h>

namespace wexly::AIExclusion {

namespace {

QList<QStringView> pathComponents(QStringView path)
{
    QList<QStringView> components;
    for (QStringView piece : path.split(u'/', Qt::SkipEmptyParts))
        components.append(piece);
    return components;
}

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

bool globMatches(const QByteArray& pattern, QStringView text, int flags)
{
    return fnmatch(pattern.constData(), text.toUtf8().constData(), flags) == 0;
}

bool matchesPattern(const QString& pattern, const QString& path, const QList<QStringView>& components)
{
    const QStringView name = components.isEmpty() ? QStringView() : components.last();
    if (pattern.startsWith(u"**/") && pattern.endsWith(u"/**")) {
        const QStringView middle = pattern.size() >= 6 ? QStringView(pattern).mid(3, pattern.size() - 6) : QStringView();
        if (middle.isEmpty() || middle.contains(u'/'))
            return false;
        for (QStringView component : components) {
            if (component == middle)
                return true;
        }
        return false;
    }
    if (pattern.startsWith(u"*.") && isPlainText(QStringView(pattern).mid(2)))
        return name.endsWith(QStringView(pattern).mid(1));
    if (!pattern.startsWith(u"*.") && pattern.endsWith(u".*") && isPlainText(QStringView(pattern).chopped(2)))
        return name.startsWith(QStringView(pattern).chopped(1));
    return name == pattern || path == pattern || gitignoreMatches(pattern, path);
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
    const QList<QStringView> components = pathComponents(path);
    for (const QString& pattern : patterns) {
        if (matchesPattern(pattern, path, components))
            return true;
    }
    return false;
}

bool gitignoreMatches(const QString& pattern, const QString& path)
{
    QStringView text(pattern);
    const bool folder = text.endsWith(u'/');
    if (folder)
        text.chop(1);
    const bool anchored = text.contains(u'/');
    if (text.startsWith(u'/'))
        text = text.mid(1);
    const QByteArray glob = text.toUtf8();
    const QList<QStringView> components = pathComponents(path);
    const qsizetype n = components.size();
    const qsizetype last = folder ? n - 1 : n;
    if (anchored) {
        QString prefix;
        for (qsizetype k = 0; k < last; ++k) {
            if (k > 0)
                prefix += u'/';
            prefix += components[k];
            if (globMatches(glob, prefix, FNM_PATHNAME))
                return true;
        }
        return false;
    }
    for (qsizetype i = 0; i < last; ++i) {
        if (globMatches(glob, components[i], 0))
            return true;
    }
    return false;
}

} // namespace wexly::AIExclusion
