// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

namespace wexly {

// The state of a shell command shown on its row.
struct CommandStatus {
    enum class Kind { running, finished, timedOut, stopped, failedToStart };
    Kind kind = Kind::running;
    qint32 exitCode = 0; // for finished only; 0 otherwise

    static CommandStatus running() { return {Kind::running, 0}; }
    static CommandStatus finished(qint32 exitCode) { return {Kind::finished, exitCode}; }
    static CommandStatus timedOut() { return {Kind::timedOut, 0}; }
    static CommandStatus stopped() { return {Kind::stopped, 0}; }
    static CommandStatus failedToStart() { return {Kind::failedToStart, 0}; }

    friend bool operator==(const CommandStatus&, const CommandStatus&) = default;
};

// The conversation's record of one thing an agent did.
struct ActionRow {
    enum class Kind { read, readBoard, search, trial, inspect, put, connect, edit, run, ask, undo, error };

    QUuid id;
    Kind kind = Kind::read;
    QString text;
    QList<QUuid> nodeIDs;
    std::optional<QString> path;         // project-relative
    std::optional<QUuid> changeID;       // the file change a write produced
    std::optional<QString> output;       // of a shell command
    std::optional<CommandStatus> status; // of a shell command row only

    // A row with a fresh id.
    static ActionRow make(Kind kind, QString text, QList<QUuid> nodeIDs = {});

    // The quiet kinds, which only looked at things.
    bool changesNothing() const { return changesNothing(kind); }
    static bool changesNothing(Kind kind) { return int(kind) <= int(Kind::inspect); }
    // One line for a group of rows: counts of the quiet kinds in a fixed order.
    static QString summary(const QList<ActionRow>& rows);
    // Whether a shell command line only reads; decides how its row is shown, never whether
    // the person is asked.
    static bool commandIsReadOnly(const QString& command);

    friend bool operator==(const ActionRow&, const ActionRow&) = default;
};

size_t qHash(const ActionRow& row, size_t seed = 0) noexcept;

QString toString(ActionRow::Kind kind);
bool fromString(QStringView text, ActionRow::Kind& out);
QString toString(CommandStatus::Kind kind);

} // namespace wexly
