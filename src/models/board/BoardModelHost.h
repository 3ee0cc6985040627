// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/asks/Asks.h"
#include "domain/board/BoardNode.h"
#include "domain/core/Expected.h"
#include "domain/core/Geometry.h"
#include "domain/session/FileChange.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

class QWindow;

namespace wexly {

// What a board model asks of whoever shows it (the project model): where answers go, the
// window, the project file tree, the editor's unsaved texts and the agents' file writes.
// The board model calls in on the main thread and uses the answers at once.
class BoardModelHost {
public:
    BoardModelHost() = default;
    virtual ~BoardModelHost();
    BoardModelHost(const BoardModelHost&) = delete;
    BoardModelHost& operator=(const BoardModelHost&) = delete;

    // Hands over the text of an answered question or a pressed action; where it went, none
    // for the board.
    virtual std::optional<Asks::Delivery> onDeliver(const BoardNode& ask, const QString& text) = 0;
    // Tries to take a delivered text back from a session or a terminal; whether it was.
    virtual bool onRetract(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text) = 0;
    // A posted comment or reply asks the AI to work on the thread.
    virtual void onAskAI(const QUuid& thread) = 0;
    // Opens a project file listed on the board.
    virtual void onOpenFile(const QString& path) = 0;
    // The window that shows the board; null without one.
    virtual QWindow* windowProvider() const = 0;

    // The board's tree drop, for board items dragged over the project file tree: the folder
    // under a window point, the name shown for a folder, marking the hovered folder (none
    // clears the mark) and writing the items into a folder.
    virtual std::optional<QString> treeDropFolder(Point windowPoint) const = 0;
    virtual QString treeDropName(const QString& folder) const = 0;
    virtual void treeDropHighlight(const std::optional<QString>& folder) = 0;
    virtual void treeDropSave(const QList<QUuid>& ids, const QString& folder) = 0;

    // The editor's unsaved text of a project-relative path, when it has one.
    virtual std::optional<QString> unsavedTextProvider(const QString& path) const = 0;
    // Every unsaved editor text, by absolute path.
    virtual QHash<QString, QString> allUnsavedTextsProvider() const = 0;
    // Writes an agent's file change: the write's outcome, or none when the host leaves the
    // write to the board model.
    [[nodiscard]] virtual std::optional<Expected<void, QString>> fileWriter(const FileChange& change) = 0;

    // Expires with the host, so that a board model outliving it falls back to no host.
    std::weak_ptr<const int> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

// The host of a board model that no window shows: every hook does nothing and answers its
// neutral value.
class NoBoardModelHost : public BoardModelHost {
public:
    std::optional<Asks::Delivery> onDeliver(const BoardNode& ask, const QString& text) override;
    bool onRetract(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text) override;
    void onAskAI(const QUuid& thread) override;
    void onOpenFile(const QString& path) override;
    QWindow* windowProvider() const override;
    std::optional<QString> treeDropFolder(Point windowPoint) const override;
    QString treeDropName(const QString& folder) const override;
    void treeDropHighlight(const std::optional<QString>& folder) override;
    void treeDropSave(const QList<QUuid>& ids, const QString& folder) override;
    std::optional<QString> unsavedTextProvider(const QString& path) const override;
    QHash<QString, QString> allUnsavedTextsProvider() const override;
    [[nodiscard]] std::optional<Expected<void, QString>> fileWriter(const FileChange& change) override;
};

} // namespace wexly
