// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionComposer.h"

#include "domain/icons/FileSymbol.h"
#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "models/sessions/SessionsModel.h"
#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/account/SignInLink.h"
#include "ui/design/Button.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/design/WrappingRow.h"
#include "ui/sessions/SessionChips.h"
#include "ui/sessions/SessionMenus.h"
#include "ui/sessions/SessionMotion.h"
#include "ui/sessions/SessionsPanelView.h"
#include "ui/sessions/SessionsPieces.h"

#include <algorithm>

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariant>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

namespace wexly {

namespace {

// A pill that opens a menu below itself.
Button* menuPill(const QString& name, QWidget* parent)
{
    // Only the look is set here. The constructor connects the click, and refreshMenus() writes the
    // text.
    auto* button = new Button(parent);
    button->setObjectName(name);
    button->setSymbol(QStringLiteral("chevron.down"));
    button->setLabelFont(Theme::font(11));
    button->setLabelColor(Theme::text2());
    button->setHorizontalPadding(7);
    button->setShapeHeight(22);
    button->setLabelFill(Theme::ink().withOpacity(0.04), 5);
    return button;
}

} // namespace

// Builds the notice above the card, and in the card the chips, the mention list, the input and the
// bar. The models' signals are connected only after that, because the refresh and rebuild methods
// use these widgets without checking that they exist.
ComposerView::ComposerView(SessionsPanelView& panel, QWidget* parent) : QWidget(parent), m_panel(panel)
{
    setObjectName(QStringLiteral("composer"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(8);

    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("composer.notice"));
    m_column->addWidget(m_notice);

    m_card = new PanelBox(this);
    m_card->setObjectName(QStringLiteral("composer.card"));
    m_card->setFill(Theme::pill());
    m_card->setRadius(10);
    // The card has no click handler of its own; eventFilter() turns a press on it into focus for
    // the input.
    m_card->installEventFilter(this);
    // Each transition holds one number from 0 to 1 (unfocused to focused, nothing to send to
    // ready), and its callback turns the current number into colours.
    m_outline = std::make_unique<Transition>(0, [this] { applyOutline(); });
    m_ready = std::make_unique<Transition>(0, [this] { applyReadiness(); });
    m_cardColumn = new QVBoxLayout(m_card);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(0);
    m_chips = new QWidget(m_card);
    m_chips->setObjectName(QStringLiteral("composer.chips"));
    // Watched for resizes, since the width left for the context chips changes with the row.
    m_chips->installEventFilter(this);
    m_cardColumn->addWidget(m_chips);
    m_mentions = new QWidget(m_card);
    m_mentions->setObjectName(QStringLiteral("composer.mentions"));
    m_mentions->hide();
    m_cardColumn->addWidget(m_mentions);

    m_input = new GrowingTextEditor(QString(), 2, 8, 13.5, m_card);
    m_input->setObjectName(QStringLiteral("composer.input"));
    m_input->setOnSubmit([this] { m_panel.send(); });
    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(12, 0, 12, 6);
    inputRow->addWidget(m_input);
    m_cardColumn->addLayout(inputRow);
    connect(m_input, &GrowingTextEditor::textChanged, this, [this](const QString& text) {
        // The flag marks a change as already being handled. While it is up, promptChanged() does
        // not write the text back into the editor the user is typing in, and text set by
        // promptChanged() is not reported as typing.
        if (m_syncing)
            return;
        m_syncing = true;
        m_panel.setPrompt(text);
        m_panel.updateMention(text);
        m_syncing = false;
    });
    connect(m_input, &GrowingTextEditor::focusedChanged, this, [this](bool focused) {
        // Reported only when the panel holds a different value, so the focus that focusChanged()
        // gives the editor does not travel back to the panel as a new change.
        if (!m_syncing && focused != m_panel.inputFocused())
            m_panel.setInputFocused(focused);
    });

    auto* bar = new QWidget(m_card);
    bar->setObjectName(QStringLiteral("composer.bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 8);
    barRow->setSpacing(6);
    m_modelButton = menuPill(QStringLiteral("composer.model"), bar);
    HoverName::install(m_modelButton, UIText::l(QStringLiteral("Model（何が動くか）")), HoverName::Edge::top);
    connect(m_modelButton, &QAbstractButton::clicked, this, [this] {
        // Built anew for each click, so it starts from the settings of that moment. popup()
        // returns at once, so the menu has to delete itself on closing; otherwise each click would
        // leave another one as a child of the composer.
        QMenu* menu = makeModelMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_modelButton->mapToGlobal(QPoint(0, m_modelButton->height())));
    });
    barRow->addWidget(m_modelButton);
    auto* separator = new PanelBox(bar);
    separator->setFill(Theme::line());
    separator->setFixedSize(1, 14);
    barRow->addSpacing(2);
    barRow->addWidget(separator);
    barRow->addSpacing(2);
    m_modeButton = menuPill(QStringLiteral("composer.mode"), bar);
    HoverName::install(m_modeButton, UIText::l(QStringLiteral("Permissions（何を聞いてから進めるか）")), HoverName::Edge::top);
    connect(m_modeButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeModeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_modeButton->mapToGlobal(QPoint(0, m_modeButton->height())));
    });
    barRow->addWidget(m_modeButton);
    // A reader hears each menu's name and then the choice it holds now.
    for (Button* menuButton : {m_modelButton, m_modeButton}) {
        AccessibleTraits::setRole(menuButton, QAccessible::ButtonMenu);
        AccessibleTraits::setValue(menuButton, [menuButton] { return menuButton->text(); });
    }
    barRow->addStretch(1);
    barRow->addSpacing(4);
    m_hint = SessionsPieces::label(UIText::shownKeys(UIText::l(QStringLiteral("↩ 送信 · ⇧↩ 改行"))), 10.5, Theme::text3(), bar);
    m_hint->setObjectName(QStringLiteral("composer.keyHint"));
    barRow->addWidget(m_hint);
    m_send = new Button(bar);
    m_send->setObjectName(QStringLiteral("composer.send"));
    m_send->setSymbol(QStringLiteral("arrow.up"));
    m_send->setLabelFont(Theme::font(11, QFont::Bold));
    m_send->setShapeSize(QSizeF(24, 24));
    HoverName::install(m_send, UIText::l(QStringLiteral("送信（↩）")), HoverName::Edge::top);
    connect(m_send, &QAbstractButton::clicked, this, [this] { m_panel.send(); });
    barRow->addWidget(m_send);
    // Shares the end of the bar with the send button; refreshBar() shows one of the two, depending
    // on whether the current session is running.
    m_stop = new Button(bar);
    m_stop->setObjectName(QStringLiteral("composer.stop"));
    m_stop->setSymbol(QStringLiteral("stop.fill"));
    m_stop->setText(UIText::l(QStringLiteral("止める")));
    m_stop->setLabelFont(Theme::font(11, QFont::Medium));
    m_stop->setLabelColor(Theme::text());
    m_stop->setHorizontalPadding(9);
    m_stop->setShapeHeight(24);
    m_stop->setLabelFill(Theme::ink().withOpacity(0.1), 12);
    HoverName::install(m_stop, UIText::l(QStringLiteral("作業を止める（書いた依頼は残る）")), HoverName::Edge::top);
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        SessionsModel& sessions = m_panel.model().sessions();
        // Looked up at the click rather than kept from an earlier refresh, so the stop goes to the
        // session that is current now, and does nothing if there is none.
        if (const std::optional<Session> current = sessions.current())
            sessions.stop(current->id);
    });
    barRow->addWidget(m_stop);
    m_cardColumn->addWidget(bar);
    m_column->addWidget(m_card);

    ProjectModel& model = m_panel.model();
    SessionsModel& sessions = model.sessions();
    connect(&sessions, &SessionsModel::noticeChanged, this, &ComposerView::rebuildNotice);
    // An attached starter shows in three places: it has a chip, it makes an empty prompt sendable,
    // and its hint takes over the placeholder.
    connect(&sessions, &SessionsModel::attachedChanged, this, [this] {
        rebuildChips();
        refreshBar();
        refreshPlaceholder();
    });
    // Used for two signals, because the session's state can change while the same session stays
    // current, and another session can become current without any state changing.
    const auto sessionChange = [this] {
        refreshBar();
        refreshPlaceholder();
    };
    connect(&sessions, &SessionsModel::sessionsChanged, this, sessionChange);
    connect(&sessions, &SessionsModel::currentSessionIDChanged, this, sessionChange);
    connect(&model, &ProjectModel::mentionsChanged, this, [this] {
        rebuildChips();
        rebuildMentionList();
    });
    // The surface, the active tab and the list of tabs together decide whether the context chip
    // names a file or the board, so a change in any of them rebuilds the row.
    connect(&model.layout(), &WindowLayout::surfaceChanged, this, &ComposerView::rebuildChips);
    connect(&model.tabs(), &EditorTabs::activeTabPathChanged, this, &ComposerView::rebuildChips);
    connect(&model.tabs(), &EditorTabs::tabsChanged, this, &ComposerView::rebuildChips);
    connect(&model.boards(), &ProjectBoards::boardModelChanged, this, &ComposerView::watchBoardModel);
    AppSettings& settings = model.settings();
    connect(&settings, &AppSettings::providerChanged, this, &ComposerView::refreshMenus);
    connect(&settings, &AppSettings::modelChanged, this, &ComposerView::refreshMenus);
    connect(&settings, &AppSettings::permissionModeChanged, this, &ComposerView::refreshMenus);

    // Queued: a sign-in started from the notice's own button changes the account under it.
    if (WexlyAccount* account = WexlyAccount::shared())
        connect(account, &WexlyAccount::changed, this, &ComposerView::rebuildNotice, Qt::QueuedConnection);

    // The signals above report only later changes, so the first state is drawn here.
    // watchBoardModel() also builds the chips and sets the placeholder, which is why neither has a
    // call of its own.
    watchBoardModel();
    rebuildNotice();
    refreshMenus();
    refreshBar();
    focusChanged();
}

// Defined here, where Transition is a complete type, as std::unique_ptr needs to delete one.
ComposerView::~ComposerView() = default;

// Follows whichever board model is in place. The old connections are dropped first, so a board
// that is no longer shown but still alive cannot trigger rebuilds, and watching the same board
// twice does not double them.
void ComposerView::watchBoardModel()
{
    for (const QMetaObject::Connection& c : m_boardConnections)
        disconnect(c);
    m_boardConnections.clear();
    if (BoardModel* board = m_panel.model().boards().boardModel()) {
        // The selection's size appears both in its own chip and in the placeholder of a session
        // without messages.
        m_boardConnections.append(connect(board, &BoardModel::selectionChanged, this, [this] {
            rebuildChips();
            refreshPlaceholder();
        }));
        // A changed board may have another name for the context chip and other things to mention,
        // but the mention list is worth rebuilding only while a query keeps it open.
        m_boardConnections.append(connect(board, &BoardModel::boardChanged, this, [this] {
            rebuildChips();
            if (m_panel.mentionQuery())
                rebuildMentionList();
        }));
    }
    // Also needed when there is no board now, since chips and placeholder may still describe the
    // previous one.
    rebuildChips();
    refreshPlaceholder();
}

// ---- from the panel

void ComposerView::promptChanged()
{
    // Writes the panel's prompt into the editor only if it came from elsewhere. During typing the
    // flag is up, and setting the same text again would serve nothing.
    if (!m_syncing && m_input->text() != m_panel.prompt()) {
        m_syncing = true;
        m_input->setText(m_panel.prompt());
        m_syncing = false;
        // A prompt set from outside still runs the mention rule, like typing.
        m_panel.updateMention(m_panel.prompt());
    }
    // Runs for typed text too, because whether the prompt is blank decides if sending is enabled.
    refreshBar();
}

void ComposerView::focusChanged()
{
    // Focus is only given here, not taken: when the panel's flag goes down, this method changes
    // just the outline.
    if (m_panel.inputFocused() && !m_input->isFocused())
        m_input->setFocused(true);
    const double focused = m_panel.inputFocused() ? 1 : 0;
    // The first call jumps, so a composer that starts out focused appears that way instead of
    // easing into it. Later calls ease unless motion is off.
    if (m_outlineShown && SessionMotion::animates())
        m_outline->animateTo(focused, Curve::easeOut(0.12));
    else
        m_outline->jumpTo(focused);
    m_outlineShown = true;
    // Applied directly as well, so the card gets its outline even when the first jump goes from 0
    // to 0 and changes no value.
    applyOutline();
}

// Blends the light and the dark variant separately, so the result still follows the theme. Each
// channel, alpha included, moves in a straight line: from 0.2 to 0.6 with a share of 0.25 gives
// 0.2 + 0.4 * 0.25 = 0.3. Shares at or beyond the ends return the end colour itself, so no channel
// leaves the range between the two.
ThemeColor ComposerView::mixed(const ThemeColor& from, const ThemeColor& to, double share)
{
    if (share <= 0)
        return from;
    if (share >= 1)
        return to;
    const auto mix = [share](const QColor& a, const QColor& b) {
        const auto along = [share](double x, double y) { return float(x + (y - x) * share); };
        return QColor::fromRgbF(along(a.redF(), b.redF()), along(a.greenF(), b.greenF()), along(a.blueF(), b.blueF()),
                                along(a.alphaF(), b.alphaF()));
    };
    return {mix(from.light, to.light), mix(from.dark, to.dark)};
}

ThemeColor ComposerView::outlineColor(double focused)
{
    return mixed(Theme::pillLine(), Theme::ink().withOpacity(0.22), focused);
}

// Takes the same `ready` as sendFill(), so the symbol turns dark in step with the fill brightening
// to the accent behind it.
ThemeColor ComposerView::sendSymbolColor(double ready) { return mixed(Theme::text3(), ThemeColor::fixed(Qt::black), ready); }

ThemeColor ComposerView::sendFill(double ready) { return mixed(Theme::ink().withOpacity(0.06), Theme::aiFill(), ready); }

void ComposerView::applyOutline() { m_card->setOutline(outlineColor(m_outline->value())); }

void ComposerView::mentionQueryChanged() { rebuildMentionList(); }

bool ComposerView::eventFilter(QObject* watched, QEvent* event)
{
    // The press is noticed, not consumed: the base class gets the final word, and the card still
    // receives its event.
    if (watched == m_card && event->type() == QEvent::MouseButtonPress)
        m_panel.setInputFocused(true);
    if (watched == m_chips && event->type() == QEvent::Resize)
        fitChips();
    return QWidget::eventFilter(watched, event);
}

// ---- rules

QString ComposerView::placeholderText(const std::optional<QString>& starterHint, const std::optional<Session>& current,
                                      int selected)
{
    // The order of the cases is the rule. A starter's hint wins over everything about the session,
    // because with a starter attached the text is optional.
    if (starterHint)
        return UIText::l(QStringLiteral("補足があれば（例：%@）。何も書かずに送れます"), {UIText::l(*starterHint)});
    if (!current)
        return UIText::l(QStringLiteral("何をしたいか、一言で"));
    if (!current->messages.isEmpty()) {
        // Asked before the state, so an open question is what the placeholder speaks of even if
        // the session also counts as running or waiting. last() relies on the check for an empty
        // list around it.
        if (current->messages.last().isAwaitingAnswer())
            return UIText::l(QStringLiteral("答える（札から選ぶか、ここに書く）"));
        if (current->state == SessionState::running)
            return UIText::l(QStringLiteral("作業が終わるまで待つか、止めてから依頼"));
        if (current->state == SessionState::waiting)
            return UIText::l(QStringLiteral("答える、または続ける"));
        return UIText::l(QStringLiteral("続けて依頼"));
    }
    // Reached only with a current session that has no messages yet: with 3 items selected the text
    // carries the 3, and with 0 it falls through to the general question.
    if (selected > 0)
        return UIText::l(QStringLiteral("選んだ %lld 件について、何をしたいか"), {qint64(selected)});
    return UIText::l(QStringLiteral("何をしたいか、一言で"));
}

// A prompt of nothing but spaces or line breaks counts as empty. An attached starter can be sent
// without any words.
bool ComposerView::nothingToSend(const QString& prompt, bool starterAttached) { return prompt.trimmed().isEmpty() && !starterAttached; }

QString ComposerView::placeholder() const { return m_input->editor()->placeholderText(); }

// ---- pieces

void ComposerView::refreshPlaceholder()
{
    const SessionsModel& sessions = m_panel.model().sessions();
    const BoardModel* board = m_panel.model().boards().boardModel();
    const std::optional<QString> hint =
        sessions.attached() ? std::optional<QString>(sessions.attached()->starter.hint) : std::nullopt;
    const QString text = placeholderText(hint, sessions.current(), board ? int(board->selection().size()) : 0);
    // Session signals can arrive without changing the wording, so an equal text skips the repaint.
    // The accessible name goes along with the placeholder to keep the two the same.
    if (m_input->editor()->placeholderText() != text) {
        m_input->editor()->setPlaceholderText(text);
        m_input->editor()->setAccessibleName(text);
        // The editor repaints only when the placeholder comes or goes, not when its text changes.
        m_input->editor()->viewport()->update();
    }
}

void ComposerView::refreshBar()
{
    const SessionsModel& sessions = m_panel.model().sessions();
    const std::optional<Session> current = sessions.current();
    // Kept in a member because applyReadiness() also runs from the transition's later steps, where
    // the session is not looked up again.
    m_running = current && current->state == SessionState::running;
    const bool nothing = nothingToSend(m_panel.prompt(), sessions.attached().has_value());
    m_stop->setVisible(m_running);
    m_send->setVisible(!m_running);
    // What a click or a key does changes at once; only the look eases.
    m_send->setEnabled(!nothing);
    const double ready = nothing ? 0 : 1;
    // Compared with the target, not the current value. This method runs on each edit, and a letter
    // typed halfway through the fade must not start the fade again.
    if (ready != m_ready->target()) {
        if (m_barShown && SessionMotion::animates())
            m_ready->animateTo(ready, Curve::easeOut(0.12));
        else
            m_ready->jumpTo(ready);
    }
    m_barShown = true;
    // Needed even when readiness did not change: a session that starts or stops running shows or
    // hides the hint without moving the transition.
    applyReadiness();
}

void ComposerView::applyReadiness()
{
    // Called for each step of the transition and at the end of refreshBar(), so it must work from
    // the current value alone and give the same result when repeated.
    const double ready = m_ready->value();
    m_send->setLabelColor(sendSymbolColor(ready));
    m_send->setLabelFill(sendFill(ready), 12);
    // The hint fades in and out with the change and stays while it fades out; a run hides it
    // at once.
    const bool hint = !m_running && (m_ready->target() > 0 || ready > 0);
    m_hint->setVisible(hint);
    // The opacity effect exists only during a fade. At 0.4 the hint is drawn at 40 percent; at 1,
    // or once hidden, the effect is taken off. The label owns it, so replacing it with null also
    // deletes it, and a running fade reuses the one already there.
    if (hint && ready < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_hint->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_hint);
            m_hint->setGraphicsEffect(fade);
        }
        fade->setOpacity(std::clamp(ready, 0.0, 1.0));
    } else if (m_hint->graphicsEffect()) {
        // At rest the hint draws itself again.
        m_hint->setGraphicsEffect(nullptr);
    }
}

void ComposerView::refreshMenus()
{
    const AppSettings& settings = m_panel.model().settings();
    m_modelButton->setText(SessionMenus::modelLabel(settings));
    m_modeButton->setText(label(settings.permissionMode()));
}

QMenu* ComposerView::makeModelMenu(QWidget* parent)
{
    return SessionMenus::modelMenu(m_panel.model().settings(), m_openSettings, parent);
}

QMenu* ComposerView::makeModeMenu(QWidget* parent) { return SessionMenus::modeMenu(m_panel.model(), parent); }

void ComposerView::rebuildNotice()
{
    // Deletes the old row at once, buttons included, so nothing may call this directly from a
    // click on one of them. The layout goes separately, because a widget that still has a layout
    // does not accept another.
    qDeleteAll(m_notice->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_notice->layout();
    const std::optional<QString>& notice = m_panel.model().sessions().notice();
    m_notice->setVisible(notice.has_value());
    if (!notice)
        return;
    // The text keeps the row's width; in a narrow panel the button goes below it.
    auto* row = new WrappingRow(m_notice);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    row->setControlsAlignment(Qt::AlignRight);
    row->addLead(SessionsPieces::symbol(QStringLiteral("exclamationmark.triangle"), 11, Theme::waiting(), m_notice));
    QLabel* text = SessionsPieces::label(*notice, 11.5, Theme::text2(), m_notice, QFont::Normal, true);
    text->setObjectName(QStringLiteral("composer.noticeText"));
    row->setText(text, 2);
    // Signing in to the cloud account is the way out where it is offered.
    WexlyAccount* account = WexlyAccount::shared();
    if (SignInLink::needed(account)) {
        // While a sign-in is under way the waiting piece takes the button's place, so a second one
        // cannot be started from here.
        if (account->isSigningIn()) {
            row->addControl(new SignInWaiting(m_notice, Theme::font(11.5), account));
            return;
        }
        Button* signIn = SessionsPieces::hoverButton(UIText::l(QStringLiteral("サインイン")), {}, 11.5, Theme::text(), m_notice);
        signIn->setObjectName(QStringLiteral("composer.noticeSignIn"));
        // Sign-in finishes later, when the account or the sessions may be gone, so both are held
        // by QPointer and checked again. Neither the button nor the composer is used in the
        // callback, as the notice may have been rebuilt by then.
        connect(signIn, &QAbstractButton::clicked, this, [account = QPointer<WexlyAccount>(account),
                                                          sessions = QPointer<SessionsModel>(&m_panel.model().sessions())] {
            if (!account)
                return;
            // A failed or cancelled sign-in leaves the notice as it is.
            account->signIn([account, sessions](Expected<void, AccountError>) {
                // Clearing the notice comes back through noticeChanged and hides the row.
                if (account && account->isSignedIn() && sessions)
                    sessions->setNotice(std::nullopt);
            });
        });
        row->addControl(signIn);
        return;
    }
    Button* settings = SessionsPieces::hoverButton(UIText::l(QStringLiteral("設定")), {}, 11.5, Theme::text(), m_notice);
    settings->setObjectName(QStringLiteral("composer.noticeSettings"));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        // The handler is optional; without one the click does nothing.
        if (m_openSettings)
            m_openSettings();
    });
    row->addControl(settings);
}

// Throws the row away and builds it again on each change. What must survive is carried over by
// mention id: which chips were there, how far those coming in had got, and where those going away
// stood. Without that, an unrelated change such as switching tabs would restart every running
// animation.
void ComposerView::rebuildChips()
{
    ProjectModel& model = m_panel.model();
    QSet<QUuid> mentioned;
    for (const ProjectModel::Mention& mention : model.mentions())
        mentioned.insert(mention.id);
    // Out of the old row: the chips of mentions that went leave as pictures in their places,
    // and pictures still leaving stay where they are.
    QList<std::pair<int, QWidget*>> leaving;
    QSet<QUuid> shownBefore;
    // How far chips still coming in had come.
    QHash<QUuid, double> comingIn;
    if (QLayout* old = m_chips->layout())
        for (int i = 0; i < old->count(); ++i) {
            QWidget* widget = old->itemAt(i)->widget();
            if (!widget)
                continue;
            // A picture from an earlier rebuild is only moved to the new row, at the index it has
            // now.
            if (SessionMotion::isLeaving(widget)) {
                leaving.append({i, widget});
                continue;
            }
            // Only mention chips carry this property. The starter and context chips are replaced
            // without animation.
            const QVariant id = widget->property("mentionID");
            if (!id.isValid())
                continue;
            shownBefore.insert(id.toUuid());
            if (SessionMotion::shown(widget) < 1)
                comingIn.insert(id.toUuid(), SessionMotion::shown(widget));
            // The picture has to be taken while the chip still exists, as the next loop deletes
            // it. If none is made, the chip simply disappears.
            if (!mentioned.contains(id.toUuid()))
                if (QWidget* picture = SessionMotion::leave(widget, m_chips, SessionMotion::chip()))
                    leaving.append({i, picture});
        }
    // Deleting here is immediate, which is why the chips' crosses queue their calls instead of
    // making them inside the click.
    for (QWidget* child : m_chips->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!SessionMotion::isLeaving(child))
            delete child;
    // Deleting a layout leaves its widgets alone, so the leaving pictures stay children of the row
    // and can be put into the new one.
    delete m_chips->layout();
    auto* row = new QHBoxLayout(m_chips);
    row->setContentsMargins(10, 10, 10, 6);
    row->setSpacing(6);
    if (const std::optional<SessionsModel::AttachedStarter>& attached = model.sessions().attached())
        row->addWidget(SessionChips::starterChip(attached->starter, model.sessions(), m_chips));
    const BoardModel* board = model.boards().boardModel();
    if (board && !board->selection().isEmpty())
        row->addWidget(SessionChips::chip(UIText::l(QStringLiteral("選択 %lld 件"), {qint64(board->selection().size())}),
                                          QStringLiteral("selection.pin.in.out"), true, m_chips));
    std::optional<QString> activePath;
    // The active path counts only while the editor is the shown surface and one of the open tabs
    // has that path. Otherwise the chip below falls back to the board.
    if (model.layout().surface() == Surface::editor && model.tabs().activeTabPath())
        for (const EditorTab& tab : model.tabs().list())
            if (tab.path == *model.tabs().activeTabPath()) {
                activePath = tab.path;
                break;
            }
    if (activePath)
        row->addWidget(SessionChips::chip(QFileInfo(*activePath).fileName(), FileIcon::symbol(*activePath), false, m_chips));
    else
        row->addWidget(SessionChips::chip(board ? board->board().name : QString(), QStringLiteral("rectangle.on.rectangle"),
                                          false, m_chips));
    // Chips with the progress they start from: 0 for a new mention, and for one interrupted at 0.4
    // that same 0.4, so it goes on instead of starting over.
    QList<std::pair<QWidget*, double>> entering;
    for (const ProjectModel::Mention& mention : model.mentions()) {
        const QUuid id = mention.id;
        // Keeps the id rather than a position, because the list may have changed before the queued
        // call runs; an id that is already gone removes nothing. Setting the list brings the
        // rebuild through mentionsChanged.
        QWidget* chip = SessionChips::mentionChip(mention.name, mention.symbol, [&model, id] {
            QList<ProjectModel::Mention> kept = model.mentions();
            kept.removeIf([&](const ProjectModel::Mention& m) { return m.id == id; });
            model.setMentions(kept);
        }, m_chips);
        chip->setProperty("mentionID", id);
        row->addWidget(chip);
        // Those there when the composer was made are simply there.
        if (m_chipsBuilt && !shownBefore.contains(id))
            entering.append({chip, 0.0});
        else if (comingIn.contains(id))
            entering.append({chip, comingIn.value(id)});
    }
    row->addStretch(1);
    // Example: the old row was board, A, B, stretch and A was removed at index 1. The new row is
    // board, B, stretch, so the picture goes in at min(1, 2) = 1, between board and B. The limit
    // keeps pictures ahead of the stretch when the row has become shorter.
    for (const auto& [index, picture] : leaving)
        row->insertWidget(std::min(index, row->count() - 1), picture);
    for (const auto& [chip, from] : entering)
        SessionMotion::enter(chip, SessionMotion::chip(), from);
    m_chipsBuilt = true;
    // The new chips have no width limit yet, and a rebuild need not cause a resize that would set
    // one.
    fitChips();
}

void ComposerView::fitChips()
{
    // Short of room, the context chips share what the others leave: the longest give way
    // first (the layout alone would take the same from each, cutting a short one to nothing).
    auto* row = qobject_cast<QBoxLayout*>(m_chips->layout());
    // A resize can arrive before the first rebuild has made a layout.
    if (!row)
        return;
    QList<QWidget*> shortening;
    QList<int> wanted;
    QList<int> least;
    int taken = 0;
    int widgets = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* chip = row->itemAt(i)->widget();
        if (!chip)
            continue;
        // Counts leaving pictures too, since they take up room and spacing until they are gone.
        ++widgets;
        if (SessionChips::givesWay(chip)) {
            shortening.append(chip);
            wanted.append(chip->sizeHint().width());
            least.append(chip->minimumSizeHint().width());
        } else {
            // Chips that do not shorten are charged at their full hint before anything is shared.
            taken += chip->sizeHint().width();
        }
    }
    if (shortening.isEmpty())
        return;
    const QMargins margins = row->contentsMargins();
    // With a width of 400, margins of 10 on both sides, four widgets 6 apart and 100 taken, 400 -
    // 20 - 18 - 100 = 262 is left. It can go below zero in a very narrow panel; sharedWidths()
    // then answers with the least widths.
    const int available = m_chips->width() - margins.left() - margins.right() - row->spacing() * std::max(0, widgets - 1) - taken;
    const QList<int> widths = SessionChips::sharedWidths(wanted, least, available);
    // Set on every pass, also when nothing is cut, so that a row growing wider lifts the limit of
    // an earlier, narrower one.
    for (qsizetype i = 0; i < shortening.size(); ++i)
        shortening[i]->setMaximumWidth(widths[i]);
}

void ComposerView::rebuildMentionList()
{
    const std::optional<QString>& query = m_panel.mentionQuery();
    // Asks about visibility relative to the composer, so the answer is right even while the panel
    // or window itself is hidden.
    const bool wasOpen = m_mentions->isVisibleTo(this);
    // A closing list leaves as a picture in its place; one reopening replaces that picture.
    if (wasOpen && !query)
        if (QWidget* picture = SessionMotion::leave(m_mentions, m_card, SessionMotion::list()))
            m_cardColumn->insertWidget(m_cardColumn->indexOf(m_mentions), picture);
    if (!wasOpen && query)
        delete m_card->findChild<QWidget*>(QStringLiteral("composer.mentions.leaving"), Qt::FindDirectChildrenOnly);
    // Comes after the closing picture was taken, because that picture needs the rows still in
    // place. The list is rebuilt in full for each query.
    qDeleteAll(m_mentions->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    delete m_mentions->layout();
    m_mentions->setVisible(query.has_value());
    if (!query)
        return;
    // Only a list that was closed plays its entrance; a further typed letter changes the rows
    // without repeating it.
    if (!wasOpen)
        SessionMotion::enter(m_mentions, SessionMotion::list());
    auto* outer = new QVBoxLayout(m_mentions);
    outer->setContentsMargins(10, 0, 10, 6);
    auto* box = new PanelBox(m_mentions);
    box->setObjectName(QStringLiteral("composer.mentionList"));
    box->setFill(Theme::raised());
    box->setOutline(Theme::line());
    box->setRadius(8);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    const QList<ProjectModel::Mention> candidates = m_panel.model().mentionCandidates(*query);
    // No match keeps the list open with a line naming what can be mentioned, so the query does not
    // seem to have been ignored.
    if (candidates.isEmpty()) {
        QLabel* none = SessionsPieces::label(
            UIText::l(QStringLiteral("呼べるものがありません（名前のあるフレーム・ボードのファイル・開いているタブ）")), 11,
            Theme::text3(), box, QFont::Normal, true);
        none->setObjectName(QStringLiteral("composer.noMention"));
        none->setContentsMargins(8, 8, 8, 8);
        column->addWidget(none);
        return;
    }
    for (const ProjectModel::Mention& candidate : candidates) {
        auto* rowButton = new RowButton(box);
        rowButton->setObjectName(QStringLiteral("composer.mentionRow"));
        rowButton->setAccessibleName(candidate.name);
        rowButton->setFixedHeight(24);
        auto* row = new QHBoxLayout(rowButton);
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(7);
        row->addWidget(SessionsPieces::symbol(candidate.symbol, 10.5, Theme::text3(), rowButton, 14));
        QLabel* name = SessionsPieces::label(candidate.name, 12, Theme::text(), rowButton);
        name->setObjectName(QStringLiteral("composer.mentionName"));
        // Lets hover and clicks pass through the label to the row button beneath it.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
        if (candidate.path && *candidate.path != candidate.name) {
            // "src/ui/Theme.cpp" has its last slash at 6, which gives "src/ui". Without a slash
            // the index is -1, and left(-1) would return the whole path, so it is raised to 0 for
            // an empty folder.
            const QString folder = candidate.path->left(std::max<qsizetype>(0, candidate.path->lastIndexOf(QLatin1Char('/'))));
            QLabel* where = SessionsPieces::elidedLabel(folder, 10.5, Theme::text3(), rowButton, Qt::ElideLeft);
            where->setObjectName(QStringLiteral("composer.mentionFolder"));
            where->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The folder takes the spare width and is cut at its left end, keeping the nearest
            // folder readable.
            row->addWidget(where, 1);
        }
        row->addStretch(0);
        // A copy of its own, because the candidates are local to this method and the click comes
        // long after it has returned.
        const MentionChoice choice{candidate.name, candidate.symbol, candidate.nodeID, candidate.path};
        connect(rowButton, &QAbstractButton::clicked, this, [this, choice] {
            // The list goes with the choice: leave the row's handler first.
            QMetaObject::invokeMethod(this, [this, choice] { m_panel.chooseMention(choice); }, Qt::QueuedConnection);
        });
        column->addWidget(rowButton);
    }
}

} // namespace wexly
