// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace wexly {

// Interface texts. The Japanese text is the key and the fallback: the table of the language
// in force (English) maps keys to their texts, and Japanese needs none. Keys keep their
// placeholders: "%@" for a text and "%lld" for a whole number, filled in order, or by
// position ("%2$@") where a translation reorders them.
//
// The language is fixed at start by install() and stays for the life of the process; it also
// answers QCoreApplication::translate() for our texts, and brings Qt's own translations.
struct UIText {
    // One value for a placeholder, already as text.
    struct Argument {
        QString text;
        Argument(const QString& value) : text(value) {}
        Argument(const char* utf8) : text(QString::fromUtf8(utf8)) {}
        Argument(int value) : text(QString::number(value)) {}
        Argument(qint64 value) : text(QString::number(value)) {}
        Argument(long value) : text(QString::number(value)) {}
        Argument(qulonglong value) : text(QString::number(value)) {}
        Argument(double value);
    };

    // The text for `key` in the language in force: the key itself when the table has no
    // entry; an empty key stays empty.
    static QString l(const QString& key);
    // The same with the placeholders filled.
    static QString l(const QString& key, const QList<Argument>& arguments);
    // Fills a pattern's placeholders ("%@", "%lld", "%ld", "%d", "%lf", "%f", each optionally
    // "%N$..."); "%%" is a percent sign; a placeholder without an argument stays as written.
    // After a placeholder filled with a whole number, "{one|other}" gives the word for that
    // count: "one" for 1, "other" for any other ("%lld {file|files}").
    static QString format(const QString& pattern, const QList<Argument>& arguments);

    // A looked-up text with each run of the Mac's modifier glyphs ⌃⌥⇧⌘ written as the menus
    // name them, Super, Ctrl, Alt and Shift joined by "+", before its key: "⇧⌘G" gives
    // "Ctrl+Shift+G", "⇧↩" gives "Shift+↩". Key glyphs alone stay. The Mac keeps the glyphs.
    static QString shownKeys(const QString& text);

    // "en" or "ja".
    static QString language();
    // The language in force at start: the chosen code ("en", "ja") when there is one, else
    // the first of the system's interface languages that is Japanese or English, else "ja".
    static QString languageInForce(const QString& chosen, const QStringList& systemLanguages);
    // Puts the table of `language` in force without touching the application object.
    static void setLanguage(const QString& language);
    // Puts `language` in force for the process: its table, a translator for our texts and Qt's
    // own translations on the application object, and the default locale. Returns false when
    // Qt's own translations for it could not be loaded.
    static bool install(const QString& language);
};

} // namespace wexly
