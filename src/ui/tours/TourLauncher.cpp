// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tours/TourLauncher.h"

#include "domain/board/BoardLookup.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelTours.h"
#include "models/board/TourPlayer.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/tours/TourChoiceRow.h"
#include "ui/tours/TourText.h"
#include "ui/tours/VoiceSettings.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Offers the tours that can be started now and starts the one chosen. picks turns the state of
// board and project into a list of choices with ready-made actions, and refresh turns that list
// into rows below the theme field. Signals from the board and its player lead to refreshLater,
// which rebuilds the rows from the event loop. A stack switches between this main page and the
// voice settings, and eventFilter together with moveFocus carries the keyboard through the field,
// the rows and the voice row.
const QString launcherSymbol = QStringLiteral("point.topleft.down.to.point.bottomright.curvepath");

// The launcher's header symbol, 12 pt semibold in the accent colour.
class LauncherGlyph final : public QWidget {
public:
    explicit LauncherGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(16, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcon::paint(painter, QRectF(rect()), launcherSymbol, Theme::resolve(Theme::ai(), this), 12, QFont::DemiBold);
    }
};

// The theme field's well: a rounded input fill, outlined in the accent while the field has
// the keyboard.
class ThemeWell final : public QWidget {
public:
    ThemeWell(QWidget* parent) : QWidget(parent) {}
    void setFocused(bool focused)
    {
        m_focused = focused;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double stroke = m_focused ? 1.5 : 1;
        // A pen is centred on its path, so the shape is drawn in by half the stroke (0.75 when
        // focused) to keep the outline inside the widget.
        const QRectF shape = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        painter.setBrush(Theme::resolve(Theme::inputWell(), this));
        painter.setPen(QPen(Theme::resolve(m_focused ? Theme::aiLine() : Theme::line(), this), stroke));
        painter.drawRoundedRect(shape, 10, 10);
    }

private:
    bool m_focused = false;
};

QLabel* launcherLabel(const QString& text, double size, QFont::Weight weight, const ThemeColor& color, QWidget* parent)
{
    return new TourLabel(text, size, weight, color, parent);
}

// The area that orders frames: width × height, nothing for what cannot be measured.
double frameArea(const BoardNode& node)
{
    // Infinite, NaN, zero and negative products all become 0. NaN in particular would upset the
    // ordering, since each comparison with it is false. Such a frame can still be chosen, but only
    // after those with a real area.
    const double area = node.frame.width() * node.frame.height();
    return std::isfinite(area) && area > 0 ? area : 0;
}

} // namespace

// Returns the largest titled top-level frames, biggest first. The pointers lead into board.nodes,
// so they hold only as long as that list is left unchanged.
QList<const BoardNode*> TourLauncher::chosenFrames(const Board& board, bool selection)
{
    // The selection gets a choice of its own, so one frame fewer is offered beside it.
    const qsizetype limit = selection ? frameChoices - 1 : frameChoices;
    // The largest few in one pass: a frame goes in after every kept one of at least its
    // area, so equal areas keep board order as a stable sort would.
    QList<std::pair<double, const BoardNode*>> kept;
    kept.reserve(limit + 1);
    for (const BoardNode& node : board.nodes) {
        if (node.kind != NodeKind::frame || node.parent)
            continue;
        const double area = frameArea(node);
        // The cheap area test comes before the checks on preset, slide and title. An equal area
        // does not get in, because the frame found earlier keeps its place.
        if (kept.size() == limit && !(area > kept.last().first))
            continue;
        if (node.hasPreset() || isSlide(node) || node.title().isEmpty())
            continue;
        qsizetype at = kept.size();
        // With a limit of 3 and areas 50, 80, 50, 90 the list grows to 80, 50, 50; then 90 goes in
        // front and the later 50 drops off, leaving 90, 80, 50.
        while (at > 0 && kept.at(at - 1).first < area)
            --at;
        kept.insert(at, {area, &node});
        if (kept.size() > limit)
            kept.removeLast();
    }
    QList<const BoardNode*> out;
    out.reserve(kept.size());
    for (const auto& [area, node] : kept)
        out.append(node);
    return out;
}

// Builds the choices in the order they are shown. The board passed in is only read to decide
// titles, details and what is disabled; the actions reach their target through the functions in
// targets when they run, by which time another board may be open.
QList<TourLauncher::Pick> TourLauncher::picks(BoardModel& board, const QStringList& recentSubjects,
                                              const Targets& targets)
{
    QList<Pick> out;
    const auto add = [&out](QString symbol, QString title, std::optional<QString> detail, bool disabled,
                            std::function<void()> run, QString name) {
        // The id is new on each call, so it cannot be used to match a choice across two lists; the
        // name is the one that stays the same.
        out.append({QUuid::createUuid(), std::move(symbol), std::move(title), std::move(detail), disabled,
                    std::move(run), std::move(name)});
    };
    // A choice with a fixed call: it closes, then reads its target when it runs.
    const auto onBoard = [targets](std::function<void(BoardModel&)> call) {
        // The close comes first, and the board is asked for only after it. If there is no board by
        // then, the choice does nothing.
        return [targets, call = std::move(call)] {
            if (targets.close)
                targets.close();
            if (BoardModel* current = targets.board ? targets.board() : nullptr)
                call(*current);
        };
    };
    const auto onProject = [targets](const std::function<void()>& call) {
        return [targets, call] {
            if (targets.close)
                targets.close();
            if (call)
                call();
        };
    };
    // Unlike the two helpers above, this one does not close the launcher; the function given as
    // targets.go has to do that itself.
    const auto go = [targets](const QString& subject, const TourPlan::Scope& scope) {
        return [targets, subject, scope] {
            if (targets.go)
                targets.go(subject, scope);
        };
    };

    const TourPlayer& player = board.tour();
    if (const std::optional<TourPlayer::Received>& received = player.received()) {
        add(QStringLiteral("terminal"), TourText::shown(received->tour.subject),
            UIText::l(QStringLiteral("%@ が用意 · %lld か所"),
                      {TourText::shown(received->from), qint64(received->tour.stops.size())}),
            false, onBoard([](BoardModel& b) { b.tour().playReceived(); }), QStringLiteral("tour.pick.received"));
    }
    // A stored resume point is not enough, the player must also agree that it can resume. The
    // index counts from 0, so index 2 of 5 stops is shown as 3 / 5.
    if (const std::optional<TourPlayer::ResumePoint>& resume = player.resumePoint(); resume && player.canResume()) {
        const QString detail = TourText::shown(resume->tour.subject) + QStringLiteral(" · ") +
                               QString::number(resume->index + 1) + QStringLiteral(" / ") +
                               QString::number(resume->tour.stops.size());
        add(QStringLiteral("play.circle"), UIText::l(QStringLiteral("続きを再生")), detail, false,
            onBoard([](BoardModel& b) { b.tour().resume(); }), QStringLiteral("tour.pick.resume"));
    }
    if (const qsizetype updates = board.updatesSinceLastVisit().size(); updates > 0) {
        add(QStringLiteral("sun.horizon"), UIText::l(QStringLiteral("前回からの更新")),
            UIText::l(QStringLiteral("%lld 件"), {qint64(updates)}), false, onProject(targets.startSinceLastVisit),
            QStringLiteral("tour.pick.sinceLastVisit"));
    }
    const qsizetype recent = recentActivities(board).size();
    // Changes still waiting for review replace the plain list of recent changes. Both branches use
    // the same name, so there is exactly one such choice in either case.
    if (!board.review().isEmpty()) {
        add(QStringLiteral("clock.badge"), UIText::l(QStringLiteral("最近の変更")),
            UIText::l(QStringLiteral("未確認の AI の変更 · %@"), {board.review().summary()}), false,
            onBoard([](BoardModel& b) { startChangesTour(b); }), QStringLiteral("tour.pick.changes"));
    } else {
        // With no recent activity the choice stays in the list but disabled, and its detail says
        // why.
        add(QStringLiteral("clock"), UIText::l(QStringLiteral("最近の変更")),
            recent > 0 ? UIText::l(QStringLiteral("直近 7 日間 · %lld 件"), {qint64(recent)})
                       : UIText::l(QStringLiteral("直近 7 日間の変更なし")),
            recent == 0, onBoard([](BoardModel& b) { startRecentChangesTour(b); }), QStringLiteral("tour.pick.changes"));
    }
    add(QStringLiteral("text.line.first.and.arrowtriangle.forward"), UIText::l(QStringLiteral("最近の対応を解説")),
        recent > 0 ? std::optional<QString>(UIText::l(QStringLiteral("依頼・対応・残りの課題"))) : std::nullopt,
        recent == 0, onProject(targets.startRecentWork), QStringLiteral("tour.pick.recentWork"));
    const QList<QUuid>& selection = board.selection();
    if (!selection.isEmpty()) {
        const QString name = selection.size() == 1
                                 ? board.board().displayName(selection.first())
                                 : UIText::l(QStringLiteral("選んだ %lld 件"), {qint64(selection.size())});
        // The row shows the name passed through TourText::shown, while the request for the tour is
        // built from the name as it is.
        add(QStringLiteral("scope"), UIText::l(QStringLiteral("%@について"), {TourText::shown(name)}), std::nullopt,
            false, go(UIText::l(QStringLiteral("%@について解説して"), {name}), TourPlan::Scope::nodes(selection)),
            QStringLiteral("tour.pick.selection"));
    }
    add(QStringLiteral("square.text.square"), UIText::l(QStringLiteral("ボード全体の要点")), std::nullopt, false,
        go(QString(), TourPlan::Scope::board()), QStringLiteral("tour.pick.board"));
    // At most themeChoices earlier subjects are offered. Each is started with its original text
    // even if the row shows it differently, and the names count from 1.
    for (qsizetype i = 0; i < std::min(themeChoices, recentSubjects.size()); ++i) {
        const QString& subject = recentSubjects.at(i);
        add(QStringLiteral("clock.arrow.circlepath"), TourText::shown(subject), std::nullopt, false,
            go(subject, TourPlan::Scope::board()), QStringLiteral("tour.pick.theme%1").arg(i + 1));
    }
    const QList<const BoardNode*> frames = chosenFrames(board.board(), !selection.isEmpty());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QString title = TourText::shown(frames.at(i)->title());
        // The action holds the title and the frame's id, not the node pointer, so it does not
        // depend on the board's node list staying in place.
        add(QStringLiteral("rectangle.dashed"), UIText::l(QStringLiteral("「%@」について"), {title}), std::nullopt, false,
            go(UIText::l(QStringLiteral("「%@」について解説して"), {title}), TourPlan::Scope::nodes({frames.at(i)->id})),
            QStringLiteral("tour.pick.frame%1").arg(i + 1));
    }
    return out;
}

// The order matters: buildMain creates the field and the list that refresh and the final focus
// call use, and watchBoard connects the board before the first refresh reads it.
TourLauncher::TourLauncher(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(&model)
{
    setObjectName(QStringLiteral("tourLauncher"));
    setFixedWidth(launcherWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(launcherMargin, launcherMargin, launcherMargin, launcherMargin);
    outer->setSpacing(0);
    // Ties the widget's smallest and largest size to what the layout asks for, so the launcher
    // follows its content as rows come and go.
    outer->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    buildMain();
    connect(&model.boards(), &ProjectBoards::boardModelChanged, this, [this] {
        // After a change of board the old connections and the voice page belong to the former
        // board's player, so both are replaced before the list is scheduled for a rebuild.
        watchBoard();
        rebuildVoicePage();
        refreshLater();
    });
    connect(&model.layout(), &WindowLayout::recentTourSubjectsChanged, this, [this] { refreshLater(); });
    watchBoard();
    refresh();
    // Typing can start at once.
    m_field->setFocused(true);
}

TourLauncher::~TourLauncher() = default;

BoardModel* TourLauncher::board() const { return m_model ? m_model->boards().boardModel() : nullptr; }

void TourLauncher::buildMain()
{
    m_main = new QWidget(m_stack);
    m_main->setObjectName(QStringLiteral("tourLauncher.main"));
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new LauncherGlyph(m_main));
    header->addWidget(launcherLabel(UIText::l(QStringLiteral("何をキャッチアップしますか")), 13, QFont::DemiBold,
                                 Theme::glassText(), m_main));
    header->addStretch(1);
    column->addLayout(header);

    auto* well = new ThemeWell(m_main);
    m_fieldWell = well;
    auto* fieldRow = new QHBoxLayout(well);
    fieldRow->setContentsMargins(12, 10, 12, 10);
    fieldRow->setSpacing(8);
    m_field = new GrowingTextEditor(UIText::l(QStringLiteral("テーマを入力（例：セキュリティの重要事項）。空欄ならボード全体の要点")),
                                    2, 5, 13.5, well);
    m_field->setObjectName(QStringLiteral("tour.theme"));
    fieldRow->addWidget(m_field, 1);
    auto* returnGlyph = launcherLabel(QStringLiteral("↩"), 11, QFont::DemiBold, Theme::glassText3(), well);
    returnGlyph->setContentsMargins(0, 2, 0, 0);
    fieldRow->addWidget(returnGlyph, 0, Qt::AlignTop);
    connect(m_field, &GrowingTextEditor::focusedChanged, this, [well](bool focused) { well->setFocused(focused); });
    // The text is passed on as typed. An empty field gives the same subject and scope as the
    // choice for the whole board.
    m_field->setOnSubmit([this] { go(m_field->text(), TourPlan::Scope::board()); });
    m_field->setOnCancel([this] { close(); });
    // The filter on the editor lets the arrow keys leave the field; the rows and the voice button
    // get the same filter, which is what makes Up and Down work across all of them.
    m_field->editor()->installEventFilter(this);
    column->addWidget(well);

    m_list = new QVBoxLayout;
    m_list->setSpacing(2);
    column->addLayout(m_list);

    column->addWidget(new TourDivider(m_main));

    // The voice row needs a player, so it is made only if a board is open at this point. Other
    // methods therefore check m_voiceRow before using it.
    if (BoardModel* shown = board()) {
        m_voiceRow = new VoiceRow(shown->tour(), [this] { setVoicePage(true); }, m_main);
        m_voiceRow->openButton()->installEventFilter(this);
        column->addWidget(m_voiceRow);
    }
    column->addWidget(launcherLabel(UIText::l(QStringLiteral("← → 移動 · Space 一時停止 · esc 終了")), 10.5, QFont::Normal,
                                 Theme::glassText3(), m_main));
    m_stack->addWidget(m_main);
}

void TourLauncher::rebuildVoicePage()
{
    const bool shown = m_voicePage;
    // setVoicePage reuses a page that exists, so the old one has to be removed here for a new one
    // to be built with the current board's player.
    if (m_voiceSettings) {
        m_stack->removeWidget(m_voiceSettings);
        m_voiceSettings->deleteLater();
        m_voiceSettings = nullptr;
    }
    if (shown)
        setVoicePage(true);
}

// Switches between the two pages. The voice page needs a board, and without one a request to show
// it is dropped before any state changes. Each switch ends with a new size and the resized signal.
void TourLauncher::setVoicePage(bool value)
{
    BoardModel* shown = board();
    if (value && !shown)
        return;
    m_voicePage = value;
    if (value) {
        if (!m_voiceSettings) {
            m_voiceSettings = new VoiceSettings(shown->tour(), [this] { setVoicePage(false); }, m_stack);
            m_stack->addWidget(m_voiceSettings);
        }
        // A stack asks for room for its largest page, hidden ones included. The Ignored policy
        // takes the hidden page out of that sum, so the launcher fits the page on show; the other
        // branch gives the main page its size back.
        m_main->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_voiceSettings->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_stack->setCurrentWidget(m_voiceSettings);
        m_voiceSettings->setFocus(Qt::OtherFocusReason);
    } else {
        // Each showing of the voice page starts afresh.
        if (m_voiceSettings) {
            m_stack->removeWidget(m_voiceSettings);
            // The page itself calls this through the callback it was given, so it must not be
            // destroyed until that call has returned.
            m_voiceSettings->deleteLater();
            m_voiceSettings = nullptr;
        }
        m_main->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_stack->setCurrentWidget(m_main);
        m_field->setFocused(true);
    }
    m_stack->updateGeometry();
    adjustSize();
    // Sent after adjustSize, so whoever listens finds the new size already in place.
    emit resized();
}

void TourLauncher::watchBoard()
{
    // This object is the context of all connections below. Replacing it destroys the old one, and
    // with it each connection to the former board and its player in one step.
    m_boardWatch = std::make_unique<QObject>();
    BoardModel* shown = board();
    if (!shown)
        return;
    QObject* context = m_boardWatch.get();
    const auto later = [this] { refreshLater(); };
    for (auto signal : {&BoardModel::activitiesChanged, &BoardModel::reviewChanged, &BoardModel::selectionChanged,
                        &BoardModel::boardChanged, &BoardModel::lastVisitChanged, &BoardModel::openedAtChanged})
        connect(shown, signal, context, later);
    for (auto signal : {&TourPlayer::receivedChanged, &TourPlayer::resumePointChanged, &TourPlayer::phaseChanged,
                        &TourPlayer::tourChanged})
        connect(&shown->tour(), signal, context, later);
}

void TourLauncher::refreshLater()
{
    // A choice's own click changes what the list shows, and the rebuild deletes the rows.
    if (m_refreshPending)
        return;
    // Several signals in a row lead to a single rebuild: the flag is set by the first and cleared
    // when refresh runs.
    m_refreshPending = true;
    // A zero timer fires from the event loop, after the current click handler has returned. With
    // this as its context it does not fire once the launcher is gone.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

QList<TourLauncher::Pick> TourLauncher::picks() const
{
    BoardModel* shown = board();
    if (!shown || !m_model)
        return {};
    // The actions hold a guarded pointer to the project and never the launcher itself, so a choice
    // can close the launcher and still go on to start its tour. Each checks the pointer when it
    // runs.
    const QPointer<ProjectModel> model = m_model;
    Targets targets;
    targets.board = [model]() -> BoardModel* { return model ? model->boards().boardModel() : nullptr; };
    targets.close = [model] {
        if (model)
            model->layout().setTourLauncherOpen(false);
    };
    targets.go = [model](const QString& subject, const TourPlan::Scope& scope) {
        if (!model)
            return;
        // Closes before starting, the same order go uses for text from the field.
        model->layout().setTourLauncherOpen(false);
        model->startTour(subject, scope, std::nullopt, std::nullopt, false);
    };
    targets.startSinceLastVisit = [model] {
        if (model)
            model->startSinceLastVisit();
    };
    targets.startRecentWork = [model] {
        if (model)
            model->startRecentWork();
    };
    return picks(*shown, m_model->layout().recentTourSubjects(), targets);
}

void TourLauncher::close()
{
    if (m_model)
        m_model->layout().setTourLauncherOpen(false);
}

void TourLauncher::go(const QString& subject, const TourPlan::Scope& scope)
{
    close();
    if (m_model)
        m_model->startTour(subject, scope, std::nullopt, std::nullopt, false);
}

QStringList TourLauncher::shownTitles() const { return m_titles; }

void TourLauncher::refresh()
{
    // Cleared first, so that a change arriving during the rebuild can schedule another one.
    m_refreshPending = false;
    const QWidget* focused = focusWidget();
    // The focus is remembered by position, because the row objects are deleted and made anew. If
    // the list has become too short for that position, no row gets the focus.
    int focusedRow = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i) == focused)
            focusedRow = i;
    for (QWidget* row : m_rows) {
        m_list->removeWidget(row);
        // The row is deleted at once, so refresh must not be run from within a row's own click;
        // signals take the way through refreshLater for that reason.
        delete row;
    }
    m_rows.clear();
    m_titles.clear();
    for (Pick& pick : picks()) {
        auto* row = new TourChoiceRow(pick.symbol, pick.title, pick.detail, m_main);
        row->setObjectName(pick.name);
        row->setEnabled(!pick.disabled);
        row->installEventFilter(this);
        // The action is moved out of the pick, but its title is untouched and still used below.
        // Rows and titles are appended together and share their indexes.
        connect(row, &QAbstractButton::clicked, this, [run = std::move(pick.run)] { run(); });
        m_list->addWidget(row);
        m_rows.append(row);
        m_titles.append(pick.title);
    }
    if (focusedRow >= 0 && focusedRow < m_rows.size())
        m_rows.at(focusedRow)->setFocus(Qt::OtherFocusReason);
    if (m_voiceRow)
        m_voiceRow->refresh();
    adjustSize();
    emit resized();
}

// Moves one place along the column and stops at both ends without wrapping. Disabled rows are left
// out: with A, B disabled and C, a step down from A lands on C. If none of the entries has the
// focus, the move counts from the field.
void TourLauncher::moveFocus(int step)
{
    // The theme field, then the enabled choices, then the voice row.
    QList<QWidget*> order{m_field->editor()};
    for (QWidget* row : m_rows)
        if (row->isEnabled())
            order.append(row);
    if (m_voiceRow)
        order.append(m_voiceRow->openButton());
    qsizetype at = 0;
    const QWidget* focused = focusWidget();
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order.at(i) == focused)
            at = i;
    const qsizetype next = std::clamp<qsizetype>(at + step, 0, order.size() - 1);
    // The field is also told through its own setFocused, besides the Qt focus set below.
    if (next == 0)
        m_field->setFocused(true);
    order.at(next)->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool TourLauncher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !m_voicePage) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, on macOS for instance, so it counts as plain
        // too.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        const bool inField = watched == m_field->editor();
        // In the field, Up and Down leave it only from its first and last line.
        const auto atEdge = [&](bool up) {
            // textCursor returns a copy, so trying a move on it leaves the visible caret alone.
            // The move fails on the first or last line, and that failure is the sign that the key
            // may leave the field.
            const QTextCursor cursor = m_field->editor()->textCursor();
            QTextCursor probe = cursor;
            return !probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down);
        };
        if (plain && key->key() == Qt::Key_Down && (!inField || atEdge(false))) {
            moveFocus(1);
            return true;
        }
        if (plain && key->key() == Qt::Key_Up && (!inField || atEdge(true))) {
            moveFocus(-1);
            return true;
        }
        // Escape in the field is left to the editor, whose cancel handler closes the launcher.
        if (plain && key->key() == Qt::Key_Escape && !inField) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace wexly
