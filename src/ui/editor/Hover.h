// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hover popup: when the pointer rests 0.45 s over a character, a tool-tip window next to
// it shows the diagnostics there, the fix hint and the server's hover text; any click, key or
// scroll in the editor, or a move to another character, hides it.
#include "services/lsp/LanguageServerProtocol.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace wexly {

class SourceEditorView;
class Timer;

namespace HoverText {

// The diagnostic lines of the diagnostics covering a UTF-16 offset, and the fix hint after
// them when fixes can be asked for.
QStringList diagnosticParts(const QString& text, qsizetype offset, const QList<LSPDiagnostic>& diagnostics,
                            bool offersFixes);
// The parts and the server's text joined by blank lines; none when there is nothing.
std::optional<QString> joined(QStringList parts, const std::optional<QString>& serverText);

} // namespace HoverText

class HoverBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int minWidth = 120;
    static constexpr int maxWidth = 560;
    static constexpr int maxHeight = 320;
    // Servers may send megabytes; the popup shows the start.
    static constexpr qsizetype textLimit = 20000;

    struct Block {
        QString text;
        bool code = false;
        friend bool operator==(const Block&, const Block&) = default;
    };
    static QList<Block> split(const QString& text);

    explicit HoverBubble(const QString& text, QWidget* parent = nullptr);
    const QList<Block>& blocks() const { return m_blocks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Block> m_blocks;
};

class HoverController : public QObject {
    Q_OBJECT
public:
    static constexpr int restMs = 450;

    HoverController();
    ~HoverController() override;

    // Where the text of an offset comes from; it answers once, maybe later.
    std::function<void(int offset, std::function<void(std::optional<QString>)> done)> provider;
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    void attach(SourceEditorView& view);
    void detach();

    QWidget* panel() const { return m_panel; }
    std::optional<int> shownOffset() const { return m_shownOffset; }
    // Tests: whether an ask waits for the rest or the text.
    bool isWaiting() const { return m_ask != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pointerMoved(const QPoint& viewportPoint, const QPoint& global);
    void cancel();
    void hide();
    void show(const QString& text, int offset);

    QPointer<SourceEditorView> m_view;
    QPointer<QWidget> m_panel;
    std::optional<int> m_shownOffset;
    std::unique_ptr<Timer> m_rest;
    quint64 m_ask = 0;
    quint64 m_asks = 0;
    bool m_enabled = true;
    bool m_installed = false;
};

} // namespace wexly
