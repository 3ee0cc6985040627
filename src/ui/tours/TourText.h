// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tour text written by the model or an agent, shown as inert plain text: cut to a length,
// control and bidirectional formatting characters shown as the replacement glyph (so none can
// reorder or hide a line), phrases found by plain search. TourTextView paints such a text,
// wrapping at words or anywhere inside long words, up to a number of lines.

#include "domain/content/ThemeColor.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QFont>
#include <QtGui/QTextLayout>
#include <QtWidgets/QWidget>

#include <optional>
#include <utility>

namespace wexly {

namespace TourText {

// The most characters of each kind of text a tour view lays out.
inline constexpr qsizetype titleLimit = 200;
inline constexpr qsizetype sentenceLimit = 600;
inline constexpr qsizetype pointLimit = 300;
inline constexpr qsizetype nameLimit = 80;
inline constexpr qsizetype subjectLimit = 200;
inline constexpr qsizetype messageLimit = 600;
inline constexpr qsizetype pathLimit = 1024;
// A line of the launcher, a banner or the voice page.
inline constexpr qsizetype lineLimit = 300;

// The text cut to `limit` characters, a surrogate pair counting as one and never cut (an
// ellipsis marks a cut), every C0 and C1 control, line and paragraph separator, lone
// surrogate and bidirectional formatting character replaced by U+FFFD.
QString shown(QStringView text, qsizetype limit = lineLimit);
// Where `phrase` first occurs in `text`, exactly and case-sensitively: start and length.
std::optional<std::pair<qsizetype, qsizetype>> phraseRange(const QString& text, const QString& phrase);

} // namespace TourText

class TourTextView final : public QWidget {
public:
    explicit TourTextView(QWidget* parent = nullptr);

    // The text as given; callers pass it through TourText::shown first.
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setTextFont(const QFont& font);
    void setColor(const ThemeColor& color);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    // Extra space between lines.
    void setLineSpacing(double spacing);
    // At most this many lines, the last cut with an ellipsis; 0 for no limit.
    void setMaxLines(int lines);
    // Underlines and backgrounds over ranges of the text.
    void setFormats(const QList<QTextLayout::FormatRange>& formats);
    const QList<QTextLayout::FormatRange>& formats() const { return m_formats; }
    // The widest the text is laid out at; its ideal width when narrower.
    void setLayoutWidth(double width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The number of lines laid out at a width, after the limit.
    int lineCount(double width) const;
    // Whether the last shown line was cut.
    bool isCut(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Laid {
        QList<QTextLine> lines;
        bool cut = false;
        double height = 0;
    };
    Laid lay(QTextLayout& layout, double width) const;
    double idealWidth() const;

    QString m_text;
    QFont m_font;
    ThemeColor m_color;
    double m_opacity = 1;
    double m_spacing = 0;
    int m_maxLines = 0;
    double m_layoutWidth = 10000;
    QList<QTextLayout::FormatRange> m_formats;
};

} // namespace wexly
