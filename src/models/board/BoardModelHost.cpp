// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/BoardModelHost.h"

namespace wexly {

// Supplies the base host's destructor and a host without a window, whose lookups answer none, null
// or empty and whose notifications are ignored, so a board model can call any hook without first
// asking whether someone shows it.
BoardModelHost::~BoardModelHost() = default;

std::optional<Asks::Delivery> NoBoardModelHost::onDeliver(const BoardNode&, const QString&) { return std::nullopt; }
bool NoBoardModelHost::onRetract(const BoardNode&, const Asks::Delivery&, const QString&) { return false; }
void NoBoardModelHost::onAskAI(const QUuid&) {}
void NoBoardModelHost::onOpenFile(const QString&) {}
QWindow* NoBoardModelHost::windowProvider() const { return nullptr; }
std::optional<QString> NoBoardModelHost::treeDropFolder(Point) const { return std::nullopt; }
// Only reached for a folder some host named: shown as it is.
QString NoBoardModelHost::treeDropName(const QString& folder) const { return folder; }
void NoBoardModelHost::treeDropHighlight(const std::optional<QString>&) {}
void NoBoardModelHost::treeDropSave(const QList<QUuid>&, const QString&) {}
std::optional<QString> NoBoardModelHost::unsavedTextProvider(const QString&) const { return std::nullopt; }
QHash<QString, QString> NoBoardModelHost::allUnsavedTextsProvider() const { return {}; }
// None is neither success nor failure: it tells writeProjectFile() to resolve the path and write
// the file itself.
std::optional<Expected<void, QString>> NoBoardModelHost::fileWriter(const FileChange&) { return std::nullopt; }

} // namespace wexly
