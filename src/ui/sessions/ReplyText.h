// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One text of the agent conversation as light Markdown: its blocks stacked top to bottom, each
// selectable. Styled runs are written into text documents with cursor formats; nothing is
// parsed as HTML or Markdown by Qt. Links open on a click, and only http, https and mailto.
#include "domain/session/ReplyMarkdown.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QFont;
class QTextDocument;
class QUrl;

namespace wexly {

class ReplyText final : public QWidget {
    Q_OBJECT
public:
    explicit ReplyText(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Replaces the text; only the blocks that differ from those shown are built again.
    void setText(const QString& text);

    // The runs written at the end of a document in the base font, styled by cursor formats.
    static void write(QTextDocument& document, const QList<ReplyMarkdown::Run>& runs, const QFont& base);
    // Whether a link of a reply may be opened.
    static bool opensLink(const QUrl& url);

private:
    void build();
    QWidget* blockView(const ReplyMarkdown::Block& block);

    QString m_text;
    // The blocks shown, one child each in order; a streamed text changes only its last ones.
    QList<ReplyMarkdown::Block> m_blocks;
};

} // namespace wexly
