// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorTitles.h"
#include "domain/core/TextControls.h"

#include <QtCore/QHash>

namespace wexly::EditorTitles {

namespace {

// Turns file paths into short display texts. A title is the last path component, and the folder's
// name joins it as a hint once two tabs share that component, so the title functions count names
// before deciding. Titles and segments come back raw; escaping is the separate job of plain.
QString lastComponent(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QString() : path.left(slash);
}

bool escaped(char32_t c)
{
    return isControlCharacter(c) || isDirectionalFormatting(c);
}

} // namespace

TabTitle tabTitle(const EditorTab& tab, const QList<EditorTab>& tabs)
{
    TabTitle title{lastComponent(tab.url), std::nullopt};
    qsizetype same = 0;
    // The tab itself is counted when the list holds it, so the hint needs two matches, not one.
    for (const EditorTab& other : tabs)
        same += lastComponent(other.url) == title.name;
    if (same >= 2)
        title.hint = lastComponent(folderOf(tab.url));
    return title;
}

QList<TabTitle> tabTitles(const QList<EditorTab>& tabs)
{
    QHash<QString, qsizetype> named;
    QList<TabTitle> titles;
    titles.reserve(tabs.size());
    for (const EditorTab& tab : tabs) {
        titles.append(TabTitle{lastComponent(tab.url), std::nullopt});
        ++named[titles.last().name];
    }
    // Needs a second loop, because a namesake may come later: /a/x.cpp and /b/x.cpp get the hints
    // a and b.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (named.value(titles[i].name) >= 2)
            titles[i].hint = lastComponent(folderOf(tabs[i].url));
    return titles;
}

QStringList segments(const QString& path) { return path.split(u'/', Qt::SkipEmptyParts); }

QString plain(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Walks code points, so surrogate pairs stay whole.
    for (const char32_t c : text.toUcs4()) {
        if (escaped(c))
            out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

} // namespace wexly::EditorTitles
