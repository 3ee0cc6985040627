// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The completion list: a frameless floating window that never takes the keyboard (keys stay
// with the editor, and the engine moves the selection), rows of icon, highlighted label and
// detail painted by one delegate, and a documentation pane below when the selected row has
// documentation.
#include "ui/editor/CompletionEngine.h"

#include <QtWidgets/QWidget>

#include <limits>

class QTextLayout;

namespace wexly {

class CompletionWindow final : public QWidget, public CompletionPresenter {
    Q_OBJECT
public:
    static constexpr int width = 420;
    // The symbol a row of this kind shows.
    static QString kindSymbol(Suggestion::Kind kind);
    static constexpr int rowHeight = 22;
    static constexpr int visibleRows = 10;
    static constexpr int listPadding = 8;
    static constexpr int paneHeight = 96;
    static constexpr int caretInset = 26;
    static constexpr int gap = 2;
    static constexpr int screenMargin = 8;
    static constexpr int paneInsetX = 12;
    static constexpr int paneInsetY = 9;

    explicit CompletionWindow(QWidget* parent = nullptr);
    ~CompletionWindow() override;

    void show(const QList<Suggestion>& items, const QString& query, qsizetype selection, const QRect& caret) override;
    void select(qsizetype row) override;
    void close() override;
    bool isVisible() const override;
    void updateDocumentation(qint64 id, const Suggestion::Documentation& documentation) override;

    const QList<Suggestion>& items() const { return m_items; }
    qsizetype selectedRow() const { return m_selection; }
    bool paneOpen() const { return m_paneOpen; }
    int firstRow() const { return m_firstRow; }
    // How far the documentation pane's text is scrolled, in pixels from its top.
    int paneScroll() const { return m_paneScroll; }

    // The list area's height for a number of rows, and the window's frame for a caret
    // rectangle on a screen's available area (both in screen coordinates, y down).
    static int listHeight(qsizetype rows);
    static QRect frame(qsizetype rows, bool pane, const QRect& caret, const QRect& available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void scrollTo(qsizetype row);
    void updatePane();
    std::optional<Suggestion::Documentation> shownDocumentation() const;
    // Lays documentation out in `layout` at the pane's width, its lines down to `limit`; their height.
    qreal layoutDocumentation(QTextLayout& layout, const Suggestion::Documentation& documentation,
                              qreal limit = std::numeric_limits<qreal>::max()) const;
    void applicationStateChanged(Qt::ApplicationState state);

    QList<Suggestion> m_items;
    QString m_query;
    qsizetype m_selection = -1;
    int m_firstRow = 0;
    bool m_paneOpen = false;
    int m_paneScroll = 0;
    // Hidden while the application is inactive, with its rows kept for when it comes back.
    bool m_hiddenInactive = false;
    std::optional<std::pair<qint64, Suggestion::Documentation>> m_late;
};

} // namespace wexly
