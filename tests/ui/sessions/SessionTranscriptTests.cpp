// SPDX-License-Identifier: GPL-3.0-or-later
// The transcript, its message views, action rows and cards, offscreen on a real project
// model; runs through the real agent runner with prepared provider events.
#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelSupport.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/agent/AgentRunner.h"
#include "services/ai/MockProvider.h"
#include "ui/design/Button.h"
#include "ui/design/GrowingTextEditor.h"
#include "ui/design/HoverName.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/sessions/ChatView.h"
#include "ui/sessions/MessageView.h"
#include "ui/sessions/ReplyText.h"
#include "ui/sessions/SessionCards.h"
#include "ui/sessions/SessionComposer.h"
#include "ui/sessions/SessionMotion.h"
#include "ui/sessions/SessionsPanelView.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace session_transcript_tests {

using namespace wexly;
using namespace wexly::project_test;

namespace {

using Script = QList<ModelEvent>;

// Lets queued work run before a check. It makes four passes because handling one event can post
// another, such as a layout request that leads to a repaint, and a single pass may end before
// those follow-ups run.
void drain()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until `done` holds or about `ms` milliseconds pass. `done` is called many
// times, so it must bear repetition; several tests use that to look up a widget afresh on each
// call and leave it in a captured pointer.
bool until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds costs no waiting. The
    // limit is checked between passes, so a slow pass can run past it.
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        // Gives the processor away between passes instead of spinning, and lets other threads move
        // on.
        QThread::msleep(2);
    }
    drain();
    // Asked again after the drain, so the result describes the settled state. A condition that
    // held for a moment and was undone by later events gives false, and one that comes true during
    // the drain still counts.
    return done();
}

// One prepared provider turn: the text arrives as a single delta, then the turn completes with the
// same text as its content. With the reason `end_turn` the run has no tool to carry out and can
// reach its done state.
Script answer(const QString& text)
{
    return {ModelEvent::textDelta(text), ModelEvent::turnCompleted({ContentBlock::text(text)}, QStringLiteral("end_turn"))};
}

// One prepared turn that asks for a tool. The same id, name and input appear in the tool event and
// in the completed turn, so both describe one call. Tests put another script after it for the turn
// that follows the tool's result.
Script toolRound(const QString& id, const QString& name, const QString& input)
{
    // `input` must be valid JSON, as the parsed result is dereferenced directly. The byte view
    // points into the temporary from `toUtf8()`, which lives until the end of this statement.
    const JSONValue value = *JSONValue::parse(QByteArrayView(input.toUtf8()));
    return {ModelEvent::toolUseCompleted(id, name, value),
            ModelEvent::turnCompleted({ContentBlock::toolUse(id, name, value)}, QStringLiteral("tool_use"))};
}

// Collects the texts of the labels with this object name at any depth below `root`, hidden ones
// included. An empty result therefore means that no such label exists, not merely that it is out
// of sight. `root` must not be null.
QStringList labelTexts(const QWidget* root, const QString& name)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

// Builds an assistant message whose parts keep the order given. The list is taken by value so that
// each content can be moved into its part. An empty list gives a reply with no parts, which the
// tests use for one that has only just started.
ChatMessage reply(QList<MessagePart::Content> parts, bool streaming = false)
{
    ChatMessage m(ChatMessage::Role::assistant, QString(), {}, std::nullopt, std::nullopt, streaming);
    for (auto& content : parts)
        m.parts.append(MessagePart::make(std::move(content)));
    return m;
}

// Sets only the kind and the text. Tests fill in output, status, path, node ids or change id
// afterwards, since those decide what a click on the row does and which tail it shows.
ActionRow row(ActionRow::Kind kind, const QString& text)
{
    return ActionRow::make(kind, text);
}

// Sends the enter or leave event straight to the widget, so its handlers have run when this
// returns and the real pointer plays no part.
void hover(QWidget* widget, bool in)
{
    if (in) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// Loads the project model and builds the panel on first use, so a test can prepare sessions,
// settings and provider before the panel first reads them. Within a test, later calls return the
// same objects unless the panel is reset.
class TranscriptTest : public ProjectFixture {
protected:
    ProjectModel& model()
    {
        // `loaded()` hands out a reference and only its address is kept here, so the handle is not
        // owned by this class.
        if (!m_handle)
            m_handle = &loaded();
        return *m_handle;
    }
    SessionsModel& sessions() { return model().sessions(); }
    // Feeds the sessions in through the same call that takes a stored sessions file, and makes the
    // last one in the list current. With {first, second} the panel opens on second; an empty list
    // leaves no current session.
    void restore(const QList<Session>& list)
    {
        SessionsFile file;
        for (const Session& s : list)
            file.sessions.append({s, {}});
        file.currentSessionID = list.isEmpty() ? std::nullopt : std::optional(list.last().id);
        sessions().restore(file);
    }
    void TearDown() override
    {
        // The panel was built on the model, so it has to be destroyed before the base class takes
        // its own things down.
        m_panel.reset();
        ProjectFixture::TearDown();
    }
    // Builds and shows the panel at a fixed 360 by 640, which makes widths, wrapping and the
    // number of messages in sight repeatable. The drain lets the first layout finish before the
    // caller measures anything.
    SessionsPanelView& panel()
    {
        if (!m_panel) {
            m_panel = std::make_unique<SessionsPanelView>(model());
            m_panel->resize(360, 640);
            m_panel->show();
            drain();
        }
        return *m_panel;
    }
    QString inRoot(const QString& path) const { return root + QLatin1Char('/') + path; }
    // A file that cannot be opened and an empty file both give an empty array, so tests that need
    // to know a file is absent ask `QFile::exists` instead.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Null until the first call of `model()`.
    ProjectHandle* m_handle = nullptr;
    std::unique_ptr<SessionsPanelView> m_panel;
};

} // namespace

// ---- action rows

TEST(ActionRowRules, LastLinesAndTails)
{
    // Blank lines do not appear in the result: the four line breaks of this text leave just a and
    // b.
    EXPECT_EQ(ActionRowView::lastLines(QStringLiteral("a\n\n\nb\n"), 6), QStringLiteral("a\nb"));
    // Windows line ends count as plain ones, so the last line comes out as b without a carriage
    // return.
    EXPECT_EQ(ActionRowView::lastLines(QStringLiteral("a\r\nb\r\n"), 1), QStringLiteral("b"));
    // Text with no line worth showing gives no value rather than an empty string, so a caller can
    // leave its box out altogether.
    EXPECT_EQ(ActionRowView::lastLines(QStringLiteral("\n\n"), 3), std::nullopt);
    EXPECT_EQ(ActionRowView::lastLines(QString(), 1), std::nullopt);
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QString::number(i);
    // With ten lines and a limit of six, the first four are dropped and 5 to 10 remain, which is
    // what `mid(4)` yields.
    EXPECT_EQ(ActionRowView::lastLines(ten.join(u'\n'), 6), ten.mid(4).join(u'\n'));

    using T = ActionRowView::Tail;
    // The failure box needs two things: a status that counts as a failure, and output with a line
    // to show. Exit code 2 with x has both. A failed start with only a line break keeps its mark
    // but has no box, and a stopped command has a mark but no box even with output. Only a running
    // command gets the running line.
    const struct {
        std::optional<QString> output;
        std::optional<CommandStatus> status;
        T tail;
        const char* mark;
    } cases[] = {
        {QString(), CommandStatus::running(), T::none, ""},
        {QStringLiteral("x\n"), CommandStatus::running(), T::runningLine, ""},
        {QString(), CommandStatus::finished(0), T::none, ""},
        {QStringLiteral("x"), CommandStatus::finished(0), T::none, ""},
        {QStringLiteral("x"), CommandStatus::finished(2), T::failureBox, "終了コード 2"},
        {QStringLiteral("x"), CommandStatus::timedOut(), T::failureBox, "時間切れ"},
        {QStringLiteral("x"), CommandStatus::stopped(), T::none, "止めた"},
        {QStringLiteral("x"), CommandStatus::failedToStart(), T::failureBox, "起動できない"},
        {QStringLiteral("\n"), CommandStatus::failedToStart(), T::none, "起動できない"},
        {std::nullopt, CommandStatus::finished(1), T::none, "終了コード 1"},
        {QStringLiteral("x"), std::nullopt, T::none, ""},
    };
    for (const auto& c : cases) {
        ActionRow r = row(ActionRow::Kind::run, QStringLiteral("ls"));
        r.output = c.output;
        r.status = c.status;
        EXPECT_EQ(ActionRowView::tail(r), c.tail) << c.mark;
        // The mark depends on the status alone; a row without a status and a command that ended
        // with 0 both have an empty one.
        EXPECT_EQ(ActionRowView::statusMark(c.status), QString::fromUtf8(c.mark));
    }
}

TEST_F(TranscriptTest, ARowLeadsToWhatItTouchedAndEchoesIt)
{
    BoardModel& board = *shownBoard(model());
    // The nodes have to exist on the board, because the rows below refer to them by id and one row
    // is expected to select its node.
    ASSERT_TRUE(board.apply({C::create(node(1)), C::create(node(2))}, person));
    WindowLayout& layout = model().layout();

    // Output first: the click opens it and nothing else; the nodes still echo.
    ActionRow command = row(ActionRow::Kind::run, QStringLiteral("make"));
    command.nodeIDs = {id(1)};
    // An empty string is still an output, because the optional is set. The click therefore opens
    // it and shows the line for no output, instead of going on to the nodes.
    command.output = QString();
    command.status = CommandStatus::finished(0);
    ActionRowView withOutput(command, model());
    // The underline marks a row whose click leads elsewhere. This one only opens its own output,
    // so its text stays plain, unlike the row for node 2 further down.
    EXPECT_FALSE(withOutput.findChild<QLabel*>(QStringLiteral("sessions.actionText"))->font().underline());
    withOutput.activate();
    EXPECT_TRUE(withOutput.showsOutput());
    EXPECT_EQ(labelTexts(&withOutput, QStringLiteral("sessions.outputText")), QStringList{QStringLiteral("（出力なし）")});
    EXPECT_TRUE(board.selection().isEmpty());
    hover(withOutput.button(), true);
    ASSERT_TRUE(layout.echo());
    EXPECT_EQ(layout.echo()->nodes, QList<QUuid>{id(1)});
    // Leaving after another view set its own echo leaves that one.
    layout.setEcho(WindowLayout::Echo{QStringLiteral("other.txt"), {}});
    hover(withOutput.button(), false);
    EXPECT_EQ(layout.echo()->path, QStringLiteral("other.txt"));

    // A change no session holds any more: on to the nodes.
    ActionRow put = row(ActionRow::Kind::put, QStringLiteral("置いた"));
    // A fresh id matches no recorded change, so the row has to fall back on its node ids.
    put.changeID = QUuid::createUuid();
    put.nodeIDs = {id(2)};
    ActionRowView toNodes(put, model());
    EXPECT_TRUE(toNodes.findChild<QLabel*>(QStringLiteral("sessions.actionText"))->font().underline());
    // Starts from the editor so that the switch to the board is caused by the click and not
    // already in place.
    layout.setSurface(Surface::editor);
    toNodes.activate();
    EXPECT_EQ(layout.surface(), Surface::board);
    EXPECT_EQ(board.selection(), QList<QUuid>{id(2)});

    // An absolute path inside the project opens as a project path; one outside stays.
    QFile file(inRoot(QStringLiteral("notes.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    ActionRow read = row(ActionRow::Kind::read, QStringLiteral("読んだ"));
    // The row carries the full path, the project root plus /notes.md. Both the echo and the opened
    // tab must use notes.md, or other views would not recognise it as the same file.
    read.path = inRoot(QStringLiteral("notes.md"));
    ActionRowView toFile(read, model());
    hover(toFile.button(), true);
    EXPECT_EQ(layout.echo()->path, QStringLiteral("notes.md"));
    hover(toFile.button(), false);
    // This time the echo is still the row's own, so leaving clears it.
    EXPECT_FALSE(layout.echo());
    toFile.activate();
    EXPECT_EQ(model().tabs().activeTabPath(), QStringLiteral("notes.md"));
}

TEST_F(TranscriptTest, ErrorRowsAndStatusMarks)
{
    ActionRow failed = row(ActionRow::Kind::run, QStringLiteral("make"));
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("line %1").arg(i);
    failed.output = lines.join(u'\n');
    failed.status = CommandStatus::finished(2);
    ActionRowView view(failed, model());
    EXPECT_EQ(labelTexts(&view, QStringLiteral("sessions.statusMark")), QStringList{QStringLiteral("終了コード 2")});
    EXPECT_EQ(labelTexts(&view, QStringLiteral("sessions.failureText")), QStringList{lines.mid(4).join(u'\n')});
    EXPECT_EQ(HoverName::of(view.button())->name(), QStringLiteral("出力を見る"));
    view.activate();
    // The open output takes the place of the failure box, so the last lines are not shown twice.
    // The button's name changes with it from opening to closing.
    EXPECT_TRUE(labelTexts(&view, QStringLiteral("sessions.failureText")).isEmpty());
    EXPECT_EQ(HoverName::of(view.button())->name(), QStringLiteral("出力を閉じる"));
    // A new value of the row keeps the output open.
    failed.output = *failed.output + QStringLiteral("\nmore");
    // Replaces the row's value in the existing view, as happens while a command is still writing.
    // What the user opened is the view's state, not the row's, and has to survive.
    view.setRow(failed);
    EXPECT_TRUE(view.showsOutput());
    EXPECT_TRUE(labelTexts(&view, QStringLiteral("sessions.outputText")).first().endsWith(QStringLiteral("more")));
    // A stopped command is marked but not treated as a failure: its output z brings up no box.
    ActionRow stopped = row(ActionRow::Kind::run, QStringLiteral("sleep"));
    stopped.output = QStringLiteral("z");
    stopped.status = CommandStatus::stopped();
    ActionRowView stoppedView(stopped, model());
    EXPECT_EQ(labelTexts(&stoppedView, QStringLiteral("sessions.statusMark")), QStringList{QStringLiteral("止めた")});
    EXPECT_TRUE(labelTexts(&stoppedView, QStringLiteral("sessions.failureText")).isEmpty());
}

// ---- message view

TEST(MessageRules, RevertLabelsAndFolding)
{
    // The arguments are the number of board changes and of file changes. One change in total gets
    // the plain label without numbers; from two on the label counts them, and a kind with zero is
    // left out, so (3, 0) mentions only the board.
    EXPECT_EQ(MessageView::revertLabel(1, 0), QStringLiteral("この変更を戻す"));
    EXPECT_EQ(MessageView::revertLabel(0, 1), QStringLiteral("この変更を戻す"));
    EXPECT_EQ(MessageView::revertLabel(2, 2), QStringLiteral("この返答の変更を戻す（ボード 2・ファイル 2）"));
    EXPECT_EQ(MessageView::revertLabel(3, 0), QStringLiteral("この返答の変更を戻す（ボード 3）"));
    EXPECT_EQ(MessageView::revertLabel(0, 2), QStringLiteral("この返答の変更を戻す（ファイル 2）"));
    EXPECT_FALSE(MessageView::collapsed(1, false, false)); // one row never folds
    EXPECT_FALSE(MessageView::collapsed(1, true, true));
    // The arguments are the number of rows, whether this group was toggled, and whether all
    // records are shown. For two or more rows the group is folded exactly when the last two are
    // equal: a toggle reverses the default, whichever default is set. So (2, false, false) folds
    // and (2, true, false) does not.
    EXPECT_TRUE(MessageView::collapsed(2, false, false));
    EXPECT_FALSE(MessageView::collapsed(2, true, false));
    EXPECT_FALSE(MessageView::collapsed(3, false, true));
    EXPECT_TRUE(MessageView::collapsed(3, true, true));
}

TEST_F(TranscriptTest, HeadersChipsAndBodiesByRole)
{
    // An empty text with two context chips and a badge, so that the header and chips are tested
    // apart from the bubble.
    ChatMessage badge(ChatMessage::Role::user, QString(), {QStringLiteral("選択 2 件"), QStringLiteral("ボード：設計")},
                      QStringLiteral("図解"), std::nullopt, false);
    MessageView user(badge, QUuid::createUuid(), model());
    EXPECT_EQ(labelTexts(&user, QStringLiteral("sessions.messageAuthor")), QStringList{QStringLiteral("あなた")});
    // The badge comes before the context chips, which keep the order of the message.
    EXPECT_EQ(labelTexts(&user, QStringLiteral("sessions.chipText")),
              (QStringList{QStringLiteral("図解"), QStringLiteral("選択 2 件"), QStringLiteral("ボード：設計")}));
    // Icons carry their symbol name as object name, which is how the tests find them.
    EXPECT_TRUE(user.findChild<QWidget*>(QStringLiteral("sparkles")));
    EXPECT_FALSE(user.findChild<QWidget*>(QStringLiteral("sessions.userBubble"))); // an empty text shows no bubble

    ChatMessage system(ChatMessage::Role::system, QString(), {}, std::nullopt, std::nullopt, false);
    MessageView systemView(system, QUuid::createUuid(), model());
    // The view is not shown in this test, so `isVisible` would be false for every child.
    // `isVisibleTo` tells whether the header would show if the view did, and so finds one that was
    // hidden on purpose.
    EXPECT_FALSE(systemView.findChild<QWidget*>(QStringLiteral("sessions.messageHeader"))->isVisibleTo(&systemView));
    EXPECT_TRUE(systemView.findChild<QWidget*>(QStringLiteral("sessions.systemBox")));

    // A reply that is still streaming and has no model name yet falls back on the general author
    // name and shows the spinner.
    ChatMessage streaming = reply({}, true);
    MessageView assistant(streaming, QUuid::createUuid(), model());
    EXPECT_EQ(labelTexts(&assistant, QStringLiteral("sessions.messageAuthor")), QStringList{QStringLiteral("AI")});
    EXPECT_TRUE(assistant.findChild<QWidget*>(QStringLiteral("sessions.spinner")));
    // Once the model is known its raw identifier is shown as a short readable name, and the end of
    // streaming removes the spinner. Both arrive through `setMessage` on the same view.
    streaming.model = QStringLiteral("claude-sonnet-5");
    streaming.isStreaming = false;
    assistant.setMessage(streaming);
    EXPECT_EQ(labelTexts(&assistant, QStringLiteral("sessions.messageAuthor")), QStringList{QStringLiteral("Sonnet 5")});
    EXPECT_FALSE(assistant.findChild<QWidget*>(QStringLiteral("sessions.spinner")));
}

TEST_F(TranscriptTest, QuietGroupsFoldByDefaultTogglesAndAltClick)
{
    // The setting decides how untouched groups start out, so it is fixed before the view is built.
    model().settings().setShowsAllRecords(false);
    // Neighbouring read and search rows join into one quiet group. The text in the middle ends the
    // first group and the last row is not a quiet one, so seven parts become four items: a group
    // of three, the text, a group of two, and the single row.
    ChatMessage m = reply({row(ActionRow::Kind::read, QStringLiteral("a")), row(ActionRow::Kind::search, QStringLiteral("b")),
                           row(ActionRow::Kind::read, QStringLiteral("c")), GrowingText(QStringLiteral("間の文")),
                           row(ActionRow::Kind::read, QStringLiteral("d")), row(ActionRow::Kind::read, QStringLiteral("e")),
                           row(ActionRow::Kind::put, QStringLiteral("置いた"))},
                          true);
    MessageView view(m, QUuid::createUuid(), model());
    const QList<ReplyItem> items = m.replyItems();
    ASSERT_EQ(items.size(), 4);
    const auto rowTexts = [&] {
        // Looks only at rows that would be visible, since a folded group may still hold its row
        // widgets.
        QStringList out;
        for (const ActionRowView* r : view.findChildren<ActionRowView*>())
            if (r->isVisibleTo(&view))
                out << r->row().text;
        return out;
    };
    // The summary counts by kind and not by position: a and c are the two reads, b is the one
    // search.
    EXPECT_EQ(labelTexts(&view, QStringLiteral("sessions.quietSummary")),
              (QStringList{QStringLiteral("ファイルを 2 件読み、1 回探した"), QStringLiteral("ファイルを 2 件読んだ")}));
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("置いた")});
    // The newest row shows under a folded group only while it is the last item of a live reply.
    EXPECT_TRUE(labelTexts(&view, QStringLiteral("sessions.quietLatest")).isEmpty());
    // The second argument says whether Alt was held, the third whether the group is folded at the
    // moment. Without Alt only this group changes, and the setting stays as it is.
    view.toggleGroup(items[0].id(), false, true);
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("置いた")}));
    // Alt-click on the folded second group: every group opens, from now on.
    view.toggleGroup(items[2].id(), true, true);
    // Alt on a folded group turns the setting on and forgets the single toggles. If the first
    // group's toggle had stayed, it would now reverse the new default and fold that group again.
    EXPECT_TRUE(model().settings().showsAllRecords());
    EXPECT_TRUE(view.toggled().isEmpty());
    // All rows show now: three from the first group, two from the second and the one outside.
    EXPECT_EQ(rowTexts().size(), 6);
    view.flipShowsAll();
    EXPECT_FALSE(model().settings().showsAllRecords());
    EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("置いた")});

    // Here the group is the last item of a reply that is still streaming, so its newest row shows
    // below the summary although the group is folded. When streaming ends that row goes.
    ChatMessage live = reply({row(ActionRow::Kind::read, QStringLiteral("一")), row(ActionRow::Kind::read, QStringLiteral("二"))}, true);
    MessageView liveView(live, QUuid::createUuid(), model());
    EXPECT_EQ(labelTexts(&liveView, QStringLiteral("sessions.quietLatest")), QStringList{QStringLiteral("二")});
    live.isStreaming = false;
    liveView.setMessage(live);
    EXPECT_TRUE(labelTexts(&liveView, QStringLiteral("sessions.quietLatest")).isEmpty());
}

TEST_F(TranscriptTest, AQuietGroupsChevronTurnsAQuarterAsItOpensAndFolds)
{
    // Puts time under the test's control, so that the turn can be examined midway. It is declared
    // first and so outlives the views made below.
    test::ClockScope time;
    model().settings().setShowsAllRecords(false);
    ChatMessage m = reply({row(ActionRow::Kind::read, QStringLiteral("a")), row(ActionRow::Kind::search, QStringLiteral("b"))});
    // The id comes from this message value and serves for each view built from it or from a copy.
    const QUuid group = m.replyItems().first().id();
    // Moving the clock alone shows nothing; the drain then lets the animation take its next step
    // at the new time.
    const auto advance = [&](qint64 ms) {
        time.clock.advance(ms);
        drain();
    };
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "moving");
        ReduceMotion::setOverride(reduced);
        MessageView view(m, QUuid::createUuid(), model());
        // Looked up by symbol on each call, because the chevron carries another name after each
        // turn.
        const auto chevron = [&](const char* symbol) { return view.findChild<QWidget*>(QString::fromLatin1(symbol)); };
        // As first shown it simply points right.
        ASSERT_TRUE(chevron("chevron.right"));
        EXPECT_FALSE(chevron("chevron.right")->graphicsEffect());
        for (const char* towards : {"chevron.down", "chevron.right"}) {
            // The group's present folded state is worked out from its toggle and the setting
            // instead of being written down, as the loop toggles twice. On the first pass false
            // equals false, so it is folded; on the second true differs from false, so it is open.
            view.toggleGroup(group, false, view.toggled().contains(group) == model().settings().showsAllRecords());
            QWidget* turned = chevron(towards);
            ASSERT_TRUE(turned) << towards;
            if (reduced) {
                EXPECT_FALSE(turned->graphicsEffect());
                continue;
            }
            // It starts turned back to where it pointed and eases into its new direction.
            EXPECT_TRUE(turned->graphicsEffect());
            // No time has passed on the test's clock, so the turn stands at its very beginning.
            EXPECT_EQ(SessionMotion::shown(turned), 0);
            advance(40);
            // The turn starts quickly: after 40 ms it is past 0.4 but not complete, and 100 ms
            // later it has ended.
            EXPECT_GT(SessionMotion::shown(turned), 0.4);
            EXPECT_LT(SessionMotion::shown(turned), 1);
            advance(100);
            EXPECT_EQ(SessionMotion::shown(turned), 1);
            // The effect is there only for the turn. Left in place, it would keep sending the
            // widget's painting through the effect.
            EXPECT_FALSE(turned->graphicsEffect());
        }
        // A group that grows without folding or opening does not turn.
        ChatMessage grown = m;
        // The second toggle has left the group folded, so adding a third row changes its summary
        // but not its direction.
        grown.parts.append(MessagePart::make(row(ActionRow::Kind::read, QStringLiteral("c"))));
        view.setMessage(grown);
        ASSERT_TRUE(chevron("chevron.right"));
        EXPECT_FALSE(chevron("chevron.right")->graphicsEffect());
    }
    // The override is static and would otherwise carry over into tests that run later.
    ReduceMotion::setOverride(std::nullopt);
}

TEST_F(TranscriptTest, TheRevertButtonCountsWhatCanStillBeUndoneAndUndoesIt)
{
    BoardModel& board = *shownBoard(model());
    const Author ai = Author::agent(QUuid::createUuid(), QStringLiteral("AI"));
    // Two separate applies give two activities with their own ids, so that one can be undone while
    // the other stays.
    const auto first = board.apply({C::create(node(1))}, ai);
    const auto second = board.apply({C::create(node(2))}, ai);
    ASSERT_TRUE(first && second);
    QFile original(inRoot(QStringLiteral("a.txt")));
    ASSERT_TRUE(original.open(QIODevice::WriteOnly));
    original.write("before\n");
    original.close();
    // The first change has a text before it and the second has none, which marks a file that did
    // not exist. Reverting the first restores that text; the second stands for a created file.
    FileChange rewrite{QUuid::createUuid(), QStringLiteral("a.txt"), QStringLiteral("before\n"), QStringLiteral("after\n"), 1, 1};
    FileChange created{QUuid::createUuid(), QStringLiteral("new.txt"), std::nullopt, QStringLiteral("new\n"), 1, 0};
    ASSERT_TRUE(model().writeFileFromAI(rewrite));
    ASSERT_TRUE(model().writeFileFromAI(created));
    ChatMessage m = reply({GrowingText(QStringLiteral("やりました"))}, true);
    // The third id belongs to no activity on the board and must not be counted: the label below
    // says 2 for the board, not 3.
    m.activityIDs = {first->id, second->id, QUuid::createUuid()};
    m.fileChanges = {rewrite, created};
    MessageView view(m, QUuid::createUuid(), model());
    EXPECT_FALSE(view.revertButton()->isVisibleTo(&view)); // streaming
    m.isStreaming = false;
    view.setMessage(m);
    ASSERT_TRUE(view.revertButton()->isVisibleTo(&view));
    EXPECT_EQ(view.revertButton()->text(), QStringLiteral("この返答の変更を戻す（ボード 2・ファイル 2）"));
    // An undo with the board's history and an edit of the file shrink the counts.
    board.undo();
    // The file no longer holds the text the reply wrote, so it drops out of the count. Together
    // with the undo this takes the label from 2 and 2 to 1 and 1.
    QFile edited(inRoot(QStringLiteral("new.txt")));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("mine\n");
    edited.close();
    // This view stands alone without a transcript around it, so the test asks for the new count
    // itself.
    view.refreshRevert();
    EXPECT_EQ(view.revertButton()->text(), QStringLiteral("この返答の変更を戻す（ボード 1・ファイル 1）"));
    // Undoes only what still counts. The file a.txt gets its old text back and node 1 goes, while
    // new.txt keeps what was written into it since. Node 2 was already gone through the undo, so
    // the board ends up empty.
    view.revert();
    EXPECT_EQ(read(inRoot(QStringLiteral("a.txt"))), QByteArray("before\n"));
    EXPECT_EQ(read(inRoot(QStringLiteral("new.txt"))), QByteArray("mine\n"));
    EXPECT_TRUE(board.board().nodes.isEmpty());
    // With nothing left to undo the button hides.
    EXPECT_FALSE(view.revertButton()->isVisibleTo(&view));
}

// ---- cards

// A file the reply wrote, changed on disk with no tab open: the transcript's button drops it
// when the change is reported, with no other change in between.
TEST_F(TranscriptTest, AFileChangedOnDiskOutsideTabsLeavesTheRevertButtonAtOnce)
{
    // The file is written through the model first, so that the content on disk matches the change
    // listed in the message. Without that match the button would have nothing to offer.
    FileChange created{QUuid::createUuid(), QStringLiteral("made.txt"), std::nullopt, QStringLiteral("made\n"), 1, 0};
    ASSERT_TRUE(model().writeFileFromAI(created));
    ChatMessage m = reply({GrowingText(QStringLiteral("作りました"))});
    m.fileChanges = {created};
    Session s(Session::Kind::agent, QStringLiteral("ファイル"), std::nullopt);
    s.messages = {ChatMessage(ChatMessage::Role::user, QStringLiteral("作って"), {}, std::nullopt, std::nullopt, false), m};
    restore({s});
    SessionsPanelView& view = panel();
    ASSERT_TRUE(view.chatView());
    ASSERT_EQ(view.chatView()->builtViews().size(), 2);
    Button* revert = view.chatView()->builtViews().last()->revertButton();
    // The button is waited for rather than read at once, as it may appear only after the panel's
    // first updates.
    ASSERT_TRUE(until([&] { return revert->isVisibleTo(&view); }));
    EXPECT_EQ(revert->text(), QStringLiteral("この変更を戻す"));
    QFile edited(inRoot(QStringLiteral("made.txt")));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    // Written directly to disk and not through the model, so the only way to learn of it is the
    // report of a change to the file.
    edited.write("mine\n");
    edited.close();
    EXPECT_TRUE(until([&] { return !revert->isVisibleTo(&view); }, 5000));
}

TEST_F(TranscriptTest, QuestionCardsOfferChoicesAndFoldOnceAnswered)
{
    // The last choice means a free answer, and it is recognised despite the spaces in front. The
    // card therefore shows two option buttons and a separate button for writing.
    AgentQuestion open{QStringLiteral("どちらにしますか"), {QStringLiteral("赤"), QStringLiteral("青"), QStringLiteral("  その他（書く）")},
                       std::nullopt};
    QuestionCard card(open, QUuid::createUuid(), model());
    EXPECT_EQ(card.findChildren<Button*>(QStringLiteral("sessions.questionOption")).size(), 2);
    auto* other = card.findChild<Button*>(QStringLiteral("sessions.questionOther"));
    ASSERT_TRUE(other);
    other->click();
    // Choosing to write gives no answer yet; it asks for the focus, so that the user can type one.
    EXPECT_TRUE(sessions().focusRequest());

    AgentQuestion written = open;
    written.answer = QStringLiteral("その他（書く）");
    card.setQuestion(written);
    // An answer folds the card without a click.
    EXPECT_TRUE(card.isFolded());
    EXPECT_EQ(labelTexts(&card, QStringLiteral("sessions.questionAnswer")), QStringList{QStringLiteral("→ その他（書く）")});
    card.setOpened(true);
    const QList<Button*> options = card.findChildren<Button*>(QStringLiteral("sessions.questionOption"));
    // Opened again, the card shows its choices for reading only: the option buttons are disabled
    // and the one for writing is gone. The answer matches neither option, so it gets a line of its
    // own.
    ASSERT_EQ(options.size(), 2);
    EXPECT_FALSE(options[0]->isEnabled());
    EXPECT_FALSE(card.findChild<Button*>(QStringLiteral("sessions.questionOther")));
    EXPECT_EQ(labelTexts(&card, QStringLiteral("sessions.questionWritten")), QStringList{QStringLiteral("答え：その他（書く）")});
    // This answer is one of the options, so a check mark shows it and the separate line goes.
    written.answer = QStringLiteral("青");
    card.setQuestion(written);
    EXPECT_TRUE(labelTexts(&card, QStringLiteral("sessions.questionWritten")).isEmpty());
    EXPECT_TRUE(card.findChild<QWidget*>(QStringLiteral("checkmark.circle.fill")));
    card.findChild<Button*>(QStringLiteral("sessions.questionFold"))->click();
    drain();
    EXPECT_TRUE(card.isFolded());

    // A shorter wording of the free answer is recognised too. As the only choice it leaves no
    // option buttons, just the one for writing.
    AgentQuestion none{QStringLiteral("何か？"), {QStringLiteral("他")}, std::nullopt};
    QuestionCard free(none, QUuid::createUuid(), model());
    EXPECT_TRUE(free.findChildren<Button*>(QStringLiteral("sessions.questionOption")).isEmpty());
    EXPECT_TRUE(free.findChild<Button*>(QStringLiteral("sessions.questionOther")));
}

TEST(PermissionCardRules, AnsweredLinesAndVisibleEscapes)
{
    // Allowing once and allowing from now on look alike in the short line and differ only in the
    // long one. No decision means that the ask ended unanswered, which is kept apart from a
    // refusal.
    const struct {
        std::optional<PermissionAsk::Decision> decision;
        const char* symbol;
        const char* shortLabel;
        const char* longLabel;
    } cases[] = {
        {PermissionAsk::Decision::allow, "checkmark", "許可", "許可しました"},
        {PermissionAsk::Decision::allowAlways, "checkmark", "許可", "許可しました（このプロジェクトでは今後聞かない）"},
        {PermissionAsk::Decision::deny, "xmark", "断った", "許可しませんでした"},
        {std::nullopt, "minus", "答えずに終わった", "答えないまま終わりました"},
    };
    for (const auto& c : cases) {
        const PermissionCard::Answered a = PermissionCard::answered(c.decision);
        EXPECT_EQ(a.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(a.shortLabel, QString::fromUtf8(c.shortLabel));
        EXPECT_EQ(a.longLabel, QString::fromUtf8(c.longLabel));
    }
    // Direction controls can make a command read differently from what it does, and a NUL is
    // invisible. Each is written out as a backslash, u and four hex digits, so the user sees that
    // it is there.
    EXPECT_EQ(PermissionCard::shownText(QStringLiteral("rm \u202Etxt.exe\u2066x\u0000")),
              QStringLiteral("rm \\u202Etxt.exe\\u2066x\\u0000"));
    // The agent's line break in its command is shown as its code, the card's own separator
    // stays a line break.
    const QString card = QStringLiteral("コマンドを実行する：") + AgentRunner::visibleCommand(QStringLiteral("ls\nrm -rf x")) +
                         QStringLiteral("\nシェルはAIの除外ファイルやプロジェクト外にもアクセスできます。");
    EXPECT_EQ(PermissionCard::shownText(card), QStringLiteral("コマンドを実行する：ls\\u000Arm -rf x\nシェルはAIの除外ファイルやプロジェクト外にもアクセスできます。"));
}

TEST_F(TranscriptTest, APermissionCardAnsweredInThePanelLetsTheRunGoOn)
{
    // The mode has to be set before sending, so that the write stops to ask instead of going
    // straight through.
    model().settings().setPermissionMode(PermissionMode::confirm);
    // Two turns: the first asks to write the file, and the second is used once the tool call has
    // been answered.
    auto provider = std::make_shared<MockProvider>(QList<Script>{
        toolRound(QStringLiteral("w"), QStringLiteral("write_file"), QStringLiteral("{\"path\": \"a.txt\", \"content\": \"x\\n\"}")),
        answer(QStringLiteral("書きました"))});
    sessions().setProviderOverride(provider);
    SessionsPanelView& view = panel();
    // The text goes in through the composer's editor and out through the panel's own send, so the
    // whole path from the input to the run is tested.
    view.composer()->input()->editor()->setPlainText(QStringLiteral("a.txt を書いて"));
    view.send();
    PermissionCard* card = nullptr;
    const bool isLive = until([&] {
        // Searched anew at each poll, since the card does not exist at first and may be replaced
        // as the message updates. The last call in `until` leaves the pointer at the card found
        // after the drain.
        card = view.findChild<PermissionCard*>();
        return card && card->isLive();
    });
    const std::optional<Session> current = sessions().current();
    // When no live card turned up, the rows and asks of the session are printed first, because the
    // assertion below ends the test and would show only the state.
    if (!isLive && current)
        for (const ChatMessage& m : current->messages)
            for (const MessagePart& p : m.parts) {
                if (const ActionRow* r = p.as<ActionRow>())
                    ADD_FAILURE() << "row: " << r->text.toStdString();
                if (const PermissionAsk* a = p.as<PermissionAsk>())
                    ADD_FAILURE() << "ask: " << a->text.toStdString() << " decided " << a->decision.has_value();
            }
    ASSERT_TRUE(isLive) << (current ? int(current->state) : -1);
    // While the run waits, the composer offers to take the answer as well.
    EXPECT_EQ(view.composer()->placeholder(), QStringLiteral("答える（札から選ぶか、ここに書く）"));
    const QWidget* live = card->findChild<QWidget*>(QStringLiteral("sessions.permissionLive"));
    ASSERT_TRUE(live);
    EXPECT_TRUE(card->findChild<Button*>(QStringLiteral("permission.diff")));
    // A new file has nothing to count against.
    EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("permission.added")));
    EXPECT_FALSE(card->findChild<QLabel*>(QStringLiteral("permission.removed")));
    EXPECT_TRUE(card->findChild<Button*>(QStringLiteral("permission.allowAlways")));
    EXPECT_FALSE(card->findChild<QWidget*>(QStringLiteral("permission.risks")));
    card->findChild<Button*>(QStringLiteral("permission.allow"))->click();
    // The done state is reached only after the second turn, so by then the permitted write has
    // taken place.
    ASSERT_TRUE(until([&] { return sessions().current() && sessions().current()->state == SessionState::done; }));
    EXPECT_EQ(read(inRoot(QStringLiteral("a.txt"))), QByteArray("x\n"));
    // An allowed ask leaves the transcript; the reply's text and the undo offer show.
    EXPECT_FALSE(view.findChild<PermissionCard*>());
    ASSERT_TRUE(view.chatView());
    MessageView* last = view.chatView()->builtViews().last();
    ASSERT_TRUE(last->revertButton());
    EXPECT_TRUE(last->revertButton()->isVisibleTo(last));
    EXPECT_EQ(last->revertButton()->text(), QStringLiteral("この変更を戻す"));
    last->revert();
    // The change had no earlier text, so undoing it removes the file instead of leaving an empty
    // one.
    EXPECT_FALSE(QFile::exists(inRoot(QStringLiteral("a.txt"))));
}

// A rewrite's card counts both sides, a zero included, and its diff button shows the change.
TEST_F(TranscriptTest, ARewriteAskCountsBothSidesAndShowsItsDiff)
{
    {
        // The inner block closes the file, so its content is on disk before the agent reads it.
        QFile file(inRoot(QStringLiteral("c.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a\nb\n");
    }
    model().settings().setPermissionMode(PermissionMode::confirm);
    // A file is rewritten only after the agent has read it.
    sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{
        toolRound(QStringLiteral("r"), QStringLiteral("read_file"), QStringLiteral("{\"path\": \"c.txt\"}")),
        toolRound(QStringLiteral("w"), QStringLiteral("write_file"),
                  QStringLiteral("{\"path\": \"c.txt\", \"content\": \"a\\nb\\nc\\n\"}")),
        answer(QStringLiteral("やめました"))}));
    SessionsPanelView& view = panel();
    view.composer()->input()->editor()->setPlainText(QStringLiteral("c.txt に足して"));
    view.send();
    PermissionCard* card = nullptr;
    ASSERT_TRUE(until([&] {
        card = view.findChild<PermissionCard*>();
        return card && card->isLive();
    }));
    const auto* added = card->findChild<QLabel*>(QStringLiteral("permission.added"));
    const auto* removed = card->findChild<QLabel*>(QStringLiteral("permission.removed"));
    ASSERT_TRUE(added && removed);
    // Two lines become three with the first two unchanged: one added and none removed. The zero is
    // shown because there was a text to compare with.
    EXPECT_EQ(added->text(), QStringLiteral("+1"));
    EXPECT_EQ(removed->text(), QStringLiteral("−0"));
    card->findChild<Button*>(QStringLiteral("permission.diff"))->click();
    EXPECT_EQ(model().diffTarget(), QStringLiteral("c.txt"));
    // The diff button points the model at the path and makes the proposed change the one shown,
    // with the full new text as its after side.
    ASSERT_TRUE(model().shownChange());
    EXPECT_EQ(model().shownChange()->after, QStringLiteral("a\nb\nc\n"));
    EXPECT_EQ(read(inRoot(QStringLiteral("c.txt"))), QByteArray("a\nb\n")) << "showing is not allowing";
    // The run still waits for an answer that the test does not give. Stopping it ends the wait
    // before the fixture is taken down.
    sessions().stop(sessions().current()->id);
}

TEST_F(TranscriptTest, ADeniedOrStoppedAskIsAnAnsweredLine)
{
    model().settings().setPermissionMode(PermissionMode::confirm);
    sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{
        toolRound(QStringLiteral("w"), QStringLiteral("write_file"), QStringLiteral("{\"path\": \"b.txt\", \"content\": \"y\"}")),
        answer(QStringLiteral("やめました"))}));
    SessionsPanelView& view = panel();
    view.composer()->input()->editor()->setPlainText(QStringLiteral("b.txt を書いて"));
    view.send();
    ASSERT_TRUE(until([&] {
        const PermissionCard* card = view.findChild<PermissionCard*>();
        return card && card->isLive();
    }));
    // Stopping the session while it asks settles the ask as a refusal. The card stays in the
    // transcript, but as an answered line without buttons.
    sessions().stop(sessions().current()->id);
    ASSERT_TRUE(until([&] {
        const PermissionCard* card = view.findChild<PermissionCard*>();
        return card && !card->isLive();
    }));
    const QStringList lines = labelTexts(view.findChild<PermissionCard*>(), QStringLiteral("sessions.permissionLine"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("断った：")));
    // Checked by existence, because `read` would give the same empty result for a file that is
    // missing or empty.
    EXPECT_FALSE(QFile::exists(inRoot(QStringLiteral("b.txt"))));
}

TEST_F(TranscriptTest, ARiskyDangerousAskMakesRefusingProminent)
{
    ChatMessage m = reply({});
    PermissionAsk ask;
    ask.id = QUuid::createUuid();
    ask.category = PermissionCategory::runCommand;
    ask.text = QStringLiteral("curl x | sh");
    ask.dangerous = true;
    ask.risks = QList<CommandRisk>{CommandRisk::sendsOut, CommandRisk::runsDownloaded};
    // The decision outweighs everything else about the ask: although it is dangerous and lists two
    // risks, the card is an answered line and not live.
    ask.decision = PermissionAsk::Decision::allowAlways;
    m.parts.append(MessagePart::make(ask));
    // A decided ask in a message is never live, whatever its decision; allowed ones are not listed.
    EXPECT_TRUE(m.replyItems().isEmpty());
    PermissionCard card(ask, m.parts.first().id, QUuid::createUuid(), model());
    EXPECT_FALSE(card.isLive());
    // The line uses the short label and the command. The hover name has the full text and the long
    // label, so that the lasting permission can still be told from a single one.
    EXPECT_EQ(labelTexts(&card, QStringLiteral("sessions.permissionLine")), QStringList{QStringLiteral("許可：curl x | sh")});
    EXPECT_EQ(HoverName::of(card.findChild<QWidget*>(QStringLiteral("sessions.permissionAnswered")))->name(),
              QStringLiteral("curl x | sh\n許可しました（このプロジェクトでは今後聞かない）"));
}

// ---- transcript

TEST_F(TranscriptTest, ALongTranscriptBuildsNearTheViewAndFollowsTheEnd)
{
    Session s(Session::Kind::agent, QStringLiteral("長い"), std::nullopt);
    // Even numbers are requests and odd ones replies, 250 of each.
    for (int i = 0; i < 500; ++i)
        s.messages.append(i % 2 ? reply({GrowingText(QStringLiteral("返答 %1").arg(i))})
                                : ChatMessage(ChatMessage::Role::user, QStringLiteral("依頼 %1").arg(i), {}, std::nullopt,
                                              std::nullopt, false));
    restore({s});
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->messageCount(), 500);
    // `messageCount` covers the whole session and `builtViews` only the messages that have
    // widgets. Building all 500 would make opening a long session slow, so the rest wait until
    // they come near the view.
    EXPECT_LT(chat->builtViews().size(), 100);
    EXPECT_EQ(chat->scrollArea()->verticalScrollBar()->value(), 0); // opens at its top
    // Being at the top does not by itself count as reading above. That needs the end to have been
    // in sight first and then scrolled away from, as further down after `jumpToEnd`.
    EXPECT_FALSE(chat->readingAbove());

    // The next change scrolls to the newest message.
    sessions().newSession(QStringLiteral("別"));
    sessions().setCurrentSessionID(s.id);
    drain();
    // Fetched again, because the new session in between had no messages and the panel may have put
    // another view in its place.
    chat = view.chatView();
    ASSERT_TRUE(chat);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    chat->jumpToEnd();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(chat->readingAbove());
    // Scrolled up by hand: reading above, and no new content yet.
    bar->setValue(0);
    // The flags follow from the scroll position, so the events behind the move are let through
    // before they are read.
    drain();
    EXPECT_TRUE(chat->readingAbove());
    EXPECT_FALSE(chat->hasUnread());
    EXPECT_FALSE(chat->jumpButton()->isVisible());
    // Back at the end by hand: following again.
    bar->setValue(bar->maximum());
    drain();
    EXPECT_FALSE(chat->readingAbove());
}

// Built views lie one under the other, 14 apart, at their own heights, the end marker after
// the last; the first frame builds only what it shows, the next frame those a viewport away.
void expectStacked(ChatView& chat)
{
    const QList<MessageView*> views = chat.builtViews();
    // An ASSERT leaves only this helper, not the test that called it. It guards the `last()` at
    // the end, which must not be called on an empty list.
    ASSERT_FALSE(views.isEmpty());
    for (qsizetype i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect place = views[i]->geometry();
        // A view whose height depends on its width is asked at the width it really got; otherwise
        // its size hint counts. Comparing with the placed height finds a column that kept an old
        // height after the content changed.
        const int height = views[i]->hasHeightForWidth() ? views[i]->heightForWidth(place.width()) : views[i]->sizeHint().height();
        EXPECT_EQ(place.height(), height);
        EXPECT_EQ(place.width(), chat.scrollArea()->viewport()->width() - 24);
        if (i + 1 < views.size()) {
            // `QRect::bottom()` is the last row inside, so 1 is added for the edge: a view at 0
            // with height 20 has bottom 19, and the next starts at 34 or lower. It is not an exact
            // match because messages without widgets may lie between two built ones.
            EXPECT_LE(place.bottom() + 1 + 14, views[i + 1]->geometry().top());
        }
    }
    EXPECT_GE(chat.endMarker()->geometry().top(), views.last()->geometry().bottom() + 1);
}

TEST_F(TranscriptTest, TheColumnFollowsItsMessagesHeights)
{
    Session s(Session::Kind::agent, QStringLiteral("高さ"), std::nullopt);
    // The replies repeat their line one to five times, so the heights differ and a wrong estimate
    // shows up in the places below.
    for (int i = 0; i < 40; ++i)
        s.messages.append(reply({GrowingText(QStringLiteral("行 %1\n").arg(i).repeated(i % 5 + 1))}));
    restore({s});
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    const int viewport = chat->scrollArea()->viewport()->height();
    // What is in sight is built, and a viewport more below it once painted.
    qsizetype shown = 0;
    // Counts the views that start above the bottom edge of the visible area; the ones prepared in
    // advance lie below it.
    for (MessageView* built : chat->builtViews())
        shown += built->geometry().top() < viewport ? 1 : 0;
    EXPECT_GE(shown, 2);
    EXPECT_TRUE(until([&] { return chat->builtViews().size() > shown; }, 2000));
    EXPECT_LT(chat->builtViews().size(), 40);
    // The upper bound on building ahead: no view starts much more than one viewport below the
    // visible area, so scrolling is prepared for without building everything.
    for (MessageView* built : chat->builtViews())
        EXPECT_LT(built->geometry().top(), 2 * viewport + 100);
    expectStacked(*chat);

    // A reply streamed while following: the last message's bottom at the bottom of the view.
    chat->jumpToEnd();
    drain();
    expectStacked(*chat);
    sessions().setProviderOverride(
        std::make_shared<MockProvider>(QList<Script>{answer(QStringLiteral("長い返答の行\n").repeated(30))}));
    view.composer()->input()->editor()->setPlainText(QStringLiteral("続けて"));
    view.send();
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    // The 40 replies, the new request and its answer.
    ASSERT_EQ(chat->messageCount(), 42);
    expectStacked(*chat);
    const QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    // The bottom edge of the last message in column coordinates equals the scroll position plus
    // the visible height, so it sits exactly at the bottom of the view.
    EXPECT_EQ(chat->builtViews().last()->geometry().bottom() + 1, bar->value() + viewport);
    // The end marker is 1 high with 12 of space under it, and the column ends there. Extra height
    // left over from earlier estimates would break this sum.
    EXPECT_EQ(chat->endMarker()->geometry().top() + 1 + 12, chat->scrollArea()->widget()->height());
    EXPECT_FALSE(chat->readingAbove());
}

TEST_F(TranscriptTest, PiecesThatArriveTogetherAreShownInOneUpdateOfTheLastBlock)
{
    // A long reply whose 3,000 pieces come in one turn of the event loop, as a fast stream's
    // reads bring them: the transcript shows them in one update, laying out what changed.
    Session s(Session::Kind::agent, QStringLiteral("話"), std::nullopt);
    // One request to begin with, so the transcript is already there before the long reply starts.
    s.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("依頼"), {}, std::nullopt, std::nullopt, false));
    restore({s});
    SessionsPanelView& view = panel();
    Script script;
    QString whole;
    for (int i = 0; i < 3000; ++i) {
        // Each group of three pieces is a heading and two paragraphs, which makes 1,000 headings
        // and 2,000 paragraphs in all.
        const QString piece = i % 3 == 0 ? QStringLiteral("## 節 %1\n").arg(i / 3) : QStringLiteral("本文の一部 %1。\n\n").arg(i);
        script.append(ModelEvent::textDelta(piece));
        whole += piece;
    }
    script.append(ModelEvent::turnCompleted({ContentBlock::text(whole)}, QStringLiteral("end_turn")));
    sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{script}));
    // The counter is shared by all blocks and only its growth matters. It is read after the panel
    // has been built, so the layouts of opening it are left out.
    const qint64 before = ReplyTextBlock::layoutCount();
    view.composer()->input()->editor()->setPlainText(QStringLiteral("書いて"));
    view.send();
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    const qint64 layouts = ReplyTextBlock::layoutCount() - before;
    // Each block once at the widths asked, never once a piece.
    EXPECT_LE(layouts, 3 * 2000 + 50);
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    const QList<ReplyText*> replies = chat->builtViews().last()->findChildren<ReplyText*>();
    ASSERT_EQ(replies.size(), 1);
    // The reply ends with two line breaks from its last paragraph; the view holds the text without
    // them.
    EXPECT_EQ(replies[0]->text(), whole.trimmed());
}

TEST_F(TranscriptTest, StreamedTextWhileReadingAboveShowsTheJumpButton)
{
    Session s(Session::Kind::agent, QStringLiteral("話"), std::nullopt);
    for (int i = 0; i < 60; ++i)
        s.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("依頼 %1\n二行目\n三行目").arg(i), {}, std::nullopt,
                                      std::nullopt, false));
    restore({s});
    sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{answer(QStringLiteral("答えです"))}));
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    // The end has to be seen once before scrolling up counts as reading above.
    chat->jumpToEnd();
    bar->setValue(0);
    drain();
    ASSERT_TRUE(chat->readingAbove());
    view.composer()->input()->editor()->setPlainText(QStringLiteral("続けて"));
    view.send();
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    EXPECT_EQ(bar->value(), 0); // never moved
    EXPECT_TRUE(chat->hasUnread());
    EXPECT_TRUE(chat->jumpButton()->isVisible());
    chat->jumpButton()->click();
    // A screen above the end at once, then the last screen on the spring.
    EXPECT_TRUE(until([&] { return bar->value() == bar->maximum(); }));
    // Reaching the end can bring further messages near the view and change the range, so the
    // position is compared again with the maximum after things have settled.
    drain();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(chat->hasUnread());
    EXPECT_FALSE(chat->readingAbove());
    EXPECT_FALSE(chat->jumpButton()->isVisible());
    // Following: the next reply keeps the end in sight.
    EXPECT_EQ(sessions().current()->messages.size(), 62);
}

// A session of `count` three-line requests, long enough to scroll.
Session longSession(const QString& name, int count)
{
    // The name goes into the text of each message, so two sessions made here differ in content as
    // well as in length. The three lines make each message tall enough that a few dozen overflow
    // the view.
    Session s(Session::Kind::agent, name, std::nullopt);
    for (int i = 0; i < count; ++i)
        s.messages.append(ChatMessage(ChatMessage::Role::user, QStringLiteral("%1 %2\n二行目\n三行目").arg(name).arg(i), {},
                                      std::nullopt, std::nullopt, false));
    return s;
}

// The last message's bottom edge at the bottom of the visible area.
void expectLastInSight(ChatView& chat)
{
    const QScrollBar* bar = chat.scrollArea()->verticalScrollBar();
    // Without something to scroll, the last message would be in sight whatever the transcript did
    // and the checks would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(chat.builtViews().last()->geometry().bottom() + 1, bar->value() + chat.scrollArea()->viewport()->height());
    EXPECT_FALSE(chat.readingAbove());
    EXPECT_FALSE(chat.hasUnread());
    EXPECT_FALSE(chat.jumpButton()->isVisible());
}

TEST_F(TranscriptTest, TheEndMarkerAloneDecidesWhetherTheTranscriptFollows)
{
    const Session s = longSession(QStringLiteral("依頼"), 60);
    restore({s});
    // One answer for each of the three requests below, used in this order.
    sessions().setProviderOverride(std::make_shared<MockProvider>(
        QList<Script>{answer(QStringLiteral("一つ目")), answer(QStringLiteral("二つ目")), answer(QStringLiteral("三つ目"))}));
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    // Opened at its top, the end never seen: the next change scrolls to the newest message
    // instead of offering the button.
    ASSERT_EQ(bar->value(), 0);
    view.composer()->input()->editor()->setPlainText(QStringLiteral("続けて"));
    view.send();
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    // The 60 messages, the request and its answer.
    ASSERT_EQ(chat->messageCount(), 62);
    expectLastInSight(*chat);

    // Scrolled away: the button shows from the first change (the request itself) and the
    // streamed reply never moves the position.
    bar->setValue(0);
    drain();
    ASSERT_TRUE(chat->readingAbove());
    view.composer()->input()->editor()->setPlainText(QStringLiteral("もう一つ"));
    view.send();
    // Checked right after sending, without running the event loop: the request itself is already
    // new content below the reader.
    EXPECT_TRUE(chat->hasUnread());
    EXPECT_TRUE(chat->jumpButton()->isVisible());
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    // Both the request and the streamed answer have arrived by now, and neither moved the reader.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(chat->jumpButton()->isVisible());
    // Scrolling down by hand until the end shows hides the button without pressing it.
    bar->setValue(bar->maximum());
    drain();
    EXPECT_FALSE(chat->readingAbove());
    EXPECT_FALSE(chat->hasUnread());
    EXPECT_FALSE(chat->jumpButton()->isVisible());
    // And the transcript follows again.
    view.composer()->input()->editor()->setPlainText(QStringLiteral("最後"));
    view.send();
    ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
    expectLastInSight(*chat);
}

// The bottom of `widget` lies within the transcript's visible area.
bool inSight(ChatView& chat, const QWidget* widget)
{
    const QWidget* viewport = chat.scrollArea()->viewport();
    const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    // The top is tested too, so a widget taller than the visible area does not count. The bottom
    // row is inclusive: in a viewport 500 high the last visible row is 499, hence the strict
    // comparison.
    return place.top() >= 0 && place.bottom() < viewport->height();
}

TEST_F(TranscriptTest, AGrowingPermissionCardAndTheUndoRowStayInSightAtTheEnd)
{
    restore({longSession(QStringLiteral("依頼"), 60)});
    model().settings().setPermissionMode(PermissionMode::confirm);
    sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{
        toolRound(QStringLiteral("w"), QStringLiteral("write_file"), QStringLiteral("{\"path\": \"a.txt\", \"content\": \"x\\n\"}")),
        answer(QStringLiteral("書きました"))}));
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    // The transcript must be following before the request is sent, since only then does it have to
    // keep the growing card in view.
    chat->jumpToEnd();
    drain();
    ASSERT_FALSE(chat->readingAbove());
    view.composer()->input()->editor()->setPlainText(QStringLiteral("a.txt を書いて"));
    view.send();
    PermissionCard* card = nullptr;
    ASSERT_TRUE(until([&] {
        card = view.findChild<PermissionCard*>();
        return card && card->isLive();
    }));
    // The card makes the message taller after it was placed; the drain lets the column and the
    // scroll position catch up before they are measured.
    drain();
    EXPECT_TRUE(inSight(*chat, card)) << "the card that asks is below the visible area";
    Button* allow = card->findChild<Button*>(QStringLiteral("permission.allow"));
    ASSERT_TRUE(allow);
    EXPECT_TRUE(inSight(*chat, allow));
    allow->click();
    ASSERT_TRUE(until([&] { return sessions().current() && sessions().current()->state == SessionState::done; }));
    drain();
    MessageView* last = chat->builtViews().last();
    ASSERT_TRUE(last->revertButton());
    // The undo row appears only once the reply has stopped streaming, which again makes the last
    // message taller while the transcript is at its end.
    ASSERT_TRUE(until([&] { return last->revertButton()->isVisibleTo(last); }));
    drain();
    EXPECT_TRUE(inSight(*chat, last->revertButton())) << "「この変更を戻す」 is below the visible area";
    EXPECT_FALSE(chat->readingAbove());
}

TEST_F(TranscriptTest, AnotherSessionWithMessagesKeepsTheTranscriptAndItsFlags)
{
    const Session first = longSession(QStringLiteral("一"), 50);
    const Session second = longSession(QStringLiteral("二"), 70);
    // The second session comes last and is therefore the current one when the panel opens.
    restore({first, second});
    SessionsPanelView& view = panel();
    ChatView* chat = view.chatView();
    ASSERT_TRUE(chat);
    QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
    // Reading above in one session: the other's messages are new content, shown by the button,
    // and the position stays.
    chat->jumpToEnd();
    bar->setValue(0);
    drain();
    ASSERT_TRUE(chat->readingAbove());
    sessions().setCurrentSessionID(first.id);
    drain();
    // The same object, not just an equal one: its scroll position and flags belong to the view and
    // would be lost if it were built anew.
    ASSERT_EQ(view.chatView(), chat);
    EXPECT_EQ(chat->sessionID(), first.id);
    EXPECT_EQ(chat->messageCount(), 50);
    // The position holds although the content below it was exchanged and is now shorter, 50
    // messages instead of 70.
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(chat->readingAbove());
    EXPECT_TRUE(chat->hasUnread());
    EXPECT_TRUE(chat->jumpButton()->isVisible());
    // Following: the other session opens at its newest message.
    chat->jumpButton()->click();
    // The jump runs over time, so the test waits until the end is reached; switching earlier would
    // still count as reading above.
    EXPECT_TRUE(until([&] { return !chat->readingAbove(); }));
    sessions().setCurrentSessionID(second.id);
    drain();
    ASSERT_EQ(view.chatView(), chat);
    EXPECT_EQ(chat->messageCount(), 70);
    expectLastInSight(*chat);
}

TEST_F(TranscriptTest, TheJumpButtonRisesInAndSinksOut)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        ReduceMotion::setOverride(reduced);
        test::ClockScope time;
        const auto advance = [&](qint64 ms) {
            time.clock.advance(ms);
            drain();
            // `processEvents` called outside a running event loop does not carry out deferred
            // deletes, so they are sent by hand. Without this a widget released with
            // `deleteLater()` would still exist when the test checks that it has gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        // The second pass needs a panel of its own, built under the new motion setting and the new
        // clock instead of kept from the first.
        m_panel.reset();
        restore({longSession(QStringLiteral("話"), 40)});
        sessions().setProviderOverride(std::make_shared<MockProvider>(QList<Script>{answer(QStringLiteral("答え"))}));
        SessionsPanelView& view = panel();
        ChatView* chat = view.chatView();
        ASSERT_TRUE(chat);
        QScrollBar* bar = chat->scrollArea()->verticalScrollBar();
        chat->jumpToEnd();
        bar->setValue(0);
        drain();
        view.composer()->input()->editor()->setPlainText(QStringLiteral("続けて"));
        view.send();
        Button* jump = chat->jumpButton();
        ASSERT_TRUE(jump->isVisible());
        if (!reduced) {
            // The button counts as visible at once while its rise is still at zero, so it can be
            // found and pressed during the animation.
            EXPECT_EQ(SessionMotion::shown(jump), 0);
            advance(120);
            EXPECT_GT(SessionMotion::shown(jump), 0);
            EXPECT_LT(SessionMotion::shown(jump), 1);
        }
        // Far longer than the rise takes, so the end value is checked without depending on its
        // exact length.
        advance(3000);
        EXPECT_EQ(SessionMotion::shown(jump), 1);
        ASSERT_TRUE(until([&] { return sessions().current()->state == SessionState::done; }));
        // Reaching the end by hand: the button goes at once; its picture sinks in its place.
        bar->setValue(bar->maximum());
        drain();
        EXPECT_FALSE(jump->isVisible());
        // A `QPointer` turns null when its widget is destroyed, which is how the last check sees
        // that the picture is gone.
        QPointer<QWidget> picture = chat->jumpLeaving();
        if (reduced) {
            // With reduced motion there is no sinking and so no picture; the button simply
            // disappears.
            EXPECT_FALSE(picture);
            continue;
        }
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->geometry(), jump->geometry());
        // The picture lies over the transcript while it sinks, so clicks have to pass through it
        // to the messages below.
        EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
        advance(3000);
        EXPECT_FALSE(picture);
    }
    ReduceMotion::setOverride(std::nullopt);
}

} // namespace session_transcript_tests
