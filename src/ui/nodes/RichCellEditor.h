// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The in-place editor of one table cell's rich text. It shows the cell's runs with their
// faces, reports the whole text and its runs (as differences from the cell's base face)
// after every change, applies faces to its selection for the table format commands (it
// registers with the node state as a formatter) and publishes the face at the caret.
// Colour names, and the unzoomed size and family, ride along as format properties so that
// faces read back exactly whatever the zoom the text is shown at.

#include "domain/content/TextFace.h"
#include "models/board/NodeState.h"
#include "ui/nodes/BoardEditorTextView.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QTextCharFormat>

#include <optional>
#include <utility>

class QTextDocument;

namespace wexly {

class RichCellEditor final : public BoardEditorTextView, public TextSelectionFormatting {
    Q_OBJECT

public:
    // Format properties beside the shown font and colours.
    static constexpr int colorKey = QTextFormat::UserProperty + 11;
    static constexpr int highlightKey = QTextFormat::UserProperty + 12;
    static constexpr int sizeKey = QTextFormat::UserProperty + 13;
    static constexpr int fontKey = QTextFormat::UserProperty + 14;

    // What the host shows: the cell's runs over a base face.
    struct Content {
        QList<TextRun> runs;
        TextFace base;
        double baseSize = 13;
        QColor baseColor;
        Qt::Alignment alignment = Qt::AlignLeft;
        friend bool operator==(const Content&, const Content&) = default;
    };
    // How faces are shown: board points are drawn at the zoom, colours in an appearance.
    struct Display {
        double zoom = 1;
        bool dark = false;
        friend bool operator==(const Display&, const Display&) = default;
    };
    using Span = std::pair<QTextCharFormat, QString>;

    RichCellEditor(NodeState& state, QWidget* parent = nullptr);
    ~RichCellEditor() override;

    // The first call loads the content; later calls reload only what the rules let through
    // (never over text the person typed that the caller does not know yet).
    void update(const Content& content, const Display& display);
    const Content& content() const { return m_content; }

    // Lays a face over the selected text; false (and nothing changes) without a selection.
    bool apply(const TextFace& face);
    bool formatSelection(const TextFace& face) override { return apply(face); }

    // Leaves the node's formatters (the face at the caret goes with the last one); the
    // editor then formats nothing more.
    void detach();

    // The text and the runs as reported.
    QString text() const;
    QList<TextRun> runs() const;

    static void attributed(QTextDocument& document, const QList<TextRun>& runs, const Content& content,
                           const Display& display);
    static QTextCharFormat attributes(const TextFace& face, double baseSize, const QColor& baseColor,
                                      const Display& display);
    static TextFace face(const QTextCharFormat& format);
    // A colour name as shown; none for "default" (the base colour shows).
    static std::optional<QColor> color(const QString& name, bool dark);
    // What `face` sets beyond `base`.
    static TextFace difference(const TextFace& face, const TextFace& base, double baseSize);
    // The pieces of the document from `from` to `to` with their formats, in text order; a
    // paragraph break is a "\n" carrying the format of the paragraph it opens.
    static QList<Span> spans(const QTextDocument& document, int from, int to);

signals:
    // After every change: the whole text and its normalised runs.
    void changed(const QString& text, const QList<TextRun>& runs);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void load();
    void setTypingFace();
    void rezoom();
    void report();
    void selectionMoved();

    QPointer<NodeState> m_state;
    Content m_content;
    Display m_display;
    bool m_made = false;
    bool m_loading = false;
};

} // namespace wexly
