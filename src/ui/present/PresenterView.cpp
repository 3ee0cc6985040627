// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/present/PresenterView.h"

#include "domain/board/Board.h"
#include "domain/content/FrameLabel.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/project/Presentation.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"
#include "ui/design/Button.h"
#include "ui/design/AccessibleHidden.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/present/ShowFade.h"
#include "ui/slides/SlideThumb.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Builds a window of hand-placed bands (top bar, middle, bottom bar) and keeps it in step with a
// running show. Signals from the presentation, the board and the screen list lead to refresh(),
// which re-reads the state, fills the labels, thumbnails and notes, and ends in tick() and
// place(). place() alone decides the geometry of the bands and the middle's contents, and also
// runs on resizes, handle drags and the width animation. The list rows are separate: rebuildList()
// makes them anew when the slides change, while markList() and scrollListTo() follow the index.
// Layout mode, notes size and column width live in the shared preferences under these keys and are
// read afresh at each use.
const QString notesOnlyKey = QStringLiteral("presenter.notesOnly");
const QString notesSizeKey = QStringLiteral("presenter.notesSize");
const QString sideWidthKey = QStringLiteral("presenter.sideWidth");

// The colour is resolved against the parent once and written into the style sheet as fixed text,
// so a later change of colour needs a new sheet, as ListRow::setCurrent does.
QLabel* plainLabel(const QString& name, const QFont& font, const ThemeColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // With QLabel's default automatic format, a slide title that looks like markup would be
    // rendered as rich text instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // HexArgb writes #AARRGGBB, which keeps a translucent colour's alpha; the plain name() would
    // drop it.
    label->setStyleSheet(QStringLiteral("color: %1").arg(Theme::resolve(colour, parent).name(QColor::HexArgb)));
    return label;
}

QFont digits(double size, QFont::Weight weight)
{
    QFont font = Theme::font(size, weight);
    return font;
}

// An empty symbol, title or help is skipped rather than set. Title and help are source strings:
// the visible text and the accessible name go through UIText::l here, while HoverName receives the
// help as it is.
Button* presenterButton(const QString& name, const QString& symbol, const QString& title, const QString& help,
                  QWidget* parent)
{
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setButtonStyle(HoverButtonStyle::shared());
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    if (!title.isEmpty())
        button->setText(UIText::l(title));
    button->setLabelFont(Theme::font(13));
    button->setLabelColor(Theme::text());
    button->setHorizontalPadding(10);
    button->setShapeHeight(30);
    // Tab reaches the button but a click does not move the focus to it, so clicking through slides
    // leaves the keyboard where it was.
    button->setFocusPolicy(Qt::TabFocus);
    if (!help.isEmpty()) {
        HoverName::install(button, help);
        button->setAccessibleName(UIText::l(help));
    }
    return button;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(QString(), Theme::font(11, QFont::DemiBold), Theme::text3(), parent);
    label->setText(UIText::l(text));
    return label;
}

// One row of the slide list: its number and its thumbnail, ringed while current.
class ListRow final : public QWidget {
public:
    // The index is fixed for the row's life and counts from 0, while the number shown counts from
    // 1. It stays valid because a change of slides replaces all rows instead of renumbering them.
    ListRow(Presentation& presentation, BoardModel& board, int index, QWidget* parent)
        : QWidget(parent), presentation(presentation), index(index)
    {
        setObjectName(QStringLiteral("presenter.row.%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        number = plainLabel(QString(), digits(10.5, QFont::DemiBold), Theme::text3(), this);
        number->setText(QString::number(index + 1));
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        number->setFixedWidth(16);
        thumb = new SlideThumb(presentation, board, this);
        thumb->setSlide(presentation.slides().value(index), index + 1, true);
        // With place() this leaves a thumbnail 86 high, 3 above and 3 below, which is the room the
        // ring needs.
        setFixedHeight(92);
        // One button to a reader, named by its slide, selected while current.
        setAccessibleName(thumb->accessibleName());
        setAccessibleHidden(thumb);
        setAccessibleHidden(number);
        AccessibleTraits::setRole(this, QAccessible::Button);
        // Reads the flag at the time of asking, so there is no second copy to keep in step with
        // setCurrent().
        AccessibleTraits::setSelected(this, [this] { return current; });
        // The explicit this-> picks the members; the bare names would mean the constructor's
        // parameters, which the lambda does not capture.
        AccessibleTraits::setPress(this, [this] { this->presentation.go(this->index); });
    }
    // The thumbnail keeps 3 pixels free at the top, right and bottom. The ring lies 2 outside it
    // with a pen 2 wide, so its outer edge is 2 + 1 = 3 away and just fits without being clipped.
    void place()
    {
        number->setGeometry(0, 3, 16, 16);
        thumb->setGeometry(25, 3, width() - 28, height() - 6);
    }
    // Setting the same value again does nothing, so markList() can call this on all rows without
    // repeated announcements or repaints. The flag changes before the notification, so whoever
    // asks in response gets the new state.
    void setCurrent(bool value)
    {
        if (current == value)
            return;
        current = value;
        AccessibleTraits::notifySelection(this);
        number->setStyleSheet(QStringLiteral("color: %1").arg(
            Theme::resolve(value ? Theme::text() : Theme::text3(), this).name(QColor::HexArgb)));
        update();
    }

    Presentation& presentation;
    int index;
    bool current = false;
    QLabel* number = nullptr;
    SlideThumb* thumb = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // Moves the show on the press, not the release. The row itself does not change here; its ring
    // follows when the presentation reports the new index.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            presentation.go(index);
    }
    void paintEvent(QPaintEvent*) override
    {
        if (!current)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::resolve(Theme::selection(), this), 2));
        painter.drawRoundedRect(QRectF(thumb->geometry()).adjusted(-2, -2, 2, 2), 5, 5);
    }
};

} // namespace

// The callbacks of the three transitions use widgets that the body creates further down, so none
// of the transitions may be run before those exist.
PresenterView::PresenterView(Presentation& presentation, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_presentation(presentation), m_model(model), m_hover(0, [this] { m_handle->update(); }),
      m_sideShift(0, [this] { place(); }), m_listScroll(0, [this] {
          // The transition works in fractions and the scroll bar in whole pixels. Rounding to the
          // nearest avoids the bias that cutting off the fraction would give.
          m_list->verticalScrollBar()->setValue(int(std::lround(m_listScroll.value())));
      })
{
    setObjectName(QStringLiteral("presenterView"));
    setMinimumSize(360, 360);
    // The window's first focus: its keys are the show's (a click on its ground takes them back).
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(UIText::l(QStringLiteral("発表者の画面")));
    setAutoFillBackground(false);

    m_top = new QWidget(this);
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(84, 0, 14, 0);
    top->setSpacing(12);
    m_counter = plainLabel(QStringLiteral("presenter.counter"), digits(13, QFont::DemiBold), Theme::text2(), m_top);
    m_counter->setContentsMargins(8, 0, 8, 0);
    m_counter->setFixedHeight(24);
    top->addWidget(m_counter);
    m_title = plainLabel(QStringLiteral("presenter.title"), Theme::font(14, QFont::DemiBold), Theme::text(), m_top);
    // Ignoring the size hint keeps a long title from forcing the bar wider; with its stretch of 1
    // the label takes whatever the other items leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_title, 1);
    top->addSpacing(8);
    m_elapsed = plainLabel(QStringLiteral("presenter.elapsed"), digits(17, QFont::DemiBold), Theme::text(), m_top);
    m_elapsed->setAccessibleName(UIText::l(QStringLiteral("経過時間")));
    top->addWidget(m_elapsed);
    m_clock = plainLabel(QStringLiteral("presenter.clock"), digits(12, QFont::Normal), Theme::text3(), m_top);
    top->addWidget(m_clock);
    m_split = presenterButton(QStringLiteral("presenter.layout.split"), QStringLiteral("rectangle.split.2x1"), QString(),
                        QStringLiteral("スライドとカンペ"), m_top);
    m_notesFirst = presenterButton(QStringLiteral("presenter.layout.notes"), QStringLiteral("text.alignleft"), QString(),
                             QStringLiteral("カンペだけ"), m_top);
    top->addWidget(m_split);
    top->addWidget(m_notesFirst);
    connect(m_split, &QAbstractButton::clicked, this, [this] { setNotesOnly(false); });
    connect(m_notesFirst, &QAbstractButton::clicked, this, [this] { setNotesOnly(true); });
    m_end = presenterButton(QStringLiteral("presenter.end"), QString(), QStringLiteral("終える"),
                      QStringLiteral("発表を終える（Esc）"), m_top);
    m_end->setLabelColor(Theme::systemRed());
    connect(m_end, &QAbstractButton::clicked, this, [this] { m_presentation.end(); });
    top->addWidget(m_end);

    m_middle = new QWidget(this);
    m_list = new QScrollArea(m_middle);
    m_list->setObjectName(QStringLiteral("presenter.list"));
    m_list->setAccessibleName(UIText::l(QStringLiteral("スライドの一覧")));
    m_list->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the viewport's width, so the rows narrow when a vertical scroll bar
    // takes room instead of running under it.
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    m_listBody = new QWidget;
    new QVBoxLayout(m_listBody);
    m_listBody->layout()->setContentsMargins(12, 14, 12, 14);
    m_listBody->layout()->setSpacing(10);
    m_list->setWidget(m_listBody);

    m_nowCaption = caption(QStringLiteral("今"), m_middle);
    m_nextCaption = caption(QStringLiteral("次"), m_middle);
    // The thumbnails need a board to be built on. If there is none now, both pointers stay null
    // for the life of the view, which is why refresh() and place() test them before use.
    if (BoardModel* shown = board()) {
        m_current = new SlideThumb(presentation, *shown, m_middle);
        m_current->setObjectName(QStringLiteral("presenter.current"));
        m_next = new SlideThumb(presentation, *shown, m_middle);
        m_next->setObjectName(QStringLiteral("presenter.nextSlide"));
    }
    m_last = plainLabel(QStringLiteral("presenter.last"), Theme::font(11.5), Theme::text3(), m_middle);
    m_last->setText(UIText::l(QStringLiteral("最後のスライド")));
    m_last->setAlignment(Qt::AlignCenter);
    // Appended to the sheet from plainLabel(), since setting the border alone would replace the
    // sheet and lose the text colour.
    m_last->setStyleSheet(m_last->styleSheet() + QStringLiteral("; border: 1px dashed %1; border-radius: 6px")
                                                      .arg(Theme::resolve(Theme::line(), this).name()));

    m_handle = new QWidget(m_middle);
    m_handle->setObjectName(QStringLiteral("presenter.split"));
    m_handle->setCursor(Qt::SplitHCursor);
    // Without this attribute Qt sends the widget no HoverEnter and HoverLeave events, and the
    // handle would never brighten.
    m_handle->setAttribute(Qt::WA_Hover);
    // The handle is a bare QWidget; its dragging, double click, hover and painting all happen in
    // eventFilter().
    m_handle->installEventFilter(this);
    HoverName::install(m_handle, QStringLiteral("引いてスライドとカンペの幅を変える（二度押しで戻す）"));

    m_notesPane = new QWidget(m_middle);
    m_notesPane->setAccessibleName(UIText::l(QStringLiteral("カンペ")));
    auto* pane = new QVBoxLayout(m_notesPane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(caption(QStringLiteral("カンペ"), m_notesPane));
    header->addStretch(1);
    Button* smaller = presenterButton(QStringLiteral("presenter.notes.smaller"), QStringLiteral("textformat.size.smaller"),
                                QString(), QStringLiteral("カンペの字を小さく"), m_notesPane);
    Button* larger = presenterButton(QStringLiteral("presenter.notes.larger"), QStringLiteral("textformat.size.larger"),
                               QString(), QStringLiteral("カンペの字を大きく"), m_notesPane);
    smaller->setShapeSize(QSizeF(24, 22));
    larger->setShapeSize(QSizeF(24, 22));
    connect(smaller, &QAbstractButton::clicked, this, [this] { setNotesSize(smallerNotes(notesSize())); });
    connect(larger, &QAbstractButton::clicked, this, [this] { setNotesSize(largerNotes(notesSize())); });
    header->addWidget(smaller);
    header->addWidget(larger);
    pane->addLayout(header);
    m_notes = new QPlainTextEdit(m_notesPane);
    m_notes->setObjectName(QStringLiteral("presenter.notes"));
    m_notes->setAccessibleName(UIText::l(QStringLiteral("カンペ")));
    m_notes->setReadOnly(true);
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Selected by a click only: the window opens with no caret in the notes.
    m_notes->setFocusPolicy(Qt::ClickFocus);
    m_notes->viewport()->setAutoFillBackground(false);
    m_notes->setStyleSheet(QStringLiteral("background: transparent"));
    pane->addWidget(m_notes, 1);

    m_bottom = new QWidget(this);
    auto* bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(16, 0, 16, 0);
    bottom->setSpacing(10);
    m_previousButton = presenterButton(QStringLiteral("presenter.previous"), QStringLiteral("chevron.left"),
                                 QStringLiteral("前へ"), QString(), m_bottom);
    m_previousButton->setMinimumWidth(72);
    m_nextButton = presenterButton(QStringLiteral("presenter.next"), QStringLiteral("chevron.right"), QStringLiteral("次へ"),
                             QString(), m_bottom);
    m_nextButton->setMinimumWidth(72);
    m_nextButton->setLayoutDirection(Qt::RightToLeft); // the chevron after the title
    connect(m_previousButton, &QAbstractButton::clicked, this, [this] { m_presentation.go(m_presentation.index() - 1); });
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] { m_presentation.go(m_presentation.index() + 1); });
    bottom->addWidget(m_previousButton);
    bottom->addWidget(m_nextButton);
    bottom->addStretch(1);
    QLabel* hint = plainLabel(QStringLiteral("presenter.hint"), Theme::font(11), Theme::text3(), m_bottom);
    hint->setText(UIText::l(QStringLiteral("← → で移る · 数字と ↩ で飛ぶ · Esc で終える")));
    bottom->addWidget(hint);
    m_swap = presenterButton(QStringLiteral("presenter.swap"), QStringLiteral("rectangle.2.swap"),
                       QStringLiteral("画面を入れ替える"), QString(), m_bottom);
    connect(m_swap, &QAbstractButton::clicked, this, [this] { m_presentation.swapScreens(); });
    bottom->addWidget(m_swap);

    // The refresh comes first because it ends in place(): the list then has its current size and
    // visibility when the scroll target is worked out.
    connect(&presentation, &Presentation::indexChanged, this, [this] {
        refresh();
        markList();
        scrollListTo(m_presentation.index(), true);
    });
    connect(&presentation, &Presentation::slidesChanged, this, [this] {
        rebuildList();
        refresh();
    });
    connect(&presentation, &Presentation::styleChanged, this, &PresenterView::refresh);
    if (BoardModel* shown = board())
        connect(shown, &BoardModel::boardChanged, this, &PresenterView::refresh);
    // The number of screens decides whether the swap button shows, so plugging one in or out must
    // refresh the view.
    connect(qApp, &QGuiApplication::screenAdded, this, &PresenterView::refresh);
    connect(qApp, &QGuiApplication::screenRemoved, this, &PresenterView::refresh);
    m_tick = Clock::shared().makeTimer(1000, Clock::TimerKind::repeating, [this] { tick(); });
    m_tick->start();
    rebuildList();
    refresh();
    tick();
}

// Defined here because destroying the unique_ptr needs the complete Timer type, which the header
// only declares.
PresenterView::~PresenterView() = default;

// The show's own board comes first, the project's current one second. The result can be null, and
// callers check for it.
BoardModel* PresenterView::board() const
{
    return m_presentation.board() ? m_presentation.board() : m_model.boards().boardModel();
}

// Whole seconds, cut off and not rounded: 125.9 s gives 125, shown as "2:05", and 3725 s gives
// "62:05" with no hours.
QString PresenterView::elapsed(Date from, Date to)
{
    const double interval = to.secondsSince2001 - from.secondsSince2001;
    // A negative, infinite or NaN interval counts as 0 and shows "0:00". The cap of 9.0e15 keeps a
    // huge finite one inside the range of qint64, as an out-of-range cast would be undefined.
    const qint64 seconds = std::isfinite(interval) && interval > 0 ? qint64(std::min(interval, 9.0e15)) : 0;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool PresenterView::notesOnly() const { return Preferences::standard().boolValue(notesOnlyKey); }
void PresenterView::setNotesOnly(bool value)
{
    Preferences::standard().setBool(notesOnlyKey, value);
    refresh();
}
// Asks for the stored object so that a missing entry can be told from a stored number, and only
// the former yields the default of 24. The value is returned unclamped; the limits of 14 and 48
// come from the steps of the two size buttons, e.g. 47 grows to 48 and stays there.
double PresenterView::notesSize() const
{
    const std::optional<JSONValue> stored = Preferences::standard().object(notesSizeKey);
    return stored ? Preferences::readsAsDouble(*stored) : notesDefault;
}
void PresenterView::setNotesSize(double value)
{
    Preferences::standard().setDouble(notesSizeKey, value);
    refresh();
}
// Returns the width as stored. The limits are applied by side() at layout time, so a wide column
// squeezed by a small window regains its width when the window grows.
double PresenterView::sideWidth() const
{
    const std::optional<JSONValue> stored = Preferences::standard().object(sideWidthKey);
    return stored ? Preferences::readsAsDouble(*stored) : defaultSide;
}
void PresenterView::setSideWidth(double value)
{
    Preferences::standard().setDouble(sideWidthKey, value);
    // Only geometry depends on this width, so the layout is redone without refreshing texts and
    // thumbnails.
    place();
}

bool PresenterView::swapShown() const
{
    return QGuiApplication::screens().size() >= 2 && m_presentation.style() == Presentation::Style::fullScreen;
}

QString PresenterView::counterText() const
{
    return QStringLiteral("%1 / %2").arg(m_presentation.index() + 1).arg(m_presentation.slides().size());
}

// Empty when there is no board, no current slide, or the current ID is not found on the board.
QString PresenterView::titleText() const
{
    const BoardModel* shown = board();
    const std::optional<QUuid> id = m_presentation.currentID();
    const BoardNode* node = shown && id ? shown->board().node(*id) : nullptr;
    return node ? FrameLabel::title(*node) : QString();
}

// Returns what the pane displays: long notes come back cut, and a slide without notes gives the
// hint text.
QString PresenterView::notesText() const { return m_notes->toPlainText(); }

// isHidden() reflects the label's own flag, so the answer holds even before the window is on
// screen, when isVisible() would be false.
bool PresenterView::lastSlidePlaceholder() const { return !m_last->isHidden(); }

// In a window 1000 wide the list and its line take 189, leaving an area of 811. The column may
// then use up to 811 * 0.62 = 502.82, so a stored 320 passes unchanged. The shift is added after
// the clamp, because it animates from a width that was already valid.
double PresenterView::currentSide() const
{
    const double area = width() - (wide() ? listWidth + 1 : 0);
    return side(area, sideWidth(), m_dragDelta.value_or(0)) + m_sideShift.value();
}

// A drag counts as full emphasis even when the pointer has left the handle.
double PresenterView::handleEmphasis() const { return m_dragDelta ? 1 : m_hover.value(); }

int PresenterView::listScroll() const { return m_list->verticalScrollBar()->value(); }

// Runs on the timer and at the end of each refresh, so the times appear with the refresh and not
// up to a second later. Before a start time exists both labels are hidden.
void PresenterView::tick()
{
    const std::optional<Date>& started = m_presentation.startedAt();
    m_elapsed->setVisible(started.has_value());
    m_clock->setVisible(started.has_value());
    if (!started)
        return;
    const Date now = Clock::shared().now();
    m_elapsed->setText(elapsed(*started, now));
    m_clock->setText(QLocale().toString(now.toDateTime().toLocalTime().time(), QStringLiteral("H:mm")));
}

void PresenterView::rebuildList()
{
    // Deleting a row also removes its item from the layout, so the loop further down finds only
    // the stretch of the previous build. Left in place, one more stretch would pile up with each
    // rebuild.
    for (QWidget* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    BoardModel* shown = board();
    if (!shown)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_listBody->layout());
    // takeAt() passes ownership of the item to the caller, hence the delete; it returns null once
    // the layout is empty, which ends the loop.
    while (QLayoutItem* item = layout->takeAt(0))
        delete item;
    for (int i = 0; i < m_presentation.slides().size(); ++i) {
        auto* row = new ListRow(m_presentation, *shown, i, m_listBody);
        layout->addWidget(row);
        m_rows.append(row);
    }
    // Keeps a short list at the top instead of spreading its rows over the height.
    layout->addStretch(1);
    markList();
    scrollListTo(m_presentation.index(), false);
}

void PresenterView::markList()
{
    const int index = m_presentation.index();
    // The casts hold because rebuildList() is the only place that fills m_rows, and it appends
    // nothing but ListRow. An index that matches no row leaves none marked.
    for (QWidget* row : std::as_const(m_rows))
        static_cast<ListRow*>(row)->setCurrent(static_cast<ListRow*>(row)->index == index);
}

// The row of the slide at the middle of the list, as far as the list goes; a change of slide
// scrolls there with the list's motion, the list's first look at once.
void PresenterView::scrollListTo(int index, bool animated)
{
    // Does nothing for an index without a row, or while the list is not on screen, as in a narrow
    // window.
    if (index < 0 || index >= m_rows.size() || !m_list->isVisible())
        return;
    // Freshly added rows have no position until the layout runs. Doing it now makes the y() read
    // below the real one.
    m_listBody->layout()->activate();
    const QWidget* row = m_rows.at(index);
    QScrollBar* bar = m_list->verticalScrollBar();
    // With a top margin of 14, rows 92 high and gaps of 10, row 5 starts at 14 + 5 * 102 = 524. In
    // a viewport 600 high the target is 524 + 46 - 300 = 270. The clamp then stops at the list's
    // ends, so the first rows stay at the top.
    const int centred = row->y() + row->height() / 2 - m_list->viewport()->height() / 2;
    const int target = std::clamp(centred, bar->minimum(), bar->maximum());
    if (!animated || !ShowFade::animates()) {
        m_listScroll.jumpTo(target);
        bar->setValue(target);
        return;
    }
    // The list may have been scrolled by hand since the last animation, so an idle transition
    // first takes over the bar's position. One still running continues from where it is.
    if (!m_listScroll.isRunning())
        m_listScroll.jumpTo(bar->value());
    m_listScroll.animateTo(target, Curve::easeOut(0.35));
}

// The single place that brings the texts, thumbnails and buttons up to date. It can be called at
// any time once the constructor has made the widgets, and repeating it with nothing changed is
// harmless to a selection in the notes.
void PresenterView::refresh()
{
    m_counter->setText(counterText());
    m_title->setText(titleText().left(500));
    const BoardModel* shown = board();
    const std::optional<QUuid> currentID = m_presentation.currentID();
    const BoardNode* node = shown && currentID ? shown->board().node(*currentID) : nullptr;
    const QString notesOf = node ? notes(*node) : QString();
    const double size = notesSize();
    // Beyond this much the pane would stall every slide change while it lays the text out.
    QString shownNotes = notesOf.left(shownNotesCharacters);
    // The hint for missing notes keeps a fixed size of 14; the adjustable size applies to real
    // notes only.
    QFont font = Theme::font(notesOf.isEmpty() ? 14 : size);
    if (notesOf.isEmpty())
        shownNotes = UIText::l(QStringLiteral("カンペはありません。ボードでスライドを選ぶと、下に書けます。"));
    // Setting the text again would reset the scroll position and the selection, and refreshes also
    // come from style and board changes that leave the notes alone.
    if (m_notes->toPlainText() != shownNotes)
        m_notes->setPlainText(shownNotes);
    m_notes->setFont(font);
    // Replaces the whole sheet, so the transparent background has to be repeated beside the
    // colour.
    m_notes->setStyleSheet(QStringLiteral("background: transparent; color: %1")
                               .arg(Theme::resolve(notesOf.isEmpty() ? Theme::text3() : Theme::text(), this).name()));
    if (m_current)
        m_current->setSlide(currentID, m_presentation.index() + 1, false);
    if (m_next)
        m_next->setSlide(m_presentation.nextID(), m_presentation.index() + 2, false);
    m_previousButton->setEnabled(m_presentation.index() > 0);
    m_nextButton->setEnabled(m_presentation.nextID().has_value());
    m_swap->setVisible(swapShown());
    tick();
    // Needed after the slides are set: whether a next slide exists decides between its thumbnail
    // and the placeholder, and the thumbnails' heights feed the layout.
    place();
}

void PresenterView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void PresenterView::place()
{
    const int w = width();
    const int h = height();
    const bool isWideNow = wide();
    m_top->setGeometry(0, 0, w, 48);
    m_bottom->setGeometry(0, h - 56, w, 56);
    m_middle->setGeometry(0, 49, w, std::max(0, h - 49 - 57));
    // A narrow window has just one layout, so the two buttons that choose between layouts are
    // hidden there. The stored choice is kept and applies again once the window is wide.
    m_split->setVisible(isWideNow);
    m_notesFirst->setVisible(isWideNow);
    m_split->setLabelColor(notesOnly() ? Theme::text3() : Theme::text());
    m_notesFirst->setLabelColor(notesOnly() ? Theme::text() : Theme::text3());

    const int mh = m_middle->height();
    int left = 0;
    m_list->setVisible(isWideNow);
    if (isWideNow) {
        m_list->setGeometry(0, 0, int(listWidth), mh);
        left = int(listWidth) + 1;
    }
    const QRect area(left + 20, 20, std::max(0, w - left - 40), std::max(0, mh - 40));
    const bool hasNext = m_presentation.nextID().has_value();
    // Places the caption and, 22 below it, either the next slide or the placeholder, and returns
    // the y just under that. The placeholder is 16:9, e.g. 200 wide gives 112 high, while a
    // thumbnail gives its own height.
    const auto nextColumn = [&](int x, int y, int width) {
        m_nextCaption->setGeometry(x, y, width, 14);
        y += 22;
        const int thumbHeight = int(width * 9.0 / 16.0);
        if (m_next) {
            m_next->setVisible(hasNext);
            m_next->setGeometry(x, y, width, m_next->heightForWidth(width));
        }
        m_last->setVisible(!hasNext);
        m_last->setGeometry(x, y, width, thumbHeight);
        return y + (hasNext && m_next ? m_next->height() : thumbHeight);
    };
    if (notesOnly() || !isWideNow) {
        m_handle->hide();
        const int column = 200;
        const QRect notes(area.left(), area.top(), std::max(0, area.width() - column - 20), area.height());
        m_notesPane->setGeometry(notes);
        // QRect::right() is the last pixel inside, left + width - 1, so 21 makes a gap of 20. In a
        // window 1000 wide with the list, the notes start at 209 and are 551 wide, right() is 759,
        // and the column runs from 780 to 980, 20 short of the edge.
        const int x = notes.right() + 21;
        m_nowCaption->setGeometry(x, area.top(), column, 14);
        int y = area.top() + 22;
        if (m_current) {
            m_current->setGeometry(x, y, column, m_current->heightForWidth(column));
            y += m_current->height() + 12;
        }
        nextColumn(x, y, column);
    } else {
        // Adding the two margins of 20 back gives the same area that currentSide() uses, so both
        // reach the same limit and the drawn column matches the reported one.
        const double sideNow = side(area.width() + 40, sideWidth(), m_dragDelta.value_or(0)) + m_sideShift.value();
        const int right = int(sideNow);
        const int leftWidth = std::max(0, area.width() - right - 20);
        m_nowCaption->setGeometry(area.left(), area.top(), leftWidth, 14);
        // The thumbnail is capped at the height left under its caption, so a wide left column in a
        // low window does not push it out of the area.
        if (m_current)
            m_current->setGeometry(area.left(), area.top() + 22, leftWidth,
                                   std::min(m_current->heightForWidth(leftWidth), std::max(0, area.height() - 22)));
        m_handle->show();
        // The handle fills the whole gap of 20 between the columns, which is much easier to grab
        // than the thin capsule painted in it.
        m_handle->setGeometry(area.left() + leftWidth, area.top(), 20, area.height());
        const int x = area.left() + leftWidth + 20;
        // The next slide stops growing at 240 while the notes below use the column's full width.
        const int y = nextColumn(x, area.top(), std::min(right, 240)) + 8;
        m_notesPane->setGeometry(x, y, right, std::max(0, area.bottom() - y));
    }
    m_handle->update();
    update();
}

// Returning true for the mouse and paint events keeps them from the handle's own handlers. Hover
// events are acted on and then passed along like the rest.
bool PresenterView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    const double area = width() - (wide() ? listWidth + 1 : 0);
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        m_handleHover = event->type() == QEvent::HoverEnter;
        m_hover.animateTo(m_handleHover ? 1 : 0, ShowFade::animates() ? Motion::hover() : Curve::immediate());
        m_handle->update();
        break;
    case QEvent::MouseButtonPress:
        // Measured on the screen, because the handle moves under the pointer during the drag and a
        // position relative to it would shift with each step.
        m_dragStart = static_cast<QMouseEvent*>(event)->globalPosition().x();
        return true;
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) {
            const double translation = static_cast<QMouseEvent*>(event)->globalPosition().x() - m_dragStart;
            // Less than 1 pixel of movement starts no drag, so a plain click stores nothing. Once
            // begun, any distance counts, which lets the pointer return to where it started.
            if (m_dragDelta || std::abs(translation) >= 1) {
                // The column is on the right, so moving right narrows it: 30 pixels to the right
                // turn 320 into 290. Until the release this is only a preview and the preference
                // is untouched.
                m_dragDelta = -translation;
                place();
            }
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_dragDelta) {
            const double translation = -*m_dragDelta;
            // Must come before the width is stored, since that runs place(): with the offset still
            // set, a drag from 320 to 290 would be laid out at 260.
            m_dragDelta.reset();
            setSideWidth(dragged(sideWidth(), translation, maxSide(area)));
        }
        return true;
    case QEvent::MouseButtonDblClick: {
        m_dragDelta.reset();
        // Taken before anything is reset, so a double click during a running animation starts from
        // the width then on screen.
        const double before = currentSide();
        // Clears any remaining shift, which the second currentSide() below would otherwise count
        // into the new width.
        m_sideShift.jumpTo(0);
        setSideWidth(defaultSide);
        // From where it stood to its new width.
        m_sideShift.jumpTo(before - currentSide());
        // From 400 back to 320 the shift starts at 80, so the first layout still shows 400, and
        // falls to 0 while the stored width is already the final one.
        m_sideShift.animateTo(0, ShowFade::curve());
        return true;
    }
    case QEvent::Paint: {
        QPainter painter(m_handle);
        painter.setRenderHint(QPainter::Antialiasing);
        const double strong = handleEmphasis();
        // The capsule grows from 2 wide at rest to 3 at full emphasis, and its colour is blended
        // by the same factor, so both change together.
        const double w = 2 + strong;
        const QRectF capsule((m_handle->width() - w) / 2, (m_handle->height() - 44) / 2.0, w, 44);
        const QColor rest = Theme::resolve(Theme::line(), this);
        const QColor hover = Theme::resolve(Theme::text2(), this);
        const auto mix = [strong](double a, double b) { return a + (b - a) * strong; };
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(float(mix(rest.redF(), hover.redF())), float(mix(rest.greenF(), hover.greenF())),
                                          float(mix(rest.blueF(), hover.blueF())),
                                          float(mix(rest.alphaF(), hover.alphaF()))));
        painter.drawRoundedRect(capsule, w / 2, w / 2);
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// Draws the ground for the whole window; the bars and the list lie on top as child widgets. The
// list's line is at x = 188, directly right of the panel, which is why place() starts the content
// at 189.
void PresenterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::canvas(), this));
    const QColor line = Theme::resolve(Theme::line(), this);
    painter.fillRect(QRect(0, 48, width(), 1), line);
    painter.fillRect(QRect(0, height() - 57, width(), 1), line);
    if (wide())
        painter.fillRect(QRect(int(listWidth), 49, 1, std::max(0, height() - 49 - 57)), line);
    if (wide())
        painter.fillRect(QRect(0, 49, int(listWidth), std::max(0, height() - 49 - 57)),
                         Theme::resolve(Theme::panelSolid(), this));
    // The counter's capsule.
    painter.setRenderHint(QPainter::Antialiasing);
    // The label's geometry is relative to the top bar, so it is moved by the bar's position to
    // match this widget's coordinates. The capsule is painted here, behind the label, and half the
    // label's height of 24 gives round ends of radius 12.
    const QRect counter = m_counter->geometry().translated(m_top->pos());
    QColor ink = Theme::resolve(Theme::ink(), this);
    ink.setAlphaF(0.07);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(counter), counter.height() / 2.0, counter.height() / 2.0);
}

} // namespace wexly
