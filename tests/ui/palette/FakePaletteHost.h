// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A palette host whose state a test sets and which writes every call into a log.

#include "domain/board/Board.h"
#include "domain/project/Project.h"
#include "ui/palette/PaletteHost.h"

#include <QtCore/QStringList>

namespace wexly::test {

// Answers the host's queries from public fields and turns its actions into strings in log, so a
// test fills the fields, runs the code under test and compares the log. The two halves are not
// connected: setSurface or togglePanel leaves shownSurface and panels as they were, and a test
// that needs the new state sets the field itself. Queries leave nothing in log; allFiles alone
// records its argument, in fileLimits.
class FakePaletteHost : public PaletteHost {
public:
    QList<Board> boardList;
    std::optional<QUuid> current;
    qsizetype selected = 0;
    Surface shownSurface = Surface::board;
    PanelLayout panels;
    QStringList files;
    // Mutable because allFiles is const in the interface and still has to record the limit it was
    // asked for.
    mutable QList<qsizetype> fileLimits;
    QList<PaletteStarter> starterList;
    Project openProject;
    std::optional<QString> tabPath;
    std::optional<PaletteEditor> editor;
    bool hasServer = false;
    bool serversStarted = false;

    // Entries stand in call order, so comparing the whole list checks order and number of calls as
    // well as their arguments.
    QStringList log;

    QList<Board> boards() const override { return boardList; }
    std::optional<QUuid> currentBoardID() const override { return current; }
    qsizetype selectionCount() const override { return selected; }
    Surface surface() const override { return shownSurface; }
    PanelLayout layout() const override { return panels; }
    QStringList allFiles(qsizetype limit) const override
    {
        // The limit is recorded but not applied: with five files and a limit of 2, all five come
        // back.
        fileLimits.append(limit);
        return files;
    }
    QList<PaletteStarter> starters() const override { return starterList; }
    Project project() const override { return openProject; }
    std::optional<QString> activeTabPath() const override { return tabPath; }
    std::optional<PaletteEditor> activeEditor() const override { return editor; }
    bool activeLanguageHasServer() const override { return hasServer; }
    bool languageServersStarted() const override { return serversStarted; }

    void askInline() override { log << QStringLiteral("askInline"); }
    void sendToAgent(const QString& prompt, const QStringList& chips, const QStringList& context) override
    {
        // Chips and context are logged by count alone: prompt "hi" with two chips and no context
        // gives "sendToAgent hi 2 0".
        log << QStringLiteral("sendToAgent %1 %2 %3").arg(prompt).arg(chips.size()).arg(context.size());
    }
    void togglePanel(PanelSide side) override
    {
        log << (side == PanelSide::left ? QStringLiteral("togglePanel left") : QStringLiteral("togglePanel right"));
    }
    void toggleFocusMode() override { log << QStringLiteral("toggleFocusMode"); }
    void switchBoard(const QUuid& id) override { log << QStringLiteral("switchBoard ") + id.toString(QUuid::WithoutBraces); }
    void openFile(const QString& path, std::optional<qint64> line, std::optional<qint64> column,
                  std::optional<qint64> length) override
    {
        // An absent position becomes "-", which keeps it apart from a real 0.
        const auto text = [](std::optional<qint64> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        // Only a line given: "openFile a.cpp 3 - -". This form of arg fills all four places in one
        // pass, so a path that contains %2 stays as it is.
        log << QStringLiteral("openFile %1 %2 %3 %4").arg(path, text(line), text(column), text(length));
    }
    void createBoard(BoardKind kind) override { log << QStringLiteral("createBoard ") + toString(kind); }
    void setSurface(Surface surface) override
    {
        log << (surface == Surface::board ? QStringLiteral("setSurface board") : QStringLiteral("setSurface editor"));
    }
    void toggleProblems() override { log << QStringLiteral("toggleProblems"); }
    void chooseStarter(const QString& id) override { log << QStringLiteral("chooseStarter ") + id; }
    void newSession(const std::optional<QString>& name, const std::optional<QUuid>& boardID) override
    {
        log << QStringLiteral("newSession %1 %2")
                   .arg(name.value_or(QStringLiteral("-")),
                        boardID ? boardID->toString(QUuid::WithoutBraces) : QStringLiteral("-"));
    }
    // The mode is logged as its enumerator's number, so reordering PaletteMode changes the strings
    // that tests expect.
    void openPalette(PaletteMode mode) override { log << QStringLiteral("openPalette ") + QString::number(int(mode)); }
    void goTo(qint64 line, qint64 column, qint64 length) override
    {
        log << QStringLiteral("goTo %1 %2 %3").arg(line).arg(column).arg(length);
    }
    void showOrigin(const QUuid& board) override { log << QStringLiteral("showOrigin ") + board.toString(QUuid::WithoutBraces); }
    void fitAll(const QUuid& board) override { log << QStringLiteral("fitAll ") + board.toString(QUuid::WithoutBraces); }
    void setTool(const QUuid& board, CanvasTool tool, bool locked) override
    {
        // The tool is logged as its number and locked as 1 or 0.
        log << QStringLiteral("setTool %1 %2 %3").arg(board.toString(QUuid::WithoutBraces)).arg(int(tool)).arg(locked);
    }
    void openFilePicker(const QUuid& board) override
    {
        log << QStringLiteral("openFilePicker ") + board.toString(QUuid::WithoutBraces);
    }
};

} // namespace wexly::test
