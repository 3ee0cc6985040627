// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/canvas/FrameLabelView.h"

#include "domain/board/BoardLookup.h"
#include "domain/board/BoardMode.h"
#include "domain/content/FrameLabel.h"
#include "domain/layout/LayoutEngine.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelFrames.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/BoardModelSlides.h"
#include "models/board/CanvasInteraction.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/canvas/FileChip.h"
#include "ui/canvas/ShowStarter.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Shows the title tab of one frame: slide number, title, slide count and the controls beside them.
// place() works out the row in unscaled units and caches the texts behind it; the paint functions
// then draw from those fields, so place() must have run first. The buttons and the rename field
// are real child widgets of the canvas, which syncControls() and makeField() create and release()
// lets go. A rename runs from begin() or restore() through m_draft to commit(), which writes to
// the board. Measured and shaped titles are shared by all tabs through two bounded maps.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QFont titleFont() { return Theme::font(11.5, QFont::Medium); }
QFont numberFont() { return Theme::font(10, QFont::DemiBold); }
QFont countFont() { return Theme::font(10.5); }

// Tab sizes are in unscaled units; place() and the painter multiply them by m_scale.
constexpr double tabHeight = 22;
constexpr double spacing = 4;

// What tabs measure and shape their titles to, shared between them: a fit brings thousands of
// frames into view at once, most under the same few titles, and each measured and shaped its
// own. Keyed by everything the result reads; the painter's scaling is what a shaped title is
// laid out for (translation plays no part).
struct ShapeKey {
    QString title;
    QFont font;
    // titleWidth() leaves the width and the scaling at these defaults, as a natural width depends
    // on neither; shapedTitle() fills them in.
    double width = 0;
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    bool operator==(const ShapeKey&) const = default;
};

// Must cover no field that operator== leaves out, or equal keys would land in different buckets. A
// field added to the key belongs in both the comparison and this hash.
size_t qHash(const ShapeKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.title, key.font, key.width, key.m11, key.m12, key.m21, key.m22);
}

// The line is the elided title as it was cut; the text is the same line with its breaks turned
// into spaces and laid out for drawing.
struct Shaped {
    QString line;
    QStaticText text;
};

// Bounded: a board of distinct titles keeps at most this many, then starts again.
constexpr qsizetype sharedShapes = 4096;

// Made on first use and kept until the program ends. The map has no lock, so it belongs to the GUI
// thread.
QHash<ShapeKey, double>& titleWidths()
{
    static QHash<ShapeKey, double> map;
    return map;
}

QHash<ShapeKey, Shaped>& shapedTitles()
{
    static QHash<ShapeKey, Shaped> map;
    return map;
}

double titleWidth(const QString& title, const QFont& font)
{
    QHash<ShapeKey, double>& map = titleWidths();
    ShapeKey key{title, font};
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        return *it;
    // Rounded up so that a title given its full natural width has room: 31.2 becomes 32.
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(title));
    // Cleared before the insert, so the new entry survives. Everything goes at once; there is no
    // order of age to keep.
    if (map.size() >= sharedShapes)
        map.clear();
    map.insert(std::move(key), width);
    return width;
}

// The title elided to `width` and laid out as a single line for the painter's scaling.
const Shaped& shapedTitle(const QString& title, const QFont& font, double width, const QTransform& scaling)
{
    QHash<ShapeKey, Shaped>& map = shapedTitles();
    ShapeKey key{title, font, width, scaling.m11(), scaling.m12(), scaling.m21(), scaling.m22()};
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        return *it;
    // The extra half unit keeps rounding from eliding a title that was given exactly its measured
    // width.
    const QString line = QFontMetricsF(font).elidedText(title, Qt::ElideRight, width + 0.5);
    QString single = line;
    // A line break left in the text would make QStaticText lay out a second line and upset the
    // vertical centring.
    single.replace(u'\n', u' ').replace(QChar::LineSeparator, u' ');
    QStaticText text(single);
    text.setTextFormat(Qt::PlainText);
    // Drawn, a shaped text drops the painter's translation and is laid out again for any other
    // scaling: laid out for the scaling alone, it serves every tab of that scale as it is.
    text.prepare(scaling, font);
    if (map.size() >= sharedShapes)
        map.clear();
    // The reference points into the map and may dangle after the next call that inserts or clears,
    // so paintTab() copies what it needs at once.
    return *map.insert(std::move(key), Shaped{line, std::move(text)});
}

// A control of the tab takes Tab only while it shows whole on the canvas: one above or beside
// the view (a deck whose top lies above it) would take the keys and show nothing.
void stopOnlyInView(QWidget* control, const QRect& view)
{
    // isVisibleTo() asks whether the control itself is hidden, so the answer does not depend on
    // the canvas being on screen. A control cut by the view's edge counts as out of view.
    const Qt::FocusPolicy policy = control->isVisibleTo(control->parentWidget()) && view.contains(control->geometry())
                                       ? Qt::TabFocus
                                       : Qt::NoFocus;
    if (control->focusPolicy() != policy)
        control->setFocusPolicy(policy);
}

// Tab and the Unicode space separators, which include the ideographic space U+3000. Line breaks do
// not count.
bool isHorizontalSpace(QChar ch)
{
    return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space;
}

FileChip::Look capsule(const QString& symbol, const ThemeColor& color)
{
    FileChip::Look look;
    look.symbol = symbol;
    look.symbolSize = 8.5;
    look.symbolWeight = QFont::DemiBold;
    look.textFont = Theme::font(10.5, QFont::DemiBold);
    look.color = color;
    look.spacing = 3;
    look.padding = 6;
    look.height = 17;
    return look;
}

} // namespace

// The id is kept beside the state, so that the board can still be asked about the frame when the
// state is gone. Each step of the highlight animation repaints the canvas.
FrameLabelView::FrameLabelView(NodeState& state, BoardModel& board, BoardCanvasView& view)
    : m_state(&state), m_id(state.id()), m_board(board), m_view(view),
      m_lit(0, [this] { m_view.update(); })
{
}

namespace {

// Controls may go while one of them is handling its own event (Return in the field ends the
// editing that holds it): they leave at once and are deleted once the event is done.
template <typename W>
void release(QPointer<W>& widget)
{
    if (widget) {
        // Cuts the signals first, so that nothing the widget does before its deletion can call
        // back into the tab.
        widget->disconnect();
        widget->hide();
        widget->deleteLater();
    }
    // Emptied at once, though the widget lives on until the event loop deletes it; the next sync
    // can then make a new one.
    widget = nullptr;
}

} // namespace

// The widgets have the canvas as their parent, not this object, and would stay on it if they were
// not let go here.
FrameLabelView::~FrameLabelView()
{
    release(m_field);
    release(m_play);
    release(m_notes);
    release(m_modeMenu);
}

// Falls back to an empty node once the state is gone, so callers can read through the reference
// without a check.
const BoardNode& FrameLabelView::node() const
{
    static const BoardNode gone;
    return m_state ? m_state->node() : gone;
}

bool FrameLabelView::editing() const { return m_state && m_state->isEditing(); }

bool FrameLabelView::shows(const NodeState* state) const { return m_state.data() == state; }

// Bounds the work of measuring: a title over titleLimit is cut in a copy, and the node itself is
// left alone.
BoardNode FrameLabelView::measured(const BoardNode& node)
{
    const QString title = node.title();
    if (title.size() <= titleLimit)
        return node;
    BoardNode copy = node;
    copy.props.insert(QStringLiteral("title"), title.left(titleLimit));
    return copy;
}

QString FrameLabelView::shownTitle() const { return FrameLabel::title(node()).left(titleLimit); }

// Strips both ends and leaves inner spaces as they are. For a draft of nothing but spaces, the
// first loop runs to the end and the result is empty.
QString FrameLabelView::trimmed(const QString& draft)
{
    qsizetype from = 0;
    qsizetype to = draft.size();
    while (from < to && isHorizontalSpace(draft[from]))
        ++from;
    while (to > from && isHorizontalSpace(draft[to - 1]))
        --to;
    return draft.mid(from, to - from);
}

// Writes the title only when it says something new: a frame no longer on the board, an empty draft
// or an unchanged title leaves the board untouched.
void FrameLabelView::commitTitle(BoardModel& board, const QUuid& id, const QString& draft)
{
    const BoardNode* frame = board.board().node(id);
    if (!frame)
        return;
    const QString title = trimmed(draft);
    if (title.isEmpty())
        return;
    // Compared in composed form, so an accented letter typed as one character equals the same
    // letter stored as base and accent, and no update is made for it.
    if (title.normalized(QString::NormalizationForm_C) == frame->title().normalized(QString::NormalizationForm_C))
        return;
    updateProps(board, id, JSONObject{{QStringLiteral("title"), title}});
}

void FrameLabelView::begin()
{
    // Starts from the full title and not from shownTitle(), which is cut; otherwise committing
    // would shorten a long title.
    restore(node().title());
}

void FrameLabelView::restore(const QString& draft)
{
    m_draft = draft;
    m_focused = true;
    m_renaming = true;
    makeField();
    if (m_field) {
        // The field holds at most its own length; the draft keeps the whole title until typed over.
        const QSignalBlocker blocker(m_field);
        m_field->setText(draft);
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

void FrameLabelView::commit()
{
    m_focused = false;
    m_renaming = false;
    // The draft is copied and the field released before the board changes, so whatever reacts to
    // the new title finds no field here.
    const QString draft = m_draft;
    dropField();
    commitTitle(m_board, m_id, draft);
}

void FrameLabelView::makeField()
{
    // Keeps a field that is already open, so restore() can be called again and merely replaces its
    // text.
    if (m_field)
        return;
    auto* field = new QLineEdit(&m_view);
    field->setObjectName(QStringLiteral("frameTitleField"));
    field->setFrame(false);
    field->setPlaceholderText(UIText::l(QStringLiteral("名前")));
    field->setFont(titleFont());
    QPalette palette = field->palette();
    // Transparent, so that the card paintTab() draws under the field shows through.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::resolve(Theme::text(), &m_view));
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    field->setAttribute(Qt::WA_TranslucentBackground);
    // textEdited is sent for the user's typing and not for setText(), so filling the field in
    // restore() never overwrites the draft.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft = text; });
    // Return does not write the title itself; it asks the interaction to end the editing.
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (CanvasInteraction* interaction = m_board.interaction())
            interaction->endEditing();
    });
    m_field = field;
    syncControls();
    field->show();
}

void FrameLabelView::dropField() { release(m_field); }

QFont FrameLabelView::titleFont() { return wexly::titleFont(); }

// Empties both shared maps. The shaped title a tab already holds is its own copy and stays until
// its key changes.
void FrameLabelView::forgetSharedTitles()
{
    titleWidths().clear();
    shapedTitles().clear();
}

// Lays the row out in a fixed order: texts, highlight, scale and tab, then widths from the leading
// edge, and last the widgets, whose geometry needs all of these.
void FrameLabelView::place(const Rect& frame, double viewportScale, double opacity, const Slides& slides,
                           const QFont& font)
{
    m_frame = frame;
    m_viewportScale = viewportScale;
    m_slides = slides;
    const BoardNode& current = node();
    const qint64 version = m_board.board().version;
    const bool renaming = editing();
    // What the texts decide is read again only when the board, the renaming or the slides
    // moved (or the layer saw the node change): a pan or a zoom only places the tab.
    if (!m_texts || m_texts->version != version || m_texts->renaming != renaming ||
        m_texts->number != slides.number || m_texts->count != slides.count || m_texts->font != font) {
        Texts texts;
        texts.font = font;
        texts.version = version;
        texts.renaming = renaming;
        texts.number = slides.number;
        texts.count = slides.count;
        texts.title = shownTitle();
        texts.natural = FrameLabel::naturalWidth(measured(current));
        texts.topLevel = !current.parent;
        texts.slide = isSlide(current);
        texts.deck = isDeck(current);
        texts.hasMode = mode(current).has_value();
        // A slide that has no number gets no badge: the width stays unset here and is put to 0 in
        // the row below.
        if (texts.slide && slides.number) {
            texts.numberText = QString::number(*slides.number);
            texts.numberWidth = std::ceil(QFontMetricsF(numberFont()).horizontalAdvance(texts.numberText));
        }
        if (texts.deck) {
            texts.countText = UIText::l(QStringLiteral("%lld 枚"), {qint64(slides.count)});
            texts.countWidth = std::ceil(QFontMetricsF(countFont()).horizontalAdvance(texts.countText));
        }
        texts.titleWidth = titleWidth(texts.title, font);
        m_texts = std::move(texts);
    }
    const Texts& texts = *m_texts;
    m_title = texts.title;
    m_titleVersion = version;
    m_renaming = renaming;
    const double lit = m_state && (m_state->isSelected() || m_state->isHovered() || m_state->isDropTarget()) ? 1 : 0;
    // The first placement takes the highlight as it is; only later changes are animated, so a tab
    // coming into being does not fade in.
    if (!m_litSet)
        m_lit.jumpTo(lit);
    else if (m_lit.target() != lit)
        m_lit.animateTo(lit, Curve::easeOut(0.12));
    m_litSet = true;
    // While renaming, the tab is fully opaque and unscaled, so the field stays readable at any
    // zoom.
    m_opacity = renaming ? 1 : opacity;
    m_scale = renaming ? 1 : std::max(FrameLabel::scale(!texts.topLevel, texts.slide, viewportScale), 0.5);
    const Rect tab = FrameLabel::screenRect(texts.natural, frame, m_scale);
    if (renaming)
        m_width = std::max(tab.width(), 180.0);
    else if (texts.topLevel)
        m_width = std::max(tab.width(), 200.0);
    else
        m_width = std::max(tab.width(), frame.width()) / m_scale;
    // Anchored at the bottom edge, so a smaller scale pulls the top down: at 0.5 the tab is 11
    // high and still ends at the same place.
    m_tab = QRectF(tab.minX(), tab.maxY() - tabHeight * m_scale, m_width * m_scale, tabHeight * m_scale);

    // The row, unscaled, from the leading edge.
    double x = 0;
    // A width of 0 stands for a part that is not there; paintTab(), inkRect() and textSides() test
    // for it.
    m_numberWidth = 0;
    if (texts.slide && m_slides.number) {
        m_numberText = texts.numberText;
        // Four units of padding on each side and at least 18 in all: a text 7 wide gets 18, one 14
        // wide gets 22, and the title then starts at 26.
        m_numberWidth = std::max(18.0, texts.numberWidth + 8);
        m_numberX = x;
        x += m_numberWidth + spacing;
    }
    double accessories = 0;
    m_countWidth = 0;
    const bool deck = texts.deck;
    const bool hasMode = texts.hasMode;
    m_countText = texts.countText;
    if (!renaming && deck) {
        m_countWidth = texts.countWidth;
        accessories = spacing + m_countWidth;
    }
    // A plain frame's tab has no controls to make or take away.
    if (deck || hasMode || m_play || m_notes || m_modeMenu)
        syncControls();
    // The chips' natural widths are read here, so syncControls() has to run before this.
    if (!renaming && deck && m_play && m_notes)
        accessories += spacing + m_play->naturalWidth() + spacing + m_notes->naturalWidth();
    else if (!renaming && hasMode && !deck)
        accessories += spacing + 15;
    m_titleX = x;
    // What is left for the title. With a width of 200, a title starting at 22 and 146 for count
    // and chips, 32 remain, and a title 90 wide is elided to that.
    const double room = std::max(0.0, m_width - x - accessories);
    if (renaming) {
        m_titleWidth = room;
    } else {
        const double natural = texts.titleWidth;
        // Never wider than the text needs, so count and controls follow a short title closely.
        m_titleWidth = std::min(natural, room);
    }
    x += m_titleWidth;

    const QPointF origin = m_tab.topLeft();
    // Turns row units into canvas pixels and centres the widget in the tab's height.
    // toAlignedRect() rounds outwards, so no fraction of the widget is cut off.
    const auto put = [&](QWidget* widget, double left, double width, double height) {
        const QRectF box(origin.x() + left * m_scale, origin.y() + (tabHeight - height) / 2 * m_scale,
                         width * m_scale, height * m_scale);
        widget->setGeometry(box.toAlignedRect());
    };
    if (m_field)
        put(m_field, m_titleX, std::max(m_titleWidth, 20.0), tabHeight);
    // Must add up to the same widths and gaps as the accessories above, or the chips would run
    // past the tab.
    if (!renaming && deck && m_play && m_notes) {
        x += spacing;
        m_countX = x;
        x += m_countWidth + spacing;
        put(m_play, x, m_play->naturalWidth(), 17);
        x += m_play->naturalWidth() + spacing;
        put(m_notes, x, m_notes->naturalWidth(), 17);
    }
    if (m_modeMenu)
        put(m_modeMenu, x + spacing, 15, tabHeight);
    for (FileChip* chip : {m_play.data(), m_notes.data(), m_modeMenu.data()}) {
        if (!chip)
            continue;
        chip->setScale(m_scale);
        chip->setOpacity(m_opacity);
        chip->setVisible(m_opacity > 0);
        chip->raise();
        // Comes after the geometry and visibility are set, because it decides from both.
        stopOnlyInView(chip, m_view.rect());
    }
    if (m_field)
        m_field->raise();
}

// Brings the controls in line with the node and can be called at any time: renaming has none, a
// deck has the play and notes chips, and another frame with a mode has the mode menu. Chips that
// still apply are kept and restyled.
void FrameLabelView::syncControls()
{
    const BoardNode& current = node();
    const bool renaming = editing();
    const bool deck = isDeck(current);
    const std::optional<BoardMode> frameMode = mode(current);
    // Unlike the title's highlight in place(), a drop target does not light the play chip.
    const bool lit = m_state && (m_state->isHovered() || m_state->isSelected());

    if (!renaming && deck) {
        if (!m_play) {
            m_play = new FileChip(&m_view);
            m_play->setObjectName(QStringLiteral("framePlayButton"));
            m_play->setLabel(UIText::l(QStringLiteral("発表")));
            HoverName::install(m_play, QStringLiteral("この資料を最初から発表する（⌥⌘P）"));
            // After the hover name, which also names the control.
            m_play->setAccessibleName(UIText::l(QStringLiteral("この資料を発表する")));
            connect(m_play, &QAbstractButton::clicked, this, &FrameLabelView::present);
            m_play->show();
        }
        FileChip::Look play = capsule(QStringLiteral("play.fill"), lit ? Theme::onAI() : Theme::text2());
        play.fill = lit ? Theme::aiFill() : Theme::ink();
        play.fillOpacity = lit ? 1 : 0.08;
        m_play->setLook(play);

        const bool hidden = hidesNotes(current);
        if (!m_notes) {
            m_notes = new FileChip(&m_view);
            m_notes->setObjectName(QStringLiteral("frameNotesButton"));
            m_notes->setLabel(UIText::l(QStringLiteral("カンペ")));
            // Installed without a name; the block below gives it one, since m_notesHidden is empty
            // whenever the chip is new.
            HoverName::install(m_notes, QString());
            connect(m_notes, &QAbstractButton::clicked, this, &FrameLabelView::toggleNotes);
            m_notes->show();
        }
        FileChip::Look notes = capsule(hidden ? QStringLiteral("photo") : QStringLiteral("text.below.photo"),
                                       hidden ? Theme::text3() : Theme::text2());
        notes.fill = Theme::ink();
        notes.fillOpacity = hidden ? 0.03 : 0.08;
        notes.outline = Theme::ink();
        notes.outlineOpacity = hidden ? 0.15 : 0;
        m_notes->setLook(notes);
        // Named only when the notes' state changed: a pan or a zoom places the tab again, and a
        // reader hears every name that is set.
        if (m_notesHidden != hidden) {
            m_notesHidden = hidden;
            if (HoverName* name = HoverName::of(m_notes))
                name->setName(hidden ? QStringLiteral("この資料のカンペを出す") : QStringLiteral("この資料のカンペを隠す"));
            // After the hover name, which also names the control.
            setAccessibleNameIfChanged(m_notes, UIText::l(hidden ? QStringLiteral("カンペを出す") : QStringLiteral("カンペを隠す")));
        }
    } else {
        release(m_play);
        release(m_notes);
        // Forgotten along with the chip, so that the next notes chip is named even if its state is
        // the same as before.
        m_notesHidden.reset();
    }

    if (!renaming && !deck && frameMode) {
        if (!m_modeMenu) {
            m_modeMenu = new FileChip(&m_view);
            m_modeMenu->setObjectName(QStringLiteral("frameModeMenu"));
            // The menu is given a function instead of a list, so the items can reflect the frame's
            // mode at the time they are asked for.
            m_modeMenu->setMenu([this] { return modeMenuItems(); }, true);
            m_modeMenu->show();
        }
        FileChip::Look face;
        face.symbol = symbol(*frameMode);
        face.symbolSize = 9.5;
        face.symbolWeight = QFont::Medium;
        face.color = Theme::text3();
        face.padding = 0;
        face.height = tabHeight;
        face.spacing = 0;
        m_modeMenu->setLook(face);
        const QString tip = UIText::l(QStringLiteral("%@：%@"), {label(*frameMode), summary(*frameMode)});
        if (m_modeMenu->toolTip() != tip)
            m_modeMenu->setToolTip(tip);
        setAccessibleNameIfChanged(m_modeMenu, label(*frameMode));
    } else {
        release(m_modeMenu);
    }
}

QList<PopUpItem> FrameLabelView::modeMenuItems() const
{
    QList<PopUpItem> items;
    const std::optional<BoardMode> current = mode(node());
    // The actions capture the board and the id, not this tab, so one chosen after the tab is gone
    // does not reach into it.
    BoardModel* board = &m_board;
    const QUuid id = m_id;
    for (const BoardMode each : frameModes())
        items.append(PopUpItem::action(label(each), current == each, false, [board, id, each] { setMode(*board, each, id); }));
    items.append(PopUpItem::divider());
    items.append(PopUpItem::action(UIText::l(QStringLiteral("通常のフレームに戻す")), [board, id] { clearMode(*board, id); }));
    return items;
}

void FrameLabelView::present()
{
    // The show is started by the window that holds the canvas.
    if (ShowStarter* starter = ShowStarter::around(m_view.parentWidget()))
        starter->startFullScreenShow(m_id);
}

void FrameLabelView::toggleNotes()
{
    // Reads the present setting from the board by id, and does nothing if the deck is no longer
    // there.
    const BoardNode* deckNode = m_board.board().node(m_id);
    if (deckNode)
        setNotesHidden(m_board, !hidesNotes(*deckNode), m_id);
}

// Asks for the appearance once and resolves every colour from it. The result depends on no single
// tab, so a caller painting many can pass the same one to each.
FrameLabelView::Look FrameLabelView::Look::of(const QWidget* widget)
{
    const bool dark = Appearance::isDark(widget);
    return Look{titleFont(),
                numberFont(),
                countFont(),
                Theme::resolve(Theme::text2(), dark),
                Theme::resolve(Theme::text(), dark),
                Theme::resolve(Theme::text3(), dark),
                Theme::resolve(Theme::ink(), dark),
                Theme::resolve(Theme::card(), dark),
                Theme::resolve(Theme::aiFill(), dark),
                Theme::resolve(Theme::onAI(), dark)};
}

QColor FrameLabelView::titleColor() const { return titleColor(Look::of(&m_view)); }

QColor FrameLabelView::titleColor(const Look& look) const
{
    const QColor& quiet = look.quiet;
    const QColor& lit = look.lit;
    // Clamped, so the mix stays between the two colours whatever the animation returns. At 0.25, a
    // channel going from 0.4 to 0.8 gives 0.5.
    const double t = std::clamp(m_lit.value(), 0.0, 1.0);
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(quiet.redF(), lit.redF()), mix(quiet.greenF(), lit.greenF()), mix(quiet.blueF(), lit.blueF()),
                            mix(quiet.alphaF(), lit.alphaF()));
}

// The title's part of the tab at full tab height; empty during a rename, when the field stands
// there.
QRectF FrameLabelView::titleRect() const
{
    if (editing())
        return {};
    return QRectF(m_tab.left() + m_titleX * m_scale, m_tab.top(), m_titleWidth * m_scale, m_tab.height());
}

// The area paintTab() covers, without the chips, which draw themselves. It has to follow any
// change of geometry there.
QRectF FrameLabelView::inkRect() const
{
    if (m_renaming)
        return QRectF(m_tab.left() - 4 * m_scale, m_tab.top(), (m_width + 8) * m_scale, m_tab.height());
    // As paintTab draws them.
    double right = 0;
    if (m_numberWidth > 0 && m_slides.number)
        right = std::max(right, m_numberX + m_numberWidth);
    if (m_titleWidth > 0)
        right = std::max(right, m_titleX + m_titleWidth);
    if (m_countWidth > 0)
        right = std::max(right, m_countX + m_countWidth + 1);
    return QRectF(m_tab.left(), m_tab.top(), right * m_scale, m_tab.height());
}

// One bit for each text drawn, in the order number, title, count, set when that text begins at a
// negative coordinate. Number and title left of zero with the count right of it give 1 + 2 = 3.
// The result is -1 if a text's range straddles zero, since its side is then not certain.
int FrameLabelView::textSides(Qt::Orientation orientation) const
{
    const bool across = orientation == Qt::Horizontal;
    const double origin = across ? m_tab.left() : m_tab.top();
    int sides = 0, bit = 1;
    // A text that begins somewhere between `from` and `to` points into the tab, as paintTab places it.
    const auto text = [&](double from, double to) {
        const double a = origin + from * m_scale, b = origin + to * m_scale;
        // Once a text was undecided the result stays -1, whatever the later ones say.
        if (sides >= 0) {
            if (a < 0 && b < 0)
                sides |= bit;
            else if (!(a >= 0 && b >= 0))
                sides = -1;
        }
        // Moves on for each text present, so without a number the title takes the first bit.
        bit <<= 1;
    };
    if (m_numberWidth > 0 && m_slides.number) {
        if (across)
            text(m_numberX, m_numberX + m_numberWidth);
        else
            text(0, tabHeight);
    }
    if (!m_renaming && m_titleWidth > 0) {
        if (across)
            text(m_titleX, m_titleX);
        else
            text(0, tabHeight);
    }
    if (!m_renaming && m_countWidth > 0) {
        if (across)
            text(m_countX, m_countX + m_countWidth + 1);
        else
            text(0, tabHeight);
    }
    return sides;
}

void FrameLabelView::paint(QPainter& painter) const { paint(painter, Look::of(&m_view), m_board.board().version); }

void FrameLabelView::paint(QPainter& painter, const Look& look, qint64 boardVersion) const
{
    if (m_opacity <= 0 || !m_state)
        return;
    // paintTab() puts back only the transform; pen, brush, font, opacity and hints are restored
    // here.
    painter.save();
    paintTab(painter, look, boardVersion);
    painter.restore();
}

// For callers that manage the painter's state themselves: they must expect everything but the
// transform to be changed afterwards.
void FrameLabelView::paintTab(QPainter& painter, const Look& look, qint64 boardVersion) const
{
    if (m_opacity <= 0 || !m_state)
        return;
    // The board may have moved on since place(), so the title is read again. The widths stay those
    // of the last placement.
    if (m_titleVersion != boardVersion) {
        m_title = shownTitle();
        m_titleVersion = boardVersion;
    }
    const QTransform base = painter.worldTransform();
    painter.setOpacity(m_opacity);
    painter.translate(m_tab.topLeft());
    painter.scale(m_scale, m_scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool renaming = m_renaming;
    if (renaming) {
        painter.setPen(QPen(faded(look.ink, 0.5), 1));
        painter.setBrush(look.card);
        // The half unit inwards keeps the one-unit outline within the card's bounds.
        painter.drawRoundedRect(QRectF(-4, 0, m_width + 8, tabHeight).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (m_numberWidth > 0 && m_slides.number) {
        const bool selected = m_state->isSelected();
        // 16 of the tab's 22 units, which leaves 3 above and 3 below.
        const QRectF box(m_numberX, (tabHeight - 16) / 2, m_numberWidth, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(selected ? look.aiFill : faded(look.ink, 0.08));
        painter.drawRoundedRect(box, 4, 4);
        painter.setFont(look.number);
        painter.setPen(selected ? look.onAI : look.quiet);
        painter.drawText(box, Qt::AlignCenter, m_numberText);
    }
    if (!renaming && m_titleWidth > 0) {
        const QFont& font = look.title;
        painter.setFont(font);
        painter.setPen(titleColor(look));
        const QString& title = m_title;
        const QTransform& now = painter.transform();
        // Includes the scaling the painter came with as well as the tab's own; the translation is
        // dropped so that moving the tab does not call for a new layout.
        const QTransform scaling(now.m11(), now.m12(), now.m21(), now.m22(), 0, 0);
        // The tab's own copy saves the lookup in the shared map as long as title, width, font and
        // scaling all stay the same.
        if (!m_elided || m_elided->width != m_titleWidth || m_elided->title != title || m_elided->font != font ||
            m_elided->scaling != scaling) {
            const Shaped& shaped = shapedTitle(title, font, m_titleWidth, scaling);
            m_elided = Elided{title, m_titleWidth, font, scaling, shaped.line, shaped.text};
        }
        // Left and vertically centred in the tab, as a single line.
        painter.drawStaticText(QPointF(m_titleX, (tabHeight - m_elided->text.size().height()) / 2), m_elided->text);
    }
    if (!renaming && m_countWidth > 0) {
        painter.setFont(look.count);
        painter.setPen(look.text3);
        // One unit wider than measured, to leave room for rounding; inkRect() and textSides()
        // count the same unit.
        painter.drawText(QRectF(m_countX, 0, m_countWidth + 1, tabHeight), Qt::AlignVCenter | Qt::AlignLeft, m_countText);
    }
    painter.setWorldTransform(base);
}

} // namespace wexly
