// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sessions/SessionCards.h"

#include "domain/session/CommandRisk.h"
#include "models/board/BoardModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/sessions/SessionsModel.h"
#include "services/agent/AgentRunner.h"
#include "services/localization/UIText.h"
#include "services/project/FileTree.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/sessions/SessionsPieces.h"

#include <QtCore/QMetaObject>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace wexly {

namespace {

using SessionsPieces::label;

// Empties the column for a rebuild, front to back until takeAt(0) returns null. A layout item does
// not own its widget, so the widget is deleted in its own right, and its children go with it.
// Deletion is immediate, not deleteLater(), so the old content is gone before a rebuild adds the
// new.
void clearColumn(QVBoxLayout* column)
{
    while (QLayoutItem* item = column->takeAt(0)) {
        // Rebuilds run outside the handlers of the widgets they replace.
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* layout = item->layout())
            delete layout;
        delete item;
    }
}

// A button whose content is a row of children that let clicks through to it.
Button* rowButton(QWidget* parent) { return new RowButton(parent); }

// A row button that draws the row's symbol in the place its layout keeps for it: every row has
// one, and a widget for it costs more than its drawing.
class SymbolRowButton final : public RowButton {
public:
    SymbolRowButton(const QString& symbol, const ThemeColor& color, QWidget* parent)
        : RowButton(parent), m_symbol(symbol), m_color(color)
    {
    }
    // The place, as a symbol of 11 points in a box 16 wide takes it.
    QSpacerItem* place()
    {
        // The height comes to int(11 * 1.3 + 1) = int(15.3) = 15, so the layout keeps a place of
        // 16 by 15. The layout the spacer is added to owns it, and until it has been added and
        // laid out its geometry says nothing about where to draw.
        m_place = new QSpacerItem(16, int(11 * 1.3 + 1), QSizePolicy::Fixed, QSizePolicy::Fixed);
        return m_place;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The button paints first, so that the symbol lies on top of its background.
        RowButton::paintEvent(event);
        // Without a place() call there is no spot to draw in, and the row shows as a plain button.
        if (!m_place)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the top of the row, as a symbol beside text that wraps.
        const QRect place = m_place->geometry();
        // The layout may stretch the spacer's geometry to the height of a row of three lines.
        // Taking the height from the size hint (15) instead of the geometry keeps the symbol
        // beside the first line rather than centred on the whole text.
        SymbolIcon::paint(p, QRectF(place.x(), place.y(), place.width(), m_place->sizeHint().height()), m_symbol,
                          Theme::resolve(m_color, this), 11, QFont::Normal);
    }

private:
    QString m_symbol;
    ThemeColor m_color;
    // Borrowed: the row's layout owns the spacer. That layout belongs to this button, so the
    // pointer stays good for as long as the button paints.
    QSpacerItem* m_place = nullptr;
};

// Mouse events skip the widget and its children and reach what lies beneath. Without this a label
// or box that covers a row button would take the press, and the button would not see the click.
void passClicks(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Brings the board forward, then selects the nodes and focuses them. With no board model only the
// surface changes; the ids are dropped.
void showNodes(ProjectModel& model, const QList<QUuid>& ids)
{
    model.layout().setSurface(Surface::board);
    if (BoardModel* board = model.boards().boardModel()) {
        board->select(ids);
        board->focus(ids);
    }
}

} // namespace

Spinner* sessionSpinner(QWidget* parent)
{
    auto* spinner = new Spinner(Spinner::mini, parent);
    spinner->setObjectName(QStringLiteral("sessions.spinner"));
    return spinner;
}

// ---- action rows

ActionRowView::ActionRowView(const ActionRow& row, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_row(row), m_model(model)
{
    // The constructor builds the whole content through rebuild(), the same path that later changes
    // take, so there is a single place that knows how the row looks.
    setObjectName(QStringLiteral("sessions.actionRow"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    rebuild();
}

// The hovered row has set an echo in the window's shared layout, and a destroyed button gives
// eventFilter() no Leave event with which to clear it. The button is still there at this point,
// because child widgets are deleted only later, in QWidget's destructor.
ActionRowView::~ActionRowView()
{
    // A row that goes while hovered leaves no echo of its own behind.
    if (m_button && m_button->isHovered()) {
        WindowLayout& layout = m_model.layout();
        const std::optional<WindowLayout::Echo>& shown = layout.echo();
        // The echo is cleared only if it is the one this row would have set, nodes before path as
        // in eventFilter(). An echo that something else has put there since stays, and a row with
        // neither nodes nor path clears nothing.
        const bool mine = !m_row.nodeIDs.isEmpty() ? shown == WindowLayout::Echo{std::nullopt, m_row.nodeIDs}
                          : echoPath()             ? shown == WindowLayout::Echo{echoPath(), {}}
                                                   : false;
        if (mine)
            layout.setEcho(std::nullopt);
    }
}

// The margin of 8 makes room on the left for the rule that paintEvent() draws. It sits on the
// column, which survives rebuild(), so the rule needs setting only once.
void ActionRowView::setLeadingRule(bool rule)
{
    m_rule = rule;
    m_column->setContentsMargins(rule ? 8 : 0, 0, 0, 0);
    update();
}

void ActionRowView::paintEvent(QPaintEvent*)
{
    if (!m_rule)
        return;
    QPainter p(this);
    SessionsPieces::paintLeadingRule(p, this);
}

// An equal row leaves the widgets alone, which keeps a text selection and the scroll position of
// opened output. A different row rebuilds everything, but m_showsOutput is not reset, so output
// the user has opened stays open while more of it arrives.
void ActionRowView::setRow(const ActionRow& row)
{
    if (row == m_row)
        return;
    m_row = row;
    rebuild();
}

// Returns the last `count` lines that have any characters, or nullopt when there are none or count
// is not positive. One trailing carriage return is cut from each line first, so blank lines with
// Windows endings are dropped too. "a\r\n\r\nb\n" splits into four pieces and keeps "a" and "b": a
// count of 1 gives "b", a count of 6 gives "a\nb". A line of spaces counts as a line.
std::optional<QString> ActionRowView::lastLines(const QString& text, int count)
{
    QStringList lines;
    for (QStringView piece : QStringView(text).split(u'\n')) {
        if (piece.endsWith(u'\r'))
            piece.chop(1);
        if (!piece.isEmpty())
            lines.append(piece.toString());
    }
    if (lines.isEmpty() || count <= 0)
        return std::nullopt;
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(QLatin1Char('\n'));
}

QString ActionRowView::symbolName(ActionRow::Kind kind)
{
    switch (kind) {
    case ActionRow::Kind::read: return QStringLiteral("eye");
    case ActionRow::Kind::readBoard: return QStringLiteral("rectangle.on.rectangle");
    case ActionRow::Kind::search: return QStringLiteral("magnifyingglass");
    case ActionRow::Kind::trial: return QStringLiteral("square.dashed");
    case ActionRow::Kind::inspect: return QStringLiteral("terminal");
    case ActionRow::Kind::put: return QStringLiteral("plus.square");
    case ActionRow::Kind::connect: return QStringLiteral("link");
    case ActionRow::Kind::edit: return QStringLiteral("pencil");
    case ActionRow::Kind::run: return QStringLiteral("play");
    case ActionRow::Kind::ask: return QStringLiteral("questionmark.circle");
    case ActionRow::Kind::undo: return QStringLiteral("arrow.uturn.backward");
    case ActionRow::Kind::error: return QStringLiteral("exclamationmark.triangle");
    }
    // Reached only by a value outside the listed kinds. The switch has no default, which lets a
    // compiler warn when a new kind is added without a symbol.
    return {};
}

// The word or code beside a row that has ended. An empty result means no mark, and rebuild() then
// adds no label: so it is without a status, while running (a spinner stands there instead) and
// after exit code 0. Exit code 2 gives the text for an exit code with 2 as its argument.
QString ActionRowView::statusMark(const std::optional<CommandStatus>& status)
{
    if (!status)
        return {};
    switch (status->kind) {
    case CommandStatus::Kind::running: return {};
    case CommandStatus::Kind::finished:
        return status->exitCode == 0 ? QString() : UIText::l(QStringLiteral("終了コード %d"), {int(status->exitCode)});
    case CommandStatus::Kind::timedOut: return UIText::l(QStringLiteral("時間切れ"));
    case CommandStatus::Kind::stopped: return UIText::l(QStringLiteral("止めた"));
    case CommandStatus::Kind::failedToStart: return UIText::l(QStringLiteral("起動できない"));
    }
    return {};
}

// Decides what stands under a row whose output is closed. rebuild() dereferences lastLines()
// without a check on the strength of this result, so the counts must agree in both places: 1 for
// the running line, 6 for the failure box. A command that exited with 1 but wrote only blank lines
// gets no box.
ActionRowView::Tail ActionRowView::tail(const ActionRow& row)
{
    if (!row.output || !row.status)
        return Tail::none;
    const CommandStatus& status = *row.status;
    if (status.kind == CommandStatus::Kind::running)
        return lastLines(*row.output, 1) ? Tail::runningLine : Tail::none;
    // A stopped command does not count as failed, so its output shows only when the row is opened.
    const bool failed = status.kind == CommandStatus::Kind::timedOut || status.kind == CommandStatus::Kind::failedToStart ||
                        (status.kind == CommandStatus::Kind::finished && status.exitCode != 0);
    return failed && lastLines(*row.output, 6) ? Tail::failureBox : Tail::none;
}

// The path as the echo and the tabs take it. A relative path is passed on unchanged; an absolute
// one is made relative to the project when it lies inside, and stays absolute when it does not.
// Hover, destructor and click all go through here, so they compare and open the same path.
std::optional<QString> ActionRowView::echoPath() const
{
    if (!m_row.path)
        return std::nullopt;
    if (m_row.path->startsWith(QLatin1Char('/')))
        return FileTree::relativeIfInside(*m_row.path, m_model.project()).value_or(*m_row.path);
    return m_row.path;
}

void ActionRowView::rebuild()
{
    // Must be read before clearColumn() deletes the button. The end of this method hands the state
    // on to the new button.
    const bool hovered = m_button && m_button->isHovered();
    clearColumn(m_column);
    const bool isError = m_row.kind == ActionRow::Kind::error;
    const ThemeColor& symbolColour = isError ? Theme::error() : m_row.changesNothing() ? Theme::text3() : Theme::ai();
    auto* button = new SymbolRowButton(symbolName(m_row.kind), symbolColour, this);
    m_button = button;
    m_button->setObjectName(QStringLiteral("sessions.actionRowButton"));
    // Lets eventFilter() see the pointer enter and leave the button, which sets and clears the
    // echo.
    m_button->installEventFilter(this);
    auto* line = new QHBoxLayout(m_button);
    line->setContentsMargins(6, 3, 6, 3);
    line->setSpacing(8);
    line->addItem(button->place());
    QLabel* text = label(m_row.text, 11.5, isError ? Theme::error() : Theme::text2(), m_button, QFont::Normal, true);
    text->setObjectName(QStringLiteral("sessions.actionText"));
    // Long text wraps to three lines at most, with 2 points to spare: a line spacing of 14 gives a
    // limit of 44. Anything beyond is cut off.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    passClicks(text);
    // The underline marks a click that leads to nodes or a file. activate() gives output
    // precedence, so a row with output opens that output and is not underlined, even if it also
    // names nodes or a path.
    const bool leads = !m_row.output && (!m_row.nodeIDs.isEmpty() || m_row.path);
    if (leads) {
        QFont font = text->font();
        font.setUnderline(true);
        text->setFont(font);
    }
    line->addWidget(text, 1);
    if (m_row.status) {
        if (m_row.status->kind == CommandStatus::Kind::running) {
            line->addWidget(sessionSpinner(m_button), 0, Qt::AlignTop);
        } else if (const QString mark = statusMark(m_row.status); !mark.isEmpty()) {
            // Among the finished commands only those with a nonzero exit code get this far, since
            // 0 has an empty mark. So the fixed-width font is used for exit codes and not for the
            // worded marks.
            const bool code = m_row.status->kind == CommandStatus::Kind::finished;
            // Stopped is muted and a failed start is an error; what is left, a timeout or a
            // nonzero exit code, takes the waiting colour.
            const ThemeColor& colour = m_row.status->kind == CommandStatus::Kind::stopped     ? Theme::text3()
                                       : m_row.status->kind == CommandStatus::Kind::failedToStart ? Theme::error()
                                                                                                  : Theme::waiting();
            QLabel* markLabel = label(mark, 10.5, colour, m_button);
            if (code)
                markLabel->setFont(Theme::mono());
            markLabel->setObjectName(QStringLiteral("sessions.statusMark"));
            passClicks(markLabel);
            line->addWidget(markLabel, 0, Qt::AlignTop);
        }
    }
    if (m_row.output)
        HoverName::install(m_button, m_showsOutput ? UIText::l(QStringLiteral("出力を閉じる")) : UIText::l(QStringLiteral("出力を見る")),
                           HoverName::Edge::top);
    // The queued call has this row as its receiver, so Qt drops it if the row is deleted before
    // the event loop gets to it.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Opening the output rebuilds this row: leave the button's handler first.
        QMetaObject::invokeMethod(this, &ActionRowView::activate, Qt::QueuedConnection);
    });
    m_column->addWidget(m_button);

    // Puts a widget under the row in a holder of its own, which the next clearColumn() deletes
    // together with the widget. The left margin of 30 clears the symbol's place, which ends at 6 +
    // 16 = 22; the right margin of 6 matches the row's. Widgets built without a parent get one
    // here, from the holder's layout.
    const auto indented = [this](QWidget* widget, int bottom) {
        auto* holder = new QWidget(this);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(30, 0, 6, bottom);
        row->addWidget(widget);
        m_column->addWidget(holder);
    };
    if (m_showsOutput && m_row.output) {
        const bool running = m_row.status && m_row.status->kind == CommandStatus::Kind::running;
        // Empty output is not the same as no output. It still opens a box, with a placeholder in
        // the muted colour: an ellipsis while the command runs, a note that there was no output
        // once it has ended.
        const bool empty = m_row.output->isEmpty();
        auto* box = new PanelBox;
        box->setObjectName(QStringLiteral("sessions.outputBox"));
        box->setFill(Theme::well());
        box->setRadius(6);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(box);
        scroll->setFrameShape(QFrame::NoFrame);
        // Neither the viewport nor the scroll area fills its background, so that the well colour
        // of the rounded box shows through.
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        QLabel* output = label(empty ? (running ? QStringLiteral("…") : UIText::l(QStringLiteral("（出力なし）"))) : *m_row.output,
                               10.5, empty ? Theme::text3() : Theme::text2(), nullptr);
        output->setObjectName(QStringLiteral("sessions.outputText"));
        output->setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
        output->setTextInteractionFlags(Qt::TextSelectableByMouse);
        output->setContentsMargins(8, 8, 8, 8);
        output->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(output);
        scroll->setWidgetResizable(true);
        // Short output gets a box of its own height, longer output scrolls within 220: a hint of
        // 150 gives 154, a hint of 400 gives 220. The height is fixed for this build; output that
        // grows comes in through setRow(), which builds the box again.
        scroll->setFixedHeight(std::min(220, output->sizeHint().height() + 4));
        boxColumn->addWidget(scroll);
        // A running command shows its newest output. The scroll bar has no proper range until the
        // layout has run, so the jump to the end waits for the event loop. The scroll area is the
        // receiver, so a rebuild in between cancels the call. Ended output opens at its top.
        if (running)
            QMetaObject::invokeMethod(scroll, [scroll] { scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum()); },
                                      Qt::QueuedConnection);
        indented(box, 4);
    } else {
        switch (tail(m_row)) {
        case Tail::none: break;
        case Tail::runningLine: {
            // The dereference relies on tail() having found a line with this same count of 1.
            QLabel* tailLine = SessionsPieces::elidedLabel(*lastLines(*m_row.output, 1), 10.5, Theme::text3(), nullptr);
            tailLine->setObjectName(QStringLiteral("sessions.runningTail"));
            tailLine->setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
            indented(tailLine, 0);
            break;
        }
        case Tail::failureBox: {
            auto* box = new PanelBox;
            box->setObjectName(QStringLiteral("sessions.failureTail"));
            box->setFill(Theme::well());
            box->setRadius(6);
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(8, 8, 8, 8);
            QLabel* lines = label(*lastLines(*m_row.output, 6), 10.5, Theme::text2(), box);
            lines->setObjectName(QStringLiteral("sessions.failureText"));
            lines->setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
            lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
            boxColumn->addWidget(lines);
            indented(box, 4);
            break;
        }
        }
    }
    // The new button has had no Enter event of its own. Carrying the attribute over keeps a row
    // under a resting pointer hovered, which the destructor also relies on when it decides whether
    // to clear the echo.
    if (hovered)
        m_button->setAttribute(Qt::WA_UnderMouse);
}

// The first target that applies wins: the row's output, its file change, its nodes, its path. A
// change id the model no longer resolves falls through, so such a row still leads to its nodes or
// file. Toggling the output deletes the button that was clicked, which is why the click arrives
// here queued.
void ActionRowView::activate()
{
    if (m_row.output) {
        m_showsOutput = !m_showsOutput;
        rebuild();
        return;
    }
    if (m_row.changeID)
        if (const std::optional<FileChange> change = m_model.fileChange(*m_row.changeID)) {
            m_model.showChange(*change);
            return;
        }
    if (!m_row.nodeIDs.isEmpty()) {
        showNodes(m_model, m_row.nodeIDs);
        return;
    }
    if (const std::optional<QString> path = echoPath())
        m_model.tabs().openFile(*path);
}

// Shows on hover what the row refers to, its nodes or else its path, through the echo in the
// shared layout. Leave clears the echo only while it is still this row's, so that one set
// elsewhere in the meantime is not wiped out. The event is passed on to the base class, so the
// button handles its own hover as usual.
bool ActionRowView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        std::optional<WindowLayout::Echo> mine;
        if (!m_row.nodeIDs.isEmpty())
            mine = WindowLayout::Echo{std::nullopt, m_row.nodeIDs};
        else if (const std::optional<QString> path = echoPath())
            mine = WindowLayout::Echo{path, {}};
        WindowLayout& layout = m_model.layout();
        if (mine) {
            if (event->type() == QEvent::Enter)
                layout.setEcho(mine);
            else if (layout.echo() == mine)
                layout.setEcho(std::nullopt);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- question card

QuestionCard::QuestionCard(const AgentQuestion& question, const QUuid& partID, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_question(question), m_partID(partID), m_model(model)
{
    setObjectName(QStringLiteral("sessions.questionCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// A changed question, such as one that has just been answered, rebuilds the card, while m_opened
// keeps its value across the change.
void QuestionCard::setQuestion(const AgentQuestion& question)
{
    if (question == m_question)
        return;
    m_question = question;
    rebuild();
}

void QuestionCard::setOpened(bool opened)
{
    if (m_opened == opened)
        return;
    m_opened = opened;
    rebuild();
}

// An unanswered question is shown in full whatever m_opened says. Once answered it folds to one
// line of question and answer, until a click on that line opens it again.
void QuestionCard::rebuild()
{
    clearColumn(m_column);
    const bool answered = m_question.answer.has_value();
    const QStringList choices = m_question.choices();
    if (answered && !m_opened) {
        Button* summary = rowButton(this);
        summary->setObjectName(QStringLiteral("sessions.questionSummary"));
        HoverName::install(summary, UIText::l(QStringLiteral("問いの全文を見る")), HoverName::Edge::top);
        auto* box = new PanelBox(summary);
        box->setLeadingRule(true);
        // The box covers the whole button, so without this it would take every click meant for the
        // summary.
        passClicks(box);
        auto* outer = new QHBoxLayout(summary);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(box);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(14, 3, 6, 3);
        row->setSpacing(8);
        row->addWidget(SessionsPieces::symbol(QStringLiteral("chevron.right"), 9, Theme::text3(), box, 16, QFont::Bold));
        QLabel* asked = SessionsPieces::elidedLabel(UIText::l(QStringLiteral("問い：")) + m_question.text, 11.5, Theme::text3(), box);
        asked->setObjectName(QStringLiteral("sessions.questionText"));
        row->addWidget(asked, 1);
        QLabel* answer = SessionsPieces::elidedLabel(QStringLiteral("→ ") + *m_question.answer, 11.5, Theme::text2(), box);
        answer->setObjectName(QStringLiteral("sessions.questionAnswer"));
        // With this policy the answer's size hint is its least width. In a narrow card the
        // question, which also takes the spare width, gives way first.
        answer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        row->addWidget(answer);
        row->addStretch(0);
        // setOpened() rebuilds the card and deletes this very button, so the call is queued until
        // the click handler has returned. The fold button below needs the same.
        connect(summary, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { setOpened(true); }, Qt::QueuedConnection);
        });
        m_column->addWidget(summary);
        return;
    }
    auto* card = new PanelBox(this);
    card->setObjectName(QStringLiteral("sessions.questionFull"));
    card->setFill(Theme::aiBackground().withOpacity(0.6));
    card->setOutline(Theme::aiLine().withOpacity(0.45));
    card->setRadius(8);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(label(UIText::l(QStringLiteral("確認したいこと")), 10.5, Theme::ai(), card, QFont::Medium));
    header->addStretch(1);
    if (m_opened) {
        auto* fold = new Button(card);
        fold->setObjectName(QStringLiteral("sessions.questionFold"));
        fold->setButtonStyle(std::make_shared<HoverButtonStyle>());
        fold->setSymbol(QStringLiteral("chevron.down"));
        fold->setLabelFont(Theme::font(9, QFont::Bold));
        fold->setLabelColor(Theme::text3());
        fold->setShapeSize(QSizeF(16, 16));
        HoverName::install(fold, UIText::l(QStringLiteral("畳む")), HoverName::Edge::top);
        connect(fold, &QAbstractButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { setOpened(false); }, Qt::QueuedConnection);
        });
        header->addWidget(fold);
    }
    column->addLayout(header);
    QLabel* text = label(m_question.text, 12.5, Theme::text(), card, QFont::Normal, true);
    text->setObjectName(QStringLiteral("sessions.questionFullText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    auto* answers = new QVBoxLayout;
    answers->setSpacing(6);
    for (const QString& option : choices) {
        // The chosen option is recognised by its text, as the answer holds no index. With choices
        // "A" and "B" and the answer "B", the second gets the filled tick while the first is
        // dimmed.
        const bool chosen = answered && *m_question.answer == option;
        Button* button = rowButton(card);
        button->setObjectName(QStringLiteral("sessions.questionOption"));
        button->setAccessibleName(option);
        // After the answer the options remain as a record only: disabled, they send nothing.
        button->setEnabled(!answered);
        auto* box = new PanelBox(button);
        passClicks(box);
        box->setFill(chosen ? Theme::aiBackground() : Theme::raised());
        box->setOutline(chosen ? Theme::aiLine().withOpacity(0.6) : Theme::pillLine());
        box->setRadius(6);
        auto* outer = new QHBoxLayout(button);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(box);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(6);
        QWidget* mark = SessionsPieces::symbol(chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 10.5,
                                               chosen ? Theme::ai() : Theme::text3(), box);
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel* optionText = label(option, 12, !answered || chosen ? Theme::text() : Theme::text3(), box, QFont::Normal, true);
        row->addWidget(optionText, 1);
        // The answer goes to the model and not to the card: answering may change the card or
        // remove it, and the queued call holds only the model and its own copy of the option.
        connect(button, &QAbstractButton::clicked, this, [this, option] {
            ProjectModel& model = m_model;
            QMetaObject::invokeMethod(&model, [&model, option] { model.answerOption(option); }, Qt::QueuedConnection);
        });
        answers->addWidget(button);
    }
    if (!answered) {
        Button* other = rowButton(card);
        other->setObjectName(QStringLiteral("sessions.questionOther"));
        auto* box = new PanelBox(other);
        passClicks(box);
        box->setOutline(Theme::pillLine());
        box->setRadius(6);
        auto* outer = new QHBoxLayout(other);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(box);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(6);
        row->addWidget(SessionsPieces::symbol(QStringLiteral("pencil.line"), 10, Theme::text2(), box));
        row->addWidget(label(UIText::l(QStringLiteral("ほかの答えを書く")), 12, Theme::text2(), box));
        row->addStretch(1);
        // A fresh id for every click, so that a second click is a new request and not a repeat of
        // the same value.
        connect(other, &QAbstractButton::clicked, this, [this] { m_model.sessions().setFocusRequest(QUuid::createUuid()); });
        answers->addWidget(other);
    }
    column->addLayout(answers);
    // A free answer matches no option and so has no tick above. It gets a line of its own: with
    // choices "A" and "B", the answer "C" appears here and "B" does not.
    if (answered && !choices.contains(*m_question.answer)) {
        QLabel* written = label(UIText::l(QStringLiteral("答え：")) + *m_question.answer, 11.5, Theme::text3(), card, QFont::Normal, true);
        written->setObjectName(QStringLiteral("sessions.questionWritten"));
        column->addWidget(written);
    }
    m_column->addWidget(card);
}

// ---- permission card

PermissionCard::PermissionCard(const PermissionAsk& ask, const QUuid& partID, const QUuid& sessionID, ProjectModel& model,
                               QWidget* parent)
    : QWidget(parent), m_ask(ask), m_partID(partID), m_sessionID(sessionID), m_model(model)
{
    setObjectName(QStringLiteral("sessions.permissionCard"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Goes through refresh(), which also works out whether the session still waits for this answer
    // before it builds.
    refresh(ask);
}

// Asks the sessions model afresh, whereas m_live holds the state the card was last built for. The
// two can differ until the next refresh().
bool PermissionCard::waiting() const
{
    return !m_ask.decision && m_model.sessions().isAwaitingPermission(m_sessionID, m_partID);
}

// Rebuilds when either the ask or its live state has changed. The live state comes from the
// sessions model, so a call with an equal ask still matters: if the session stops waiting without
// a decision, the buttons give way to the line for an unanswered ask.
void PermissionCard::refresh(const PermissionAsk& ask)
{
    const bool live = !ask.decision && m_model.sessions().isAwaitingPermission(m_sessionID, m_partID);
    // m_built forces the first build. The constructor has already stored the ask, so without the
    // flag a first live state equal to the initial m_live would leave the card empty.
    if (m_built && ask == m_ask && live == m_live)
        return;
    m_ask = ask;
    m_live = live;
    m_built = true;
    rebuild();
}

QString PermissionCard::shownText(const QString& text)
{
    // The line breaks left in a card are the app's own (the agent's parts come escaped); every
    // other hidden character is shown as its code.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = AgentRunner::visibleCommand(line);
    return lines.join(u'\n');
}

// Symbol, short and long label for an ask that is over; no decision means it ended unanswered.
// Allowing once and allowing for good share symbol and short label, so only the long label, shown
// on hover, can tell them apart. The short label goes through UIText::l() where it is shown, as
// does the long one.
PermissionCard::Answered PermissionCard::answered(const std::optional<PermissionAsk::Decision>& decision)
{
    if (!decision)
        return {QStringLiteral("minus"), QStringLiteral("答えずに終わった"), QStringLiteral("答えないまま終わりました")};
    switch (*decision) {
    case PermissionAsk::Decision::allow: return {QStringLiteral("checkmark"), QStringLiteral("許可"), label(*decision)};
    case PermissionAsk::Decision::allowAlways: return {QStringLiteral("checkmark"), QStringLiteral("許可"), label(*decision)};
    case PermissionAsk::Decision::deny: return {QStringLiteral("xmark"), QStringLiteral("断った"), label(*decision)};
    }
    return {};
}

// A file change comes before nodes; an ask with neither does nothing.
void PermissionCard::showItems()
{
    if (m_ask.change) {
        m_model.showChange(*m_ask.change);
        return;
    }
    if (!m_ask.nodeIDs.isEmpty())
        showNodes(m_model, m_ask.nodeIDs);
}

// Only a card that no longer waits opens its items on a press. A live one has separate buttons for
// the diff and the board, so a press beside its choices has no effect.
void PermissionCard::mousePressEvent(QMouseEvent* event)
{
    if (!m_live && event->button() == Qt::LeftButton)
        showItems();
    QWidget::mousePressEvent(event);
}

void PermissionCard::rebuild()
{
    clearColumn(m_column);
    const QString text = shownText(m_ask.text);
    // Uses the state refresh() stored instead of asking the model again, so the look agrees with
    // what the next refresh() compares against and with mousePressEvent().
    if (!m_live) {
        const Answered shown = answered(m_ask.decision);
        auto* box = new PanelBox(this);
        box->setObjectName(QStringLiteral("sessions.permissionAnswered"));
        box->setLeadingRule(true);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(14, 3, 6, 3);
        row->setSpacing(8);
        QWidget* symbol = SessionsPieces::symbol(shown.symbol, 9.5, Theme::text3(), box, 16, QFont::Bold);
        row->addWidget(symbol);
        QLabel* line = SessionsPieces::elidedLabel(UIText::l(shown.shortLabel) + QStringLiteral("：") + text, 11.5, Theme::text2(), box);
        line->setObjectName(QStringLiteral("sessions.permissionLine"));
        row->addWidget(line, 1);
        // The line may be elided, so the hover text carries the whole ask and the longer wording
        // of the decision. The line lets the mouse through to the box, which keeps the hover
        // working over the text as well.
        HoverName::install(box, text + QLatin1Char('\n') + UIText::l(shown.longLabel), HoverName::Edge::top);
        passClicks(line);
        m_column->addWidget(box);
        return;
    }
    // A missing list and an empty one are treated alike: no risk block, and the calmer outline.
    const QList<CommandRisk> risks = m_ask.risks.value_or(QList<CommandRisk>());
    auto* card = new PanelBox(this);
    card->setObjectName(QStringLiteral("sessions.permissionLive"));
    card->setFill(Theme::raised());
    card->setOutline((risks.isEmpty() ? Theme::waiting() : Theme::error()).withOpacity(0.5));
    card->setRadius(8);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(label(UIText::l(QStringLiteral("これをしてよいですか")), 10.5, Theme::waiting(), card, QFont::Medium));
    QLabel* asked = label(text, 12.5, Theme::text(), card, QFont::Normal, true);
    asked->setObjectName(QStringLiteral("sessions.permissionText"));
    column->addWidget(asked);
    if (!risks.isEmpty()) {
        auto* block = new PanelBox(card);
        block->setObjectName(QStringLiteral("permission.risks"));
        block->setFill(Theme::error().withOpacity(0.08));
        block->setRadius(6);
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(9, 7, 9, 7);
        rows->setSpacing(5);
        QStringList labels;
        for (const CommandRisk risk : risks) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(SessionsPieces::symbol(symbol(risk), 11.5, Theme::error(), block, 14), 0, Qt::AlignTop);
            QLabel* riskLabel = label(UIText::l(label(risk)), 11.5, Theme::error(), block, QFont::Medium, true);
            riskLabel->setObjectName(QStringLiteral("permission.risk"));
            row->addWidget(riskLabel, 1);
            rows->addLayout(row);
            labels.append(riskLabel->text());
        }
        // Gives assistive technology the risks as one text, in the order shown and with one per
        // line.
        block->setAccessibleName(labels.join(QLatin1Char('\n')));
        column->addWidget(block);
    }
    if (!m_ask.nodeIDs.isEmpty()) {
        Button* board = SessionsPieces::hoverButton(UIText::l(QStringLiteral("ボードで見る")), QStringLiteral("scope"), 11,
                                                    Theme::text2(), card);
        board->setObjectName(QStringLiteral("permission.board"));
        // The handler holds its own copy of the ids, as does the diff handler of its change, so
        // neither depends on m_ask at the time of the click.
        const QList<QUuid> ids = m_ask.nodeIDs;
        connect(board, &QAbstractButton::clicked, this, [this, ids] { showNodes(m_model, ids); });
        column->addWidget(board, 0, Qt::AlignLeft);
    }
    if (m_ask.change) {
        Button* diff = rowButton(card);
        diff->setObjectName(QStringLiteral("permission.diff"));
        diff->setLabelFill(Theme::ink().withOpacity(0.06), 5);
        diff->setFixedHeight(24);
        auto* row = new QHBoxLayout(diff);
        row->setContentsMargins(9, 0, 9, 0);
        row->setSpacing(6);
        QLabel* name = label(UIText::l(QStringLiteral("差分を見る")), 11.5, Theme::text(), diff, QFont::Medium);
        passClicks(name);
        row->addWidget(name);
        // The counts of added and removed lines appear only when the change has a state before it;
        // otherwise the button bears just its title.
        if (m_ask.change->before) {
            QLabel* added = label(QStringLiteral("+") + QString::number(m_ask.change->added), 11, Theme::gitAddedColor(), diff);
            added->setFont(Theme::mono());
            added->setObjectName(QStringLiteral("permission.added"));
            QLabel* removed = label(QStringLiteral("−") + QString::number(m_ask.change->removed), 11, Theme::gitDeletedColor(), diff);
            removed->setFont(Theme::mono());
            removed->setObjectName(QStringLiteral("permission.removed"));
            passClicks(added);
            passClicks(removed);
            row->addWidget(added);
            row->addWidget(removed);
        }
        const FileChange change = *m_ask.change;
        connect(diff, &QAbstractButton::clicked, this, [this, change] { m_model.showChange(change); });
        column->addWidget(diff, 0, Qt::AlignLeft);
    }
    if (m_ask.dangerous) {
        QLabel* warning = label(UIText::l(QStringLiteral("シェルによる変更は、ボードの「戻す」では取り消せません。内容を確認して、この一回を許可してください")),
                                11, Theme::waiting(), card, QFont::Normal, true);
        warning->setObjectName(QStringLiteral("permission.warning"));
        column->addWidget(warning);
    }
    // One answer button. `label` is UTF-8 text to be localized and `name` the plain ASCII object
    // name, which is why the loop decodes them differently. `emphasised` fills the button,
    // `tinted` colours its text as an error.
    struct Choice {
        const char* label;
        const char* name;
        bool shown;
        bool emphasised;
        bool tinted;
        PermissionAsk::Decision decision;
    };
    // Risks move the emphasis from allowing to denying. Without any, allow is filled and deny is
    // outlined; with one or more, deny is filled and allow is outlined in the error colour. The
    // lasting permission is left out for a dangerous ask, in line with the warning above that asks
    // for this one time only.
    const Choice choices[] = {
        {"許可する", "permission.allow", true, risks.isEmpty(), !risks.isEmpty(), PermissionAsk::Decision::allow},
        {"このプロジェクトでは今後聞かない", "permission.allowAlways", !m_ask.dangerous, false, false,
         PermissionAsk::Decision::allowAlways},
        {"許可しない", "permission.deny", true, !risks.isEmpty(), false, PermissionAsk::Decision::deny},
    };
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const Choice& choice : choices) {
        if (!choice.shown)
            continue;
        Button* button = rowButton(card);
        button->setObjectName(QString::fromLatin1(choice.name));
        // No row of the table is both tinted and emphasised, so the order of the two tests does
        // not matter at present; a row that were both would take the error colour on a filled box.
        const ThemeColor& colour = choice.tinted ? Theme::error() : choice.emphasised ? Theme::text() : Theme::text2();
        auto* box = new PanelBox(button);
        passClicks(box);
        box->setRadius(6);
        if (choice.emphasised)
            box->setFill(Theme::ink().withOpacity(0.1));
        else
            box->setOutline(Theme::pillLine());
        auto* outer = new QHBoxLayout(button);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(box);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 7, 10, 7);
        QLabel* text = label(UIText::l(QString::fromUtf8(choice.label)), 12, colour, box,
                             choice.emphasised || choice.tinted ? QFont::Medium : QFont::Normal, true);
        text->setObjectName(QStringLiteral("permission.choiceText"));
        row->addWidget(text, 1);
        button->setAccessibleName(text->text());
        const PermissionAsk::Decision decision = choice.decision;
        // Session, part and decision are copied before the call is queued, and the sessions model
        // is its receiver. The decision therefore arrives even if the card has been deleted by
        // then.
        connect(button, &QAbstractButton::clicked, this, [this, decision] {
            SessionsModel& sessions = m_model.sessions();
            const QUuid session = m_sessionID;
            const QUuid part = m_partID;
            // The card is rebuilt by the decision: leave the button's handler first.
            QMetaObject::invokeMethod(&sessions, [&sessions, session, part, decision] {
                sessions.resolvePermission(session, part, decision);
            }, Qt::QueuedConnection);
        });
        rows->addWidget(button);
    }
    column->addLayout(rows);
    m_column->addWidget(card);
}

} // namespace wexly
