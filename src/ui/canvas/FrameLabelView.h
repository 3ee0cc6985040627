// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One frame's title tab. The title, slide number and slide count are painted by the labels
// layer through paint(), so presses on them fall through to the canvas; the controls that
// take input (the rename field, the deck's present and notes buttons, the mode menu) are
// child widgets of the canvas, owned here and placed in canvas coordinates by place().

#include "domain/core/Geometry.h"
#include "ui/canvas/FileChip.h"
#include "ui/design/PopUpMenu.h"
#include "ui/design/Transition.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtGui/QFont>
#include <QtGui/QStaticText>
#include <QtGui/QTransform>
#include <QtWidgets/QLineEdit>

#include <optional>

class QPainter;

namespace wexly {

class BoardCanvasView;
class BoardModel;
class NodeState;
struct BoardNode;

class FrameLabelView final : public QObject {
    Q_OBJECT
public:
    // What the layer knows of the frame's slides: the slide's number, the deck's count.
    struct Slides {
        std::optional<int> number;
        int count = 0;
    };

    FrameLabelView(NodeState& state, BoardModel& board, BoardCanvasView& view);
    ~FrameLabelView() override;

    const QUuid& id() const { return m_id; }
    // Whether the tab shows this state of its frame.
    bool shows(const NodeState* state) const;
    // The tab comes back into view: its lit colour is taken as it is, not eased into.
    void returned() { m_litSet = false; }

    // Lays the tab out for the frame's display rectangle on screen and the viewport scale.
    // The title font is the layer's, which it resolves once for the thousands of tabs it places.
    void place(const Rect& frame, double viewportScale, double opacity, const Slides& slides, const QFont& font);
    static QFont titleFont();
    // The node changed in a way the board's version may not show: the next place reads it again.
    void forget() { m_texts.reset(); }
    // The fonts and resolved colours every tab paints with, taken once per frame of the layer.
    struct Look {
        QFont title, number, count;
        QColor quiet, lit, text3, ink, card, aiFill, onAI;
        static Look of(const QWidget* widget);
        bool operator==(const Look&) const = default;
    };
    // Paints the parts that take no input, in canvas coordinates. The title is read from the
    // node only when the board's version moved since it was last read.
    void paint(QPainter& painter) const;
    void paint(QPainter& painter, const Look& look, qint64 boardVersion) const;
    // The same without saving the painter's state: the caller saves it once around many tabs
    // and each tab sets what it paints with. The world transform is left as it was found.
    void paintTab(QPainter& painter, const Look& look, qint64 boardVersion) const;

    // Starts renaming from the stored title; restore() from a draft kept while the tab was away.
    void begin();
    void restore(const QString& draft);
    // Stores the draft as the title when it is a real change.
    void commit();
    const QString& draft() const { return m_draft; }
    const Slides& slides() const { return m_slides; }
    bool focused() const { return m_focused; }
    // The title's colour now: between the quiet and the lit colour while it changes.
    QColor titleColor() const;
    QColor titleColor(const Look& look) const;

    // The tab box on the canvas after scaling, its scale and its opacity.
    QRectF tabRect() const { return m_tab; }
    double tabScale() const { return m_scale; }
    double opacity() const { return m_opacity; }
    // Neither renamed nor easing its colour, and without controls: its picture stretches with
    // a zoom as the canvas's does.
    bool still() const { return !m_renaming && !m_field && !m_lit.isRunning() && !m_play && !m_notes && !m_modeMenu; }
    // Where the title text is painted, in canvas coordinates (empty while editing).
    QRectF titleRect() const;
    // The part of the tab box its painting covers, in canvas coordinates: the slide number, the
    // title and the slide count, or the renaming card. Glyphs may reach a little past it.
    QRectF inkRect() const;
    // Which side of the canvas's origin each of its texts begins on, across or down, a bit for
    // each text (set: before it); -1 when a text may begin on either. A text's place is cut to
    // 64ths of a pixel towards zero, so a text set at a negative place lands a little apart
    // from the same text a whole number of points away at a positive one.
    int textSides(Qt::Orientation orientation) const;
    QString shownTitle() const;

    QLineEdit* field() const { return m_field; }
    FileChip* playButton() const { return m_play; }
    FileChip* notesButton() const { return m_notes; }
    FileChip* modeMenu() const { return m_modeMenu; }
    QList<PopUpItem> modeMenuItems() const;

    // The draft with spaces and tabs removed at both ends (line breaks stay).
    static QString trimmed(const QString& draft);
    // Writes a renamed title: nothing when the frame is gone, the trimmed draft is empty or
    // equals the title; else one undoable change by the person.
    static void commitTitle(BoardModel& board, const QUuid& id, const QString& draft);
    // Titles are cut to this many characters before they are measured or painted.
    static constexpr qsizetype titleLimit = 2000;
    // The node with its title cut for measuring.
    static BoardNode measured(const BoardNode& node);
    // Tabs share the widths and shaped lines of their titles; this forgets them all.
    static void forgetSharedTitles();

private:
    const BoardNode& node() const;
    bool editing() const;
    void makeField();
    void dropField();
    void syncControls();
    void present();
    void toggleNotes();

    // The state goes with its node; the tab goes at the layer's next update.
    QPointer<NodeState> m_state;
    const QUuid m_id;
    BoardModel& m_board;
    BoardCanvasView& m_view;

    Rect m_frame;
    double m_viewportScale = 1;
    Slides m_slides;
    QString m_draft;
    bool m_focused = false;

    double m_scale = 1;
    double m_opacity = 1;
    double m_width = 0; // the unscaled box width
    QRectF m_tab;
    // Unscaled x positions within the box.
    double m_numberX = 0, m_numberWidth = 0;
    double m_titleX = 0, m_titleWidth = 0;
    double m_countX = 0, m_countWidth = 0;
    // The shown title and the board version it was read at; the slide number and count as text.
    mutable QString m_title;
    mutable std::optional<qint64> m_titleVersion;
    QString m_numberText, m_countText;
    // Whether the tab shows the rename field, as place(), begin() and commit() last left it.
    bool m_renaming = false;
    // The title as last elided and laid out, with what it was elided from: a steady frame
    // paints every tab on screen and neither measures nor shapes any.
    struct Elided {
        QString title;
        double width = 0;
        QFont font;
        QTransform scaling; // the painter's, without its translation
        QString line;
        QStaticText text;
    };
    mutable std::optional<Elided> m_elided;
    // What the node, the renaming and the slides decide of the tab, with the board version
    // it was read at: a pan or a zoom places every tab on screen again and measures none.
    struct Texts {
        qint64 version = 0;
        bool renaming = false;
        std::optional<int> number;
        int count = 0;
        QFont font; // the title's
        QString title, numberText, countText;
        double natural = 0; // the tab's unscaled natural width
        double titleWidth = 0, numberWidth = 0, countWidth = 0;
        bool topLevel = false, slide = false, deck = false, hasMode = false;
    };
    std::optional<Texts> m_texts;

    // How far the title shows its lit colour (selected, hovered or a drop target).
    Transition m_lit;
    bool m_litSet = false;

    QPointer<QLineEdit> m_field;
    QPointer<FileChip> m_play;
    QPointer<FileChip> m_notes;
    // The notes' state the notes button was last named for.
    std::optional<bool> m_notesHidden;
    QPointer<FileChip> m_modeMenu;
};

} // namespace wexly
