// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board model host whose hooks a test sets; a hook left empty answers as no host does.

#include "models/board/BoardModelHost.h"

#include <functional>

namespace wexly::test {

// Passes each host call to the std::function a test has assigned for it, so a test can replace one
// answer and leave the rest alone. Calls that return a value fall back to NoBoardModelHost when
// their hook is empty, while those that return nothing simply do nothing. Hooks are looked up at
// each call, so they can be set or changed after the host is handed over; whatever a lambda
// captures by reference must outlive the last call.
class TestBoardHost final : public NoBoardModelHost {
public:
    std::function<std::optional<Asks::Delivery>(const BoardNode& ask, const QString& text)> deliver;
    std::function<bool(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text)> retract;
    std::function<void(const QString& path)> openFile;
    std::function<void(const QUuid& thread)> askAI;
    std::function<std::optional<QString>(Point windowPoint)> treeFolder;
    std::function<QString(const QString& folder)> treeName;
    std::function<void(const std::optional<QString>& folder)> treeHighlight;
    std::function<Expected<void, QString>(const FileChange& change)> writeFile;
    // Not owned: the host never deletes it, and returns null until a test sets it.
    QWindow* window = nullptr;

    std::optional<Asks::Delivery> onDeliver(const BoardNode& ask, const QString& text) override
    {
        // The check comes first because calling an empty std::function throws. A set hook that
        // returns nullopt is taken at its word, with no second try at the base.
        return deliver ? deliver(ask, text) : NoBoardModelHost::onDeliver(ask, text);
    }
    bool onRetract(const BoardNode& ask, const Asks::Delivery& delivery, const QString& text) override
    {
        return retract ? retract(ask, delivery, text) : NoBoardModelHost::onRetract(ask, delivery, text);
    }
    QWindow* windowProvider() const override { return window; }
    void onAskAI(const QUuid& thread) override
    {
        if (askAI)
            askAI(thread);
    }
    void onOpenFile(const QString& path) override
    {
        if (openFile)
            openFile(path);
    }
    std::optional<QString> treeDropFolder(Point windowPoint) const override
    {
        return treeFolder ? treeFolder(windowPoint) : NoBoardModelHost::treeDropFolder(windowPoint);
    }
    QString treeDropName(const QString& folder) const override
    {
        return treeName ? treeName(folder) : NoBoardModelHost::treeDropName(folder);
    }
    void treeDropHighlight(const std::optional<QString>& folder) override
    {
        if (treeHighlight)
            treeHighlight(folder);
    }
    std::optional<Expected<void, QString>> fileWriter(const FileChange& change) override
    {
        if (!writeFile)
            return NoBoardModelHost::fileWriter(change);
        // Wrapped in a filled optional even when the hook reports an error, so a caller can tell a
        // failed write from an empty answer.
        return writeFile(change);
    }
};

} // namespace wexly::test
