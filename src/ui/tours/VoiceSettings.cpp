// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/VoiceSettings.h"

#include "models/board/TourPlayer.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/WidgetOpacity.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Draws the voice controls of the tours: a compact row with a switch, and a page with the voice
// list and the speed picker. Both read their state from the TourPlayer. A click writes to the
// player, whose change signals run refresh(), and refresh() sets the widgets again with the
// switch's signals blocked, so nothing is written back. The page builds its rows before its first
// refresh(), which marks them by their prefixed ids. Both hold the player weakly and do nothing
// once it is gone.
constexpr double dimmedOpacity = 0.45;

// The two functions work as a pair: the page asks `needed` first and calls `make` only when both
// are set and the answer is true.
struct SignInHooks {
    std::function<bool()> needed;
    std::function<QWidget*(const QFont&, QWidget*)> make;
};

// One set of hooks for the whole process, created at the first call and empty until
// setSignInLink() fills it.
SignInHooks& signInHooks()
{
    static SignInHooks hooks;
    return hooks;
}

QLabel* voicePageLabel(const QString& text, double size, QFont::Weight weight, const ThemeColor& color, QWidget* parent)
{
    return new TourLabel(text, size, weight, color, parent);
}

// The sample button of a voice row: "play.fill" in a faint circle.
class SampleButton final : public QAbstractButton {
public:
    explicit SampleButton(QWidget* parent) : QAbstractButton(parent)
    {
        // Row places this button and keeps room for it with the same 22 written out, so the sizes
        // have to change together.
        setFixedSize(22, 22);
        setFocusPolicy(Qt::TabFocus);
        clicksOnReturn(this);
        HoverName::install(this, QStringLiteral("試聴"), HoverName::Edge::top);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.07f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        SymbolIcon::paint(painter, QRectF(rect()), QStringLiteral("play.fill"), Theme::resolve(Theme::glassText2(), this),
                          8.5);
    }
};

// One segment of the speed picker.
class SpeedSegment final : public QAbstractButton {
public:
    SpeedSegment(const QString& label, QWidget* parent) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        // The buttons don't exclude each other by themselves; VoiceSettings::refresh() decides
        // which segment is checked. That lets all be unchecked when the player's speed is none of
        // those offered.
        setAutoExclusive(false);
        setFocusPolicy(Qt::TabFocus);
        clicksOnReturn(this);
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(QPen(Theme::resolve(Theme::line(), this), 0.5));
            painter.setBrush(Theme::resolve(Theme::raised(), this));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
        }
        painter.setFont(Theme::font(11.5, isChecked() ? QFont::Medium : QFont::Normal));
        painter.setPen(Theme::resolve(Theme::glassText(), this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The picker's well behind its segments.
class SpeedWell final : public QWidget {
public:
    explicit SpeedWell(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
};

// The prefix keeps the engines apart when both have a voice of the same id: "x" becomes "p:x" or
// "s:x". Rows are created and later matched through this one function, so the two forms can't
// drift apart.
QString rowID(TourVoice::Engine engine, const QString& id)
{
    return (engine == TourVoice::Engine::premium ? QStringLiteral("p:") : QStringLiteral("s:")) + id;
}

} // namespace

TourSwitch::TourSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void TourSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor off = Theme::resolve(Theme::ink(), this);
    off.setAlphaF(0.16f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Theme::resolve(Theme::aiFill(), this) : off);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 1.5 from the track's edge on every side. In a widget 20 high the track is 19
    // and the knob 16, and x moves it to the left end when off or the right end when on.
    const double knob = track.height() - 3;
    const double x = isChecked() ? track.right() - 1.5 - knob : track.left() + 1.5;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 30), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

// ---- the launcher's row

VoiceRow::VoiceRow(TourPlayer& player, std::function<void()> open, QWidget* parent) : QWidget(parent), m_player(&player)
{
    setObjectName(QStringLiteral("tour.voiceRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(6);
    // The symbol is left empty here, since the refresh() at the end of the constructor sets it
    // together with the detail.
    auto* button = new TourChoiceRow(QString(), UIText::l(QStringLiteral("音声")), std::nullopt, this);
    button->setObjectName(QStringLiteral("tour.voice"));
    button->setChevron(true);
    button->setDetailSize(11.5);
    HoverName::install(button, QStringLiteral("声と速さ"), HoverName::Edge::top);
    connect(button, &QAbstractButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
    m_open = button;
    row->addWidget(button, 1);
    m_switch = new TourSwitch(this);
    m_switch->setObjectName(QStringLiteral("tour.voiceSwitch"));
    m_switch->setAccessibleName(UIText::l(QStringLiteral("音声")));
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        // Only a real difference is written, so a toggle that already agrees with the player
        // doesn't set the value again.
        if (m_player && m_player->voiceOn() != on)
            m_player->setVoiceOn(on);
    });
    row->addWidget(m_switch);
    for (auto signal : {&TourPlayer::voiceOnChanged, &TourPlayer::voiceEngineChanged, &TourPlayer::systemVoiceIDChanged,
                        &TourPlayer::premiumVoiceIDChanged, &TourPlayer::voiceSpeedChanged})
        connect(&player, signal, this, &VoiceRow::refresh);
    refresh();
}

// What the row shows beside its title: the word for off, or the voice's label and the speed, as in
// "label · 1.5×". The label goes through TourText::shown(), which cuts it and replaces control
// characters.
QString VoiceRow::detail() const
{
    if (!m_player)
        return {};
    if (!m_player->voiceOn())
        return UIText::l(QStringLiteral("オフ"));
    return TourText::shown(m_player->voiceLabel()) + QStringLiteral(" · ") +
           VoiceSettings::speedLabel(m_player->voiceSpeed());
}

QString VoiceRow::symbol() const
{
    return m_player && m_player->voiceOn() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash");
}

void VoiceRow::refresh()
{
    if (!m_player)
        return;
    // The constructor stores a TourChoiceRow in m_open, which is what makes this cast valid.
    auto* button = static_cast<TourChoiceRow*>(m_open);
    button->setSymbol(symbol(), m_player->voiceOn() ? Theme::ai() : Theme::glassText2());
    button->setDetail(detail());
    // setChecked() would otherwise emit toggled() and run the handler that writes to the player.
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(m_player->voiceOn());
}

// ---- the page

QString VoiceSettings::speedLabel(double speed)
{
    if (speed == 1)
        return QStringLiteral("1×");
    // %g drops trailing zeros, so 1.5 gives "1.5×" and 2.0 gives "2×". The segments' object names
    // are built from this text too.
    return QString::asprintf("%g", speed) + QStringLiteral("×");
}

// Replaces both hooks at once. A page reads them only while it is constructed, so they must be
// installed before it is made; pages that already exist don't change.
void VoiceSettings::setSignInLink(std::function<bool()> needed, std::function<QWidget*(const QFont&, QWidget*)> make)
{
    signInHooks() = {std::move(needed), std::move(make)};
}

// One voice: the checkmark, the name, the detail and the sample button, on a highlight that
// shows the choice and the pointer.
namespace {

// The voice rows in a frameless, see-through scroll area as tall as its rows, at most a part
// of the window's height.
class VoiceList final : public QScrollArea {
public:
    explicit VoiceList(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // With the Maximum policy the height from sizeHint() is the upper bound, so a short list
        // isn't stretched and leaves no gap above the speed row.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    }
    static constexpr int smallestHeight = 160;
    static constexpr int largestHeight = 420;
    // The room the page's header, speed row and the launcher around them keep.
    static constexpr int keptRoom = 360;
    // The list is as tall as its content up to a cap taken from the window. A window 700 high
    // gives a cap of 340, one of 900 gives 540, held to 420, and one of 480 gives 120, raised to
    // 160.
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        const int room = window() && window() != this ? window()->height() - keptRoom : largestHeight;
        const int cap = std::clamp(room, smallestHeight, largestHeight);
        // When the content is taller than the cap a vertical scroll bar appears; its width is
        // added so that it doesn't take room from the rows.
        const int bar = content.height() > cap ? verticalScrollBar()->sizeHint().width() : 0;
        return {content.width() + bar, std::min(content.height(), cap)};
    }
    // Lets a layout squeeze a long list down to 160, where it scrolls, while a list shorter than
    // that keeps its full height.
    QSize minimumSizeHint() const override { return {sizeHint().width(), std::min(sizeHint().height(), smallestHeight)}; }
};

} // namespace

// A row keeps its own selection flag, set by VoiceSettings::refresh(), but reads the hovered id
// from the page, so one hovered id serves all rows. The sample button is a child with its own
// clicked signal: pressing it previews the voice without choosing it.
class VoiceSettings::Row final : public QAbstractButton {
public:
    Row(VoiceSettings& page, QString id, QString title, QString detail, QWidget* parent)
        : QAbstractButton(parent), m_page(page), m_id(std::move(id)), m_title(std::move(title)),
          m_detail(std::move(detail))
    {
        setObjectName(QStringLiteral("tour.voice.") + m_id);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        clicksOnReturn(this);
        setAccessibleName(m_title);
        m_sample = new SampleButton(this);
        m_sample->setObjectName(objectName() + QStringLiteral(".sample"));
    }
    const QString& id() const { return m_id; }
    QAbstractButton* sample() const { return m_sample; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected)
    {
        m_selected = selected;
        refresh();
    }
    // The sample button shows only on the selected or hovered row, so this has to run after either
    // changes; setSelected() and VoiceSettings::setHovered() both call it.
    void refresh()
    {
        m_sample->setVisible(m_selected || m_page.hovered() == m_id);
        update();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::Enter)
            m_page.setHovered(m_id);
        else if ((event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave) && m_page.hovered() == m_id)
            m_page.setHovered(QString());
        return QAbstractButton::event(event);
    }
    // Keeps the button 8 from the right edge and centred: in a row 300 wide and 28 high it sits at
    // 270, 3.
    void resizeEvent(QResizeEvent*) override { m_sample->move(width() - 8 - m_sample->width(), (height() - 22) / 2); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = m_page.hovered() == m_id;
        if (m_selected || hovered) {
            QColor fill = Theme::resolve(Theme::ink(), this);
            fill.setAlphaF(m_selected ? 0.07f : 0.04f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        double x = 8;
        if (m_selected)
            SymbolIcon::paint(painter, QRectF(x, 0, 14, height()), QStringLiteral("checkmark"),
                              Theme::resolve(Theme::ai(), this), 10, QFont::Bold);
        // The checkmark's column is kept even when no mark is drawn, so the titles line up and
        // don't shift when the choice changes.
        x += 14 + 8;
        // The text ends 8 before the sample button whether or not it is visible, so hovering
        // doesn't move or shorten anything. In a row 300 wide the text runs from 30 to 262.
        const double end = width() - 8.0 - 22 - 8;
        const QFont detailFont = Theme::font(11);
        const QFontMetricsF detailMetrics(detailFont);
        // The detail is measured first and gets at most half the room, and the title takes what is
        // left. From 30 to 262 with a gap of 6, the detail may use 113; if it needs only 40, the
        // title gets 186.
        const QString detail = detailMetrics.elidedText(m_detail, Qt::ElideRight, std::max(0.0, (end - x - 6) * 0.5));
        const double detailWidth = std::ceil(detailMetrics.horizontalAdvance(detail));
        const QFont titleFont = Theme::font(12.5, m_selected ? QFont::DemiBold : QFont::Normal);
        const double titleRoom = std::max(0.0, end - x - detailWidth - 6);
        painter.setFont(titleFont);
        painter.setPen(Theme::resolve(Theme::glassText(), this));
        painter.drawText(QRectF(x, 0, titleRoom, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleRoom));
        painter.setFont(detailFont);
        painter.setPen(Theme::resolve(Theme::glassText3(), this));
        painter.drawText(QRectF(end - detailWidth, 0, detailWidth, height()),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, detail);
    }

private:
    // A plain reference, so a row must not be used after its page is gone.
    VoiceSettings& m_page;
    // The prefixed id from rowID(), not the voice's own id; the click handlers capture the bare id
    // separately.
    QString m_id;
    QString m_title;
    QString m_detail;
    bool m_selected = false;
    QAbstractButton* m_sample = nullptr;
};

// Builds the page from top to bottom: header, scrolling voice list, divider, speed picker. The
// signals are connected and refresh() is run last, because it reaches into the rows, the segments,
// the switch and both dimmed parts, which have to exist by then.
VoiceSettings::VoiceSettings(TourPlayer& player, std::function<void()> back, QWidget* parent)
    : QWidget(parent), m_player(&player), m_back(std::move(back))
{
    setObjectName(QStringLiteral("tour.voicePage"));
    // The page itself can hold the focus, so that event() receives Escape even when no control
    // inside has it.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* backButton = new Button(this);
    backButton->setObjectName(QStringLiteral("tour.voiceBack"));
    backButton->setButtonStyle(HoverButtonStyle::shared());
    backButton->setSymbol(QStringLiteral("chevron.left"));
    backButton->setLabelFont(Theme::font(11, QFont::DemiBold));
    backButton->setLabelColor(Theme::glassText2());
    backButton->setShapeSize({24, 24});
    backButton->setFocusPolicy(Qt::TabFocus);
    HoverName::install(backButton, QStringLiteral("戻る"), HoverName::Edge::top);
    connect(backButton, &QAbstractButton::clicked, this, [this] {
        if (m_back)
            m_back();
    });
    header->addWidget(backButton);
    header->addWidget(voicePageLabel(UIText::l(QStringLiteral("音声")), 13, QFont::DemiBold, Theme::glassText(), this));
    header->addStretch(1);
    m_switch = new TourSwitch(this);
    m_switch->setObjectName(QStringLiteral("tour.voicePageSwitch"));
    m_switch->setAccessibleName(UIText::l(QStringLiteral("音声")));
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_player && m_player->voiceOn() != on)
            m_player->setVoiceOn(on);
    });
    header->addWidget(m_switch);
    column->addLayout(header);

    m_voices = new QWidget(this);
    m_voices->setObjectName(QStringLiteral("tour.voices"));
    auto* voices = new QVBoxLayout(m_voices);
    voices->setContentsMargins(0, 0, 0, 0);
    voices->setSpacing(14);
    // Adds a block with its heading and returns the block's layout, so that rows can be put under
    // the heading later. The heading is therefore item 0 of each section.
    const auto section = [this, voices](const QString& title, const QString& note) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        auto* heading = new QHBoxLayout;
        heading->setContentsMargins(8, 0, 8, 4);
        heading->setSpacing(8);
        heading->addWidget(voicePageLabel(UIText::l(title), 11, QFont::DemiBold, Theme::glassText2(), m_voices));
        heading->addStretch(1);
        heading->addWidget(voicePageLabel(UIText::l(note), 10.5, QFont::Normal, Theme::glassText3(), m_voices));
        block->addLayout(heading);
        voices->addLayout(block);
        return block;
    };
    m_premiumRows = section(QStringLiteral("Wexly の音声"), QStringLiteral("クラウドで読み上げ"));
    const SignInHooks& hooks = signInHooks();
    // Asked once, while the page is built: a sign-in that happens later doesn't remove the link
    // from this page. `make` may also return null, which leaves the section without one.
    if (hooks.needed && hooks.make && hooks.needed()) {
        m_signIn = hooks.make(Theme::font(11.5), m_voices);
        if (m_signIn) {
            m_signIn->setContentsMargins(8, 0, 8, 4);
            m_premiumRows->addWidget(m_signIn);
        }
    }
    m_systemRows = section(QStringLiteral("このパソコンの音声"), QStringLiteral("インストール済み"));
    // Runs before the add button and its help text are appended. Rows go in at the section's
    // current end, so this order is what keeps the voices above both.
    rebuildRows();

    auto* add = new Button(m_voices);
    add->setObjectName(QStringLiteral("tour.addVoices"));
    add->setButtonStyle(HoverButtonStyle::shared());
    add->setSymbol(QStringLiteral("plus"));
    add->setText(UIText::l(QStringLiteral("声を追加…")));
    add->setLabelFont(Theme::font(12));
    add->setLabelColor(Theme::glassText2());
    add->setHorizontalPadding(8);
    add->setShapeHeight(28);
    add->setFocusPolicy(Qt::TabFocus);
    HoverName::install(add, QStringLiteral("日本語の声の入れ方"), HoverName::Edge::top);
    m_systemRows->addWidget(add, 0, Qt::AlignLeft);
    auto* help = voicePageLabel(UIText::l(QStringLiteral("このパソコンの声は speech-dispatcher と espeak-ng から読みます。"
                                                     "日本語の声は、パッケージの speech-dispatcher と espeak-ng を入れてから"
                                                     "アプリを開き直すと、ここに並びます。")),
                            11, QFont::Normal, Theme::glassText2(), m_voices);
    help->setObjectName(QStringLiteral("tour.addVoicesHelp"));
    help->setWordWrap(true);
    help->setContentsMargins(8, 2, 8, 4);
    help->setVisible(false);
    m_help = help;
    m_systemRows->addWidget(help);
    connect(add, &QAbstractButton::clicked, this, [this] {
        m_help->setVisible(!m_help->isVisible());
        // Showing or hiding the help text changes the height the content wants, so the page is
        // resized to fit.
        adjustSize();
    });
    // A speech service may list a hundred voices: the list scrolls, so that the speed row
    // below it stays on screen in the smallest window.
    auto* list = new VoiceList(this);
    list->setObjectName(QStringLiteral("tour.voiceList"));
    list->setWidget(m_voices);
    // Taken into the scroll area the rows would fill their background with the palette's base;
    // the page's own colour shows through them.
    m_voices->setAutoFillBackground(false);
    column->addWidget(list);

    column->addWidget(new TourDivider(this));

    m_speed = new QWidget(this);
    m_speed->setObjectName(QStringLiteral("tour.speed"));
    auto* speed = new QHBoxLayout(m_speed);
    speed->setContentsMargins(0, 0, 0, 0);
    speed->setSpacing(12);
    speed->addWidget(voicePageLabel(UIText::l(QStringLiteral("速さ")), 12, QFont::Normal, Theme::glassText2(), m_speed));
    speed->addStretch(1);
    auto* well = new SpeedWell(m_speed);
    well->setFixedSize(210, 24);
    auto* segments = new QHBoxLayout(well);
    segments->setContentsMargins(1, 1, 1, 1);
    segments->setSpacing(0);
    // The segments are appended in the order of TourVoice::speeds(), and refresh() pairs the two
    // lists by index, so neither may be reordered or filtered alone.
    for (double value : TourVoice::speeds()) {
        auto* segment = new SpeedSegment(speedLabel(value), well);
        segment->setObjectName(QStringLiteral("tour.speed.") + speedLabel(value));
        connect(segment, &QAbstractButton::clicked, this, [this, value] {
            if (m_player)
                m_player->setVoiceSpeed(value);
            // A checkable button flips itself when clicked, so clicking the current speed would
            // leave it unchecked. Refreshing here sets the checks from the player again even if no
            // change signal comes.
            refresh();
        });
        segments->addWidget(segment);
        m_segments.append(segment);
    }
    speed->addWidget(well);
    column->addWidget(m_speed);

    for (auto signal : {&TourPlayer::voiceOnChanged, &TourPlayer::voiceEngineChanged, &TourPlayer::systemVoiceIDChanged,
                        &TourPlayer::premiumVoiceIDChanged, &TourPlayer::voiceSpeedChanged})
        connect(&player, signal, this, &VoiceSettings::refresh);
    refresh();
}

VoiceSettings::~VoiceSettings() = default;

void VoiceSettings::rebuildRows()
{
    if (!m_player)
        return;
    // The handlers capture this guarded pointer by value, so a click after the player is destroyed
    // finds null and does nothing.
    const QPointer<TourPlayer> player = m_player;
    const auto addRow = [&](QVBoxLayout* into, TourVoice::Engine engine, const TourVoice::VoiceOption& voice,
                            const QString& title, qsizetype at) {
        auto* row = new Row(*this, rowID(engine, voice.id), TourText::shown(title), TourText::shown(voice.gender),
                            m_voices);
        // Copied because `voice` is only a reference into the list being walked, while the
        // handlers run long after the loop.
        const QString id = voice.id;
        connect(row, &QAbstractButton::clicked, this, [player, engine, id] {
            if (player)
                player->choose(engine, id);
        });
        connect(row->sample(), &QAbstractButton::clicked, this, [player, engine, id] {
            if (!player)
                return;
            // A preview plays through the player's own voice object, which is given the chosen
            // speed first so that the sample sounds as the tour would.
            player->voice().speed = player->voiceSpeed();
            player->voice().preview(engine, id);
        });
        into->insertWidget(int(at), row);
        m_rows.append(row);
    };
    // Counting starts after what the section already holds: the heading, and the sign-in link if
    // there is one. The first voice therefore goes in at 1 or 2.
    qsizetype at = m_premiumRows->count();
    for (const TourVoice::VoiceOption& voice : TourVoice::premiumVoices())
        addRow(m_premiumRows, TourVoice::Engine::premium, voice, voice.character, at++);
    at = m_systemRows->count();
    for (const TourVoice::VoiceOption& voice : m_player->voice().systemVoices())
        addRow(m_systemRows, TourVoice::Engine::system, voice, voice.name, at++);
}

// Rows report both enter and hover events for the same move, and the early return drops the
// repeat. After a real change all rows refresh, since the one left must hide its sample button and
// the one entered must show it.
void VoiceSettings::setHovered(const QString& id)
{
    if (m_hovered == id)
        return;
    m_hovered = id;
    for (Row* row : m_rows)
        row->refresh();
}

QStringList VoiceSettings::selectedRows() const
{
    QStringList out;
    for (const Row* row : m_rows)
        if (row->selected())
            out.append(row->id());
    return out;
}

double VoiceSettings::contentOpacity() const { return m_player && !m_player->voiceOn() ? dimmedOpacity : 1; }

void VoiceSettings::refresh()
{
    if (!m_player)
        return;
    TourPlayer& player = *m_player;
    // The marked row follows the engine the player reports as effective, so the rows of the other
    // engine are all unselected.
    const bool premium = player.effectiveEngine() == TourVoice::Engine::premium;
    std::optional<QString> systemID = player.systemVoiceID();
    // With no system voice chosen, the row of bestVoice() is marked instead. If there is no such
    // voice either, systemID stays empty and no system row is selected.
    if (!systemID || systemID->isEmpty()) {
        systemID.reset();
        if (const std::optional<SpeechSynth::Voice> best = player.voice().bestVoice())
            systemID = best->id;
    }
    for (Row* row : m_rows) {
        const bool selected = premium ? row->id() == rowID(TourVoice::Engine::premium, player.premiumVoiceID())
                                      : systemID && row->id() == rowID(TourVoice::Engine::system, *systemID);
        row->setSelected(selected);
    }
    const QList<double>& speeds = TourVoice::speeds();
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setChecked(speeds.at(i) == player.voiceSpeed());
    {
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(player.voiceOn());
    }
    const bool on = player.voiceOn();
    // Only the list and the speed row are disabled and dimmed. The header stays active, since its
    // switch is the way to turn the voice on again and its button the way back.
    for (QWidget* part : {m_voices, m_speed}) {
        part->setEnabled(on);
        applyWidgetOpacity(part, on ? 1 : dimmedOpacity);
    }
}

bool VoiceSettings::event(QEvent* event)
{
    // Escape goes back to the main page rather than closing the launcher.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Escape arrives first as ShortcutOverride. Accepting that makes Qt deliver it as a
            // key press here rather than trigger a shortcut, and m_back runs only on the press, so
            // one stroke goes back once.
            if (event->type() == QEvent::KeyPress && m_back)
                m_back();
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace wexly
