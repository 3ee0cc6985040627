// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One text of the agent conversation as light Markdown: its blocks stacked top to bottom, each
// selectable. Styled runs are written into text documents with cursor formats; nothing is
// parsed as HTML or Markdown by Qt. Links open on a click, and only http, https and mailto.
#include "domain/session/ReplyMarkdown.h"

#include <QtCore/QHash>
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
    // How many times any block laid its document out at a new width (for tests).
    static qint64& layoutCount();

    bool hasHeightForWidth() const override { return m_wraps; }
    // Measured once per width until the text changes.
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
    void contentChanged();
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
    mutable QHash<int, int> m_heights; // by width
};

// The blocks of a reply stacked top to bottom, 6 points apart, placed by hand from heights
// kept per width: a text that grows at its end (a streamed reply) is parsed again only from
// its last open block, and only the blocks that changed are measured and placed again. A
// paragraph longer than a few thousand characters is shown in pieces cut where the text alone
// decides (a line break, else a space, else a hard cut), so that a growing one costs its last
// piece; inline styles do not run across a cut.
class ReplyText final : public QWidget {
    Q_OBJECT
public:
    explicit ReplyText(const QString& text, QWidget* parent = nullptr);
    ~ReplyText() override;

    const QString& text() const { return m_text; }
    // Replaces the text; only the blocks that differ from those shown are built again.
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    // The blocks and inline runs the view shows, as the domain reads them.
    static QList<ReplyMarkdown::Block> blocks(const QString& text) { return ReplyMarkdown::blocks(text); }
    static QList<ReplyMarkdown::Run> inlineRuns(const QString& text) { return ReplyMarkdown::inlineRuns(text); }
    // The pieces a paragraph is shown in; one for any but a long one.
    static QStringList pieces(const QString& text);
    // The runs written at the end of a document in the base font, styled by cursor formats.
    static void write(QTextDocument& document, const QList<ReplyMarkdown::Run>& runs, const QFont& base);
    // Whether a link of a reply may be opened.
    static bool opensLink(const QUrl& url);
    // Tests see the links a click would open; none puts back the desktop's opener.
    static void setLinkOpener(std::function<void(const QUrl&)> open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One child: a block, or one piece of a long paragraph or heading.
    struct Unit {
        ReplyMarkdown::Block block;
        bool continued = false; // a later piece of its block
        QWidget* view = nullptr;
        friend bool sameContent(const Unit& a, const Unit& b) { return a.continued == b.continued && a.block == b.block; }
    };
    void apply(qsizetype from, const QList<ReplyMarkdown::Block>& before);
    static QList<Unit> unitsOf(const ReplyMarkdown::Block& block);
    QWidget* makeView(const Unit& unit);
    // Shows the unit's content in the view built for `shown`; false when it needs a new view.
    bool update(Unit& shown, const Unit& next);
    int unitHeight(const Unit& unit, int width) const;
    void changedFrom(qsizetype unit);
    void placeFrom(qsizetype unit);

    QString m_text;
    QList<ReplyMarkdown::Block> m_blocks;
    ReplyMarkdown::Resume m_resume;
    QList<Unit> m_units;
    QList<qsizetype> m_firstUnit; // of each block
    mutable QHash<int, QList<int>> m_prefix; // the units' tops by width
    QList<int> m_tops; // of the units placed, at m_placedWidth
    int m_placedWidth = -1;
    qsizetype m_placedUpTo = 0; // units before it are placed
};

} // namespace wexly
