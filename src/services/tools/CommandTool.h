// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The agent's shell tool: its definition, the risks a command line shows on its card, the
// bounded output of a run and the texts the chat row and the model get. The run itself is
// CommandRun.

#include "domain/session/CommandRisk.h"
#include "domain/session/ModelRequest.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace wexly {

// A command's whole output as far as memory keeps it: the beginning, the latest part and the
// number of characters (user-perceived) in all, so that clipping gives what it would give
// for the whole text.
class CommandOutput {
public:
    // The beginning is kept up to this many UTF-16 units, the latest part up to twice as many.
    static constexpr qsizetype headUnits = 64 * 1024;
    static constexpr qsizetype tailUnits = 128 * 1024;

    CommandOutput() = default;
    static CommandOutput of(const QString& text);

    // Appends decoded text.
    void append(QStringView text);
    // No more text follows: the last character counts.
    void close();

    bool isEmpty() const { return m_head.isEmpty(); }
    qint64 characters() const { return m_counted + (m_carry.isEmpty() ? 0 : 1); }
    // Nothing was dropped between the beginning and the latest part.
    bool isWhole() const { return m_droppedUnits == 0; }
    qint64 droppedUnits() const { return m_droppedUnits; }
    // The text kept, with a marker where a middle part was dropped.
    QString text() const;
    // As CommandTool::clip of the whole output.
    QString clipped(qsizetype limit) const;

    friend bool operator==(const CommandOutput& a, const CommandOutput& b)
    {
        return a.m_head == b.m_head && a.m_tail == b.m_tail && a.m_droppedUnits == b.m_droppedUnits &&
               a.characters() == b.characters();
    }

private:
    void count(QStringView text);

    QString m_head;
    QString m_tail;
    qint64 m_droppedUnits = 0;
    qint64 m_counted = 0;
    QString m_carry; // the last character, which the next text may still extend
};

namespace CommandTool {

struct Result {
    std::optional<qint32> exitCode; // none when the shell did not start or gave no status
    CommandOutput output;
    bool timedOut = false;
    bool stopped = false;
    friend bool operator==(const Result&, const Result&) = default;
};

ToolDefinition definition();
// The risks of a command line, each once, in case order.
QList<CommandRisk> risks(const QString& line);
// The commands of a line, each a list of words; substitutions first.
QList<QStringList> commands(const QString& line, int depth);
// Characters are user-perceived: the first limit/3 and the last limit − limit/3 around a note.
QString clip(const QString& text, qsizetype limit);
// The note that stands for `left` characters left out.
QString clipNote(qint64 left);
QString resultText(const QString& command, const Result& result);

} // namespace CommandTool
} // namespace wexly
