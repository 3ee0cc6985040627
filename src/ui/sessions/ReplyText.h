// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One text of the agent conversation as light Markdown: its blocks stacked top to bottom, each
// selectable. Styled runs are written into text documents with cursor formats; nothing is
// parsed as HTML or Markdown by Qt. Links open on a click, and only http, https and mailto.
#include "domain/session/ReplyMarkdown.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QTextCursor>
#include <QtWidgets/QWidget>

#include <functional>

class QFont;
class QTextDocument;
class QUrl;

namespace wexly {

// One block of a reply: a text document laid out at the block's width (or at its own width,
// scrolling sideways under the wheel, for code) and painted by itself. It selects with the
// mouse, copies with the copy key and opens a link on a click on it.
class ReplyTextBlock final : public QWidget {
    Q_OBJECT
public:
    ReplyTextBlock(bool wraps, QWidget* parent = nullptr);

    QTextDocument* document() const { return m_document; }
    QString toPlainText() const;
    QString selectedText() const;
    // A rounded well behind the text (code blocks).
    void setWell(const QColor& color) { m_well = color; }
    int scroll() const { return m_scroll; }

    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void layOutAt(int width) const;
    // The width it is or will likely be laid out at.
    int placedWidth() const;
    QPointF documentPoint(const QPointF& widgetPoint) const;
    int positionAt(const QPointF& widgetPoint) const;
    QString linkAt(const QPointF& widgetPoint) const;
    void setScroll(int scroll);

    QTextDocument* m_document;
    bool m_wraps;
    QColor m_well = Qt::transparent;
    int m_scroll = 0;
    QTextCursor m_cursor;
    QString m_pressedLink;
    bool m_dragged = false;
};

class ReplyText final : public QWidget {
    Q_OBJECT
public:
    explicit ReplyText(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Replaces the text; only the blocks that differ from those shown are built again.
    void setText(const QString& text);

    // The blocks and inline runs the view shows, as the domain reads them.
    static QList<ReplyMarkdown::Block> blocks(const QString& text) { return ReplyMarkdown::blocks(text); }
    static QList<ReplyMarkdown::Run> inlineRuns(const QString& text) { return ReplyMarkdown::inlineRuns(text); }
    // The runs written at the end of a document in the base font, styled by cursor formats.
    static void write(QTextDocument& document, const QList<ReplyMarkdown::Run>& runs, const QFont& base);
    // Whether a link of a reply may be opened.
    static bool opensLink(const QUrl& url);
    // Tests see the links a click would open; none puts back the desktop's opener.
    static void setLinkOpener(std::function<void(const QUrl&)> open);

private:
    void build();
    QWidget* blockView(const ReplyMarkdown::Block& block);

    QString m_text;
    // The blocks shown, one child each in order; a streamed text changes only its last ones.
    QList<ReplyMarkdown::Block> m_blocks;
};

} // namespace wexly
