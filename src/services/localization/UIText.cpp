// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/localization/UIText.h"

#include "domain/core/NumberText.h"
#include "domain/json/JSONValue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>

#include <memory>
#include <utility>

namespace wexly {

namespace {

using Table = QHash<QString, QString>;

struct State {
    QMutex mutex;
    QString language = QStringLiteral("ja");
    std::shared_ptr<const Table> table = std::make_shared<const Table>();
};

State& state()
{
    static State instance;
    return instance;
}

std::shared_ptr<const Table> currentTable()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    return s.table;
}

// The table of a language from the resources: a JSON object from Japanese keys to texts.
Table loadTable(const QString& language)
{
    Table table;
    QFile file(QStringLiteral(":/ui-text/%1.json").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    const auto parsed = JSONValue::parse(QByteArrayView(file.readAll()));
    if (!parsed || !parsed->isObject())
        return table;
    table.reserve(parsed->object().size());
    for (const auto& [key, value] : parsed->object()) {
        if (value.isString() && !value.string().isEmpty())
            table.insert(key, value.string());
    }
    return table;
}

// Answers QCoreApplication::translate() for our keys from the table in force, whatever the
// context, so texts looked up that way follow the same language.
class TableTranslator final : public QTranslator {
public:
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        if (!sourceText || !*sourceText)
            return {};
        const auto table = currentTable();
        return table->value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

// Qt's names of keys in shortcuts, as this platform's keyboards name them: the Meta key is
// Super, and Backspace keeps its name (a table has it misspelt).
class ShortcutNamesTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (!context || !sourceText || qstrcmp(context, "QShortcut") != 0)
            return {};
        if (qstrcmp(sourceText, "Meta") == 0)
            return QStringLiteral("Super");
        if (qstrcmp(sourceText, "Backspace") == 0)
            return QStringLiteral("Backspace");
        return {};
    }
    bool isEmpty() const override { return false; }
};

// The toolkit's texts that no catalogue of the language holds (the code editor's context menu:
// Debian ships no Japanese one for it), under the menus' own words, as our texts are looked up.
class ToolkitTextsTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (!context || !sourceText || qstrcmp(context, "QsciScintilla") != 0)
            return {};
        static const std::pair<const char*, const char*> menu[] = {
            {"&Undo", "取り消す"}, {"&Redo", "やり直す"}, {"Cu&t", "カット"},           {"&Copy", "コピー"},
            {"&Paste", "ペースト"}, {"Delete", "削除"},  {"Select All", "すべて選択"},
        };
        for (const auto& [source, key] : menu) {
            if (qstrcmp(sourceText, source) == 0)
                return UIText::l(QString::fromUtf8(key));
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

// A translator of ours put last (so asked first), made once and moved behind the others.
template <typename T>
void installLast(QPointer<QTranslator>& slot, QCoreApplication* application)
{
    if (slot)
        QCoreApplication::removeTranslator(slot);
    else
        slot = new T;
    slot->setParent(application);
    QCoreApplication::installTranslator(slot);
}

// The names of ⌃⌥⇧⌘, in the order the menus write them.
QString modifierNames(QStringView run)
{
    QStringList names;
    for (const auto& [glyph, name] : {std::pair{u'⌃', "Super"}, std::pair{u'⌘', "Ctrl"}, std::pair{u'⌥', "Alt"},
                                      std::pair{u'⇧', "Shift"}}) {
        if (run.contains(QChar(glyph)))
            names.append(QString::fromLatin1(name));
    }
    return names.join(u'+');
}

bool isModifierGlyph(QChar c) { return c == u'⌃' || c == u'⌥' || c == u'⇧' || c == u'⌘'; }

bool isPlaceholderLetterStart(QChar c)
{
    return c == u'@' || c == u'l' || c == u'd' || c == u'f';
}

} // namespace

UIText::Argument::Argument(double value)
{
    const auto shortest = textFromDouble(value);
    text = shortest ? QString::fromLatin1(*shortest) : QString::number(value);
}

QString UIText::l(const QString& key)
{
    if (key.isEmpty())
        return key;
    const auto table = currentTable();
    const auto found = table->constFind(key);
    return found == table->cend() ? key : *found;
}

QString UIText::l(const QString& key, const QList<Argument>& arguments)
{
    return format(l(key), arguments);
}

QString UIText::format(const QString& pattern, const QList<Argument>& arguments)
{
    QString out;
    out.reserve(pattern.size() + 16 * arguments.size());
    qsizetype next = 0; // the argument of the next unnumbered placeholder
    // The last filled placeholder: 1 when it was the number one, 0 another number, -1 no number.
    int lastCount = -1;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        // "{one|other}" after a number: the word for that count.
        if (c == u'{' && lastCount >= 0) {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            const qsizetype bar = pattern.indexOf(u'|', i + 1);
            const qsizetype nested = pattern.indexOf(u'{', i + 1);
            if (close > 0 && bar > i && bar < close && (nested < 0 || nested > close)) {
                const QStringView choice = lastCount == 1 ? QStringView(pattern).sliced(i + 1, bar - i - 1)
                                                      : QStringView(pattern).sliced(bar + 1, close - bar - 1);
                out.append(choice);
                i = close;
                continue;
            }
        }
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        if (pattern[i + 1] == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        // Optional position "N$".
        qsizetype at = i + 1;
        qsizetype position = -1;
        qsizetype digitsEnd = at;
        while (digitsEnd < n && pattern[digitsEnd].isDigit() && pattern[digitsEnd].unicode() < 128)
            ++digitsEnd;
        if (digitsEnd > at && digitsEnd < n && pattern[digitsEnd] == u'$') {
            position = QStringView(pattern).sliced(at, digitsEnd - at).toLongLong() - 1;
            at = digitsEnd + 1;
        }
        // The specifier: @, d, f, ld, lf, lld.
        qsizetype end = -1;
        if (at < n && isPlaceholderLetterStart(pattern[at])) {
            if (pattern[at] == u'@' || pattern[at] == u'd' || pattern[at] == u'f')
                end = at + 1;
            else if (at + 1 < n && (pattern[at + 1] == u'd' || pattern[at + 1] == u'f'))
                end = at + 2;
            else if (at + 2 < n && pattern[at + 1] == u'l' && pattern[at + 2] == u'd')
                end = at + 3;
        }
        if (end < 0) {
            out.append(c);
            continue;
        }
        const qsizetype index = position >= 0 ? position : next++;
        if (index >= 0 && index < arguments.size()) {
            out.append(arguments[index].text);
            bool number = false;
            const qlonglong value = arguments[index].text.toLongLong(&number);
            lastCount = number ? (value == 1 ? 1 : 0) : -1;
        } else {
            out.append(QStringView(pattern).sliced(i, end - i));
        }
        i = end - 1;
    }
    return out;
}

QString UIText::shownKeys(const QString& text)
{
#if defined(Q_OS_MACOS)
    return text;
#else
    QString out;
    const qsizetype n = text.size();
    out.reserve(n + 16);
    for (qsizetype i = 0; i < n;) {
        if (!isModifierGlyph(text[i])) {
            out.append(text[i++]);
            continue;
        }
        qsizetype end = i;
        while (end < n && isModifierGlyph(text[end]))
            ++end;
        out.append(modifierNames(QStringView(text).sliced(i, end - i)));
        // The key follows at once; a space or the end leaves the modifiers alone.
        if (end < n && !text[end].isSpace() && text[end] != u'）' && text[end] != u')')
            out.append(u'+');
        i = end;
    }
    return out;
#endif
}

QString UIText::language()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    return s.language;
}

QString UIText::languageInForce(const QString& chosen, const QStringList& systemLanguages)
{
    if (chosen == u"en" || chosen == u"ja")
        return chosen;
    for (const QString& name : systemLanguages) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Japanese)
            return QStringLiteral("ja");
        if (language == QLocale::English)
            return QStringLiteral("en");
    }
    return QStringLiteral("ja");
}

void UIText::setLanguage(const QString& language)
{
    const QString code = language == u"en" ? QStringLiteral("en") : QStringLiteral("ja");
    // Japanese keys are their own texts, except the few that name another platform.
    auto table = std::make_shared<const Table>(loadTable(code));
    State& s = state();
    QMutexLocker locker(&s.mutex);
    s.language = code;
    s.table = std::move(table);
}

bool UIText::install(const QString& language)
{
    setLanguage(language);
    const QString code = UIText::language();
    QLocale::setDefault(code == u"en" ? QLocale(QLocale::English, QLocale::UnitedStates)
                                      : QLocale(QLocale::Japanese, QLocale::Japan));
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    static QPointer<QTranslator> ours;
    static QPointer<QTranslator> qtOwn;
    if (!ours) {
        ours = new TableTranslator;
        ours->setParent(application);
        QCoreApplication::installTranslator(ours);
    }
    if (qtOwn) {
        QCoreApplication::removeTranslator(qtOwn);
        delete qtOwn.data();
    }
    bool loaded = true;
    // Qt's own texts are English.
    if (code != u"en") {
        auto* translator = new QTranslator(application);
        if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            qtOwn = translator;
            QCoreApplication::installTranslator(qtOwn);
        } else {
            delete translator;
            loaded = false;
        }
    }
    // After Qt's own too, for what its catalogues leave out.
    static QPointer<QTranslator> toolkitTexts;
    installLast<ToolkitTextsTranslator>(toolkitTexts, application);
#if !defined(Q_OS_MACOS)
    // Installed after Qt's own, so it is asked first.
    static QPointer<QTranslator> keyNames;
    installLast<ShortcutNamesTranslator>(keyNames, application);
#endif
    return loaded;
}

} // namespace wexly
