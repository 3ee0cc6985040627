// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/ConflictView.h"

#include "domain/session/FileChange.h"
#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/scm/PaintedButton.h"
#include "ui/scm/ScmTexts.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QUuid>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QToolTip>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// A conflicted file larger than this is not read as text (its whole-file choices remain).
constexpr qint64 conflictReadLimit = 64LL * 1024 * 1024;
// Heights in pixels that make up one painted block: a header band, a header over the two sides,
// the text lines, then a bottom margin, with blockSpacing as the gap to the next block. relayout()
// adds them up, while hits() and paintBlock() split a block with the same values, so a new band
// has to be added in all three.
constexpr double blockSpacing = 14;
constexpr double blockPadding = 14;
constexpr double blockHeader = 30;
constexpr double sideHeader = 28;
constexpr double sideBottom = 10;

// Plain text is forced because the labels show file names, Git messages and the like: left to
// itself QLabel guesses the format, and a name that looks like markup would be rendered as such.
QLabel* conflictLabel(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(font);
    PaintedButton::tint(shown, QPalette::WindowText, color);
    return shown;
}

// The title is looked up in UIText here, which is why the whole-file table in the constructor can
// hold bare strings. A primary button is the one that is not flat. Neither default flag is set, so
// inside a dialog Enter would not press one of these.
QPushButton* smallButton(const QString& name, const QString& title, bool primary, QWidget* parent)
{
    auto* button = new QPushButton(UIText::l(title), parent);
    button->setObjectName(name);
    button->setFont(Theme::font(11, QFont::Medium));
    button->setFlat(!primary);
    button->setDefault(false);
    button->setAutoDefault(false);
    return button;
}

// An empty optional equals neither value, so an undecided block selects no side, while `both`
// makes this and theirSelected() true together.
bool ourSelected(std::optional<MergeConflict::Choice> c) { return c == MergeConflict::Choice::ours || c == MergeConflict::Choice::both; }
bool theirSelected(std::optional<MergeConflict::Choice> c)
{
    return c == MergeConflict::Choice::theirs || c == MergeConflict::Choice::both;
}

// The two sides stand next to each other, so the longer one sets the height: 0 lines against 3
// gives 3. The floor of 1 keeps room for the placeholder that shownLines() returns for an empty
// side, even when both sides are empty.
int sideLines(const MergeConflict::Block& block) { return std::max<int>({1, int(block.ours.size()), int(block.theirs.size())}); }

} // namespace

// ---- ConflictView

ConflictView::ConflictView(ProjectModel& model, QString path, QWidget* parent)
    : QWidget(parent), m_model(model), m_sc(model.sourceControl()), m_path(std::move(path))
{
    setObjectName(QStringLiteral("conflict.view"));
    setAutoFillBackground(true);
    PaintedButton::tint(this, QPalette::Window, Theme::editorBackground());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    auto* merge = new QLabel(bar);
    merge->setPixmap(SymbolIcon::icon(QStringLiteral("arrow.triangle.merge"), Theme::resolve(Theme::waiting(), this), 12).pixmap(12, 12));
    row->addWidget(merge);
    QLabel* name = conflictLabel(ScmTexts::plain(QFileInfo(m_path).fileName()), Theme::font(12.5, QFont::DemiBold), Theme::text(), bar);
    name->setObjectName(QStringLiteral("conflict.name"));
    row->addWidget(name);
    m_counter = conflictLabel(QString(), Theme::font(11), Theme::text3(), bar);
    m_counter->setObjectName(QStringLiteral("conflict.counter"));
    row->addWidget(m_counter);
    row->addStretch(1);
    row->addSpacing(8);
    m_allOurs = smallButton(QStringLiteral("conflict.allOurs"), UIText::l(QStringLiteral("すべてこちら")), false, bar);
    m_allOurs->setToolTip(UIText::l(QStringLiteral("どのぶつかりも、今のブランチの方を使う")));
    m_allTheirs = smallButton(QStringLiteral("conflict.allTheirs"), UIText::l(QStringLiteral("すべて取り込む側")), false, bar);
    m_allTheirs->setToolTip(UIText::l(QStringLiteral("どのぶつかりも、取り込んだ方を使う")));
    m_apply = smallButton(QStringLiteral("conflict.apply"), UIText::l(QStringLiteral("解決して入れる")), true, bar);
    m_apply->setToolTip(UIText::l(QStringLiteral("選んだ通りに書いて、コミットに入れる（入れると解決になります）")));
    connect(m_allOurs, &QPushButton::clicked, this, [this] { chooseAll(Choice::ours); });
    connect(m_allTheirs, &QPushButton::clicked, this, [this] { chooseAll(Choice::theirs); });
    connect(m_apply, &QPushButton::clicked, this, &ConflictView::apply);
    for (QPushButton* button : {m_allOurs, m_allTheirs, m_apply})
        row->addWidget(button);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("conflict.back"));
    back->setText(UIText::l(QStringLiteral("本文で直す")));
    back->setToolTip(UIText::l(QStringLiteral("印（<<<<<<< ======= >>>>>>>）を手で消して保存し、ソース管理で入れても解決になります")));
    back->setAutoRaise(true);
    back->setFont(Theme::font(12));
    connect(back, &QToolButton::clicked, this, [this] { m_model.setDiffTarget(std::nullopt); });
    row->addWidget(back);
    // The shortcut works while the focus is on the view or on a child such as the block list, and
    // not elsewhere in the window. It clicks the back button, so both ways out run the same code.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, back, &QToolButton::click);
    column->addWidget(bar);
    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    PaintedButton::tint(rule, QPalette::Window, Theme::line());
    column->addWidget(rule);

    // The order of the addWidget() calls below is fixed: refresh() picks a page by number, 0 for
    // loading, 1 for the block list and 2 for the panel without markers.
    m_content = new QStackedWidget(this);
    // Loading: the spinner, in the middle. The first read is synchronous, so it is seldom seen.
    auto* loading = new QWidget(m_content);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new Spinner(Spinner::small, loading);
    spinner->setObjectName(QStringLiteral("conflict.loading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->addWidget(loading);
    // The list gets the view while the view is still being built. Its constructor only keeps the
    // reference; the blocks are first read in relayout().
    m_list = new ConflictBlockList(*this, m_content);
    m_content->addWidget(m_list);
    m_noMarkers = new QWidget(m_content);
    m_noMarkers->setObjectName(QStringLiteral("conflict.noMarkers"));
    auto* panel = new QVBoxLayout(m_noMarkers);
    panel->setContentsMargins(24, 24, 24, 24);
    panel->setSpacing(10);
    panel->addStretch();
    m_symbol = new QLabel(m_noMarkers);
    m_symbol->setAlignment(Qt::AlignCenter);
    panel->addWidget(m_symbol);
    m_message = conflictLabel(QString(), Theme::font(12.5), Theme::text2(), m_noMarkers);
    m_message->setObjectName(QStringLiteral("conflict.message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    panel->addWidget(m_message);
    m_buttons = new QWidget(m_noMarkers);
    auto* buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    buttonRow->addStretch();
    // The names are more than object names: wholeFileButtons() returns them to say which buttons
    // show, and runWholeFile() compares them to pick the action. A rename has to be made in all
    // three places. All five buttons are made once and later only shown or hidden.
    const struct {
        const char* name;
        const char* title;
        bool primary;
    } wholeFile[] = {{"conflict.restore", "印の入った本文に戻す", false},
                     {"conflict.stageResolved", "入れて解決", true},
                     {"conflict.takeOurs", "こちらを使う", false},
                     {"conflict.takeTheirs", "取り込む側を使う", false},
                     {"conflict.removeFile", "消して解決", false}};
    for (const auto& entry : wholeFile) {
        const QString objectName = QString::fromLatin1(entry.name);
        QPushButton* button = smallButton(objectName, QString::fromUtf8(entry.title), entry.primary, m_buttons);
        if (objectName == u"conflict.restore")
            button->setToolTip(UIText::l(QStringLiteral("手で直す前の、ぶつかった状態に戻す")));
        // The name is captured by value, since the loop's string is gone long before a click.
        connect(button, &QPushButton::clicked, this, [this, objectName] { runWholeFile(objectName); });
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch();
    panel->addWidget(m_buttons);
    m_error = conflictLabel(QString(), Theme::font(11), Theme::error(), m_noMarkers);
    m_error->setObjectName(QStringLiteral("conflict.error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    panel->addWidget(m_error);
    panel->addStretch();
    m_content->addWidget(m_noMarkers);
    column->addWidget(m_content, 1);

    // The file is read again only when the Git status has a new version, so a repeated signal for
    // the same version costs nothing and leaves the view as it is.
    const auto reload = [this] {
        const int version = m_model.gitStatus().version();
        if (m_version == version)
            return;
        m_version = version;
        load();
    };
    connect(&m_model.gitStatus(), &GitStatus::versionChanged, this, reload);
    // These three signals change what may be pressed or shown, not the file's text, so they
    // refresh the widgets without reading the file again.
    connect(&m_sc, &SourceControlModel::busyChanged, this, &ConflictView::refresh);
    connect(&m_sc, &SourceControlModel::errorChanged, this, &ConflictView::refresh);
    connect(&m_sc, &SourceControlModel::statusChanged, this, &ConflictView::refresh);
    reload();
}

ConflictView::~ConflictView() = default;

bool ConflictView::busy() const { return m_sc.isBusy(); }

// The numbers fill the placeholders in order, blocks first: counter(3, 1) speaks of 3 conflicts
// with 1 chosen.
QString ConflictView::counter(int blocks, int chosen)
{
    return UIText::l(QStringLiteral("ぶつかり %lld か所・選んだ %lld"), {blocks, chosen});
}

// A missing file is tested first, whatever hasText says, because a dirty tab can still hold text
// for a file that is gone from the disk. A file that exists without text is one currentText()
// could not give: over the size limit, unreadable or not valid UTF-8.
QString ConflictView::noMarkersMessage(bool exists, bool hasText)
{
    if (!exists)
        return UIText::l(QStringLiteral("片方で消されたファイルです。残すか消すかを選んでください"));
    return hasText ? UIText::l(QStringLiteral("ぶつかりの印はもうありません。このまま入れると解決になります"))
                   : UIText::l(QStringLiteral("中身を比べられないファイルです。どちらのファイルを使うか選んでください"));
}

// Three cases. A readable file without markers can be restored or staged as it stands; an
// unreadable one can only be replaced by a whole side; a missing one offers the two sides and
// removal as well. The names must match the table in the constructor.
QStringList ConflictView::wholeFileButtons(bool exists, bool hasText)
{
    if (exists && hasText)
        return {QStringLiteral("conflict.restore"), QStringLiteral("conflict.stageResolved")};
    QStringList names{QStringLiteral("conflict.takeOurs"), QStringLiteral("conflict.takeTheirs")};
    if (!exists)
        names << QStringLiteral("conflict.removeFile");
    return names;
}

// The text as the user has it now: the unsaved buffer of a dirty tab goes before the disk. Empty
// means that there is no text to compare, which differs from an empty file, whose result is an
// empty string. load() and apply() both read through here, so their results can be compared.
std::optional<QString> ConflictView::currentText() const
{
    const EditorTabs& tabs = m_model.tabs();
    if (tabs.isTabDirty(m_path)) {
        // A dirty tab without a buffer gives no text at all; falling back to the disk would show
        // content that the tab has already moved away from.
        const auto found = tabs.buffers().constFind(m_path);
        return found == tabs.buffers().cend() ? std::nullopt : std::optional(*found);
    }
    QFile file(QDir(m_model.project().rootURL).filePath(m_path));
    if (!QFileInfo(file.fileName()).isFile() || file.size() > conflictReadLimit || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the file an error instead of a remainder
    // kept for a next call. The decoding itself runs when the result becomes a QString, so
    // hasError() tells something only after the next line.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Reads the file and brings all derived state in step with it: text, parsed conflict, blocks,
// choices, layout and widgets.
void ConflictView::load()
{
    m_exists = QFileInfo::exists(QDir(m_model.project().rootURL).filePath(m_path));
    std::optional<QString> text = currentText();
    // The choices are keyed by the ids of the parsed blocks, so they are dropped with the old
    // parse. When the text is the same, as after a status change caused by another file, nothing
    // is parsed and the user's choices stay.
    if (text != m_raw || !m_loaded) {
        m_raw = std::move(text);
        m_conflict = m_raw ? MergeConflict::parse(*m_raw) : std::nullopt;
        m_blocks = m_conflict ? m_conflict->blocks() : QList<MergeConflict::Block>();
        m_choices.clear();
    }
    m_loaded = true;
    // The layout must follow the new blocks before anything is painted or hit: blockRect() reads
    // one more top than there are blocks, and old tops could be too few.
    m_list->relayout();
    refresh();
}

// A second choice for the same block replaces the first, so the size of m_choices is the number of
// decided blocks, which refresh() counts on.
void ConflictView::choose(int blockID, Choice choice)
{
    m_choices.insert(blockID, choice);
    refresh();
}

// Overwrites choices already made block by block, not just the undecided ones.
void ConflictView::chooseAll(Choice choice)
{
    for (const MergeConflict::Block& block : m_blocks)
        m_choices.insert(block.id, choice);
    refresh();
}

// Writes the chosen resolution and then stages the file. Each check returns before anything is
// written: no parsed conflict, no resolution for the present choices, no conflict left in source
// control for this path, or a text that changed since it was read.
void ConflictView::apply()
{
    if (!m_conflict)
        return;
    const std::optional<QString> resolved = m_conflict->resolved(m_choices);
    if (!resolved)
        return;
    const std::optional<GitRepository::Change> change = m_sc.conflictedChange(m_path);
    if (!change)
        return;
    // Someone (an agent in a terminal, another editor) may have changed the file since it was
    // read: writing the old blocks' resolution would throw their work away.
    if (currentText() != m_raw) {
        // Reading again parses the new text and clears the choices, which is why the notice asks
        // the user to choose once more.
        load();
        m_model.tabs().showEditorNotice(UIText::l(QStringLiteral("ファイルが変わったので読み直しました。もう一度選んでください。")));
        return;
    }
    FileChange write;
    write.id = QUuid::createUuid();
    write.path = m_path;
    // The text the blocks were parsed from, just found equal to the current one, so the recorded
    // change starts from what is really there.
    write.before = m_raw;
    write.after = *resolved;
    const Expected<void, QString> written = m_model.writeFileFromAI(write);
    if (!written) {
        m_model.tabs().showEditorNotice(UIText::l(QStringLiteral("書けませんでした：%@"), {written.error()}));
        return;
    }
    // Staging comes last and only after a successful write, because it is what marks the conflict
    // as resolved: staged earlier, the file would go in with its markers.
    m_sc.stage({*change});
}

// Runs the action of a whole-file button by its object name. The change is looked up at the click
// and not kept from the last refresh, so a file that is no longer in conflict does nothing.
void ConflictView::runWholeFile(const QString& name)
{
    const std::optional<GitRepository::Change> change = m_sc.conflictedChange(m_path);
    if (!change)
        return;
    const QPointer<ConflictView> self(this);
    // The callbacks below hold the model and a copy of the path instead of this view, so they
    // touch nothing of it if it is gone when they run.
    ProjectModel* model = &m_model;
    const QString path = m_path;
    if (name == u"conflict.restore") {
        // The tab is reloaded only when the restore worked; after a failure the editor keeps the
        // text it has.
        m_sc.restoreConflict(*change, [model, path](bool ok) {
            if (ok)
                model->tabs().reloadFromDisk(path);
        });
    } else if (name == u"conflict.stageResolved") {
        m_sc.stage({*change});
    } else if (name == u"conflict.takeOurs" || name == u"conflict.takeTheirs") {
        // The flag is true for our side and false for theirs, so one call serves both buttons.
        m_sc.takeSide(*change, name == u"conflict.takeOurs", [model, path] { model->tabs().reloadFromDisk(path); });
    } else if (name == u"conflict.removeFile") {
        // Nothing is left to show once the file is removed, so the view is left the same way as
        // with the back button.
        m_sc.removeConflicted(*change, [model] { model->setDiffTarget(std::nullopt); });
    }
}

// Derives every widget's state from m_loaded, m_conflict, m_choices and the source control's busy
// state. It keeps nothing of its own, so it may be called at any time, and whatever changes one of
// those has to end here.
void ConflictView::refresh()
{
    const bool hasConflict = m_conflict.has_value();
    m_counter->setVisible(hasConflict);
    m_allOurs->setVisible(hasConflict);
    m_allTheirs->setVisible(hasConflict);
    m_apply->setVisible(hasConflict);
    const int blocks = int(m_blocks.size());
    m_counter->setText(counter(blocks, int(m_choices.size())));
    m_allOurs->setEnabled(!busy());
    m_allTheirs->setEnabled(!busy());
    // Every block needs a choice: with 3 blocks the button stays off at 2 choices and comes on at
    // the third, as long as source control is not busy.
    m_apply->setEnabled(!busy() && m_choices.size() >= blocks);
    m_content->setCurrentIndex(!m_loaded ? 0 : hasConflict ? 1 : 2);
    refreshNoMarkers();
    // The blocks are painted, not widgets, so a new choice or busy state shows only after a
    // repaint.
    m_list->viewport()->update();
}

// Fills the page for a file without parsed markers. It runs on every refresh, also while another
// page is in front, so the page is right at the moment it is switched to.
void ConflictView::refreshNoMarkers()
{
    m_symbol->setPixmap(SymbolIcon::icon(m_exists ? QStringLiteral("checkmark.circle") : QStringLiteral("trash"),
                                         Theme::resolve(Theme::text3(), this), 20)
                            .pixmap(20, 20));
    m_message->setText(noMarkersMessage(m_exists, m_raw.has_value()));
    const bool conflicted = m_sc.conflictedChange(m_path).has_value();
    const QStringList shown = wholeFileButtons(m_exists, m_raw.has_value());
    // Once source control no longer lists the path as conflicted, for example after staging, the
    // whole row goes away, since runWholeFile() would do nothing for any of its buttons.
    m_buttons->setVisible(conflicted);
    for (QPushButton* button : m_buttons->findChildren<QPushButton*>()) {
        button->setVisible(shown.contains(button->objectName()));
        button->setEnabled(!busy());
    }
    const std::optional<GitError>& error = m_sc.error();
    m_error->setVisible(error.has_value());
    m_error->setText(error ? ScmTexts::plainMessage(error->message) : QString());
}

void ConflictView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance reaches the palette: the labels and bands take its colours.
    PaintedButton::followPalette(this, event);
}

// An Escape that arrives as a plain key press leaves the view too. With a modifier held it is
// passed on like any other key.
void ConflictView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_model.setDiffTarget(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- ConflictBlockList

ConflictBlockList::ConflictBlockList(ConflictView& view, QWidget* parent) : QAbstractScrollArea(parent), m_view(view)
{
    setObjectName(QStringLiteral("conflict.list"));
    setFrameShape(QFrame::NoFrame);
    // Focus by click or Tab puts the list among the children for which the view's Escape shortcut
    // works.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always there so that setting its range in relayout() cannot show or hide it,
    // which would change the size of the viewport that was just measured.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AccessibleRows::install();
    verticalScrollBar()->setSingleStep(int(lineHeight) * 2);
}

// Computes the top of each block in content coordinates, before scrolling. m_tops gets one entry
// more than there are blocks, the end of the last one, so every height is a difference of two
// neighbours. With 3 lines against 1, the first block starts at 14 and the second at 14 + 30 + 28
// + 3 * lineHeight + 10 + 14.
void ConflictBlockList::relayout()
{
    const QList<MergeConflict::Block>& blocks = m_view.blocks();
    m_tops.resize(blocks.size() + 1);
    double y = blockPadding;
    for (int i = 0; i < blocks.size(); ++i) {
        m_tops[i] = y;
        y += blockHeader + sideHeader + sideLines(blocks[i]) * lineHeight + sideBottom + blockSpacing;
    }
    m_tops[blocks.size()] = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is what does not fit, with some room left under the last block: for y = 900 and a
    // viewport of 600 it is 900 + 14 + 40 - 600 = 354. Content that fits gives 0 instead of a
    // negative range.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(y + blockPadding + 40)) - viewport()->height()));
    viewport()->update();
}

// The block in viewport coordinates, scrolling taken off and the gap below it left out. The index
// must be that of a block, and m_tops must be in step with the blocks.
QRectF ConflictBlockList::blockRect(int index) const
{
    return QRectF(blockPadding, m_tops[index] - verticalScrollBar()->value(), viewport()->width() - 2 * blockPadding,
                  m_tops[index + 1] - m_tops[index] - blockSpacing);
}

// Finds the block whose stretch, including the gap below it, holds a viewport y. With tops 14,
// 200, 386, a content position of 210 finds 386 as the first greater top and gives block 1.
// Positions outside are clamped, 5 to block 0 and 500 to block 1, so callers that mean an exact
// point must still test blockRect(). Empty only when there are no blocks.
std::optional<int> ConflictBlockList::blockAt(double y) const
{
    if (m_tops.size() < 2)
        return std::nullopt;
    const double at = y + verticalScrollBar()->value();
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend(), at);
    const int index = int(found - m_tops.cbegin()) - 1;
    return std::clamp(index, 0, int(m_tops.size()) - 2);
}

// The clickable places of one block, built anew for each use. Painting, clicks, tooltips and
// placeOnScreen() all take them from here, so what is drawn and what answers cannot drift apart.
// The order counts: the first hit that contains a point wins, so a button stands before the side
// it lies on.
QList<ConflictBlockList::Hit> ConflictBlockList::hits(int index) const
{
    const MergeConflict::Block& block = m_view.blocks()[index];
    const std::optional<MergeConflict::Choice> c =
        m_view.choices().contains(block.id) ? std::optional(m_view.choices().value(block.id)) : std::nullopt;
    const QRectF rect = blockRect(index);
    const QString prefix = QStringLiteral("conflict.block.%1.").arg(index);
    ConflictView* view = &m_view;
    // The action carries the block's id because choices are keyed by it; the index serves only for
    // names and geometry.
    const int id = block.id;
    QList<Hit> found;
    const QString both = UIText::l(QStringLiteral("両方"));
    const double bothWidth = PaintedButton::width(both);
    found.append(Hit{prefix + QStringLiteral("both"),
                     QRectF(rect.right() - 12 - bothWidth, rect.top() + (blockHeader - PaintedButton::height) / 2, bothWidth,
                            PaintedButton::height),
                     both, c == MergeConflict::Choice::both, true, [view, id] { view->choose(id, MergeConflict::Choice::both); },
                     UIText::l(QStringLiteral("こちらの後に取り込む側を続けて、両方残す"))});
    // One pixel between the sides is left for the dividing line: a width of 401 gives two sides of
    // 200, the right one starting 201 from the left edge. paintBlock() repeats this split and has
    // to stay equal to it.
    const double half = (rect.width() - 1) / 2;
    for (const bool ours : {true, false}) {
        const QRectF side(ours ? rect.left() : rect.left() + half + 1, rect.top() + blockHeader, half, rect.height() - blockHeader);
        const bool selected = ours ? ourSelected(c) : theirSelected(c);
        const MergeConflict::Choice choice = ours ? MergeConflict::Choice::ours : MergeConflict::Choice::theirs;
        const QString name = prefix + (ours ? QStringLiteral("ours") : QStringLiteral("theirs"));
        // An undecided or rejected side has a button under the plain name, and its area takes the
        // suffix ".area". A selected side has no button, so the area takes the plain name, and
        // "conflict.block.0.ours" can be found in either state. With `both` chosen, a click on one
        // side narrows the choice to that side.
        if (!selected) {
            const QString use = UIText::l(QStringLiteral("これを使う"));
            const double w = PaintedButton::width(use);
            found.append(Hit{name, QRectF(side.right() - 12 - w, side.top() + (sideHeader - PaintedButton::height) / 2, w, PaintedButton::height),
                             use, false, true, [view, id, choice] { view->choose(id, choice); }, QString()});
        }
        // The whole side answers a click, empty parts included, even while buttons are off.
        found.append(Hit{selected ? name : name + QStringLiteral(".area"), side, QString(), false, false,
                         [view, id, choice] { view->choose(id, choice); }, QString()});
    }
    return found;
}

// An empty side becomes one placeholder line, so the result is never empty, matching the minimum
// in sideLines(). An empty source line becomes a space and still keeps its row.
QStringList ConflictBlockList::shownLines(int index, bool ours) const
{
    const MergeConflict::Block& block = m_view.blocks()[index];
    const QStringList& lines = ours ? block.ours : block.theirs;
    if (lines.isEmpty())
        return {UIText::l(QStringLiteral("（何もない）"))};
    QStringList shown;
    for (const QString& line : lines)
        shown << (line.isEmpty() ? QStringLiteral(" ") : PaintedButton::codeText(line));
    return shown;
}

// The spoken form of a painted block: its line number, then whether a common base exists, then the
// choice. The last part is left out while the block is undecided.
QString ConflictBlockList::accessibleBlockName(int index) const
{
    const MergeConflict::Block& block = m_view.blocks()[index];
    QString name = UIText::l(QStringLiteral("%lld 行目"), {block.line});
    if (block.base)
        name += QStringLiteral("、") + UIText::l(QStringLiteral("共通の元もあります"));
    const auto c = m_view.choices().constFind(block.id);
    if (c != m_view.choices().cend())
        name += QStringLiteral("、") + (*c == MergeConflict::Choice::both   ? UIText::l(QStringLiteral("両方"))
                                                 : *c == MergeConflict::Choice::ours ? UIText::l(QStringLiteral("こちら"))
                                                                                     : UIText::l(QStringLiteral("取り込む側")));
    return name;
}

// Finds a block or one of its hits by name, starting at the block at the top of the viewport and
// ending at its bottom edge. A name that belongs to a block scrolled out of that stretch gives
// nothing, so a caller has to scroll there first. A block answers with its accessible name, a hit
// with its title, which is empty for a side's area.
std::optional<QPair<QRect, QString>> ConflictBlockList::placeOnScreen(const QString& name) const
{
    const auto global = [this](const QRectF& rect) {
        return QRect(viewport()->mapToGlobal(rect.toAlignedRect().topLeft()), rect.toAlignedRect().size());
    };
    const std::optional<int> first = blockAt(0);
    if (!first)
        return std::nullopt;
    for (int i = *first; i < m_view.blocks().size(); ++i) {
        const QRectF rect = blockRect(i);
        if (rect.top() > viewport()->height())
            break;
        if (name == QStringLiteral("conflict.block.%1").arg(i))
            return QPair<QRect, QString>{global(rect), accessibleBlockName(i)};
        for (const Hit& hit : hits(i))
            if (hit.name == name)
                return QPair<QRect, QString>{global(hit.rect), hit.title};
    }
    return std::nullopt;
}

// The heights of the blocks do not depend on the width, but the page step and the scroll range
// depend on the viewport's height.
void ConflictBlockList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Only the first hit under the point counts: on a button without help the answer is empty. The gap
// between blocks has none either, which the blockRect() test sees to, as blockAt() counts the gap
// to the block above.
QString ConflictBlockList::helpAt(const QPointF& at) const
{
    const std::optional<int> index = blockAt(at.y());
    if (!index || !blockRect(*index).contains(at))
        return {};
    for (const Hit& hit : hits(*index)) {
        if (hit.rect.contains(at))
            return hit.help;
    }
    return {};
}

// Tooltip events for the painted area come through the viewport, so their position is already in
// the coordinates helpAt() expects. An empty text hides a tip still showing from another place.
bool ConflictBlockList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QString text = helpAt(help->pos()); !text.isEmpty())
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ConflictBlockList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const QPointF at = event->position();
    const std::optional<int> index = blockAt(at.y());
    if (!index || !blockRect(*index).contains(at))
        return;
    for (const Hit& hit : hits(*index)) {
        if (!hit.rect.contains(at))
            continue;
        // While source control is busy only the button for both sides is refused. The button on a
        // side goes through, as its area would answer the same click with the same choice.
        if (hit.button && m_view.busy() && hit.name.endsWith(QStringLiteral(".both")))
            return;
        // One click runs one action: going on would also run the area that lies under the button.
        hit.action();
        return;
    }
}

void ConflictBlockList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps left-aligned text on the left in a right-to-left interface as well, in line with the
    // geometry, which always puts our side on the left.
    painter.setLayoutDirection(Qt::LeftToRight);
    const std::optional<int> first = blockAt(0);
    if (!first)
        return;
    for (int i = *first; i < m_view.blocks().size(); ++i) {
        const QRectF rect = blockRect(i);
        if (rect.top() > viewport()->height())
            break;
        paintBlock(painter, i, rect);
    }
}

void ConflictBlockList::paintBlock(QPainter& painter, int index, const QRectF& rect)
{
    const QWidget* w = this;
    const MergeConflict::Block& block = m_view.blocks()[index];
    const std::optional<MergeConflict::Choice> c =
        m_view.choices().contains(block.id) ? std::optional(m_view.choices().value(block.id)) : std::nullopt;
    // This state holds the rounded clip that cuts the corners of the fills. It is restored before
    // the border is drawn, which would otherwise lose the outer part of its stroke at the corners.
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(rect, 6, 6);
    painter.setClipPath(shape);
    QColor waiting = Theme::resolve(Theme::waiting(), w);
    waiting.setAlphaF(0.06);
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), blockHeader), waiting);
    painter.setFont(Theme::font(11, QFont::DemiBold));
    painter.setPen(Theme::resolve(Theme::text2(), w));
    const QString line = UIText::l(QStringLiteral("%lld 行目"), {block.line});
    painter.drawText(QRectF(rect.left() + 12, rect.top(), rect.width(), blockHeader), Qt::AlignVCenter | Qt::AlignLeft, line);
    if (block.base) {
        // Measured while the bold font of the line number is still set; after the setFont() below
        // the width would be that of the smaller font and the note would sit too close.
        const double x = rect.left() + 12 + painter.fontMetrics().horizontalAdvance(line) + 8;
        painter.setFont(Theme::font(10.5));
        painter.setPen(Theme::resolve(Theme::text3(), w));
        painter.drawText(QRectF(x, rect.top(), rect.width(), blockHeader), Qt::AlignVCenter | Qt::AlignLeft,
                         UIText::l(QStringLiteral("共通の元もあります")));
    }
    const double half = (rect.width() - 1) / 2;
    // The buttons may be painted before the sides: only a selected side gets a tint, and that side
    // has no button for it to cover.
    for (const Hit& hit : hits(index)) {
        if (hit.button)
            PaintedButton::paint(painter, hit.rect, hit.title, hit.primary, !m_view.busy(), w);
    }
    for (const bool ours : {true, false}) {
        const QRectF side(ours ? rect.left() : rect.left() + half + 1, rect.top() + blockHeader, half, rect.height() - blockHeader);
        const bool selected = ours ? ourSelected(c) : theirSelected(c);
        painter.save();
        // Intersecting keeps the rounded clip of the block in force; replacing it would let the
        // tint fill the square corners.
        painter.setClipRect(side, Qt::IntersectClip);
        if (selected) {
            QColor tint = Theme::resolve(Theme::ai(), w);
            tint.setAlphaF(0.07);
            painter.fillRect(side, tint);
        }
        painter.setFont(Theme::font(11, QFont::DemiBold));
        painter.setPen(Theme::resolve(selected ? Theme::text() : Theme::text2(), w));
        const QString title = (ours ? UIText::l(QStringLiteral("こちら")) : UIText::l(QStringLiteral("取り込む側")));
        painter.drawText(QRectF(side.left() + 12, side.top(), side.width(), sideHeader), Qt::AlignVCenter | Qt::AlignLeft, title);
        const double labelLeft = side.left() + 12 + painter.fontMetrics().horizontalAdvance(title) + 6;
        // The marker's label gets what lies between the title and the mark or button on the right.
        // On a selected side from 0 to 200 with a title 40 wide it runs from 12 + 40 + 6 = 58 to
        // 200 - 12 - 14 - 4 = 170. On a side too narrow for that the label is left out.
        const double labelRight = side.right() - 12 - (selected ? 14 : PaintedButton::width(UIText::l(QStringLiteral("これを使う")))) - 4;
        const QString marker = ours ? block.oursLabel : block.theirsLabel;
        if (!marker.isEmpty() && labelRight > labelLeft) {
            painter.setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
            painter.setPen(Theme::resolve(Theme::text3(), w));
            painter.drawText(QRectF(labelLeft, side.top(), labelRight - labelLeft, sideHeader), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(PaintedButton::codeText(marker, 2000), Qt::ElideMiddle, int(labelRight - labelLeft)));
        }
        if (selected)
            SymbolIcon::icon(QStringLiteral("checkmark"), Theme::resolve(Theme::ai(), w), 10)
                .paint(&painter, QRectF(side.right() - 12 - 12, side.top() + 8, 12, 12).toAlignedRect());
        const QStringList lines = shownLines(index, ours);
        // Asked of the block and not of `lines`, which holds the placeholder when the side is
        // empty. It gives the placeholder its quieter font and colour.
        const bool empty = (ours ? block.ours : block.theirs).isEmpty();
        painter.setFont(empty ? Theme::font(11) : Theme::mono());
        painter.setPen(Theme::resolve(empty ? Theme::text3() : Theme::text(), w));
        const QFontMetrics metrics = painter.fontMetrics();
        const double top = side.top() + sideHeader;
        // Only the lines in view.
        const int from = std::max(0, int((-top) / lineHeight));
        // Lines cut by an edge are drawn too. When the text starts two and a half lines above the
        // viewport, `from` is 2, the half-hidden line; the added 1 takes in the one cut at the
        // bottom. For text that starts well below the viewport `to` is not above `from` and the
        // loop does not run.
        const int to = std::min<int>(int(lines.size()), int((viewport()->height() - top) / lineHeight) + 1);
        for (int i = from; i < to; ++i)
            painter.drawText(QRectF(side.left() + 12, top + i * lineHeight, side.width() - 24, lineHeight),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             metrics.elidedText(lines[i], Qt::ElideRight, int(side.width() - 24)));
        painter.restore();
    }
    // Fills the one pixel that the two halves leave free, from the block's header down to its end.
    painter.fillRect(QRectF(rect.left() + half, rect.top() + blockHeader, 1, rect.height() - blockHeader), Theme::resolve(Theme::line(), w));
    painter.restore();
    // An undecided block keeps a half-transparent border in the waiting colour, so it stands out
    // until a choice turns it into a plain line.
    QColor border = c ? Theme::resolve(Theme::line(), w) : Theme::resolve(Theme::waiting(), w);
    if (!c)
        border.setAlphaF(0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of one pixel is centred on its path, so the half-pixel inset puts it on whole pixels:
    // a left edge at 14 is stroked from 14 to 15 instead of being smeared over two columns.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace wexly
