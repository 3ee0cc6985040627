// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourCard.h"

#include "models/board/BoardModel.h"
#include "models/board/TourPlayer.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/project/ProjectPaths.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/Appearance.h"
#include "ui/design/AccessibleText.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/start/PressSinkStyle.h"
#include "ui/tours/TourText.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QAccessibleWidget>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// The full card is a group for readers, named by its texts; the compact card a button.
QAccessibleInterface* tourCardAccessible(const QString& className, QObject* object)
{
    // Qt tries a class name and then its base classes, so null here hands every other object on to
    // the remaining factories. The meta-object supplies the name, which keeps the namespace in the
    // comparison.
    if (className == QLatin1String(TourCard::staticMetaObject.className()) && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

// Runs during static initialization, so the factory is already in place when the first card is
// made.
void installTourCardFactory() { QAccessible::installFactory(tourCardAccessible); }
Q_CONSTRUCTOR_FUNCTION(installTourCardFactory)

constexpr int cardPadX = 26;
// place() and paintEvent() both measure from these paddings. The painted badge and position line
// up with the child widgets because the two use the same constants.
constexpr int cardPadTop = 22;
constexpr int cardPadBottom = 24;
constexpr int cardHeaderHeight = 22;

QFont tourCardMonoDigits(double size, QFont::Weight weight)
{
    // The system font's figures are already of one width.
    return Theme::font(size, weight);
}

// Fills the whole box with the round badge and centres the symbol in it. The callers pass a square
// box, 18 px on the full card and 16 px on the compact one, so the ellipse is a circle.
void tourCardBadge(QPainter& painter, const QRectF& box, double symbolSize, bool dark)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::resolve(Theme::aiFill(), dark));
    painter.drawEllipse(box);
    SymbolIcon::paint(painter, box, QStringLiteral("sparkles"), Theme::resolve(Theme::onAI(), dark), symbolSize,
                      QFont::Bold);
}

} // namespace

// ---- texts

QString TourCardText::position(const TourStop& stop, qsizetype index, qsizetype count, bool stillWriting)
{
    // A summary stop shows no number, so neither its index nor the writing mark matters here.
    if (stop.kind == TourStop::Kind::summary)
        return UIText::l(QStringLiteral("まとめ"));
    // The index counts from 0 and is shown from 1: index 2 of 7 gives "3 / 7", or "3 / 7…" while
    // stops are still being written.
    QString text = QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count);
    if (stillWriting)
        text += QChar(0x2026);
    return text;
}

QString TourCardText::subtitle(const TourStop& stop, const Board& board)
{
    if (stop.kind == TourStop::Kind::narration)
        return UIText::l(QStringLiteral("ボード外の補足"));
    QStringList names;
    // Looks at the first two targets and no further: a stop with five targets still names two. A
    // target that is no longer on the board keeps its place in the list under a general word
    // instead of being dropped.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, stop.targets.size()); ++i) {
        const QUuid& id = stop.targets[i];
        names.append(board.node(id) ? TourText::shown(board.displayName(id), TourText::nameLimit)
                                    : UIText::l(QStringLiteral("要素")));
    }
    return names.join(QStringLiteral("・"));
}

QStringList TourCardText::actions(const TourStop& stop, const std::optional<Tour>& tour)
{
    // These titles are untranslated keys. The constructor compares them literally to pick the
    // handler, and action() translates them for display, so translating them here would break that
    // match.
    QStringList titles;
    // Keeping next steps needs points to keep, so a summary without any does not offer it. The
    // tour is tested before it is read because it may be absent.
    if (stop.kind == TourStop::Kind::summary && tour && tour->kind == Tour::Kind::explain && !stop.points.isEmpty())
        titles.append(QStringLiteral("ボードに残す"));
    titles.append(QStringLiteral("AI に頼む"));
    if (stop.kind == TourStop::Kind::place)
        titles.append(QStringLiteral("コメント"));
    return titles;
}

QString TourCardText::compactSentence(const QStringList& sentences, qsizetype shown)
{
    // `shown` is a count, not an index: with 3 revealed, the latest sentence is at index 2. A
    // count of 0, or one beyond the list, falls through to the first sentence.
    if (shown >= 1 && shown <= sentences.size())
        return sentences[shown - 1];
    return sentences.isEmpty() ? QString() : sentences.first();
}

QList<QTextLayout::FormatRange> TourCardText::marks(const TourStop& stop, qsizetype sentence, const QString& text,
                                                    std::optional<qsizetype> beatIndex, bool dark)
{
    QList<QTextLayout::FormatRange> out;
    // b runs over all the stop's beats, also those of other sentences, because beatIndex counts
    // the same way. Numbering just this sentence's beats would highlight the wrong phrase.
    for (qsizetype b = 0; b < stop.beats.size(); ++b) {
        const TourBeat& beat = stop.beats[b];
        if (beat.sentence != sentence)
            continue;
        // The search is in the text as displayed. If a phrase lies in the part that was cut off,
        // or does not occur, its beat gets no mark.
        const auto found = TourText::phraseRange(text, beat.phrase);
        if (!found)
            continue;
        QTextLayout::FormatRange range;
        // The pair holds a start and a length, not a start and an end.
        range.start = int(found->first);
        range.length = int(found->second);
        range.format.setFontUnderline(true);
        range.format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        range.format.setUnderlineColor(Theme::resolve(Theme::ai().withOpacity(0.55), dark));
        // An empty beatIndex equals no b, so with no beat running the phrases keep their underline
        // and none gets the background.
        if (beatIndex == b)
            range.format.setBackground(Theme::resolve(Theme::aiFill().withOpacity(0.22), dark));
        out.append(range);
    }
    return out;
}

QString TourCardText::spoken(const QString& position, const QString& subtitle, const QString& title,
                             const QStringList& sentences, const QStringList& points)
{
    QStringList parts;
    // Blank parts are left out, so the separator never doubles: "2 / 5", an empty subtitle and the
    // title "A" give "2 / 5、A". Sentences are joined by spaces first and count as one part, as do
    // points.
    for (const QString& part : {position, subtitle, title, sentences.join(u' '), points.join(u' ')}) {
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("、"));
}

QStringList TourCardText::chips(const QStringList& files, const QString& root)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& file : files) {
        // A path that is too long is skipped, not shortened, since a shortened path would no
        // longer name the file. Duplicates are found by exact spelling.
        if (file.size() > TourText::pathLimit || seen.contains(file))
            continue;
        if (!ProjectPaths::contained(file, root))
            continue;
        seen.insert(file);
        // The path is kept as the stop wrote it. The contained form is worked out again at the
        // click, and that form is what gets opened.
        out.append(file);
        // The limit counts accepted paths, so rejected ones use up none of the 12 places.
        if (out.size() == 12)
            break;
    }
    return out;
}

// ---- the full card

// The header's rectangle: the handle by which the person moves the card.
class TourCard::Header final : public QWidget {
public:
    // Reads the card's stop, so the card must have set m_stop before it makes its header; the
    // member initializers see to that. The open hand appears just on place stops, the ones that
    // can be dragged.
    explicit Header(TourCard& card) : QWidget(&card), m_card(card)
    {
        if (card.m_stop.kind == TourStop::Kind::place)
            setCursor(Qt::OpenHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // A global position, because the header moves along with the card and a local position
        // would shift while the pointer stays still.
        m_start = event->globalPosition();
        m_dragging = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        // Stops that are not place stops, moves without a recorded press, and a board that has
        // gone away all end here. player() dereferences the board, so this test has to come before
        // it.
        if (!m_start || m_card.m_stop.kind != TourStop::Kind::place || !m_card.m_board)
            return;
        const QPointF d = event->globalPosition() - *m_start;
        // A small slip of the hand stays a click: (2, 2) is about 2.8 px and is ignored, (3, 0)
        // starts the drag. Once started, the drag goes on even if the pointer returns to within 3
        // px.
        if (!m_dragging && std::hypot(d.x(), d.y()) < 3)
            return;
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
        // The offset is the total since the press, not the step since the last move, so skipped
        // move events cause no drift.
        m_card.player().setCardDrag({d.x(), d.y()});
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // A press and release without a drag docks nothing. The kind of stop needs no test here,
        // as m_dragging is set on place stops alone.
        if (m_dragging && m_start && m_card.m_board) {
            const QPointF d = event->globalPosition() - *m_start;
            setCursor(Qt::OpenHandCursor);
            // The new centre is the card's centre plus the whole offset: (400, 300) dragged by
            // (50, -20) docks at (450, 280). This relies on setCenter() having kept m_center
            // current.
            m_card.player().dockCard({m_card.m_center.x + d.x(), m_card.m_center.y + d.y()});
        }
        m_start.reset();
        m_dragging = false;
    }
    // Qt delivers the second press of a double click here in place of mousePressEvent, so m_start
    // stays empty and the release that follows docks nothing.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_card.m_stop.kind == TourStop::Kind::place && m_card.m_board)
            m_card.player().undockCard();
    }

private:
    TourCard& m_card;
    // Empty while no press is being followed, which is also how a move or release without a press
    // is recognised.
    std::optional<QPointF> m_start;
    bool m_dragging = false;
};

TourCard::TourCard(BoardModel& board, TourStop stop, bool away, Point center, TourCardActions actions, QString root,
                   QWidget* parent)
    : QWidget(parent), m_board(&board), m_stop(std::move(stop)), m_away(away), m_center(center),
      m_actions(std::move(actions)), m_root(std::move(root))
{
    setObjectName(QStringLiteral("tour.card"));
    // Mouse events that the card does not handle stop here instead of going on to the parent
    // widget.
    setAttribute(Qt::WA_NoMousePropagation);
    const bool place = m_stop.kind == TourStop::Kind::place;
    // Made before the buttons, so it lies beneath them in the stacking order. The header spans the
    // full inner width, and if it were made later it would cover the fold and away buttons and
    // take their clicks.
    m_header = new Header(*this);

    m_awayButton = new Button(this);
    m_awayButton->setObjectName(QStringLiteral("tour.card.showPlace"));
    m_awayButton->setSymbol(QStringLiteral("scope"));
    m_awayButton->setText(UIText::l(QStringLiteral("この場所を表示")));
    m_awayButton->setLabelFont(Theme::font(11.5, QFont::Medium));
    m_awayButton->setLabelColor(Theme::ai());
    m_awayButton->setHorizontalPadding(8);
    m_awayButton->setShapeHeight(22);
    m_awayButton->setLabelFill(Theme::aiFill().withOpacity(0.14), 11);
    m_awayButton->setButtonStyle(HoverButtonStyle::shared());
    m_awayButton->setFocusPolicy(Qt::TabFocus);
    connect(m_awayButton, &QAbstractButton::clicked, this, [this] {
        if (m_board)
            player().focusCurrent();
    });

    m_fold = new Button(this);
    m_fold->setObjectName(QStringLiteral("tour.card.fold"));
    m_fold->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
    m_fold->setLabelFont(Theme::font(10, QFont::DemiBold));
    m_fold->setLabelColor(Theme::text3());
    m_fold->setShapeSize({22, 22});
    m_fold->setButtonStyle(HoverButtonStyle::shared());
    m_fold->setFocusPolicy(Qt::TabFocus);
    HoverName::install(m_fold, QStringLiteral("札を小さくする"), HoverName::Edge::top);
    connect(m_fold, &QAbstractButton::clicked, this, [this] {
        if (m_board)
            player().setCardFolded(true);
    });

    // The title is a child widget that wraps, up to four lines. place() asks for its height, so
    // its text and font are set before any layout.
    m_title = new TourTextView(this);
    m_title->setText(TourText::shown(m_stop.title, TourText::titleLimit));
    m_title->setTextFont(Theme::font(place ? 20 : 23, QFont::DemiBold));
    m_title->setColor(Theme::text());
    m_title->setLineSpacing(4);
    m_title->setMaxLines(4);
    setAccessibleHidden(m_title);

    // One index serves all the sentence lists: row i, its text, its fade and sentence i of the
    // stop belong together. Rows are appended in order and none is left out in between, which
    // keeps this true.
    const QStringList sentences = m_stop.sentences();
    for (qsizetype i = 0; i < std::min(sentences.size(), rowLimit); ++i) {
        auto* row = new TourTextView(this);
        // The cut text is stored because marks() must search the same string that the row shows;
        // ranges from the full sentence might not fit it.
        m_sentenceTexts.append(TourText::shown(sentences[i], TourText::sentenceLimit));
        row->setText(m_sentenceTexts.last());
        row->setTextFont(Theme::font(15));
        row->setColor(Theme::text());
        row->setLineSpacing(6);
        row->setMaxLines(8);
        // eventFilter() reads this property to learn which sentence the pointer is over. Widgets
        // without it are ignored there.
        row->setProperty("sentence", QVariant::fromValue(qlonglong(i)));
        setAccessibleHidden(row);
        row->installEventFilter(this);
        m_sentences.append(row);
        // The callback finds the fade by index when it runs, as the transition does not exist yet
        // while its own callback is being built.
        m_sentenceFade.push_back(std::make_unique<Transition>(0.14, [row, this, i] {
            row->setOpacity(m_sentenceFade[size_t(i)]->value());
        }));
    }
    for (qsizetype j = 0; j < std::min(m_stop.points.size(), rowLimit); ++j) {
        auto* row = new TourTextView(this);
        row->setText(TourText::shown(m_stop.points[j], TourText::pointLimit));
        row->setTextFont(Theme::font(13.5));
        row->setColor(Theme::text2());
        row->setLineSpacing(3);
        row->setMaxLines(4);
        setAccessibleHidden(row);
        m_points.append(row);
        // The card itself paints the dots beside the points, using the opacity of the row, so a
        // point's fade must also repaint the card. Sentence rows have no such dots.
        m_pointFade.push_back(std::make_unique<Transition>(0.14, [row, this, j] {
            row->setOpacity(m_pointFade[size_t(j)]->value());
            update();
        }));
    }
    // The same list makes the buttons and answers chipPaths(), so the two agree in order and
    // number.
    m_chipPaths = TourCardText::chips(m_stop.files, m_root);
    for (const QString& path : m_chipPaths) {
        auto* chip = new Button(this);
        chip->setObjectName(QStringLiteral("tour.card.file"));
        chip->setSymbol(QStringLiteral("doc.text"));
        chip->setText(TourText::shown(QFileInfo(path).fileName(), TourText::nameLimit));
        chip->setLabelFont(Theme::font(11.5));
        chip->setLabelColor(Theme::text2());
        chip->setHorizontalPadding(8);
        chip->setShapeHeight(24);
        chip->setLabelFill(Theme::ink().withOpacity(0.06), 12);
        chip->setButtonStyle(HoverButtonStyle::shared());
        chip->setFocusPolicy(Qt::TabFocus);
        // The label shows just the file name, so two files of the same name in different folders
        // are told apart by this hint.
        HoverName::install(chip, TourText::shown(path, TourText::pathLimit), HoverName::Edge::top);
        connect(chip, &QAbstractButton::clicked, this, [this, path] {
            // Checked again at the click: a link may have appeared since the card was made.
            if (const std::optional<QString> inside = ProjectPaths::contained(path, m_root); inside && m_actions.openFile)
                m_actions.openFile(*inside);
        });
        m_chips.append(chip);
    }

    // The buttons are children of this row, which lets one opacity fade them all together.
    m_actionRow = new QWidget(this);
    m_actionRow->setObjectName(QStringLiteral("tour.card.actions"));
    m_actionTitles = TourCardText::actions(m_stop, player().tour());
    for (const QString& title : m_actionTitles) {
        if (title == QStringLiteral("ボードに残す")) {
            action(title, QStringLiteral("square.and.arrow.down.on.square"), true,
                   QStringLiteral("次にやることを付箋にして、このボードに置く"), QStringLiteral("tour.card.keep"), [this] {
                       // The subject is read at the click, from the tour then playing, and is
                       // empty if there is none. The stop is the card's own copy.
                       if (m_actions.keepNextSteps && m_board)
                           m_actions.keepNextSteps(m_stop, player().tour() ? player().tour()->subject : QString());
                   });
        } else if (title == QStringLiteral("AI に頼む")) {
            action(title, QStringLiteral("sparkles"), false, QStringLiteral("この内容を添えて、右のパネルで依頼を書く"),
                   QStringLiteral("tour.card.ask"), [this] {
                       if (m_actions.askAI)
                           m_actions.askAI(m_stop);
                   });
        } else {
            // This branch takes any title other than the two above. A new title in
            // TourCardText::actions() needs a branch of its own, or it would become a comment
            // button.
            action(title, QStringLiteral("text.bubble"), false, QStringLiteral("ここにコメントを書く"),
                   QStringLiteral("tour.card.comment"), [this] {
                       if (m_actions.comment)
                           m_actions.comment(m_stop);
                   });
        }
    }
    m_actionFade = std::make_unique<Transition>(0.5, [this] { applyWidgetOpacity(m_actionRow, m_actionFade->value()); });

    // The signals in the list must share one signature, since the loop deduces a single type for
    // them. Reveal changes are connected separately because they animate, while refresh() applies
    // its changes at once.
    TourPlayer& p = player();
    for (auto signal : {&TourPlayer::indexChanged, &TourPlayer::stillWritingChanged, &TourPlayer::beatIndexChanged,
                        &TourPlayer::tourChanged})
        connect(&p, signal, this, [this] { refresh(); });
    connect(&p, &TourPlayer::shownSentencesChanged, this, [this] { revealChanged(); });
    connect(&board, &BoardModel::boardChanged, this, [this] { update(); });

    // The first draw shows the reveal as it stands, without animating to it.
    const qsizetype shown = p.shownSentences();
    // Also the starting state against which revealChanged() compares. A stop without sentences
    // counts as fully shown from the start, since 0 >= 0.
    m_allShown = shown >= sentences.size();
    for (size_t i = 0; i < m_sentenceFade.size(); ++i) {
        // With three sentences and one revealed, the rows start at 0.92, 0.14 and 0.14, the points
        // at 0.14 and the action row at 0.5.
        m_sentenceFade[i]->jumpTo(TourCardText::sentenceOpacity(qsizetype(i), shown));
        m_sentences[qsizetype(i)]->setOpacity(m_sentenceFade[i]->value());
    }
    for (size_t j = 0; j < m_pointFade.size(); ++j) {
        m_pointFade[j]->jumpTo(TourCardText::pointOpacity(m_allShown));
        m_points[qsizetype(j)]->setOpacity(m_pointFade[j]->value());
    }
    m_actionFade->jumpTo(TourCardText::actionOpacity(m_allShown));
    applyWidgetOpacity(m_actionRow, m_actionFade->value());
    // This may run place(), which touches the header, the buttons, the rows and the action row, so
    // it has to come after all of them are made.
    setAway(away);
    refresh();
}

// Defined here, not in the header, because the unique_ptr members need the complete Transition and
// Timer types to delete them and the header only declares those.
TourCard::~TourCard() = default;

// Dereferences the board without a test. Code that can run after the board is gone checks m_board
// first.
TourPlayer& TourCard::player() const { return m_board->tour(); }

double TourCard::widthFor(const TourStop& stop)
{
    return stop.kind == TourStop::Kind::place ? placeWidth : wideWidth;
}

Button* TourCard::action(const QString& title, const QString& symbol, bool primary, const QString& hint,
                         const QString& objectName, std::function<void()> run)
{
    // Parented to the action row, so its position in place() counts from the row's left edge and
    // not from the card's.
    auto* b = new Button(m_actionRow);
    b->setObjectName(objectName);
    // Named before its text: a reader hears a new button's name once.
    HoverName::install(b, hint, HoverName::Edge::top);
    b->setSymbol(symbol);
    setButtonText(b, UIText::l(title));
    b->setLabelFont(Theme::font(12, QFont::Medium));
    b->setHorizontalPadding(11);
    b->setShapeHeight(28);
    b->setFocusPolicy(Qt::TabFocus);
    // The primary look is the filled one with the press effect; the others share the quiet hover
    // style.
    if (primary) {
        b->setLabelColor(Theme::onAI());
        b->setLabelFill(Theme::aiFill(), 14);
        b->setButtonStyle(std::make_shared<PressSinkStyle>());
    } else {
        b->setLabelColor(Theme::text2());
        b->setLabelFill(Theme::ink().withOpacity(0.06), 14);
        b->setButtonStyle(HoverButtonStyle::shared());
    }
    // Queued: the actions leave the tour, which removes the card with the button being clicked.
    connect(b, &QAbstractButton::clicked, this, std::move(run), Qt::QueuedConnection);
    // The order of this list is the order in which place() sets the buttons from left to right.
    m_actionButtons.append(b);
    return b;
}

void TourCard::setAway(bool away)
{
    m_away = away;
    // The button's visibility changes before the layout runs. paintEvent() follows m_away too,
    // giving the subtitle less room while the button is shown.
    m_awayButton->setVisible(away);
    if (width() > 0)
        place(width(), true);
}

QString TourCard::positionText() const
{
    if (!m_board)
        return {};
    // Index and count come from the player at the time of the call, so the text follows the tour
    // and is not fixed when the card is made.
    const TourPlayer& p = m_board->tour();
    return TourCardText::position(m_stop, p.index(), p.count(), p.stillWriting());
}

QString TourCard::spokenText() const
{
    // Takes the points from their rows, so a reader hears the same cut texts as are displayed, and
    // no more than rowLimit of them. Rows hidden for lack of height are still spoken.
    QStringList points;
    for (const TourTextView* row : m_points)
        points.append(row->text());
    return TourCardText::spoken(positionText(), subtitleText(), m_title->text(), m_sentenceTexts, points);
}

QString TourCard::subtitleText() const
{
    return m_board ? TourCardText::subtitle(m_stop, m_board->board()) : QString();
}

QStringList TourCard::actionTitles() const { return m_actionTitles; }

QStringList TourCard::chipPaths() const { return m_chipPaths; }

QWidget* TourCard::header() const { return m_header; }

// The value the fade is heading for, not the one on screen: halfway through a fade from 0.5 to 1
// this already gives 1.
double TourCard::actionRowOpacity() const { return m_actionFade->target(); }

void TourCard::setHeightLimit(int limit)
{
    // At the floor of 120 a card without chips has a budget of 120 - 70 = 50 for its rows, less
    // than the 58 used up above the title, so no sentence row is shown.
    m_heightLimit = std::max(limit, 120);
    if (width() > 0)
        place(width(), true);
}

// Measuring and laying out share one routine, so the height reported here comes from the same sums
// that later position the widgets. With apply false no child is moved, shown or hidden.
int TourCard::naturalHeight(int width) const { return const_cast<TourCard*>(this)->place(width, false); }

void TourCard::refresh()
{
    if (!m_board)
        return;
    // The marks carry resolved colours, so light or dark has to be known before they are built.
    const bool dark = Appearance::isDark(this);
    const std::optional<qsizetype> beat = player().beatIndex();
    for (qsizetype i = 0; i < m_sentences.size(); ++i)
        m_sentences[i]->setFormats(TourCardText::marks(m_stop, i, m_sentenceTexts[i], beat, dark));
    // One element for readers: the texts are heard through the card's name, the buttons stay.
    const QString spoken = spokenText();
    // Set only on a real change, so that repeated refreshes do not announce the same name to a
    // reader again.
    if (spoken != accessibleName())
        setAccessibleName(spoken);
    update();
}

void TourCard::revealChanged()
{
    if (!m_board)
        return;
    const qsizetype shown = player().shownSentences();
    // Runs on each reveal and in both directions: when the count drops, the rows beyond it fade
    // back to 0.14.
    for (size_t i = 0; i < m_sentenceFade.size(); ++i)
        m_sentenceFade[i]->animateTo(TourCardText::sentenceOpacity(qsizetype(i), shown), Curve::easeOut(0.35));
    // Compares with all the stop's sentences, not with the rows. With 45 sentences there are 40
    // rows, yet the points wait until the 45th is revealed.
    const bool all = shown >= m_stop.sentences().size();
    // Points and actions change only when the reveal becomes complete or stops being so. Without
    // this return each new sentence would start their fades again.
    if (all == m_allShown)
        return;
    m_allShown = all;
    m_actionFade->animateTo(TourCardText::actionOpacity(all), Curve::easeOut(0.3));
    // Destroys timers still waiting from the last change, so a late one cannot bring a point in
    // after the reveal has been taken back.
    m_pointTimers.clear();
    for (size_t j = 0; j < m_pointFade.size(); ++j) {
        const double target = TourCardText::pointOpacity(all);
        // The timer's callback keeps this plain pointer. m_pointTimers is declared after
        // m_pointFade and so is destroyed first, which means no timer outlives the fade it points
        // to.
        Transition* fade = m_pointFade[j].get();
        // Point 0 starts at once, point 1 after 80 ms and point 3 after 240 ms. The same stagger
        // applies when the points fade back.
        const int delayMs = int(std::lround(TourCardText::pointDelay(qsizetype(j)) * 1000));
        if (delayMs == 0) {
            fade->animateTo(target, Curve::easeOut(0.3));
            continue;
        }
        auto timer = Clock::shared().makeTimer(delayMs, Clock::TimerKind::singleShot,
                                               [fade, target] { fade->animateTo(target, Curve::easeOut(0.3)); });
        timer->start();
        m_pointTimers.push_back(std::move(timer));
    }
}

// Walks down the card with y as the running top edge and returns the total height. With apply
// false it takes the same steps without touching the children, so any change to a distance must
// stay outside the `if (apply)` parts.
int TourCard::place(int width, bool apply)
{
    // A place card of 440 leaves 440 - 52 = 388 for the content, a wide one of 540 leaves 488. The
    // floor of 40 keeps widths positive on a very narrow card.
    const int inner = std::max(width - 2 * cardPadX, 40);
    const int x = cardPadX;
    int y = cardPadTop;
    if (apply) {
        m_header->setGeometry(x, y, inner, cardHeaderHeight);
        // Fills the header from the right: at width 440 the fold button takes 392 to 414 and the
        // away button ends at 384. paintEvent() repeats these distances to know where the subtitle
        // must stop.
        int right = x + inner;
        const QSize fold(22, 22);
        m_fold->setGeometry(right - fold.width(), y, fold.width(), fold.height());
        right -= fold.width() + 8;
        const QSize awaySize = m_awayButton->sizeHint();
        m_awayButton->setGeometry(right - awaySize.width(), y + (cardHeaderHeight - awaySize.height()) / 2,
                                  awaySize.width(), awaySize.height());
    }
    y += cardHeaderHeight + 14;
    const int titleHeight = m_title->heightForWidth(inner);
    if (apply)
        m_title->setGeometry(x, y, inner, titleHeight);
    y += titleHeight;

    // What must stay: the chips, the actions and the bottom padding.
    int tail = 0;
    // The tail is 18 + 28 + 24 = 70 without chips and 110 with them. It is set aside first, so
    // long texts lose rows before the chips or the actions lose their place.
    if (!m_chips.isEmpty())
        tail += 16 + 24;
    tail += 18 + 28 + cardPadBottom;
    // The lowest y a row may reach: a limit of 400 with chips leaves 400 - 110 = 290.
    const int budget = m_heightLimit - tail;

    bool full = false;
    if (!m_sentences.isEmpty())
        y += 14;
    for (qsizetype i = 0; i < m_sentences.size(); ++i) {
        const int h = m_sentences[i]->heightForWidth(inner);
        // Once a row does not fit, all later rows are hidden, even shorter ones that would fit.
        // The visible text therefore breaks off at one point and has no gaps.
        const bool fits = !full && y + h <= budget;
        full = full || !fits;
        if (apply) {
            m_sentences[i]->setVisible(fits);
            if (fits)
                m_sentences[i]->setGeometry(x, y, inner, h);
        }
        // The 9 px go between rows; the last sentence adds none, as the next section brings its
        // own distance.
        if (fits)
            y += h + (i + 1 < m_sentences.size() ? 9 : 0);
    }
    // -1 means no rule, and paintEvent() then draws neither the line nor the dots. The value is
    // written on measuring and laying-out calls alike.
    m_ruleY = -1;
    // The points start only if all sentences fitted and 18 + 1 + 14 = 33 px are free for the rule
    // and its margins.
    if (!m_points.isEmpty() && !full && y + 18 + 1 + 14 <= budget) {
        y += 18;
        m_ruleY = y;
        y += 1 + 14;
        for (qsizetype j = 0; j < m_points.size(); ++j) {
            // The 15 px on the left are kept for the dot that paintEvent() draws. Height and
            // geometry must use the same reduced width, or the text would wrap differently from
            // what was measured.
            const int h = m_points[j]->heightForWidth(inner - 15);
            const bool fits = !full && y + h <= budget;
            full = full || !fits;
            if (apply) {
                m_points[j]->setVisible(fits);
                if (fits)
                    m_points[j]->setGeometry(x + 15, y, inner - 15, h);
            }
            if (fits)
                y += h + (j + 1 < m_points.size() ? 8 : 0);
        }
    } else if (apply) {
        // Rows may still be visible from an earlier, taller layout, so they are hidden explicitly
        // when the section is left out.
        for (TourTextView* row : m_points)
            row->setVisible(false);
    }
    if (!m_chips.isEmpty()) {
        y += 16;
        const int n = int(m_chips.size());
        // An equal share after the gaps: three chips in 388 px get at most (388 - 12) / 3 = 125
        // each, twelve get 26. A chip that needs less keeps its own width, and what it leaves over
        // is not passed on.
        const int share = std::max(24, (inner - 6 * (n - 1)) / n);
        int cx = x;
        for (Button* chip : m_chips) {
            const int w = std::min(chip->sizeHint().width(), share);
            if (apply)
                chip->setGeometry(cx, y, w, 24);
            cx += w + 6;
        }
        y += 24;
    }
    // From here the steps repeat the sums in `tail`; a change to one has to be made in the other
    // as well.
    y += 18;
    if (apply) {
        m_actionRow->setGeometry(x, y, inner, 28);
        int ax = 0;
        for (Button* b : m_actionButtons) {
            // A button that runs out of room is narrowed to what is left, down to 0, instead of
            // reaching past the row.
            const int w = std::min(b->sizeHint().width(), std::max(0, inner - ax));
            b->setGeometry(ax, 0, w, 28);
            ax += w + 6;
        }
    }
    y += 28 + cardPadBottom;
    return y;
}

// place() sets the geometry of children only, so it does not trigger another resize of the card.
void TourCard::resizeEvent(QResizeEvent*) { place(width(), true); }

bool TourCard::eventFilter(QObject* watched, QEvent* event)
{
    // Empty for events that are neither the start nor the end of a hover, so other events pass
    // through untouched.
    const std::optional<bool> hovering = hoverChange(*event);
    if (hovering && m_board) {
        const QVariant index = watched->property("sentence");
        if (index.isValid()) {
            const qsizetype i = qsizetype(index.toLongLong());
            // A sentence without beats has nothing to point at, so hovering it leaves the player
            // as it is.
            if (!m_stop.beatsOf(i).isEmpty()) {
                TourPlayer& p = player();
                // On leaving, the hover is cleared only if it is still this row's. If the pointer
                // has entered row 2 before row 1 reports its leave, row 2 stays set.
                if (*hovering)
                    p.setHoverSentence(i);
                else if (p.hoverSentence() == i)
                    p.setHoverSentence(std::nullopt);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TourCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    // Moved in by half a pixel so that the 1 px outline lies on whole pixels and is not cut at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::resolve(Theme::cardLine(), dark), 1));
    painter.setBrush(Theme::resolve(Theme::card(), dark));
    painter.drawRoundedRect(box, 20, 20);

    // Header: the badge, the position and the targets' names.
    const QRectF header(cardPadX, cardPadTop, width() - 2 * cardPadX, cardHeaderHeight);
    tourCardBadge(painter, QRectF(header.x(), header.center().y() - 9, 18, 18), 8.5, dark);
    double x = header.x() + 18 + 8;
    const QFont positionFont = tourCardMonoDigits(11, QFont::DemiBold);
    const QString position = positionText();
    painter.setFont(positionFont);
    painter.setPen(Theme::resolve(Theme::text2(), dark));
    // The measured width places the subtitle after the position, which grows with the number and
    // the writing mark. The extra pixel below keeps rounding from clipping the last glyph.
    const double pw = QFontMetricsF(positionFont).horizontalAdvance(position);
    painter.drawText(QRectF(x, header.y(), pw + 1, header.height()), Qt::AlignVCenter | Qt::AlignLeft, position);
    x += pw + 8;
    // Leaves out the fold button and its gap, and the away button while it is shown, matching
    // place(). If nothing is left, the widths below stop at 0.
    double right = header.right() - 22 - 8;
    if (m_away)
        right -= m_awayButton->width() + 8;
    const QFont subtitleFont = Theme::font(11);
    painter.setFont(subtitleFont);
    painter.setPen(Theme::resolve(Theme::text3(), dark));
    const QString subtitle = QFontMetricsF(subtitleFont).elidedText(subtitleText(), Qt::ElideRight, std::max(0.0, right - x));
    painter.drawText(QRectF(x, header.y(), std::max(0.0, right - x), header.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     subtitle);

    if (m_ruleY >= 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::line(), dark));
        // The rule runs across the whole card, ignoring the side padding that the texts keep.
        painter.drawRect(QRectF(0, m_ruleY, width(), 1));
        QColor dot = Theme::resolve(Theme::ai(), dark);
        for (TourTextView* row : m_points) {
            // A row that place() hid for lack of height gets no dot either.
            if (!row->isVisible())
                continue;
            QColor c = dot;
            // The dot fades with its text: at a row opacity of 0.14 it is drawn with 14 % of its
            // colour's own alpha.
            c.setAlphaF(float(c.alphaF() * row->opacity()));
            painter.setBrush(c);
            // Uses the point rows' font size of 13.5 to find the first line's baseline; a new size
            // in the constructor must be repeated here. The dot is 5 px high and ends 2 px above
            // that baseline.
            const double baseline = row->y() + QFontMetricsF(Theme::font(13.5)).ascent();
            painter.drawEllipse(QRectF(cardPadX, baseline - 5 - 2, 5, 5));
        }
    }
}

// ---- the compact card

TourCompactCard::TourCompactCard(BoardModel& board, TourStop stop, QWidget* parent)
    : QAbstractButton(parent), m_board(&board), m_stop(std::move(stop))
{
    setObjectName(QStringLiteral("tour.compactCard"));
    setFocusPolicy(Qt::TabFocus);
    clicksOnReturn(this);
    setAttribute(Qt::WA_NoMousePropagation);
    HoverName::install(this, QStringLiteral("札を開く"), HoverName::Edge::top);
    m_line = new TourTextView(this);
    m_line->setTextFont(Theme::font(12));
    m_line->setColor(Theme::text2());
    m_line->setLineSpacing(3);
    m_line->setMaxLines(2);
    // The text lies over the button, so without this it would take the presses meant to unfold the
    // card.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->setText(sentenceText());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_board)
            m_board->tour().setCardFolded(false);
    });
    TourPlayer& p = board.tour();
    // Beat changes are not followed, as this card draws no marks.
    for (auto signal : {&TourPlayer::indexChanged, &TourPlayer::shownSentencesChanged, &TourPlayer::tourChanged})
        connect(&p, signal, this, [this] {
            m_line->setText(sentenceText());
            describe();
            update();
        });
    setAccessibleHidden(m_line);
    describe();
    // naturalHeight() measures m_line, so its font, spacing and text must be set before this.
    resize(int(cardWidth), naturalHeight());
}

QString TourCompactCard::positionText() const
{
    if (!m_board)
        return {};
    const TourPlayer& p = m_board->tour();
    // Numbers a summary stop like any other and adds no writing mark, unlike the full card.
    return QString::number(p.index() + 1) + QStringLiteral(" / ") + QString::number(p.count());
}

void TourCompactCard::describe()
{
    // Its name is what a press does; what it shows is its description.
    const QString shown = TourCardText::spoken(positionText(), {}, TourText::shown(m_stop.title, TourText::titleLimit),
                                               {sentenceText()}, {});
    // As with the full card's name, an unchanged description is not set again.
    if (shown != accessibleDescription())
        setAccessibleDescription(shown);
}

QString TourCompactCard::sentenceText() const
{
    if (!m_board)
        return {};
    // Chosen among the full sentences and cut afterwards, so the limit applies to the one sentence
    // shown.
    return TourText::shown(TourCardText::compactSentence(m_stop.sentences(), m_board->tour().shownSentences()),
                           TourText::sentenceLimit);
}

int TourCompactCard::naturalHeight() const
{
    // The 14 px side margins at the fixed card width: 340 - 28 = 312. The paint code uses the same
    // margins.
    const int inner = int(cardWidth) - 28;
    const int line = m_line->text().isEmpty() ? 0 : m_line->heightForWidth(inner);
    // Margins, the 16 px first line and the gap come to 44; a 30 px text makes the card 74 high.
    // Without a sentence the 6 px gap stays.
    return 11 + 16 + 6 + line + 11;
}

QSize TourCompactCard::sizeHint() const { return {int(cardWidth), naturalHeight()}; }

void TourCompactCard::paintEvent(QPaintEvent*)
{
    // The text starts at 33, below the first line, and gets the height less 44, the same sums as
    // in naturalHeight().
    m_line->setGeometry(14, 11 + 16 + 6, width() - 28, std::max(0, height() - 11 - 16 - 6 - 11));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    painter.setPen(QPen(Theme::resolve(Theme::cardLine(), dark), 1));
    painter.setBrush(Theme::resolve(Theme::card(), dark));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const QRectF first(14, 11, width() - 28, 16);
    tourCardBadge(painter, QRectF(first.x(), first.y(), 16, 16), 7.5, dark);
    double x = first.x() + 16 + 7;
    const QFont positionFont = tourCardMonoDigits(10.5, QFont::DemiBold);
    const QString position = positionText();
    const double pw = QFontMetricsF(positionFont).horizontalAdvance(position);
    painter.setFont(positionFont);
    painter.setPen(Theme::resolve(Theme::text2(), dark));
    painter.drawText(QRectF(x, first.y(), pw + 1, 16), Qt::AlignVCenter | Qt::AlignLeft, position);
    x += pw + 7;
    const double symbolWidth = 12;
    // Keeps 16 px free for the unfold symbol and its gap: at width 340 the first line ends at 326
    // and the title at 310 at the latest.
    const double right = first.right() - symbolWidth - 4;
    const QFont titleFont = Theme::font(12.5, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(Theme::resolve(Theme::text(), dark));
    // Cut twice: first to the title limit in characters, then to the pixels left between the
    // position and the symbol.
    const QString title = QFontMetricsF(titleFont).elidedText(TourText::shown(m_stop.title, TourText::titleLimit),
                                                              Qt::ElideRight, std::max(0.0, right - x));
    painter.drawText(QRectF(x, first.y(), std::max(0.0, right - x), 16), Qt::AlignVCenter | Qt::AlignLeft, title);
    SymbolIcon::paint(painter, QRectF(first.right() - symbolWidth, first.y(), symbolWidth, 16),
                      QStringLiteral("arrow.up.left.and.arrow.down.right"), Theme::resolve(Theme::text3(), dark), 9.5,
                      QFont::DemiBold);
}

} // namespace wexly
