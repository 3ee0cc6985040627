// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/board/BoardKind.h"
#include "models/board/CanvasTool.h"
#include "models/project/WindowState.h"
#include "services/lsp/LanguageServerSymbols.h"
#include "ui/palette/PaletteMode.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

class QObject;

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

struct Board;
struct Project;

// A quick-start starter as the palette lists it; `name` and `goalLabel` are interface texts.
struct PaletteStarter {
    QString id;
    QString name;
    QString goalLabel;
    QString symbol;
    friend bool operator==(const PaletteStarter&, const PaletteStarter&) = default;
};

// The live editor of the active tab: its line count and where its selection starts.
struct PaletteEditor {
    struct Cursor {
        qint64 line = 0; // zero-based
        qint64 character = 0;
        qint64 offset = 0;
    };
    qint64 lineCount = 0;
    std::optional<Cursor> cursor;
};

// What the command palette reads of its project window and what its entries call. Every
// member answers "nothing there" and does nothing by default, so that a host offers what it
// has; the project window's host fills every member but the file picker, a seam.
class PaletteHost {
public:
    virtual ~PaletteHost();

    // The project's boards in their stored order.
    virtual QList<Board> boards() const;
    // The board of the current board model.
    virtual std::optional<QUuid> currentBoardID() const;
    // How many nodes the current board model has selected.
    virtual qsizetype selectionCount() const;
    virtual Surface surface() const;
    // The side panels of the current surface.
    virtual PanelLayout layout() const;
    // Project-relative file paths, hidden names skipped, at most `limit`.
    virtual QStringList allFiles(qsizetype limit) const;
    virtual QList<PaletteStarter> starters() const;
    virtual Project project() const;
    // Calls `changed`, while `context` lives, whenever the files, the boards or what the full
    // mode's entries read of them may have changed. A host whose lists never change calls none.
    virtual void watchEntries(QObject* context, std::function<void()> changed);

    virtual std::optional<QString> activeTabPath() const;
    // Nothing when the active tab has no live editor.
    virtual std::optional<PaletteEditor> activeEditor() const;
    // Whether a language server serves the active document's language.
    virtual bool activeLanguageHasServer() const;
    // Whether any language server has been started for the window.
    virtual bool languageServersStarted() const;

    // The active file's symbols; an empty list without an editor or a server. The reply may
    // come later, on this thread.
    virtual void activeDocumentSymbols(std::function<void(QList<FlatSymbol>)> reply);
    // The language servers' project-wide symbols for a query; empty without a server.
    virtual void workspaceSymbols(const QString& query, std::function<void(QList<ProjectSymbol>)> reply);

    // Opens a new request on the selection for the person to write.
    virtual void askInline() {}
    virtual void sendToAgent(const QString& prompt, const QStringList& chips, const QStringList& aiContext);
    virtual void togglePanel(PanelSide side);
    virtual void toggleFocusMode() {}
    virtual void switchBoard(const QUuid& boardID);
    // A path relative to the project, or absolute; 1-based line and column.
    virtual void openFile(const QString& path, std::optional<qint64> line, std::optional<qint64> column,
                          std::optional<qint64> length);
    virtual void createBoard(BoardKind kind);
    virtual void setSurface(Surface surface);
    // Shows or hides the navigator's problems list.
    virtual void toggleProblems() {}
    virtual void chooseStarter(const QString& starterID);
    virtual void newSession(const std::optional<QString>& name, const std::optional<QUuid>& boardID);
    virtual void openPalette(PaletteMode mode);
    virtual void goTo(qint64 line, qint64 column, qint64 length);

    // Operations of the board model that held `boardID` when the list was built.
    virtual void showOrigin(const QUuid& boardID);
    virtual void fitAll(const QUuid& boardID);
    virtual void setTool(const QUuid& boardID, CanvasTool tool, bool locked);
    virtual void openFilePicker(const QUuid& boardID);

    // Expires with the host: work posted for a later turn checks it before calling in.
    std::weak_ptr<const int> lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

} // namespace wexly
