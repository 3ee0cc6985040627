// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionsPanelView.h"

#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "models/sessions/SessionsModel.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/sessions/ChatView.h"
#include "ui/sessions/SessionComposer.h"
#include "ui/sessions/SessionTabs.h"
#include "ui/sessions/SessionsPieces.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

namespace wexly {

namespace {

// One maker for the whole process, shared by each panel through makeStarterDeck. The
// function-local static is constructed at the first call, so setStarterDeckMaker can run at any
// point of start-up without depending on the initialization order of globals.
SessionsPanelView::StarterDeckMaker& deckMaker()
{
    static SessionsPanelView::StarterDeckMaker maker;
    return maker;
}

} // namespace

// Builds the fixed column of header, area and composer, then connects the models. What fills the
// area comes from refreshArea, which picks chat or empty state; most other signals lead to
// rebuildEmptyState, which returns early when its key is unchanged, so connecting it widely costs
// little.
SessionsPanelView::SessionsPanelView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("sessionsPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sessions.header"));
    header->setFixedHeight(40);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 0, 0);
    // The row receives this panel while it is still being constructed: m_area and m_composer are
    // created further down, so the row's constructor must not reach for them.
    m_tabs = new SessionTabsRow(*this, header);
    headerRow->addWidget(m_tabs);
    m_column->addWidget(header);

    m_area = new QWidget(this);
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the area the spare height; the header is fixed at 40 and the composer has no
    // stretch.
    m_column->addWidget(m_area, 1);

    m_composer = new ComposerView(*this, this);
    m_column->addWidget(m_composer);

    SessionsModel& sessions = m_model.sessions();
    connect(&sessions, &SessionsModel::sessionsChanged, this, &SessionsPanelView::refreshArea);
    connect(&sessions, &SessionsModel::currentSessionIDChanged, this, &SessionsPanelView::refreshArea);
    connect(&sessions, &SessionsModel::attachedChanged, this, &SessionsPanelView::rebuildEmptyState);
    connect(&sessions, &SessionsModel::focusRequestChanged, this, &SessionsPanelView::handleFocusRequest);
    connect(&sessions, &SessionsModel::prefillChanged, this, &SessionsPanelView::handlePrefill);
    connect(&m_model.terminals(), &TerminalsModel::installedAgentsChanged, this, &SessionsPanelView::rebuildEmptyState);
    connect(&m_model.layout(), &WindowLayout::surfaceChanged, this, &SessionsPanelView::rebuildEmptyState);
    connect(&m_model.boards(), &ProjectBoards::scannedFactsChanged, this, &SessionsPanelView::rebuildEmptyState);
    connect(&m_model.boards(), &ProjectBoards::boardModelChanged, this, [this] {
        // Move the connections to the new board first, then rebuild, so that later changes of that
        // board are heard.
        watchBoard();
        rebuildEmptyState();
    });
    // The deck gives way to the board's start panel only while that panel shows.
    connect(&m_model.layout(), &WindowLayout::paletteModeChanged, this, &SessionsPanelView::rebuildEmptyState);
    // boardModelChanged reports only later changes; a board that is already open has to be watched
    // from here.
    watchBoard();
    // Whether a key is there follows the settings.
    connect(&m_model.settings(), &AppSettings::hasAPIKeyChanged, this, &SessionsPanelView::rebuildEmptyState);
    connect(&m_model.settings(), &AppSettings::providerChanged, this, &SessionsPanelView::rebuildEmptyState);
    // Signals report changes only, so the first filling is done by hand. It comes last because it
    // needs m_area and its layout.
    refreshArea();
}

SessionsPanelView::~SessionsPanelView() = default;

ChatView* SessionsPanelView::chatView() const { return m_chat; }
QWidget* SessionsPanelView::emptyState() const { return m_emptyScroll; }
QDialog* SessionsPanelView::renameDialog() const { return m_renameDialog; }

// The composer gets the callback at once; the starter deck is handed m_openSettings when
// makeStarterDeck next runs.
void SessionsPanelView::setOpenSettings(std::function<void()> open) { m_openSettings = std::move(open); m_composer->setOpenSettings(m_openSettings); }

void SessionsPanelView::setStartPanelShown(std::function<bool()> shown)
{
    // The callback is part of the condition for showing the deck, so the empty state is checked
    // again at once.
    m_startPanelShown = std::move(shown);
    rebuildEmptyState();
}

// Set the maker before panels are created. It is not part of the key in rebuildEmptyState, so
// installing it neither rebuilds a panel already showing its empty state nor makes the next
// rebuild differ.
void SessionsPanelView::setStarterDeckMaker(StarterDeckMaker maker) { deckMaker() = std::move(maker); }

void SessionsPanelView::setPrompt(const QString& text)
{
    // An unchanged text stops here, so neither the composer nor the deck is refreshed for it.
    if (m_prompt == text)
        return;
    m_prompt = text;
    m_composer->promptChanged();
    // The deck in the empty state searches what is written.
    if (!m_model.sessions().attached() && m_emptyScroll)
        rebuildEmptyState();
}

void SessionsPanelView::setInputFocused(bool focused)
{
    // There is no comparison with the old value: asking for focus again still reaches the
    // composer, even when the flag was already true.
    m_inputFocused = focused;
    m_composer->focusChanged();
}

void SessionsPanelView::updateMention(const QString& text)
{
    // No query and an empty query differ: "hello" gives nullopt, while "hello @" gives an empty
    // string, a mention just begun. Both the start and the end of a mention therefore count as
    // changes.
    const std::optional<QString> query = mentionQueryOf(text);
    if (query == m_mentionQuery)
        return;
    m_mentionQuery = query;
    m_composer->mentionQueryChanged();
}

void SessionsPanelView::chooseMention(const MentionChoice& choice)
{
    QString text = m_prompt;
    // Everything from the last @ on is replaced: with the choice "Main", "see @Ma" becomes "see
    // @Main ". The trailing space ends the mention, since mentionQueryOf returns nullopt for a
    // tail with a space. A prompt without @ stays as it is.
    if (const qsizetype at = text.lastIndexOf(QLatin1Char('@')); at >= 0)
        text = text.left(at) + QLatin1Char('@') + choice.name + QLatin1Char(' ');
    QList<ProjectModel::Mention> mentions = m_model.mentions();
    // A mention is the same when both node and path match; the name is not compared. Choosing one
    // twice writes it into the text again but keeps a single entry in the model.
    const bool known = std::any_of(mentions.cbegin(), mentions.cend(), [&](const ProjectModel::Mention& m) {
        return m.nodeID == choice.nodeID && m.path == choice.path;
    });
    if (!known) {
        mentions.append({QUuid::createUuid(), choice.name, choice.symbol, choice.nodeID, choice.path});
        m_model.setMentions(mentions);
    }
    setPrompt(text);
    // Cleared before the composer is told, so that it reads the finished state when it reacts.
    m_mentionQuery.reset();
    m_composer->mentionQueryChanged();
    setInputFocused(true);
}

void SessionsPanelView::send()
{
    const QString text = m_prompt.trimmed();
    SessionsModel& sessions = m_model.sessions();
    // An empty text may be sent only when something is attached; blanks alone count as empty after
    // trimming.
    if (text.isEmpty() && !sessions.attached())
        return;
    // While the current session is running nothing is sent, and the prompt keeps what was written
    // because it is cleared only below.
    if (const std::optional<Session> current = sessions.current(); current && current->state == SessionState::running)
        return;
    // text is a copy of its own, so clearing the prompt first does not touch what is sent.
    setPrompt(QString());
    m_model.sendToAgent(text, {}, {});
}

void SessionsPanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Requests made while the panel was away are handled as it comes on screen.
    handleFocusRequest();
    handlePrefill();
}

void SessionsPanelView::handleFocusRequest()
{
    SessionsModel& sessions = m_model.sessions();
    // A request that arrives while the panel is hidden stays in the model; showEvent calls this
    // again later.
    if (!sessions.focusRequest() || !isVisible())
        return;
    setInputFocused(true);
    // Clearing the request marks it as handled, so the next show does not take the focus again. A
    // further call finds no request and returns at the first check.
    sessions.setFocusRequest(std::nullopt);
}

void SessionsPanelView::handlePrefill()
{
    SessionsModel& sessions = m_model.sessions();
    if (!sessions.prefill() || !isVisible())
        return;
    // Copied out before setPrefill empties the optional it is read from.
    const QString text = *sessions.prefill();
    setPrompt(text);
    sessions.setPrefill(std::nullopt);
    setInputFocused(true);
}

// ---- renaming and the session menu

void SessionsPanelView::beginRename(const QUuid& session)
{
    // An id the model does not know leaves everything as it was, including a rename dialog that is
    // already open.
    const std::optional<Session> target = m_model.sessions().session(session);
    if (!target)
        return;
    // The field gets its text in its constructor, before textChanged is connected, so the starting
    // name has to be stored here. Applying without an edit then passes the old name on.
    m_renaming = target->name;
    m_renameTarget = session;
    // Only one rename dialog exists at a time. Deleting a null pointer does nothing, so the first
    // call needs no check.
    delete m_renameDialog;
    auto* dialog = new QDialog(this);
    m_renameDialog = dialog;
    dialog->setObjectName(QStringLiteral("sessions.renameDialog"));
    dialog->setWindowTitle(UIText::l(QStringLiteral("セッションの名前")));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(SessionsPieces::label(UIText::l(QStringLiteral("セッションの名前")), 13, Theme::text(), dialog,
                                            QFont::DemiBold));
    auto* field = new QLineEdit(m_renaming, dialog);
    field->setObjectName(QStringLiteral("sessions.renameField"));
    field->setPlaceholderText(UIText::l(QStringLiteral("名前")));
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_renaming = text; });
    column->addWidget(field);
    auto* buttons = new QHBoxLayout;
    auto* cancel = SessionsPieces::hoverButton(UIText::l(QStringLiteral("やめる")), {}, 12, Theme::text2(), dialog);
    cancel->setObjectName(QStringLiteral("sessions.renameCancel"));
    auto* apply = SessionsPieces::hoverButton(UIText::l(QStringLiteral("変える")), {}, 12, Theme::text(), dialog);
    apply->setObjectName(QStringLiteral("sessions.renameApply"));
    buttons->addStretch(1);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(apply, &QAbstractButton::clicked, this, [this] { closeRename(true); });
    connect(cancel, &QAbstractButton::clicked, this, [this] { closeRename(false); });
    connect(field, &QLineEdit::returnPressed, this, [this] { closeRename(true); });
    // Any other dismissal closes it too.
    connect(dialog, &QDialog::finished, this, [this] {
        // Escape, for example, finishes the dialog without going through closeRename. With the
        // target gone, a later closeRename(true) renames nothing.
        m_renameTarget.reset();
    });
    // open() returns at once instead of waiting for an answer, which is why the target and the
    // typed text live in members until closeRename reads them.
    dialog->open();
    field->selectAll();
    field->setFocus();
}

void SessionsPanelView::closeRename(bool apply)
{
    // Taken before the reset, since the member is emptied ahead of the rename. Without a target,
    // applying only closes the dialog.
    const std::optional<QUuid> target = m_renameTarget;
    m_renameTarget.reset();
    if (apply && target)
        m_model.sessions().rename(*target, m_renaming);
    if (m_renameDialog) {
        QDialog* dialog = m_renameDialog;
        // The pointer is let go first, so a new beginRename does not find the old dialog. That one
        // is hidden now but deleted only from the event loop, because this runs inside a signal of
        // its own button or field.
        m_renameDialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

QMenu* SessionsPanelView::sessionActions(const QUuid& session, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sessions.actions"));
    // The menu belongs to the given parent, while the actions capture the session id by value and
    // run in the panel's context.
    menu->addAction(UIText::l(QStringLiteral("名前を変える…")), this, [this, session] { beginRename(session); });
    menu->addSeparator();
    QAction* close = menu->addAction(UIText::l(QStringLiteral("このセッションを閉じる")));
    close->setData(QStringLiteral("destructive"));
    connect(close, &QAction::triggered, this, [this, session] {
        // The menu's tab goes with the session: leave the menu's handler first.
        QMetaObject::invokeMethod(this, [this, session] { m_model.sessions().close(session); }, Qt::QueuedConnection);
    });
    return menu;
}

// ---- the conversation area

void SessionsPanelView::refreshArea()
{
    // Shows either the chat or the empty state, never both. A session without messages counts as
    // empty, so a new session keeps the starting view until its first message is there.
    const std::optional<Session> current = m_model.sessions().current();
    const bool transcript = current && !current->messages.isEmpty();
    if (transcript) {
        if (m_emptyScroll) {
            delete m_emptyScroll;
            // Forget the key together with the view it described.
            m_emptyKey.clear();
        }
        if (!m_chat) {
            m_chat = new ChatView(m_model, m_area);
            m_areaLayout->addWidget(m_chat);
        }
        // Runs on each refresh, also when the chat already exists, so one ChatView serves both new
        // messages and a switch to another session.
        m_chat->showSession(*current);
    } else {
        delete m_chat;
        if (!m_emptyScroll) {
            m_emptyScroll = new QScrollArea(m_area);
            m_emptyScroll->setObjectName(QStringLiteral("sessions.emptyState"));
            m_emptyScroll->setAccessibleName(UIText::l(QStringLiteral("会話")));
            m_emptyScroll->setFrameShape(QFrame::NoFrame);
            m_emptyScroll->setWidgetResizable(true);
            m_emptyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_emptyScroll->viewport()->setAutoFillBackground(false);
            m_emptyScroll->setAutoFillBackground(false);
            m_areaLayout->addWidget(m_emptyScroll);
        }
        rebuildEmptyState();
    }
}

void SessionsPanelView::watchBoard()
{
    // The old board is released even when no new one follows. Disconnecting an empty or already
    // ended connection does nothing, so the first call and repeated calls are fine.
    for (QMetaObject::Connection& connection : m_boardConnections)
        disconnect(connection);
    BoardModel* board = m_model.boards().boardModel();
    if (!board)
        return;
    // The start panel's condition reads these: a dismissal, a call back and the first node.
    m_boardConnections[0] = connect(board, &BoardModel::originDismissedChanged, this, &SessionsPanelView::rebuildEmptyState);
    m_boardConnections[1] = connect(board, &BoardModel::originForcedChanged, this, &SessionsPanelView::rebuildEmptyState);
    m_boardConnections[2] = connect(board, &BoardModel::boardChanged, this, &SessionsPanelView::rebuildEmptyState);
}

void SessionsPanelView::rebuildEmptyState()
{
    if (!m_emptyScroll)
        return;
    const ProjectFacts facts = m_model.boards().facts();
    // offeredAgents returns at most two agents in a fixed order, so their number and the first one
    // are enough for the key to tell all combinations apart.
    const QList<ExternalAgent> agents = offeredAgents(m_model.terminals().installedAgents());
    // The callback may be unset, and calling an empty std::function throws, so it is tested first.
    // On a surface other than the board the deck shows regardless of it.
    const bool coveredByStart = m_model.layout().surface() == Surface::board && m_startPanelShown && m_startPanelShown();
    // Must match the query makeStarterDeck passes on. With an attached session it is empty, so
    // typing there does not change the key.
    const QString query = m_model.sessions().attached() ? QString() : m_prompt;
    // Rebuilt only when what it shows changed.
    const QString key = QStringList{facts.hasCode() ? QStringLiteral("c") : QString(), facts.hasKey ? QStringLiteral("k") : QString(),
                                    QString::number(agents.size()), agents.isEmpty() ? QString() : QString::number(int(agents[0])),
                                    coveredByStart ? QStringLiteral("s") : QString(), query}
                            .join(QLatin1Char('\x1f'));
    // A scroll area just created by refreshArea has no widget yet and is filled even if the key
    // matches.
    if (key == m_emptyKey && m_emptyScroll->widget())
        return;
    m_emptyKey = key;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sessions.emptyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* heading = SessionsPieces::label(UIText::l(facts.hasCode() ? QStringLiteral("このプロジェクトで、何をしますか？")
                                                                   : QStringLiteral("何をしますか？")),
                                          13.5, Theme::text(), content, QFont::DemiBold, true);
    heading->setObjectName(QStringLiteral("sessions.emptyHeading"));
    column->addWidget(heading);
    column->addWidget(SessionsPieces::label(UIText::l(QStringLiteral("ボードに図を描いて整え、ファイルを読んで直し、コマンドも実行します。")),
                                            11.5, Theme::text2(), content, QFont::Normal, true));
    column->addSpacing(4);
    if (!facts.hasKey) {
        auto* notice = new PanelBox(content);
        notice->setObjectName(QStringLiteral("sessions.keyNotice"));
        notice->setFill(Theme::raised());
        notice->setRadius(7);
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        row->addWidget(SessionsPieces::symbol(QStringLiteral("key"), 11, Theme::waiting(), notice), 0, Qt::AlignTop);
        QLabel* text = SessionsPieces::label(UIText::shownKeys(UIText::l(QStringLiteral("API キーが入っていません（設定 ⌘,）"))),
                                             11.5, Theme::text2(), notice, QFont::Normal, true);
        text->setObjectName(QStringLiteral("sessions.keyNoticeText"));
        row->addWidget(text, 1);
        column->addWidget(notice);
        column->addSpacing(4);
    }
    // The start panel replaces the deck only; the heading, the key notice and the agent offer
    // remain.
    if (!coveredByStart) {
        QWidget* deck = makeStarterDeck(content);
        if (deck)
            column->addWidget(deck);
    }
    if (QWidget* offer = makeAgentOffer(content)) {
        column->addSpacing(18);
        column->addWidget(offer);
    }
    column->addStretch(1);
    // The scroll area takes ownership and deletes the content it held before, so pointers to the
    // old labels, deck or buttons must not be kept across a rebuild.
    m_emptyScroll->setWidget(content);
    // QScrollArea::setWidget turns the background filling on, so it has to be turned off after
    // that call, not before.
    content->setAutoFillBackground(false);
}

// The window's parts hand the start panel's deck over; without a maker there is none.
QWidget* SessionsPanelView::makeStarterDeck(QWidget* parent)
{
    if (!deckMaker())
        return nullptr;
    QWidget* deck =
        deckMaker()(m_model, m_model.sessions().attached() ? QString() : m_prompt, m_openSettings, parent);
    // A name set by the maker is kept; the default is only for a deck without one.
    if (deck && deck->objectName().isEmpty())
        deck->setObjectName(QStringLiteral("sessions.starterDeck"));
    return deck;
}

QWidget* SessionsPanelView::makeAgentOffer(QWidget* parent)
{
    // Returns null when no offered agent is installed, and rebuildEmptyState then leaves out the
    // spacing as well. offerTitle and offerDescription rely on this check, as they take a list of
    // any size but one to mean both agents.
    const QList<ExternalAgent> agents = offeredAgents(m_model.terminals().installedAgents());
    if (agents.isEmpty())
        return nullptr;
    auto* offer = new PanelBox(parent);
    offer->setObjectName(QStringLiteral("sessions.agentOffer"));
    offer->setRadius(9);
    offer->setFill(Theme::aiBackground().withOpacity(0.45));
    offer->setOutline(Theme::aiLine().withOpacity(0.3));
    auto* column = new QVBoxLayout(offer);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* heading = SessionsPieces::label(offerTitle(agents), 11.5, Theme::text(), offer, QFont::DemiBold, true);
    heading->setObjectName(QStringLiteral("sessions.offerTitle"));
    column->addWidget(heading);
    auto* description = SessionsPieces::label(offerDescription(agents), 11, Theme::text2(), offer, QFont::Normal, true);
    description->setObjectName(QStringLiteral("sessions.offerDescription"));
    column->addWidget(description);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (const ExternalAgent agent : agents) {
        auto* button = new Button(offer);
        button->setButtonStyle(std::make_shared<RaisedButtonStyle>(6));
        button->setText(UIText::l(QStringLiteral("%@ を開く"), {title(agent)}));
        button->setLabelFont(Theme::font(11.5, QFont::Medium));
        button->setLabelColor(Theme::text());
        button->setHorizontalPadding(10);
        button->setShapeHeight(26);
        // Two names are enough for the two agents offeredAgents can return; a third one would get
        // the codex name here.
        button->setObjectName(agent == ExternalAgent::claudeCode ? QStringLiteral("sessions.open.claudeCode")
                                                                 : QStringLiteral("sessions.open.codex"));
        HoverName::install(button, UIText::l(QStringLiteral("下のターミナルで、ボードに接続して %@ を開く"), {title(agent)}),
                           HoverName::Edge::top);
        connect(button, &QAbstractButton::clicked, this, [this, agent] { m_model.openAgentTerminal(agent, false); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return offer;
}

// ---- rules

QList<Session> SessionsPanelView::agentSessions(const QList<Session>& sessions)
{
    // Keeps the order of the given list and drops sessions of other kinds.
    QList<Session> agents;
    for (const Session& session : sessions)
        if (session.kind == Session::Kind::agent)
            agents.append(session);
    return agents;
}

QString SessionsPanelView::chipLabel(const QString& chip)
{
    // The chips are matched in their Japanese form and only then put through UIText. mid(4) skips
    // the four characters of the prefix with its full-width colon: "ボード：設計" leaves "設計". The
    // comment and file prefixes have five.
    if (chip.startsWith(QStringLiteral("ボード：")))
        return UIText::l(QStringLiteral("ボード：%@"), {chip.mid(4)});
    if (chip.startsWith(QStringLiteral("コメント：")))
        return UIText::l(QStringLiteral("コメント：%@"), {chip.mid(5)});
    if (chip == QStringLiteral("コメント"))
        return UIText::l(QStringLiteral("コメント"));
    if (chip.startsWith(QStringLiteral("ファイル：")))
        return UIText::l(QStringLiteral("ファイル：%@"), {chip.mid(5)});
    static const QRegularExpression selection(QStringLiteral("^選択 ([0-9]+) 件$"));
    if (const QRegularExpressionMatch m = selection.match(chip); m.hasMatch()) {
        bool ok = false;
        const qlonglong n = m.captured(1).toLongLong(&ok);
        // A number too large for 64 bits fails to convert and the chip is returned unchanged, like
        // any chip of unknown form. "選択 3 件" gives n = 3.
        if (ok)
            return UIText::l(QStringLiteral("選択 %lld 件"), {qint64(n)});
    }
    return chip;
}

std::optional<QString> SessionsPanelView::mentionQueryOf(const QString& text)
{
    // Only the last @ counts: "@a and @bo" gives "bo", while "@a b" gives nothing, because a space
    // or line break after the @ ends the mention. 0x3000 is the full-width space typed in Japanese
    // text.
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    const QString tail = text.mid(at + 1);
    for (const QChar c : tail)
        if (c == u' ' || c == u'\n' || c == u'\r' || c == QChar(0x3000) || c == QChar(QChar::LineSeparator) ||
            c == QChar(QChar::ParagraphSeparator))
            return std::nullopt;
    // Counted as characters a person sees: a surrogate pair is one.
    qsizetype count = 0;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        // Both halves must be there to be skipped as one; a lone surrogate counts by itself. So 24
        // emoji of two units each still pass, although tail.size() is 48.
        if (tail[i].isHighSurrogate() && i + 1 < tail.size() && tail[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    // A tail of 24 characters is still a query; the 25th ends it.
    if (count > 24)
        return std::nullopt;
    return tail;
}

QList<ExternalAgent> SessionsPanelView::offeredAgents(const QMap<ExternalAgent, bool>& installed)
{
    QList<ExternalAgent> agents;
    // The order of this list, not that of the map, decides the order of the buttons and which
    // agent is agents[0]. An agent missing from the map counts as not installed.
    for (const ExternalAgent agent : {ExternalAgent::claudeCode, ExternalAgent::codex})
        if (installed.value(agent, false))
            agents.append(agent);
    return agents;
}

QString SessionsPanelView::offerTitle(const QList<ExternalAgent>& agents)
{
    if (agents.size() == 1)
        return UIText::l(QStringLiteral("%@ をお使いなら"), {title(agents[0])});
    return UIText::l(QStringLiteral("Claude Code・Codex をお使いなら"));
}

QString SessionsPanelView::offerDescription(const QList<ExternalAgent>& agents)
{
    const QString first = UIText::l(QStringLiteral("下のターミナルで開くと、このボードを操作させられます。"));
    // The same split as in offerTitle, so title and description agree on whether one agent or both
    // are meant.
    if (agents.size() == 1)
        return first + UIText::l(QStringLiteral("%@ はあなたの契約で動きます。"), {title(agents[0])});
    return first + UIText::l(QStringLiteral("どちらもあなたの契約で動きます。"));
}

} // namespace wexly
