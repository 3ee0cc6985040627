// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Emmet abbreviations (ul>li*3, m10) for HTML, JSX and style sheets. The published library
// does the expanding inside a script engine that the services install (EmmetScript); this
// side maps languages to syntaxes, turns the library's field markers into text and ranges,
// indents continuation lines and makes the one-line preview. Main thread only.
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace wexly {

class EmmetEngine {
public:
    struct Syntax {
        QString type;
        QString syntax;
        friend bool operator==(const Syntax&, const Syntax&) = default;
    };
    // UTF-16 units.
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        qsizetype end() const { return location + length; }
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Expansion {
        QString text;
        qsizetype cursor = 0;
        QList<Range> fields;
        friend bool operator==(const Expansion&, const Expansion&) = default;
    };
    // An abbreviation ending at a position of a line, and its range within the line.
    struct Extraction {
        QString abbreviation;
        Range range;
        friend bool operator==(const Extraction&, const Extraction&) = default;
    };

    // Where the library runs. Raw answers: the expansion with its field markers, the
    // library's extraction as it reported it; none for every failure.
    class Script {
    public:
        virtual ~Script();
        virtual std::optional<QString> expand(const QString& abbreviation, const QString& type,
                                              const QString& syntax, const QString& indent) = 0;
        virtual std::optional<Extraction> extract(const QString& line, qsizetype position, const QString& type) = 0;
        // Gets ready for calls soon to come, without waiting.
        virtual void prepare() {}
    };

    static constexpr QChar fieldStart = QChar(0x0000);
    static constexpr QChar fieldEnd = QChar(0x0001);

    static EmmetEngine& shared();
    // The services' script engine, installed at start and removed before exit.
    void setScript(std::shared_ptr<Script> script);
    const std::shared_ptr<Script>& script() const { return m_script; }
    // An editor that may expand abbreviations has opened: the script gets ready now, or as it
    // is installed, so that the process pays for it only once such an editor exists.
    void prepare();

    // By the language-server language identifier; none for languages without Emmet.
    static std::optional<Syntax> syntax(const QString& languageID);
    std::optional<Extraction> extract(const QString& line, qsizetype position, const Syntax& syntax) const;
    std::optional<Expansion> expand(const QString& abbreviation, const Syntax& syntax, const QString& indent,
                                    const QString& baseIndent) const;
    static Expansion resolveFields(const QString& raw, const QString& baseIndent);
    static QString preview(const Expansion& expansion);
    // Typed text must not forge fields: the markers go before the library sees it.
    static QString withoutFieldMarkers(QString text);

private:
    std::shared_ptr<Script> m_script;
    bool m_wanted = false;
    bool m_prepared = false;
};

} // namespace wexly
