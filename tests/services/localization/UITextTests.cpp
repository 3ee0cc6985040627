// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/core/EnumNames.h"
#include "domain/json/JSONValue.h"
#include "services/localization/SystemReason.h"
#include "services/localization/UIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <cstdio>
#include <string_view>

#include "support/BuildPaths.h"
#include "support/SourceTables.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace ui_text_tests {

using namespace wexly;
namespace source = wexly::test::source;

namespace {

// Restores Japanese after a test that changed the language.
struct JapaneseAfter {
    ~JapaneseAfter() { UIText::install("ja"); }
};

} // namespace

TEST(UITextTest, FormatFillsPlaceholdersInOrderOrByPosition)
{
    struct Case {
        const char* pattern;
        QList<UIText::Argument> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"%lld 件置いた", {3}, "3 件置いた"},
        {"%@ が %@ に置いた", {"Claude", "フレーム"}, "Claude が フレーム に置いた"},
        {"Placed %2$@ in %1$@", {"Frame", "3 notes"}, "Placed 3 notes in Frame"},
        {"%1$lld of %2$lld, %1$lld again", {qint64(2), qint64(7)}, "2 of 7, 2 again"},
        {"100%% done, %d left, %ld more, %f wide", {1, 2, 0.5}, "100% done, 1 left, 2 more, 0.5 wide"},
        {"missing %@ and %lld", {"one"}, "missing one and %lld"},
        {"not placeholders: %x %l %", {"unused"}, "not placeholders: %x %l %"},
        {"%3$@", {"a", "b"}, "%3$@"},
        // A word after a count, for one and for any other number.
        {"%lld {result|results} / %lld {file|files}", {qint64(1), qint64(1)}, "1 result / 1 file"},
        {"%lld {result|results} / %lld {file|files}", {qint64(12), qint64(1)}, "12 results / 1 file"},
        {"%2$lld {file|files}, %1$lld {run|runs}", {qint64(1), qint64(0)}, "0 files, 1 run"},
        {"%@ {a|b}", {"x"}, "x {a|b}"},
        {"{a|b} %lld {c}", {1}, "{a|b} 1 {c}"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(UIText::format(QString::fromUtf8(c.pattern), c.arguments), QString::fromUtf8(c.expected));
    }
}

TEST(UITextTest, LanguageInForceAtStart)
{
    struct Case {
        const char* chosen;
        QStringList system;
        const char* expected;
    };
    const Case cases[] = {
        {"en", {"ja-JP"}, "en"},
        {"ja", {"en-US"}, "ja"},
        {"", {"de-DE", "en-GB", "ja-JP"}, "en"},
        {"", {"fr", "ja", "en"}, "ja"},
        {"", {"de-DE", "fr-FR"}, "ja"},
        {"", {}, "ja"},
        {"system", {"en"}, "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system.join(u',').toStdString());
        EXPECT_EQ(UIText::languageInForce(QString::fromLatin1(c.chosen), c.system), QLatin1StringView(c.expected));
    }
}

// A full disk reads in the interface's language in either language; the system's words (in
// the system's language) only follow on the detail line, and a cause of no known kind has
// the detail alone.
TEST(UITextTest, AFailedWriteSaysItsCauseInTheInterfacesLanguageWithTheSystemsTextAsDetail)
{
    JapaneseAfter restore;
    struct Case {
        const char* language;
        int code;
        const char* cause; // nullptr: no line of its own
    };
    const Case cases[] = {
        {"ja", ENOSPC, "ディスクの空きが足りません。"},
        {"en", ENOSPC, "The disk is full."},
        {"ja", EDQUOT, "ディスクの空きが足りません。"},
        {"en", EROFS, "This place is read-only."},
        {"ja", EIO, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code));
        ASSERT_TRUE(UIText::install(QString::fromLatin1(c.language)));
        const QString system = QString::fromLocal8Bit(std::strerror(c.code));
        const QStringList lines = SystemReason::described(c.code).split(u'\n');
        const QString detail = (std::string_view(c.language) == "ja" ? QStringLiteral("詳細：") : QStringLiteral("Details: ")) + system;
        const QStringList expected = c.cause ? QStringList{QString::fromUtf8(c.cause), detail} : QStringList{detail};
        EXPECT_EQ(lines, expected);
    }
}

TEST(UITextTest, TheTableOfTheLanguageInForceAnswersEveryLookup)
{
    JapaneseAfter restore;
    ASSERT_TRUE(UIText::install("ja"));
    EXPECT_EQ(UIText::language(), "ja");
    EXPECT_EQ(UIText::l(QStringLiteral("あなた")), QStringLiteral("あなた"));
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    // Qt's own texts come in Japanese too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));

    ASSERT_TRUE(UIText::install("en"));
    EXPECT_EQ(UIText::language(), "en");
    EXPECT_EQ(UIText::l(QStringLiteral("あなた")), "You");
    EXPECT_EQ(UIText::l(QStringLiteral("表にない文")), QStringLiteral("表にない文")); // the key is the fallback
    EXPECT_EQ(UIText::l(QString()), QString());
    EXPECT_EQ(QCoreApplication::translate("Wexly", "あなた"), "You"); // the domain's lookups follow
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(QLocale().language(), QLocale::English);
}

namespace {

// The placeholders of a text: "%@"-style ones as their specifiers in argument order, and Qt's
// "%1"-style ones as their numbers.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(%(?:(\d+)\$)?(@|lld|ld|d|lf|f)|%(\d+)|%%)"));
    QStringList unnumbered, numbered, qtStyle;
    for (auto match = pattern.globalMatch(text); match.hasNext();) {
        const auto m = match.next();
        if (m.captured(0) == u"%%")
            continue;
        if (!m.captured(3).isEmpty())
            qtStyle << m.captured(3);
        else if (!m.captured(1).isEmpty())
            numbered << m.captured(1).rightJustified(3, u'0') + m.captured(2);
        else
            unnumbered << m.captured(2);
    }
    numbered.sort();
    for (QString& entry : numbered)
        entry = entry.mid(3);
    qtStyle.sort();
    return (numbered.isEmpty() ? unnumbered : numbered) + qtStyle;
}

} // namespace

// On this platform no shown text names the Mac, in either language, and no English text
// uses its key glyphs; the Japanese keys stay as they are.
TEST(UITextTest, NoShownTextNamesTheMacOrItsKeys)
{
    JapaneseAfter restore;
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    static const QRegularExpression mac(QStringLiteral("\\bMac(?![A-Za-z])"));
    static const QRegularExpression glyphs(QStringLiteral("[⌘⌥⌃⇧]"));
    for (const char* language : {"ja", "en"}) {
        UIText::setLanguage(QString::fromLatin1(language));
        for (const auto& [key, value] : table->object()) {
            EXPECT_FALSE(UIText::l(key).contains(mac)) << language << ": " << key.toStdString();
            // A text naming a single key is no chord.
            if (language == std::string_view("en") && key.size() > 2) {
                EXPECT_FALSE(UIText::l(key).contains(glyphs)) << key.toStdString();
            }
        }
    }
    UIText::setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(UIText::l(QStringLiteral("ボード・エディター・AI エージェントを、一つの Mac アプリに。")),
              QStringLiteral("ボード・エディター・AI エージェントを、一つのアプリに。"));
    UIText::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(UIText::l(QStringLiteral("ボード・エディター・AI エージェントを、一つの Mac アプリに。")),
              QStringLiteral("Board, editor and AI agents in one app."));
}

namespace {

// Written texts as keys: the literals of a match, adjacent ones joined.
QString joinedLiterals(const QString& literals)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString key;
    for (auto piece = literal.globalMatch(literals); piece.hasNext();)
        key += piece.next().captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(
            QStringLiteral("\\n"), QStringLiteral("\n"));
    return key;
}

// The keys the code passes to the lookup as written texts: UIText::l, localizedText,
// SessionText::localized and the hover names, adjacent literals joined; the entries of a
// label table that localizedText looks up by index; and every Japanese text the session
// records show, which their views look up.
QMap<QString, QString> keysInTheCode()
{
    static const QRegularExpression call(QStringLiteral(
        R"re((?:UIText::l|localizedText|SessionText::localized|TourTexts::localized|HoverName::install\([^;]*?,)\s*\(?\s*(?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    static const QRegularExpression tableLookup(QStringLiteral(R"re(localizedText\((\w+)\[)re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    // The Japanese default of a text stored under a key of its own is no key.
    static const QRegularExpression keyedDefault(QStringLiteral(R"re(localizedText\("[^"]*",\s*"[^"]*"\))re"));
    static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    QMap<QString, QString> keys;
    QDirIterator files(build::testData("/../src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QString name = QFileInfo(path).fileName();
        for (auto match = call.globalMatch(text); match.hasNext();)
            keys.insert(joinedLiterals(match.next().captured(1)), name);
        for (auto match = tableLookup.globalMatch(text); match.hasNext();) {
            const QRegularExpression table("const char\\*\\s*const\\s+" + match.next().captured(1) +
                                           R"re(\[\]\s*=\s*\{([^}]*)\})re");
            const auto entries = table.match(text);
            for (auto entry = literal.globalMatch(entries.captured(1)); entry.hasNext();)
                keys.insert(joinedLiterals(entry.next().captured(0)), name);
        }
        // Answer words matched against an agent's choices, and decoding details, are not shown.
        const bool session = path.contains(QStringLiteral("/domain/session/")) && name.endsWith(QStringLiteral(".cpp")) &&
                             name != u"AgentQuestion.cpp" && name != u"SessionCoding.cpp";
        if (session) {
            const QString code = QString(text).remove(keyedDefault);
            for (auto match = literal.globalMatch(code); match.hasNext();) {
                const QString key = joinedLiterals(match.next().captured(0));
                if (key.contains(japanese))
                    keys.insert(key, name);
            }
        }
    }
    return keys;
}


// Whether a text is written in Japanese: kana or kanji (punctuation alone is no text).
bool isJapanese(const QString& text)
{
    static const QRegularExpression kanaOrKanji(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}]"));
    return text.contains(kanaOrKanji);
}

// A Japanese text that reaches the screen without being looked up, with where it is written.
struct Unlooked {
    QString text;
    QString where;
};

// Texts that reach the screen through a table rather than a call with a literal, read from the
// sources under `folder`: the shown fields of every catalogue row (labels, titles, names,
// summaries, badges, hints), the entries of name and label arrays, the texts returned by a
// function whose answer is looked up, and the refusals the domain hands to the views. The
// refusals must be looked up where they are made: one handed on as written is listed in
// `unlooked` (with an English entry or without, it would show in Japanese).
QMap<QString, QString> shownTextsIn(const QString& folder, QList<Unlooked>* unlooked)
{
    static const QStringList shownFields{QStringLiteral("label"), QStringLiteral("title"), QStringLiteral("name"),
                                         QStringLiteral("summary"), QStringLiteral("badge"), QStringLiteral("hint")};
    static const QRegularExpression textArray(
        QStringLiteral(R"re(\bconst\s+char\s*\*\s*const\s+(\w*(?:Names|Labels|Titles))\s*\[\]\s*=\s*\{)re"));
    static const QRegularExpression lookedUpCall(QStringLiteral(R"re(\b(?:UIText::l|localizedText)\(\s*(\w+)\()re"));
    static const QRegularExpression refusal(QStringLiteral(R"re(\b(?:refuse|refusal|unavailable)\w*\()re"));
    static const QRegularExpression literal(QStringLiteral(R"re((?:QStringLiteral\(\s*)?u?"((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression lookup(QStringLiteral(R"re(\b(?:UIText::l|localizedText)\s*\()re"));
    static const QRegularExpression lookupFunction(QStringLiteral(
        R"re(\b(\w+)\s*\(\s*(?:const\s+)?(?:QString|char)\s*[&*]?\s*(?:const\s+)?(\w+)\s*\)\s*(?:const\s*)?\{)re"));
    static const QRegularExpression chosenLookup(QStringLiteral(
        R"re(\b(?:UIText::l|localizedText)\(\s*[^;()]*\?\s*(?:QStringLiteral\(\s*)?"([^"]*)"\)?\s*:\s*(?:QStringLiteral\(\s*)?"([^"]*)")re"));
    QMap<QString, QString> texts;
    source::eachSource(folder, [&](const QString& path, const QString& code) {
        // What agents are told is written for the model, in Japanese whatever the interface.
        if (path.startsWith(QStringLiteral("services/agent/")) || path.startsWith(QStringLiteral("services/tools/")) ||
            path.startsWith(QStringLiteral("services/mcp/")) || path.startsWith(QStringLiteral("domain/tours/")) ||
            path.startsWith(QStringLiteral("app/harness/")))
            return;
        const auto where = [&](qsizetype offset) {
            return path + u':' + QString::number(QStringView(code).left(offset).count(u'\n') + 1);
        };
        const auto shown = [](const QString&, const QString& field) { return shownFields.contains(field); };
        for (const source::TableText& row : source::tableTexts(code, shown))
            if (isJapanese(row.text))
                texts.insert(row.text, path + u':' + QString::number(row.line));
        for (auto it = textArray.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            for (const auto& [at, item] : source::topLevel(code, open + 1, source::closing(code, open), u','))
                if (const auto text = source::literalOf(item); text && isJapanese(*text))
                    texts.insert(*text, where(at));
        }
        // A function whose answer the same file looks up: the texts it returns.
        QSet<QString> lookedUp;
        for (auto it = lookedUpCall.globalMatch(code); it.hasNext();)
            lookedUp.insert(it.next().captured(1));
        for (const QString& function : lookedUp) {
            const QRegularExpression definition(QStringLiteral(R"re(\b%1\s*\([^;{)]*\)\s*(?:const\s*)?\{)re").arg(function));
            for (auto it = definition.globalMatch(code); it.hasNext();) {
                const qsizetype open = it.next().capturedEnd() - 1;
                const QString body = code.mid(open, source::closing(code, open) - open);
                for (const auto& [at, statement] : source::topLevel(body, 1, body.size(), u';')) {
                    if (!statement.contains(QStringLiteral("return")))
                        continue;
                    for (auto l = literal.globalMatch(statement); l.hasNext();)
                        if (const QString text = l.next().captured(1); isJapanese(text))
                            texts.insert(text, where(open + at));
                }
            }
        }
        // A lookup of one of two texts.
        for (auto it = chosenLookup.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (int group = 1; group <= 2; ++group)
                if (isJapanese(m.captured(group)))
                    texts.insert(m.captured(group), where(m.capturedStart()));
        }
        // The file's functions that look up the text they are handed.
        QStringList lookingUp;
        for (auto it = lookupFunction.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            const QString body = code.mid(open, source::closing(code, open) - open);
            if (body.contains(QStringLiteral("UIText::l(") + m.captured(2)) ||
                body.contains(QStringLiteral("localizedText(") + m.captured(2)))
                lookingUp.append(m.captured(1));
        }
        // The refusals: each Japanese text handed to a refusal is looked up where it is written.
        for (const auto& piece : source::statements(code)) {
            // Named apart: clang 14 lambdas cannot capture a structured binding.
            const auto& at = piece.first;
            const auto& statement = piece.second;
            if (!refusal.match(statement).hasMatch() && !(path.endsWith(QStringLiteral("Arrangement.cpp")) &&
                                                         statement.contains(QStringLiteral("return"))))
                continue;
            const bool looked = lookup.match(statement).hasMatch() ||
                                std::any_of(lookingUp.cbegin(), lookingUp.cend(),
                                            [&](const QString& f) { return statement.contains(f + u'('); });
            for (auto l = literal.globalMatch(statement); l.hasNext();) {
                const QRegularExpressionMatch m = l.next();
                const QString text = m.captured(1);
                if (!isJapanese(text))
                    continue;
                if (looked)
                    texts.insert(text, where(at + m.capturedStart()));
                else if (unlooked)
                    unlooked->append({text, where(at + m.capturedStart())});
            }
        }
    });
    return texts;
}

} // namespace

// Every text the code looks up has its English entry, so that an English interface shows
// no Japanese.
TEST(UITextTest, EveryKeyTheCodeLooksUpHasAnEnglishEntry)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    const QMap<QString, QString> keys = keysInTheCode();
    EXPECT_GT(keys.size(), 100) << "the scan finds the lookups";
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        EXPECT_TRUE(table->object().contains(it.key())) << it.value().toStdString() << ": " << it.key().toStdString();
}

// The texts that reach the screen through the catalogues (starters, goals, arrangement
// choices, the palette's commands and sections, settings pages) and the domain's refusals have
// their English entries too, and every refusal is looked up where it is made.
TEST(UITextTest, EveryTextShownThroughATableOrARefusalHasAnEnglishEntry)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    QList<Unlooked> unlooked;
    const QMap<QString, QString> texts = shownTextsIn(build::testData("/../src"), &unlooked);
    int missing = 0;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        missing += !table->object().contains(it.key());
        EXPECT_TRUE(table->object().contains(it.key())) << it.value().toStdString() << ": " << it.key().toStdString();
    }
    for (const Unlooked& u : unlooked)
        ADD_FAILURE() << u.where.toStdString() << ": shown as written, never looked up: " << u.text.toStdString();
    const QMap<QString, QString> keys = keysInTheCode();
    QSet<QString> all(keys.keyBegin(), keys.keyEnd());
    for (auto it = texts.keyBegin(); it != texts.keyEnd(); ++it)
        all.insert(*it);
    std::printf("shown texts checked: %lld (%lld through tables and refusals), missing %d, unlooked %lld\n",
                qint64(all.size()), qint64(texts.size()), missing, qint64(unlooked.size()));
}

namespace {

// Japanese texts handed straight to a widget, a menu or a notice under `folder` without the
// lookup around them, each with where it is written: the widgets' texts, placeholders, hover
// names and names for assistive tools, menu items (the pop-up menus' too), window titles, and
// the notices of the board, the editor and the file tree. What a lookup (or a comparison) wraps is no such text.
QList<Unlooked> textsHandedOverUnlooked(const QString& folder)
{
    static const QRegularExpression sink(QStringLiteral(
        R"re((?:\b(?:setText|setPlaceholderText|setToolTip|setAccessibleName|setAccessibleDescription|setWindowTitle|)re"
        R"re(setStatusTip|setWhatsThis|addAction|addMenu|setTitle|addItem|insertItem|setItemText|addTab|insertTab|)re"
        R"re(setTabText|setTabToolTip|showMessage|setInformativeText|setDetailedText|setErrorMessage|showEditorNotice|)re"
        R"re(showNotice|setLabelText|PopUpItem::action|PopUpItem::submenu|PopUpItem::section)|\bnew\s+(?:QLabel|QPushButton|QAction|QMenu|QCheckBox|QRadioButton|QGroupBox|)re"
        R"re(QToolButton))\s*\()re"));
    static const QRegularExpression lookup(QStringLiteral(
        R"re(\b(?:UIText::l|localizedText|SessionText::localized|TourTexts::localized|tr|translate|l)\s*\(|==\s*)re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    // A function of the file that looks up the one text it is handed ("shown(key)").
    static const QRegularExpression helper(QStringLiteral(
        R"re(\b(\w+)\s*\(\s*(?:const\s+)?(?:QString|char)\s*[&*]?\s*(?:const\s+)?(\w+)\s*\)\s*(?:const\s*)?\{)re"));
    QList<Unlooked> found;
    source::eachSource(folder, [&](const QString& path, const QString& code) {
        // The harness's own lines are read by the tests, never by a person.
        if (path.startsWith(QStringLiteral("app/harness/")))
            return;
        QStringList helpers;
        for (auto it = helper.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            const QString body = code.mid(open, source::closing(code, open) - open);
            if (body.contains(QStringLiteral("UIText::l(")) && body.contains(m.captured(2)))
                helpers.append(m.captured(1));
        }
        const QRegularExpression helperCall(helpers.isEmpty() ? QStringLiteral("(?!)")
                                                              : QStringLiteral("\\b(?:%1)\\s*\\(").arg(helpers.join(u'|')));
        for (auto it = sink.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype open = m.capturedEnd() - 1;
            const qsizetype close = source::closing(code, open);
            if (close < 0)
                continue;
            // The argument with every looked-up part (and the key a comparison names) blanked.
            QString argument = code.mid(open + 1, close - open - 1);
            QList<QRegularExpressionMatch> looks;
            for (auto look = lookup.globalMatch(argument); look.hasNext();)
                looks.append(look.next());
            for (auto look = helperCall.globalMatch(argument); look.hasNext();)
                looks.append(look.next());
            for (const QRegularExpressionMatch& l : std::as_const(looks)) {
                const qsizetype from = l.capturedStart();
                qsizetype to = l.capturedEnd();
                if (argument[to - 1] == u'(')
                    to = source::closing(argument, to - 1) + 1;
                else if (to < argument.size() && argument.mid(to).startsWith(QStringLiteral("QStringLiteral(")))
                    to = source::closing(argument, to + 14) + 1;
                else if (to < argument.size() && argument[to] == u'"')
                    to = source::pastLiteral(argument, to);
                if (to <= from)
                    to = argument.size();
                argument.replace(from, to - from, QString(to - from, u' '));
            }
            for (auto l = literal.globalMatch(argument); l.hasNext();) {
                const QRegularExpressionMatch text = l.next();
                static const QRegularExpression shown(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
                if (text.captured(1).contains(shown))
                    found.append({text.captured(1), path + u':' +
                                                        QString::number(QStringView(code).left(open + 1 + text.capturedStart()).count(u'\n') + 1)});
            }
        }
    });
    return found;
}

} // namespace

// No Japanese text is handed to a widget, a menu or a notice as written: it would stay
// Japanese in the English interface.
TEST(UITextTest, NoTextIsHandedToTheScreenWithoutTheLookup)
{
    for (const Unlooked& u : textsHandedOverUnlooked(build::testData("/../src")))
        ADD_FAILURE() << u.where.toStdString() << ": handed to the screen as written: " << u.text.toStdString();
}

// Every Japanese text written in the views has its English entry, whichever helper looks it up
// (a menu item's label with its chord, a button made by a page's own function, tr()). The
// trace lines the tests read, the relative dates (a table of their own for each language),
// texts turned into bytes (a template written into a new file) and the keys a text is matched
// against (compared, a prefix, a pattern) are no texts of the table.
TEST(UITextTest, EveryJapaneseTextOfTheViewsHasAnEnglishEntry)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    static const QRegularExpression run(QStringLiteral(R"re((?:"(?:[^"\\\n]|\\.)*"\s*)+)re"));
    static const QRegularExpression notShown(QStringLiteral(
        R"re(\b(?:TraceLog::trace|TraceLog::log|QRegularExpression(?:\s+\w+)?|startsWith|endsWith)\s*\(|==\s*QStringLiteral\()re"));
    static const QRegularExpression bytes(QStringLiteral(R"re(\bQStringLiteral\()re"));
    int read = 0;
    source::eachSource(build::testData("/../src/ui"), [&](const QString& path, const QString& code) {
        if (path == u"home/RelativeDate.cpp")
            return;
        ++read;
        QList<std::pair<qsizetype, qsizetype>> skipped;
        for (auto it = notShown.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            skipped.append({m.capturedStart(), source::closing(code, m.capturedEnd() - 1)});
        }
        for (auto it = bytes.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype close = source::closing(code, m.capturedEnd() - 1);
            if (close > 0 && QStringView(code).mid(close + 1).trimmed().startsWith(u".toUtf8()"))
                skipped.append({m.capturedStart(), close});
        }
        for (auto it = run.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype at = m.capturedStart();
            if (std::any_of(skipped.cbegin(), skipped.cend(), [at](const auto& span) { return at > span.first && at < span.second; }))
                continue;
            const QString text = joinedLiterals(m.captured(0));
            if (isJapanese(text)) {
                EXPECT_TRUE(table->object().contains(text))
                    << path.toStdString() << ":" << QStringView(code).left(at).count(u'\n') + 1 << ": " << text.toStdString();
            }
        }
    });
    EXPECT_GT(read, 100);
}

// Each form the check reads is found when planted, and a looked-up or compared text is not.
TEST(UITextTest, TextsHandedOverAsWrittenAreFoundWhenPlanted)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("ui")));
    QFile planted(root.path() + QStringLiteral("/ui/Planted.cpp"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(R"(
void build(QMenu* menu, QLabel* label, bool a)
{
    menu->addAction(QStringLiteral("植えた項目"));
    label->setToolTip(a ? QStringLiteral("植えた甲") : UIText::l(QStringLiteral("訳す乙")));
    label->setText(UIText::l(QStringLiteral("訳す丙")) + QStringLiteral("："));
    model.showNotice(error == QStringLiteral("比べる丁") ? UIText::l(error) : UIText::l(QStringLiteral("訳す戊")));
    auto* button = new QPushButton(QStringLiteral("植えた釦"), this);
    label->setAccessibleName(UIText::l(QStringLiteral("%@：%@"), {a, b}));
    menu->addAction(shown("訳す己"));
}
QString shown(const char* key) { return UIText::shownKeys(UIText::l(QString::fromUtf8(key))); }
)");
    planted.close();
    QStringList found;
    for (const Unlooked& u : textsHandedOverUnlooked(root.path()))
        found.append(u.where + u' ' + u.text);
    EXPECT_EQ(found, (QStringList{QStringLiteral("ui/Planted.cpp:4 植えた項目"), QStringLiteral("ui/Planted.cpp:5 植えた甲"),
                                  QStringLiteral("ui/Planted.cpp:6 ："), QStringLiteral("ui/Planted.cpp:8 植えた釦")}));
}

// Each way a shown text reaches the screen that the check reads, planted in a source with a
// text the English table lacks, is found; a refusal handed on as written is caught as such.
TEST(UITextTest, PlantedShownTextsAreFoundInEveryForm)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("domain")));
    QFile planted(root.path() + QStringLiteral("/domain/Planted.cpp"));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write(R"(
struct Row {
    const char* id;
    const char* label;
    const char* grammar;
};
constexpr Row rows[] = {
    {"a", "植えた見出し", "植えた文法"},
};
const char* const plantedNames[] = {"植えた名前"};
QString section(int i) { return i ? QStringLiteral("植えた節") : QString(); }
QString shown(int i) { return UIText::l(section(i)); }
QString pick(bool a) { return localizedText(a ? "植えた甲" : "植えた乙"); }
Unexpected<Error> refuse(QString message) { return unexpected(Error{message}); }
Expected<void, Error> check(bool a)
{
    if (a)
        return refuse(QStringLiteral("植えた断り"));
    return refuse(localizedText("植えた訳す断り"));
}
)");
    planted.close();
    QList<Unlooked> unlooked;
    const QMap<QString, QString> texts = shownTextsIn(root.path(), &unlooked);
    for (const char* text : {"植えた見出し", "植えた名前", "植えた節", "植えた甲", "植えた乙", "植えた訳す断り"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains(QStringLiteral("植えた文法"))); // a field no view shows
    ASSERT_EQ(unlooked.size(), 1);
    EXPECT_EQ(unlooked.first().text, QStringLiteral("植えた断り"));
    EXPECT_EQ(unlooked.first().where, QStringLiteral("domain/Planted.cpp:18"));
}

// A text the table holds whole is looked up whole: built from its pieces around a value, it
// has no entry and stays Japanese in an English interface.
TEST(UITextTest, NoTableTextIsBuiltFromItsPieces)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    static const QRegularExpression around(QStringLiteral(
        R"re(QStringLiteral\("((?:[^"\\]|\\.)*)"\)\s*\+[^;+]{1,120}\+\s*QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
    static const QRegularExpression after(QStringLiteral(R"re([\w)\]]\s*\+\s*QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
    QDirIterator files(build::testData("/../src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int filesRead = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        // What the agent is told is written for the model, in Japanese whatever the interface.
        if (path.contains(QStringLiteral("/services/agent/")) || path.contains(QStringLiteral("/services/tools/")) ||
            path.contains(QStringLiteral("/domain/tours/")) || path.contains(QStringLiteral("/services/mcp/")))
            continue;
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        ++filesRead;
        const QString text = QString::fromUtf8(source.readAll());
        const QString name = QFileInfo(path).fileName();
        for (auto match = around.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            for (const char* placeholder : {"%@", "%lld"}) {
                const QString key = m.captured(1) + QLatin1StringView(placeholder) + m.captured(2);
                EXPECT_FALSE(table->object().contains(key)) << name.toStdString() << " builds " << key.toStdString();
            }
        }
        for (auto match = after.globalMatch(text); match.hasNext();) {
            const QString piece = match.next().captured(1);
            for (const char* placeholder : {"%@", "%lld"}) {
                const QString key = QLatin1StringView(placeholder) + piece;
                EXPECT_FALSE(table->object().contains(key)) << name.toStdString() << " builds " << key.toStdString();
            }
        }
    }
    EXPECT_GT(filesRead, 100);
}

TEST(UITextTest, TheEnglishTableKeepsEveryKeysPlaceholders)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    EXPECT_GT(table->object().size(), 250);
    for (const auto& [key, value] : table->object()) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(value.isString());
        EXPECT_FALSE(value.string().trimmed().isEmpty());
        EXPECT_EQ(placeholders(value.string()), placeholders(key));
    }
    // Texts of the settings model and of the design system, among others.
    for (const char* key : {"あなた", "システムに合わせる", "ライト", "ダーク", "チェックで選ぶ", "ステージ済みと変更に分ける",
                            "サインインすると %@ を使えます", "API キーがありません。設定（⌘,）で保存してください。", "ベタ塗り",
                            "標準", "閉じる", "「%@」のリンクをコピーしました", "%lld 件置いた", "先頭 %lld 行を表にしました（残り %lld 行は省略）",
                            "SQL からテーブル %lld・関係 %lld を置きました", "画像を読めませんでした"})
        EXPECT_TRUE(table->object().contains(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(table->object().contains(QStringLiteral("日本語"))); // language names are never translated
    EXPECT_FALSE(table->object().contains(QStringLiteral("English")));
}

TEST(UITextTest, ModifierGlyphsInTextsReadAsTheMenusNameThem)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"枠を外す（中身は残す）⇧⌘G", "枠を外す（中身は残す）Ctrl+Shift+G"},
        {"拡大 ⌘+", "拡大 Ctrl++"},
        {"縮小 ⌘−", "縮小 Ctrl+−"},
        {"⇧↩ 改行", "Shift+↩ 改行"},
        {"左パネル（⌃⌘S）", "左パネル（Super+Ctrl+S）"},
        {"⌃⌥⇧⌘K", "Super+Ctrl+Alt+Shift+K"},
        {"⌘⇧⌃1", "Super+Ctrl+Shift+1"}, // the menus' order whatever the glyphs' order
        {"設定（⌘,）", "設定（Ctrl+,）"},
        {"⌘ を押しながら離すと", "Ctrl を押しながら離すと"},
        {"⌘）", "Ctrl）"},
        {"⌘K ⌘S", "Ctrl+K Ctrl+S"},
        {"行を二度押しで書き、↩ で列を足す", "行を二度押しで書き、↩ で列を足す"}, // key glyphs alone stay
        {"⌫ と ↑ ↓", "⌫ と ↑ ↓"},
        {"⌘", "Ctrl"},
        {"Settings (Ctrl+,)", "Settings (Ctrl+,)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UIText::shownKeys(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(UITextTest, PlaceholdersOfKeyAndTranslationAreFilledAlike)
{
    JapaneseAfter restore;
    UIText::install("en");
    EXPECT_EQ(UIText::l(QStringLiteral("先頭 %lld 行を表にしました（残り %lld 行は省略）"), {300, 200}),
              "Made a table of the first 300 rows (200 more rows left out)");
    EXPECT_EQ(UIText::l(QStringLiteral("「%@」を%@に"), {"user_id", "Primary Key"}), "Make “user_id” a Primary Key");
    EXPECT_EQ(QCoreApplication::translate("Wexly", "%1 の%2"), "%2 of %1");
    UIText::setLanguage("ja");
    EXPECT_EQ(UIText::l(QStringLiteral("先頭 %lld 行を表にしました（残り %lld 行は省略）"), {300, 200}),
              QStringLiteral("先頭 300 行を表にしました（残り 200 行は省略）"));
}

// A text stored under a dotted key shows its table entry, else its Japanese default: never
// the key itself, in either language.
TEST(UITextTest, DottedKeysShowTheirEntryOrTheirJapaneseDefault)
{
    JapaneseAfter restore;
    const struct {
        const char* key;
        const char* defaultText;
        const char* english;
    } cases[] = {
        {"list.separator", "、", ", "},
        {"list.names.separator", "・", " & "},
        {"palette.section.lines", "行", "Lines"},
        {"sidebar.boards", "ボード", "Boards"},
        {"layout.flow", "折り返し", "Wrap"},
        {"shortcut.key.space", "スペース", "Space"},
        {"no.such.key", "表にない", "表にない"},
        {"", "空", "空"},
    };
    for (const char* language : {"ja", "en"}) {
        ASSERT_TRUE(UIText::install(QString::fromLatin1(language)));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.key);
            const QString shown = localizedText(c.key, c.defaultText);
            EXPECT_EQ(shown, QString::fromUtf8(*language == 'e' ? c.english : c.defaultText));
        }
    }
    // A dotted key through the plain lookup is no text of ours: it stays as written.
    EXPECT_EQ(UIText::l(QStringLiteral("no.such.key")), QStringLiteral("no.such.key"));
}

// Every dotted key the code looks up has a Japanese default and an English entry, so that
// no interface ever shows a key.
TEST(UITextTest, EveryDottedKeyInTheCodeHasADefaultAndAnEnglishEntry)
{
    QFile file(":/ui-text/en.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = JSONValue::parse(QByteArrayView(file.readAll()));
    ASSERT_TRUE(table && table->isObject());
    static const QRegularExpression keyed(QStringLiteral(R"re(localizedText\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\))re"));
    static const QRegularExpression dotted(QStringLiteral(R"(^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9]+)+$)"));
    int found = 0;
    QDirIterator files(build::testData("/../src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(source.readAll());
        for (auto match = keyed.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            SCOPED_TRACE(QFileInfo(path).fileName().toStdString() + ": " + m.captured(1).toStdString());
            ++found;
            EXPECT_TRUE(dotted.match(m.captured(1)).hasMatch());
            EXPECT_FALSE(m.captured(2).isEmpty());
            EXPECT_FALSE(dotted.match(m.captured(2)).hasMatch());
            EXPECT_TRUE(table->object().contains(m.captured(1)));
        }
    }
    EXPECT_GE(found, 2) << "the scan finds the keyed lookups";
}

} // namespace ui_text_tests
