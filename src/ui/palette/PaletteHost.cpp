// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/PaletteHost.h"

#include "domain/board/Board.h"
#include "domain/project/Project.h"

namespace wexly {

PaletteHost::~PaletteHost() = default;

QList<Board> PaletteHost::boards() const { return {}; }
std::optional<QUuid> PaletteHost::currentBoardID() const { return std::nullopt; }
qsizetype PaletteHost::selectionCount() const { return 0; }
Surface PaletteHost::surface() const { return Surface::board; }
PanelLayout PaletteHost::layout() const { return {}; }
Project PaletteHost::project() const { return {}; }
std::optional<QString> PaletteHost::activeTabPath() const { return std::nullopt; }

void PaletteHost::togglePanel(PanelSide) {}
void PaletteHost::switchBoard(const QUuid&) {}
void PaletteHost::openFile(const QString&, std::optional<qint64>, std::optional<qint64>, std::optional<qint64>) {}
void PaletteHost::createBoard(BoardKind) {}
void PaletteHost::setSurface(Surface) {}
void PaletteHost::openPalette(PaletteMode) {}
void PaletteHost::showOrigin(const QUuid&) {}
void PaletteHost::fitAll(const QUuid&) {}
void PaletteHost::watchEntries(QObject*, std::function<void()>) {}

QStringList PaletteHost::allFiles(qsizetype) const { return {}; }

// ---- defaults that the project window's host does not fill yet

// Seam(the starter catalogue): no starters until the palette offers them.
QList<PaletteStarter> PaletteHost::starters() const { return {}; }
// Seam(the editor): no live editor until editor tabs arrive.
std::optional<PaletteEditor> PaletteHost::activeEditor() const { return std::nullopt; }
// Seam(language servers): no server until language servers arrive.
bool PaletteHost::activeLanguageHasServer() const { return false; }
// Seam(language servers): none started until language servers arrive.
bool PaletteHost::languageServersStarted() const { return false; }
// Seam(language servers): an empty list until language servers arrive.
void PaletteHost::activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply) { reply({}); }
// Seam(language servers): an empty list until language servers arrive.
void PaletteHost::workspaceSymbols(const QString&, std::function<void(QList<ProjectSymbol>)> reply) { reply({}); }
// Seam(AI sessions): does nothing until sessions arrive.
void PaletteHost::sendToAgent(const QString&, const QStringList&, const QStringList&) {}
// Seam(the starter catalogue): does nothing until the palette offers starters.
void PaletteHost::chooseStarter(const QString&) {}
// Seam(AI sessions): does nothing until sessions arrive.
void PaletteHost::newSession(const std::optional<QString>&, const std::optional<QUuid>&) {}
// Seam(the editor): does nothing until editor tabs arrive.
void PaletteHost::goTo(qint64, qint64, qint64) {}
// Seam(the canvas tool bar): does nothing until the tool bar arrives.
void PaletteHost::setTool(const QUuid&, CanvasTool, bool) {}
// Nothing without a board to place files on.
void PaletteHost::openFilePicker(const QUuid&) {}

} // namespace wexly
