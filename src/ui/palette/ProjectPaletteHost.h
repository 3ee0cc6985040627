// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The palette's host over a project window's model. The file picker's entry keeps the host's
// inert default until the picker arrives.

#include "ui/palette/PaletteHost.h"

#include <QtCore/QPointer>

namespace wexly {

// Answers the command palette's questions about a project and carries out its choices by passing
// both on to the project's model. Queries read boards, tabs, layout, files and language servers
// when asked, and nothing is cached here. The only state is a guarded pointer to the model, so
// after the model's end queries give empty or default answers and actions do nothing. Operations
// that take a board ID first compare it with the current board.
class ProjectModel;

class ProjectPaletteHost : public PaletteHost {
public:
    explicit ProjectPaletteHost(ProjectModel& model);

    QList<Board> boards() const override;
    std::optional<QUuid> currentBoardID() const override;
    qsizetype selectionCount() const override;
    Surface surface() const override;
    PanelLayout layout() const override;
    QStringList allFiles(qsizetype limit) const override;
    QList<PaletteStarter> starters() const override;
    Project project() const override;
    // Runs `changed` when the files, the boards, the board shown or the surface change, for as
    // long as `context` lives.
    void watchEntries(QObject* context, std::function<void()> changed) override;
    std::optional<QString> activeTabPath() const override;
    std::optional<PaletteEditor> activeEditor() const override;
    bool activeLanguageHasServer() const override;
    bool languageServersStarted() const override;
    // `reply` may run before the call returns, as it does when there is no active editor.
    void activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply) override;
    void workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> reply) override;

    void askInline() override;
    void sendToAgent(const QString& prompt, const QStringList& chips, const QStringList& aiContext) override;
    void chooseStarter(const QString& starterID) override;
    void newSession(const std::optional<QString>& name, const std::optional<QUuid>& boardID) override;
    void togglePanel(PanelSide side) override;
    void toggleFocusMode() override;
    void switchBoard(const QUuid& boardID) override;
    void openFile(const QString& path, std::optional<qint64> line, std::optional<qint64> column,
                  std::optional<qint64> length) override;
    void createBoard(BoardKind kind) override;
    void setSurface(Surface surface) override;
    void openPalette(PaletteMode mode) override;
    void goTo(qint64 line, qint64 column, qint64 length) override;
    void toggleProblems() override;
    void showOrigin(const QUuid& boardID) override;
    void fitAll(const QUuid& boardID) override;
    void setTool(const QUuid& boardID, CanvasTool tool, bool locked) override;
    void openFilePicker(const QUuid& boardID) override;

private:
    // Not owned: QPointer turns null when the model is destroyed, so test it before each use.
    QPointer<ProjectModel> m_model;
};

} // namespace wexly
