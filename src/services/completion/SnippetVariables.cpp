// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/completion/SnippetVariables.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

namespace wexly::SnippetVariables {

namespace {

// Replaces variables in a snippet body with text drawn from a context of file, project, selection,
// clipboard and time. The scan in resolve goes through the body once, left to right, checks each
// candidate name, asks value for its text and escapes that text before appending it. Whatever is
// not a variable, tab stops included, is copied through for the later snippet parser. A variable
// without a value yields its fallback, or disappears when it has none.
bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Decides whether a dollar sign starts a variable. Tab stops fail here: the 1 in ${1:x} is no
// letter, and $1 gives an empty name, so both stay in the body.
bool isUsableName(QStringView name)
{
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == u'_'))
        return false;
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Puts a backslash before the three characters that mean something in a snippet body, so a file
// called a$1}.txt goes in as a\$1\}.txt and makes no tab stop.
QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\' || c == u'$' || c == u'}')
            out += u'\\';
        out += c;
    }
    return out;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Indexed by dayOfWeek() % 7: Qt numbers Monday 1 to Sunday 7, so Sunday becomes 0.
const char* const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

} // namespace

// Nothing returned means "no value" and lets resolve use the fallback; an empty string counts as a
// value and suppresses it. Names are matched exactly, case included.
std::optional<QString> value(const QString& name, const Context& context)
{
    const QDateTime now = context.now.toLocalTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // The calendar's weekday counts from Sunday.
    const int weekday = date.dayOfWeek() % 7;
    if (name == u"TM_FILENAME")
        return context.fileURL ? std::optional(QFileInfo(*context.fileURL).fileName()) : std::nullopt;
    if (name == u"TM_FILENAME_BASE") {
        if (!context.fileURL)
            return std::nullopt;
        const QString file = QFileInfo(*context.fileURL).fileName();
        const qsizetype dot = file.lastIndexOf(u'.');
        // A dot at position 0 does not start an extension: .profile stays whole, while
        // main.test.cpp gives main.test.
        return dot > 0 ? file.left(dot) : file;
    }
    if (name == u"TM_DIRECTORY")
        return context.fileURL ? std::optional(QFileInfo(*context.fileURL).path()) : std::nullopt;
    if (name == u"TM_FILEPATH")
        return context.fileURL;
    if (name == u"RELATIVE_FILEPATH") {
        if (!context.fileURL)
            return std::nullopt;
        // The added slash keeps a sibling folder from matching: root /w/app does not claim
        // /w/app2/x. For /w/app/src/x, 7 characters are dropped and src/x remains.
        if (context.projectRoot && context.fileURL->startsWith(*context.projectRoot + u'/'))
            return context.fileURL->mid(context.projectRoot->size() + 1);
        return QFileInfo(*context.fileURL).fileName();
    }
    if (name == u"WORKSPACE_NAME")
        return context.projectRoot ? std::optional(QFileInfo(*context.projectRoot).fileName()) : std::nullopt;
    if (name == u"WORKSPACE_FOLDER")
        return context.projectRoot;
    if (name == u"TM_SELECTED_TEXT")
        return context.selectedText;
    if (name == u"CLIPBOARD")
        return context.clipboard;
    if (name == u"CURRENT_YEAR")
        return date.isValid() ? std::optional(QString::number(date.year())) : std::nullopt;
    if (name == u"CURRENT_YEAR_SHORT")
        return date.isValid() ? std::optional(QString::number(date.year()).right(2)) : std::nullopt;
    // Without a valid date or time, the numeric fields from here to the second give 00, whereas
    // the year and the names give no value.
    if (name == u"CURRENT_MONTH")
        return twoDigits(date.isValid() ? date.month() : 0);
    if (name == u"CURRENT_DATE")
        return twoDigits(date.isValid() ? date.day() : 0);
    if (name == u"CURRENT_HOUR")
        return twoDigits(time.isValid() ? time.hour() : 0);
    if (name == u"CURRENT_MINUTE")
        return twoDigits(time.isValid() ? time.minute() : 0);
    if (name == u"CURRENT_SECOND")
        return twoDigits(time.isValid() ? time.second() : 0);
    if (name == u"CURRENT_DAY_NAME" || name == u"CURRENT_DAY_NAME_SHORT") {
        if (!date.isValid())
            return std::nullopt;
        const QString full = QString::fromLatin1(dayNames[weekday]);
        return name == u"CURRENT_DAY_NAME" ? full : full.left(3);
    }
    if (name == u"CURRENT_MONTH_NAME" || name == u"CURRENT_MONTH_NAME_SHORT") {
        if (!date.isValid())
            return std::nullopt;
        // month() runs from 1 to 12 and the table from 0; the validity check above keeps the index
        // from becoming -1.
        const QString full = QString::fromLatin1(monthNames[date.month() - 1]);
        return name == u"CURRENT_MONTH_NAME" ? full : full.left(3);
    }
    if (name == u"CURRENT_SECONDS_UNIX")
        return QString::number(context.now.toSecsSinceEpoch());
    if (name == u"UUID")
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // The comment variables stand in for each other, so a snippet using one kind still works in a
    // language that has only the other.
    if (name == u"LINE_COMMENT") {
        if (context.lineComment)
            return context.lineComment;
        return context.blockComment ? std::optional(context.blockComment->first) : std::nullopt;
    }
    if (name == u"BLOCK_COMMENT_START") {
        if (context.blockComment)
            return context.blockComment->first;
        return context.lineComment;
    }
    // Empty rather than absent: when the start fell back to a line comment, nothing has to close
    // it.
    if (name == u"BLOCK_COMMENT_END")
        return context.blockComment ? context.blockComment->second : QString();
    return std::nullopt;
}

QString resolve(QStringView body, const Context& context)
{
    QString out;
    out.reserve(body.size());
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i < n) {
        const QChar c = body[i];
        if (c == u'\\') {
            // Both characters are kept, so \$ starts no variable here and the parser still sees
            // the escape. The minimum covers a lone backslash at the end.
            out += body.mid(i, std::min<qsizetype>(2, n - i));
            i += 2;
            continue;
        }
        if (c != u'$' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        QStringView name;
        std::optional<QStringView> fallback;
        qsizetype next = 0;
        if (body[i + 1] == u'{') {
            const qsizetype close = body.indexOf(u'}', i + 2);
            if (close < 0) {
                out += c;
                // Moving on by one character, not past the whole construct, lets the rest be
                // scanned: in ${1:$TM_FILENAME} the tab stop stays and the inner variable is still
                // replaced.
                ++i;
                continue;
            }
            const QStringView inner = body.mid(i + 2, close - i - 2);
            const qsizetype colon = inner.indexOf(u':');
            name = colon < 0 ? inner : inner.left(colon);
            if (colon >= 0)
                fallback = inner.mid(colon + 1);
            next = close + 1;
        } else {
            qsizetype end = i + 1;
            // Digits count only after the first character, and the range test is needed because
            // isDigit also accepts digits of other scripts.
            while (end < n && (isAsciiLetter(body[end]) || body[end] == u'_' || (end > i + 1 && body[end].isDigit() && body[end].unicode() < 0x80)))
                ++end;
            name = body.mid(i + 1, end - i - 1);
            next = end;
        }
        if (!isUsableName(name)) {
            out += c;
            ++i;
            continue;
        }
        // The value goes to the output and scanning resumes in the body, so inserted text is never
        // searched for variables. The fallback is snippet source and goes in unescaped.
        if (const std::optional<QString> found = value(name.toString(), context))
            out += escaped(*found);
        else if (fallback)
            out += *fallback;
        i = next;
    }
    return out;
}

} // namespace wexly::SnippetVariables
