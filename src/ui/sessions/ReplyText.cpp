// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/ReplyText.h"

#include "ui/design/Theme.h"

#include <cmath>

#include <QtCore/QUrl>
#include <QtGui/QResizeEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// A selectable text as tall as its content at the width it is given.
class ReplyTextArea final : public QTextBrowser {
public:
    explicit ReplyTextArea(QWidget* parent, bool wraps) : QTextBrowser(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        setLineWrapMode(wraps ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A clear ground from the palette: a style sheet would polish every area slowly.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        QPalette clear = palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        setPalette(clear);
        document()->setDocumentMargin(0);
        connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
            if (ReplyText::opensLink(url))
                QDesktopServices::openUrl(url);
        });
    }
    bool hasHeightForWidth() const override { return lineWrapMode() != QTextEdit::NoWrap; }
    int heightForWidth(int width) const override
    {
        QTextDocument* doc = document();
        // Setting a width lays the whole document out again, even the same width.
        if (doc->textWidth() != width)
            doc->setTextWidth(width);
        return int(std::ceil(doc->size().height()));
    }
    QSize sizeHint() const override
    {
        QTextDocument* doc = document();
        if (lineWrapMode() == QTextEdit::NoWrap) {
            doc->setTextWidth(-1);
            return {int(std::ceil(doc->idealWidth())), int(std::ceil(doc->size().height()))};
        }
        // Until it is placed, the width it was last laid out at.
        const int w = width() > 0 ? width() : doc->textWidth() > 0 ? int(doc->textWidth()) : 320;
        return {w, heightForWidth(w)};
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QTextBrowser::resizeEvent(event);
        if (lineWrapMode() != QTextEdit::NoWrap)
            setFixedHeight(heightForWidth(viewport()->width()));
    }
    // A rounded well behind the text (code blocks).
    void setWell(const QColor& color) { m_well = color; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (m_well.alpha() > 0) {
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_well);
            painter.drawRoundedRect(QRectF(viewport()->rect()), 6, 6);
        }
        QTextBrowser::paintEvent(event);
    }

private:
    QColor m_well = Qt::transparent;
};

QWidget* inlineArea(QWidget* parent, const QString& text, const QFont& font, double lineSpacing)
{
    auto* area = new ReplyTextArea(parent, true);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), parent));
    area->setPalette(palette);
    area->document()->setDefaultFont(font);
    ReplyText::write(*area->document(), ReplyMarkdown::inlineRuns(text), font);
    if (lineSpacing > 0) {
        QTextCursor all(area->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat block;
        block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(block);
    }
    return area;
}

QLabel* marker(QWidget* parent, const QString& text, int minimumWidth)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(12.5));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), parent));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setMinimumWidth(minimumWidth);
    return label;
}

} // namespace

ReplyText::ReplyText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    build();
}

void ReplyText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    build();
}

bool ReplyText::opensLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

void ReplyText::write(QTextDocument& document, const QList<ReplyMarkdown::Run>& runs, const QFont& base)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    for (const ReplyMarkdown::Run& run : runs) {
        QTextCharFormat format;
        QFont font = base;
        if (run.code) {
            static const QString mono = Theme::font(12, QFont::Normal, Theme::FontDesign::monospaced).family();
            font.setFamily(mono);
            font.setFixedPitch(true);
        }
        if (run.strong)
            font.setWeight(QFont::DemiBold);
        font.setItalic(run.emphasis);
        font.setStrikeOut(run.strikethrough);
        format.setFont(font);
        if (run.code) {
            QColor well = Theme::resolve(Theme::ink(), false);
            well.setAlphaF(0.06);
            format.setBackground(well);
        }
        if (run.link) {
            format.setAnchor(true);
            format.setAnchorHref(*run.link);
            format.setFontUnderline(true);
        }
        cursor.insertText(run.text, format);
    }
}

void ReplyText::build()
{
    const QList<ReplyMarkdown::Block> next = ReplyMarkdown::blocks(m_text);
    QLayout* stack = layout();
    qsizetype same = 0;
    while (same < next.size() && same < m_blocks.size() && next[same] == m_blocks[same])
        ++same;
    while (stack->count() > same) {
        QLayoutItem* item = stack->takeAt(stack->count() - 1);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = same; i < next.size(); ++i)
        stack->addWidget(blockView(next[i]));
    m_blocks = next;
}

QWidget* ReplyText::blockView(const ReplyMarkdown::Block& block)
{
    switch (block.kind) {
    case ReplyMarkdown::Block::Kind::heading: {
        QWidget* area = inlineArea(this, block.text, Theme::font(block.level <= 2 ? 13.5 : 12.5, QFont::DemiBold), 0);
        area->setContentsMargins(0, 4, 0, 0);
        return area;
    }
    case ReplyMarkdown::Block::Kind::paragraph:
        return inlineArea(this, block.text, Theme::font(12.5), 3);
    case ReplyMarkdown::Block::Kind::bullet:
    case ReplyMarkdown::Block::Kind::numbered: {
        auto* list = new QWidget(this);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(3);
        for (qsizetype i = 0; i < block.items.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            const bool numbered = block.kind == ReplyMarkdown::Block::Kind::numbered;
            row->addWidget(marker(list, numbered ? QString::number(i + 1) + u'.' : QStringLiteral("•"), numbered ? 16 : 0),
                           0, Qt::AlignTop);
            row->addWidget(inlineArea(list, block.items[i], Theme::font(12.5), 3), 1);
            rows->addLayout(row);
        }
        return list;
    }
    case ReplyMarkdown::Block::Kind::code:
        break;
    }
    auto* area = new ReplyTextArea(this, false);
    const QFont mono = Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced);
    area->document()->setDefaultFont(mono);
    area->document()->setDocumentMargin(8);
    area->setPlainText(block.text);
    QColor well = Theme::resolve(Theme::ink(), this);
    well.setAlphaF(0.05);
    area->setWell(well);
    // Wide lines scroll sideways under the wheel; no bar is shown.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

} // namespace wexly
