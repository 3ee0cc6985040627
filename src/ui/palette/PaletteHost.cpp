// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/palette/PaletteHost.h"

#include "domain/board/Board.h"
#include "domain/project/Project.h"

namespace wexly {

// Bodies for the palette's host interface that answer with empty values and do nothing, so a
// derived host overrides just what it can supply. Queries return an empty list, nullopt, zero,
// false or a default value, and surface() answers board. Actions return without effect. The two
// symbol queries still answer, by calling their reply with an empty list.
PaletteHost::~PaletteHost() = default;

// Board and Project are only forward-declared in the header, so bodies that return them by value
// belong here, where the full types are included.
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
// The callback is dropped, not stored, so it never runs and the context may be null here.
void PaletteHost::watchEntries(QObject*, std::function<void()>) {}

QStringList PaletteHost::allFiles(qsizetype) const { return {}; }

// ---- inert defaults; the project window's host overrides them

QList<PaletteStarter> PaletteHost::starters() const { return {}; }
std::optional<PaletteEditor> PaletteHost::activeEditor() const { return std::nullopt; }
bool PaletteHost::activeLanguageHasServer() const { return false; }
bool PaletteHost::languageServersStarted() const { return false; }
// The reply runs once, before this returns, so a caller must have its own state ready before
// asking. An empty std::function would throw here.
void PaletteHost::activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply) { reply({}); }
void PaletteHost::workspaceSymbols(const QString&, std::function<void(QList<ProjectSymbol>)> reply) { reply({}); }
void PaletteHost::sendToAgent(const QString&, const QStringList&, const QStringList&) {}
void PaletteHost::chooseStarter(const QString&) {}
void PaletteHost::newSession(const std::optional<QString>&, const std::optional<QUuid>&) {}
void PaletteHost::goTo(qint64, qint64, qint64) {}
void PaletteHost::setTool(const QUuid&, CanvasTool, bool) {}
// Nothing without a board to place files on.
void PaletteHost::openFilePicker(const QUuid&) {}

} // namespace wexly
