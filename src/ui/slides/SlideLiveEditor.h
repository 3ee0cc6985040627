// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text of an HTML slide edited in place: an editable web view laid exactly over the slide
// at the canvas's zoom, the caret where the person double-clicked. Ending the edit (Escape,
// Ctrl+Return, or anything that ends canvas editing) reads the cleaned fragment back and
// commits it as one step, waits briefly for the new picture and closes. While it is open the
// slide is locked against agents' edits. Pastes are plain text; drops are refused.

#include "models/board/CanvasInteraction.h"
#include "ui/canvas/CanvasLayer.h"

#include <QtCore/QPointer>
#include <QtWebEngineWidgets/QWebEngineView>

#include <memory>

namespace wexly {

class BoardModel;
class SlidePage;
class SlideDocumentServer;
class Timer;

class SlideLiveEditor final : public QWebEngineView, public SlideLiveEditing {
    Q_OBJECT
public:
    using Edit = CanvasInteraction::SlideTextEdit;

    // Takes the lock and registers with the interaction, then loads the slide.
    SlideLiveEditor(BoardModel& board, Edit edit, QWidget* parent);
    ~SlideLiveEditor() override;

    const Edit& edit() const { return m_edit; }
    bool loaded() const { return m_loaded; }
    // Ends the edit: commits what changed, then closes and deletes itself. Only the first
    // call acts.
    void finish() override;
    void commitNow() override;
    // How long after the last key the page's text is read back.
    static constexpr int readDelayMs = 120;
    // Over the slide's screen rectangle at its zoom.
    void place();

    // Qt's page zoom holds within these.
    static constexpr double minZoom = 0.25;
    static constexpr double maxZoom = 5;
    static constexpr int renderWaitMs = 1500;

signals:
    // The editing script ran: the caret is in the slide.
    void editingStarted();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void started();
    void waitForRender(const QString& html);
    void close();
    void run(const QString& script);
    void pastePlain(const QString& text);
    bool handleKey(QKeyEvent& key);
    void watchFocusProxy();
    void readLater();
    void read();

    QPointer<BoardModel> m_board;
    const Edit m_edit;
    SlidePage* m_page = nullptr;
    SlideDocumentServer* m_server = nullptr;
    std::optional<QString> m_original;
    bool m_loaded = false;
    bool m_finishing = false;
    bool m_closed = false;
    bool m_composing = false;
    bool m_inputMethodMet = false;
    QPointer<QWidget> m_watched;
    std::unique_ptr<Timer> m_renderWait;
    std::unique_ptr<Timer> m_readWait;
    // The fragment as last read from the page; none while unchanged.
    std::optional<QString> m_latest;
};

// The canvas layer holding the editor of the edit in progress, with its outline.
class SlideLiveEditorLayer final : public CanvasLayer {
public:
    explicit SlideLiveEditorLayer(const CanvasContext& context);
    // Whatever ends the layer ends the edit; the editor commits and closes on its own.
    ~SlideLiveEditorLayer() override;

    void paint(QPainter& painter) override;
    void sync() override;

    SlideLiveEditor* editor() const { return m_editor; }

    // Registers this layer for the canvas's live editor slot.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<SlideLiveEditor> m_editor;
    bool m_waitingForRelease = false;
};

} // namespace wexly
