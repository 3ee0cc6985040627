// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/GitDiffView.h"

#include "models/git/GitStatus.h"
#include "models/git/SourceControlModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/project/FileTree.h"
#include "ui/design/Button.h"
#include "ui/design/FileIcon.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/scm/PaintedButton.h"
#include "ui/scm/ScmTexts.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Shows the changes of one file against git, as a staged and an unstaged section of hunks. A
// change in the git status starts a load, which asks git for the patches and drops answers that a
// newer load has overtaken; the stored patches then choose between the loading, clean and list
// pages. The list flattens sections, hunks and lines into one array of rows with a parallel array
// of tops, and painting, hit tests, accessibility and scrolling all read those two. Clicks go back
// from the list to the view, which toggles, discards or stages through the source control model,
// or leaves the diff to jump to a line. Rows must be rebuilt and laid out again whenever the
// sections or the layout change, as row indexes point into the sections.
const QChar minusSign(0x2212);

// The file's icon in the top bar.
class DiffFileIcon final : public QWidget {
public:
    // The size is fixed, so the bar's layout keeps this space whichever icon gets painted. The
    // fallback symbol's colour is resolved at each paint, so it needs no update of its own when
    // the palette changes.
    DiffFileIcon(QString name, QWidget* parent) : QWidget(parent), m_name(std::move(name)) { setFixedSize(13, 13); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (const std::optional<FileIconImage> icon = FileIcon::image(m_name))
            icon->paint(painter, QRectF(rect()));
        else
            SymbolIcon::icon(QStringLiteral("doc"), Theme::resolve(Theme::text2(), this), 13).paint(&painter, rect());
    }

private:
    QString m_name;
};

// Plain text is forced because QLabel would otherwise detect rich text by itself, and a file name
// such as "<b>a</b>.txt" would lose its tags on screen. The colour goes through tint, not a fixed
// palette entry, so that changeEvent can refresh it for a new appearance.
QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(font);
    PaintedButton::tint(shown, QPalette::WindowText, color);
    return shown;
}

// The alpha given here replaces whatever alpha the theme colour had; it isn't multiplied with it.
QColor faded(const ThemeColor& color, double alpha, const QWidget* widget)
{
    QColor shown = Theme::resolve(color, widget);
    shown.setAlphaF(alpha);
    return shown;
}

// Context rows give a transparent colour, and both painters skip the fill for them, so the editor
// background shows through.
QColor rowBackground(GitPatch::Row::Kind kind, const QWidget* widget)
{
    switch (kind) {
    case GitPatch::Row::Kind::added: return faded(Theme::gitAddedColor(), 0.13, widget);
    case GitPatch::Row::Kind::removed: return faded(Theme::gitDeletedColor(), 0.13, widget);
    case GitPatch::Row::Kind::context: break;
    }
    return Qt::transparent;
}

QColor signColor(GitPatch::Row::Kind kind, const QWidget* widget)
{
    switch (kind) {
    case GitPatch::Row::Kind::added: return Theme::resolve(Theme::gitAddedColor(), widget);
    case GitPatch::Row::Kind::removed: return Theme::resolve(Theme::gitDeletedColor(), widget);
    case GitPatch::Row::Kind::context: break;
    }
    return Theme::resolve(Theme::text3(), widget);
}

QString signOf(GitPatch::Row::Kind kind)
{
    switch (kind) {
    case GitPatch::Row::Kind::added: return QStringLiteral("+");
    case GitPatch::Row::Kind::removed: return QString(minusSign);
    case GitPatch::Row::Kind::context: break;
    }
    return QStringLiteral(" ");
}

// A patch is worth a section when it has hunks to list or is binary, which gets a single notice
// row in place of hunks. An absent patch, or a text patch without hunks, gets no section header.
bool drawn(const std::optional<GitPatch>& patch) { return patch && (!patch->hunks.isEmpty() || patch->isBinary); }

QFont codeFont() { return Theme::font(12.5, QFont::Normal, Theme::FontDesign::monospaced); }

} // namespace

// ---- GitDiffView

GitDiffView::GitDiffView(ProjectModel& model, QString path, QWidget* parent)
    : QWidget(parent), m_model(model), m_sc(model.sourceControl()), m_path(std::move(path))
{
    setObjectName(QStringLiteral("diff.view"));
    setAutoFillBackground(true);
    PaintedButton::tint(this, QPalette::Window, Theme::editorBackground());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("diff.topBar"));
    bar->setFixedHeight(36);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    const QFileInfo info(m_path);
    row->addWidget(new DiffFileIcon(info.fileName(), bar));
    QLabel* name = label(ScmTexts::plain(info.fileName()), Theme::font(12.5, QFont::DemiBold), Theme::text(), bar);
    name->setObjectName(QStringLiteral("diff.name"));
    row->addWidget(name);
    m_folder = label(QString(), Theme::font(11), Theme::text3(), bar);
    m_folder->setObjectName(QStringLiteral("diff.folder"));
    // A minimum width of 0 and the Ignored policy stop the label's own text from deciding its
    // width. refreshTopBar shortens the text to the width the layout gave; if the text also drove
    // the layout, each would depend on the other.
    m_folder->setMinimumWidth(0);
    m_folder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_folder, 1);
    m_added = label(QString(), Theme::mono(), Theme::gitAddedColor(), bar);
    m_added->setObjectName(QStringLiteral("diff.added"));
    m_removed = label(QString(), Theme::mono(), Theme::gitDeletedColor(), bar);
    m_removed->setObjectName(QStringLiteral("diff.removed"));
    row->addWidget(m_added);
    row->addWidget(m_removed);
    row->addSpacing(8);

    m_layoutPicker = new QWidget(bar);
    m_layoutPicker->setObjectName(QStringLiteral("diff.layout"));
    m_layoutPicker->setToolTip(UIText::l(QStringLiteral("差分の見せ方")));
    auto* segments = new QHBoxLayout(m_layoutPicker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(m_layoutPicker);
    m_splitButton = new QToolButton(m_layoutPicker);
    m_splitButton->setText(UIText::l(QStringLiteral("左右")));
    m_splitButton->setObjectName(QStringLiteral("diff.layout.split"));
    m_unifiedButton = new QToolButton(m_layoutPicker);
    m_unifiedButton->setText(UIText::l(QStringLiteral("一続き")));
    m_unifiedButton->setObjectName(QStringLiteral("diff.layout.unified"));
    for (QToolButton* button : {m_splitButton, m_unifiedButton}) {
        button->setCheckable(true);
        button->setFont(Theme::font(11));
        group->addButton(button);
        segments->addWidget(button);
    }
    tabStopsAtChecked(group);
    // Listens to clicked, not toggled: refreshTopBar sets the checked state from the setting, and
    // setChecked emits no clicked signal, so a refresh never writes the setting back.
    connect(m_splitButton, &QToolButton::clicked, this, [this] { m_model.settings().setDiffSideBySide(true); });
    connect(m_unifiedButton, &QToolButton::clicked, this, [this] { m_model.settings().setDiffSideBySide(false); });
    row->addWidget(m_layoutPicker);

    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("diff.back"));
    back->setText(UIText::l(QStringLiteral("本文に戻る")));
    back->setAutoRaise(true);
    back->setFont(Theme::font(12));
    connect(back, &QToolButton::clicked, this, [this] { m_model.setDiffTarget(std::nullopt); });
    row->addWidget(back);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works only while the focus is in this view or one of its children, so Escape
    // pressed elsewhere in the window keeps its own meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, back, &QToolButton::click);
    column->addWidget(bar);

    auto* rule = new QWidget(this);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    PaintedButton::tint(rule, QPalette::Window, Theme::line());
    column->addWidget(rule);

    m_band = label(UIText::shownKeys(UIText::l(QStringLiteral("保存していない変更は、ここにもコミットにも入りません（⌘S で保存）"))),
                   Theme::font(11.5), Theme::waiting(), this);
    m_band->setObjectName(QStringLiteral("diff.unsaved"));
    m_band->setContentsMargins(14, 6, 14, 6);
    m_band->setAutoFillBackground(true);
    PaintedButton::tint(m_band, QPalette::Window, Theme::waiting(), 0.07);
    column->addWidget(m_band);

    m_content = new QStackedWidget(this);
    auto* loading = new QWidget(m_content);
    m_progress = new Spinner(Spinner::small, loading);
    m_progress->setObjectName(QStringLiteral("diff.loading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    loadingColumn->addWidget(m_progress, 0, Qt::AlignHCenter);
    loadingColumn->addStretch();
    m_clean = new QWidget(m_content);
    m_clean->setObjectName(QStringLiteral("diff.clean"));
    auto* cleanColumn = new QVBoxLayout(m_clean);
    cleanColumn->setSpacing(6);
    cleanColumn->addStretch();
    auto* check = new QLabel(m_clean);
    check->setPixmap(SymbolIcon::icon(QStringLiteral("checkmark.circle"), Theme::resolve(Theme::text3(), this), 20).pixmap(20, 20));
    check->setAlignment(Qt::AlignCenter);
    cleanColumn->addWidget(check);
    QLabel* same = label(UIText::l(QStringLiteral("最後のコミットと同じです")), Theme::font(12.5), Theme::text2(), m_clean);
    same->setAlignment(Qt::AlignCenter);
    cleanColumn->addWidget(same);
    cleanColumn->addStretch();
    m_list = new DiffHunkList(*this, m_content);
    // The order of these three calls fixes the page numbers that refreshContent uses: 0 for
    // loading, 1 for clean, 2 for the hunk list. Moving or inserting a page here means changing
    // the numbers there.
    m_content->addWidget(loading);
    m_content->addWidget(m_clean);
    m_content->addWidget(m_list);
    column->addWidget(m_content, 1);

    // Two signals can announce the same git change. Both lead to the key comparison, so the second
    // one costs no further load when version and status are already the ones seen.
    connect(&m_model.gitStatus(), &GitStatus::versionChanged, this, &GitDiffView::reloadIfKeyChanged);
    connect(&m_sc, &SourceControlModel::statusChanged, this, &GitDiffView::reloadIfKeyChanged);
    // The hunk buttons are painted, not real widgets, and their enabled look is read from busy()
    // while painting, so a change of that state needs a repaint.
    connect(&m_sc, &SourceControlModel::busyChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(&m_model.settings(), &AppSettings::diffSideBySideChanged, this, [this] {
        refreshTopBar();
        m_list->setSplit(split());
    });
    // The list style decides the section titles and the words on the hunk buttons, as well as the
    // width of those buttons, so the list is built again from the patches already held.
    connect(&m_model.settings(), &AppSettings::scmListStyleChanged, this, [this] { refreshContent(); });
    connect(&m_model.tabs(), &EditorTabs::dirtyTabsChanged, this, &GitDiffView::refreshBand);
    refreshBand();
    refreshTopBar();
    refreshContent();
    // Comes last because load can refresh the bar and the pages before it returns, when there is
    // no repository or the file lies outside it. At that point every widget has to exist already.
    reloadIfKeyChanged();
}

GitDiffView::~GitDiffView() = default;

bool GitDiffView::checkboxes() const { return m_model.settings().scmListStyle() == SCMListStyle::checkboxes; }

bool GitDiffView::busy() const { return m_sc.isBusy(); }

void GitDiffView::toggle(const Hunk& hunk, const GitPatch& patch, bool isStaged) { m_sc.toggleHunk(hunk, patch, isStaged); }

// The setting is the user's wish and the width decides whether it can be met. A narrow view falls
// back to the unified layout without touching the setting, so widening it brings the two columns
// back.
bool GitDiffView::split() const { return m_model.settings().diffSideBySide() && canSplit(width()); }

// Follows the same tests as refreshContent, in the same order: nothing loaded yet, then whether
// either patch is set.
QString GitDiffView::contentState() const
{
    if (!m_loaded)
        return QStringLiteral("loading");
    return m_staged || m_unstaged ? QStringLiteral("diff") : QStringLiteral("clean");
}

QString GitDiffView::sectionTitle(bool isStaged, bool checkboxes)
{
    if (checkboxes)
        return isStaged ? UIText::l(QStringLiteral("コミットに入る変更")) : UIText::l(QStringLiteral("まだ入れていない変更"));
    return isStaged ? UIText::l(QStringLiteral("ステージ済み")) : UIText::l(QStringLiteral("変更"));
}

// The actions come in left-to-right order, and controls relies on that order. A staged hunk can
// only be taken out; an unstaged one can be discarded or staged, with staging as the primary
// button. An untracked file gets no hunk actions, since its section header carries one button for
// the whole file.
QList<GitDiffView::HunkAction> GitDiffView::hunkActions(bool isStaged, bool checkboxes, bool untracked)
{
    using K = HunkAction::Kind;
    if (untracked)
        return {};
    const QString takeOut = UIText::l(QStringLiteral("この塊をコミットから外す（変更はそのまま残ります）"));
    if (isStaged)
        return {{K::toggle, checkboxes ? UIText::l(QStringLiteral("外す")) : UIText::l(QStringLiteral("ステージから外す")), false, takeOut}};
    return {{K::discard, UIText::l(QStringLiteral("破棄…")), false, UIText::l(QStringLiteral("このブロックの変更を破棄"))},
            {K::toggle, checkboxes ? UIText::l(QStringLiteral("入れる")) : UIText::l(QStringLiteral("ステージ")), true,
             UIText::l(QStringLiteral("この塊だけをコミットに入れる"))}};
}

// Adds up both sections, with an absent patch counting as 0. For example, a staged patch of 3
// added and 1 removed and an unstaged one of 2 added give "+5" and "−1". When nothing was added or
// removed there is no result, and the top bar hides both labels rather than showing zeros.
std::optional<std::pair<QString, QString>> GitDiffView::totals(const std::optional<GitPatch>& staged,
                                                               const std::optional<GitPatch>& unstaged)
{
    const int added = (staged ? staged->added() : 0) + (unstaged ? unstaged->added() : 0);
    const int removed = (staged ? staged->removed() : 0) + (unstaged ? unstaged->removed() : 0);
    if (added + removed < 1)
        return std::nullopt;
    return std::pair{QStringLiteral("+%1").arg(added), minusSign + QString::number(removed)};
}

std::optional<QString> GitDiffView::repoPath() const
{
    const std::optional<GitRepository> repo = m_sc.repository();
    if (!repo)
        return std::nullopt;
    // canonicalFilePath follows symbolic links but returns an empty string for a path that doesn't
    // exist, hence the fallback to a textual clean-up. Root and file both go through it, so a
    // project opened by way of a linked folder still matches its repository root.
    const auto resolved = [](const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
    };
    // The trailing slash makes the prefix test stop at a folder boundary. With the root /work/app,
    // the file /work/app/src/a.cpp gives src/a.cpp, while /work/app2/a.cpp doesn't match, as it
    // would without the slash.
    const QString prefix = resolved(repo->root) + u'/';
    // The file may be gone (a deletion): resolve its folder and keep its name.
    const QFileInfo file(QDir(m_model.project().rootURL).filePath(m_path));
    const QString filePath = file.exists() ? resolved(file.filePath()) : resolved(file.path()) + u'/' + file.fileName();
    if (!filePath.startsWith(prefix))
        return std::nullopt;
    return filePath.mid(prefix.size());
}

// The way back from repoPath: a path relative to the repository becomes one relative to the
// project. The two differ when the project is a subfolder of the repository, so paths from git
// must pass through here before they are compared with m_path.
std::optional<QString> GitDiffView::projectPath(const QString& repositoryPath) const
{
    const std::optional<GitRepository> repo = m_sc.repository();
    if (!repo)
        return std::nullopt;
    return FileTree::relativeIfInside(QDir(repo->root).filePath(repositoryPath), m_model.project());
}

// The key pairs the git status version with the source control status, and an equal key means
// there is nothing new to fetch. The first call finds no key and so always loads. A caller that
// needs fresh patches under an unchanged key calls load directly, as the discard callback does.
void GitDiffView::reloadIfKeyChanged()
{
    auto key = std::pair{m_model.gitStatus().version(), m_sc.status()};
    if (m_key && *m_key == key)
        return;
    m_key = std::move(key);
    load();
}

void GitDiffView::load()
{
    const std::optional<GitRepository> repo = m_sc.repository();
    const std::optional<QString> path = repoPath();
    // The number goes up before the early return below, so answers to an earlier request are
    // dropped even when this call sends none of its own.
    const int generation = ++m_generation;
    if (!repo || !path) {
        m_loaded = true;
        refreshTopBar();
        refreshContent();
        return;
    }
    // The bytes git printed for the file, so that a name that is no UTF-8 reaches git as it is.
    QByteArray gitPath = path->toUtf8();
    bool untracked = false;
    if (const std::optional<GitRepository::Status>& status = m_sc.status()) {
        for (const QList<GitRepository::Change>* list : {&status->staged, &status->unstaged, &status->conflicted})
            for (const GitRepository::Change& change : *list)
                if (change.path == *path)
                    gitPath = change.gitPath();
        untracked = std::any_of(status->unstaged.cbegin(), status->unstaged.cend(), [&](const GitRepository::Change& c) {
            return c.path == *path && c.kind == GitRepository::Change::Kind::untracked;
        });
    }
    const QPointer<GitDiffView> self(this);
    // Each answer passes this gate. The view may be gone by the time git answers, which self
    // detects, or a newer load may have begun, which the generation detects; in both cases the
    // patches are dropped. The untracked flag travels along, so it belongs to the same request as
    // the patches.
    const auto store = [self, generation, untracked](std::optional<GitPatch> staged, std::optional<GitPatch> unstaged) {
        if (self && generation == self->m_generation)
            self->setPatches(std::move(staged), std::move(unstaged), untracked);
    };
    if (untracked) {
        // An untracked file needs a single request. Its patch is stored as the unstaged one, with
        // no staged side.
        repo->filePatch(gitPath, false, true, this, [store](std::optional<GitPatch> patch) { store(std::nullopt, std::move(patch)); });
        return;
    }
    // A copy of the repository object for the second request: the local optional is gone once load
    // returns, while the first callback may run later.
    const GitRepository runner = *repo;
    // The unstaged patch is asked for only after the staged one has arrived, and both are stored
    // in one step. The list therefore never shows one section from this load beside the other from
    // the previous one.
    repo->filePatch(gitPath, true, false, this, [self, runner, gitPath, store](std::optional<GitPatch> staged) {
        if (!self)
            return;
        runner.filePatch(gitPath, false, false, self,
                         [store, staged](std::optional<GitPatch> unstaged) { store(staged, std::move(unstaged)); });
    });
}

void GitDiffView::setPatches(std::optional<GitPatch> staged, std::optional<GitPatch> unstaged, bool untracked)
{
    // The first load is shown as it is; a later one moves the hunks that changed sections.
    m_moveHunks = m_loaded;
    m_untracked = untracked;
    m_staged = untracked ? std::nullopt : std::move(staged);
    m_unstaged = std::move(unstaged);
    m_loaded = true;
    refreshTopBar();
    refreshContent();
}

void GitDiffView::refreshTopBar()
{
    const QString folder = QFileInfo(m_path).path();
    const QString shown = folder == u"." ? QString() : ScmTexts::plain(folder);
    // Shortened on the left, so the folders nearest the file stay readable, with the whole path in
    // the tooltip. The result depends on the label's current width, which is why resizeEvent runs
    // this method again.
    m_folder->setText(m_folder->fontMetrics().elidedText(shown, Qt::ElideLeft, std::max(0, m_folder->width())));
    m_folder->setToolTip(shown);
    // Until the first load has finished there are no totals, so the labels stay hidden instead of
    // presenting an unfinished state as a count.
    const auto counted = m_loaded ? totals(m_staged, m_unstaged) : std::nullopt;
    m_added->setVisible(counted.has_value());
    m_removed->setVisible(counted.has_value());
    if (counted) {
        m_added->setText(counted->first);
        m_removed->setText(counted->second);
    }
    m_layoutPicker->setVisible(canSplit(width()));
    const bool sideBySide = m_model.settings().diffSideBySide();
    // The two buttons form an exclusive group, where Qt ignores unchecking the checked button by
    // itself. Both calls are therefore needed: when changing to unified, the first has no effect
    // and the second, checking the other button, clears this one.
    m_splitButton->setChecked(sideBySide);
    m_unifiedButton->setChecked(!sideBySide);
}

void GitDiffView::refreshBand() { m_band->setVisible(m_model.tabs().isTabDirty(m_path)); }

// Can be run at any time, as it builds the page from the stored patches alone and asks git for
// nothing.
void GitDiffView::refreshContent()
{
    if (!m_loaded) {
        m_content->setCurrentIndex(0);
        return;
    }
    if (!m_staged && !m_unstaged) {
        m_content->setCurrentIndex(1);
        return;
    }
    QList<DiffHunkList::Section> sections;
    for (const auto& [patch, isStaged] : {std::pair{&m_staged, true}, std::pair{&m_unstaged, false}}) {
        if (!drawn(*patch))
            continue;
        // Unified and split rows are both worked out here, one entry per hunk. Changing the layout
        // later then needs only new row indexes and not another look at the patch.
        DiffHunkList::Section section{**patch, isStaged, {}, {}, (*patch)->added(), (*patch)->removed()};
        for (const Hunk& hunk : (*patch)->hunks) {
            section.rows.append(hunk.rows());
            section.split.append(hunk.splitRows());
        }
        sections.append(std::move(section));
    }
    // The exchange stands first so that the flag is used up even if a later condition fails; a
    // rebuild for another reason, such as a new list style, then doesn't animate. The page is
    // tested before it is switched below, because hunks can only travel from places that were on
    // show.
    const bool move = std::exchange(m_moveHunks, false) && m_content->currentIndex() == 2 && isVisible() &&
                      !ReduceMotion::enabled();
    m_list->setSections(std::move(sections), split(), move);
    m_content->setCurrentIndex(2);
}

void GitDiffView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshTopBar();
    // Crossing the width limit changes the layout here. On the other resize steps setSplit returns
    // at once, so dragging the window edge doesn't rebuild the rows each time.
    m_list->setSplit(split());
}

void GitDiffView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance reaches the palette: the labels and bands take its colours.
    PaintedButton::followPalette(this, event);
}

void GitDiffView::keyPressEvent(QKeyEvent* event)
{
    // Escape not taken by a child leaves the diff even where the window's shortcuts do not reach.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_model.setDiffTarget(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

void GitDiffView::askDiscard(const Hunk& hunk, const GitPatch& patch)
{
    // Hunk and patch are kept as copies because a reload may replace the view's patches while the
    // dialog is open. The discard then works on the very block the user was asked about.
    m_pendingDiscard = std::pair{hunk, patch};
    auto* box = new QMessageBox(QMessageBox::Warning, UIText::l(QStringLiteral("このブロックの変更を破棄しますか？")),
                                UIText::l(QStringLiteral("最後にステージした内容に戻します。破棄した変更は元に戻せません。")),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("diff.discardDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discard = box->addButton(UIText::l(QStringLiteral("捨てる")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    discard->setObjectName(QStringLiteral("diff.discard.confirm"));
    cancel->setObjectName(QStringLiteral("diff.discard.cancel"));
    box->setEscapeButton(cancel);
    // Both Escape and Return end in cancel, as discarding can't be undone and should need a
    // deliberate click or key.
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, discard] {
        // Emptied for every outcome, so a cancelled request leaves nothing behind. Only the
        // destructive button goes on; any other way of closing the box returns.
        const std::optional<std::pair<Hunk, GitPatch>> pending = std::exchange(m_pendingDiscard, std::nullopt);
        if (box->clickedButton() != discard || !pending)
            return;
        // The discard may finish after this view is gone, so the callback checks the guarded
        // pointer before it reloads.
        const QPointer<GitDiffView> self(this);
        m_sc.discardHunk(pending->first, pending->second, [self] {
            if (self)
                self->load();
        });
    });
    m_discardBox = box;
    box->open();
}

// Finds the item of this file in the source control model and includes it whole. Only an untracked
// entry counts, and the item's path is turned into a project path first, since m_path is relative
// to the project. Without a match nothing happens.
void GitDiffView::stageFile()
{
    for (const SourceControlModel::Item& item : m_sc.items()) {
        if (item.unstaged && item.unstaged->kind == GitRepository::Change::Kind::untracked &&
            projectPath(item.change.path) == m_path) {
            m_sc.setIncluded({item}, true);
            return;
        }
    }
}

void GitDiffView::jump(std::optional<int> line)
{
    if (!line)
        return;
    // Both happen on the model, which may take this view away: copy what is needed first.
    const std::function<void(int)> go = goToLine;
    const QString path = m_path;
    ProjectModel& model = m_model;
    model.setDiffTarget(std::nullopt);
    if (go)
        go(*line);
    else
        model.tabs().openFile(path, *line);
}

// ---- DiffHunkList

DiffHunkList::DiffHunkList(GitDiffView& view, QWidget* parent)
    : QAbstractScrollArea(parent), m_view(view), m_move(1, [this] { viewport()->update(); })
{
    setObjectName(QStringLiteral("diff.list"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Rows are laid out exactly as wide as the viewport, so there is nothing to scroll sideways
    // and a longer line is cut off at the edge.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt reports moves only while a button is held, and the help for the painted
    // buttons would not appear on hover.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(int(lineHeight));
    AccessibleRows::install();
}

QString DiffHunkList::namePrefix(bool isStaged)
{
    return isStaged ? QStringLiteral("diff.hunk.staged.") : QStringLiteral("diff.hunk.unstaged.");
}

// Replaces everything the list shows. It notes the old hunk positions, swaps the sections, writes
// the new rows in painting order and lays them out, then compares places to decide what moves. The
// steps can't be reordered: old rows are meaningful only with the old sections, and new tops exist
// only after relayout.
void DiffHunkList::setSections(QList<Section> sections, bool split, bool animate)
{
    // Where each hunk stood, by its identity, so one that moved to the other section travels.
    QHash<QString, double> before;
    if (animate)
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].kind == Row::Kind::hunk)
                before.insert(m_sections[m_rows[i].section].patch.hunks[m_rows[i].hunk].id(), m_tops[i]);
    m_sections = std::move(sections);
    m_split = split;
    m_rows.clear();
    for (int s = 0; s < m_sections.size(); ++s) {
        const Section& section = m_sections[s];
        // Every section starts with its header row, so row 0 is a header whenever there are rows.
        // pinnedHeader depends on this when it walks backwards.
        m_rows.append(Row{Row::Kind::section, s, 0, 0});
        if (section.patch.isBinary)
            m_rows.append(Row{Row::Kind::binary, s, 0, 0});
        for (int h = 0; h < section.patch.hunks.size(); ++h) {
            m_rows.append(Row{Row::Kind::hunk, s, h, 0});
            // The line index in a row refers to the split rows or to the unified rows, depending
            // on the layout. That is why a change of layout must rebuild the rows and can't simply
            // repaint.
            const qsizetype count = split ? section.split[h].size() : section.rows[h].size();
            for (int l = 0; l < count; ++l)
                m_rows.append(Row{Row::Kind::line, s, h, l});
        }
    }
    relayout();
    m_moves.clear();
    m_appeared.clear();
    bool moved = false;
    // A hunk that wasn't in the old list fades in, one whose top changed gets an offset, and one
    // that stayed put gets neither. The offset is old minus new: a hunk that went from 200 to 80
    // stores 120. If no hunk was shown before, nothing is animated.
    for (int i = 0; animate && !before.isEmpty() && i < m_rows.size(); ++i) {
        if (m_rows[i].kind != Row::Kind::hunk)
            continue;
        const QPair<int, int> key{m_rows[i].section, m_rows[i].hunk};
        const auto found = before.constFind(m_sections[key.first].patch.hunks[key.second].id());
        if (found == before.constEnd()) {
            m_appeared.insert(key);
            moved = true;
        } else if (*found != m_tops[i]) {
            m_moves.insert(key, *found - m_tops[i]);
            moved = true;
        }
    }
    if (moved) {
        m_move.jumpTo(0);
        m_move.animateTo(1, Curve::spring(Spring{0.3, 0.85, 0}));
    } else {
        // At 1 the stored offsets no longer count, so the rows stand in their final places from
        // the first paint.
        m_move.jumpTo(1);
    }
}

bool DiffHunkList::isMovingHunks() const { return m_move.isRunning(); }

// Gives a row's place while hunks are travelling. The lines of a hunk share its offset, so the
// block moves as one, while headers and binary notices stay where they are. With an offset of 120
// and a progress of 0.25 the row is drawn 90 below its final place. This serves painting only; hit
// tests use rowRect.
QRectF DiffHunkList::paintedRect(int index) const
{
    QRectF rect = rowRect(index);
    const Row& row = m_rows[index];
    if (!m_move.isRunning() || (row.kind != Row::Kind::hunk && row.kind != Row::Kind::line))
        return rect;
    const auto offset = m_moves.constFind(QPair<int, int>{row.section, row.hunk});
    if (offset != m_moves.constEnd())
        rect.translate(0, *offset * (1 - m_move.value()));
    return rect;
}

void DiffHunkList::setSplit(bool split)
{
    if (split == m_split)
        return;
    // Keep the first row in view where it was, as near as the other layout allows.
    setSections(std::move(m_sections), split);
}

double DiffHunkList::heightOf(const Row& row) const
{
    switch (row.kind) {
    case Row::Kind::section:
    case Row::Kind::hunk: return headerHeight;
    case Row::Kind::binary: return 14 + 16 + 14;
    case Row::Kind::line: break;
    }
    return lineHeight;
}

void DiffHunkList::relayout()
{
    // One entry more than there are rows: the last one holds the total height. It closes the final
    // row for the search in rowAt, and an empty list still has the single entry 0.
    m_tops.resize(m_rows.size() + 1);
    double y = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += heightOf(m_rows[i]);
    }
    m_tops[m_rows.size()] = y;
    verticalScrollBar()->setPageStep(viewport()->height());
    // 40 pixels of space are left below the last row. With rows adding up to 1000.5 and a viewport
    // of 600 the range ends at 1041 − 600 = 441. Content that fits gives 0, and Qt pulls the
    // current scroll value into the new range.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(y + 40)) - viewport()->height()));
    viewport()->update();
}

QRectF DiffHunkList::rowRect(int index) const
{
    return QRectF(0, m_tops[index] - verticalScrollBar()->value(), viewport()->width(), heightOf(m_rows[index]));
}

// Binary search for the last top at or above the point. With tops 0, 30, 47 and 64 for three rows,
// 30 gives row 1 and 46 still does, while 64 gives index 3, which is past the rows and so no
// result. A negative position and an empty list have no result either.
std::optional<int> DiffHunkList::rowAt(double y) const
{
    const double at = y + verticalScrollBar()->value();
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend(), at);
    const int index = int(found - m_tops.cbegin()) - 1;
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    return index;
}

// Gives the header that stays at the top while its section scrolls by, with its place in the
// viewport. It looks back from the first visible row to the nearest section row. There is no
// header when no row lies at the top edge.
std::optional<std::pair<int, QRectF>> DiffHunkList::pinnedHeader() const
{
    const std::optional<int> first = rowAt(0);
    if (!first)
        return std::nullopt;
    const int section = m_rows[*first].section;
    int header = *first;
    while (header > 0 && m_rows[header].kind != Row::Kind::section)
        --header;
    QRectF rect(0, 0, viewport()->width(), headerHeight);
    // The next section's header pushes this one up as it arrives.
    for (int i = *first + 1; i < m_rows.size(); ++i) {
        const QRectF next = rowRect(i);
        if (next.top() >= headerHeight)
            break;
        // For example, with a header 30 high and the next one at 12, this header is placed from
        // −18 to 12, so the two touch and never overlap.
        if (m_rows[i].kind == Row::Kind::section && m_rows[i].section != section)
            rect.moveBottom(next.top());
    }
    return std::pair{header, rect};
}

// One pixel is taken off for the dividing line. A width of 801 gives 400 per side, with the line
// at 400 and the right half from 401. Painting and clicks both use this value, so they agree on
// the side.
double DiffHunkList::half() const { return std::max((viewport()->width() - 1) * 0.5, 0.0); }

// Works out the painted buttons of a header or hunk row for a given rectangle, and an empty list
// for other rows. The rectangle is passed in since the same row can be in its normal place, pinned
// or moving. Painting, hover and clicks all call this, which keeps the buttons where they are
// drawn.
QList<DiffHunkList::Control> DiffHunkList::controls(int index, const QRectF& rect) const
{
    const Row& row = m_rows[index];
    const Section& section = m_sections[row.section];
    QList<Control> found;
    double right = rect.right() - 14;
    // Buttons are set from the right edge inwards, and prepending returns them in left-to-right
    // order. With the row ending at 800 and a button 60 wide, it spans 726 to 786 and the next one
    // ends at 718, 8 pixels away.
    const auto place = [&](const QString& name, const QString& title, bool primary, std::function<void()> action) {
        const double w = PaintedButton::width(title);
        found.prepend(Control{name, QRectF(right - w, rect.center().y() - PaintedButton::height / 2, w, PaintedButton::height),
                              title, primary, std::move(action)});
        right -= w + 8;
    };
    GitDiffView* view = &m_view;
    if (row.kind == Row::Kind::section && !section.isStaged && view->untracked())
        place(QStringLiteral("diff.stageFile"),
              (view->checkboxes() ? UIText::l(QStringLiteral("ファイルごと入れる")) : UIText::l(QStringLiteral("ファイルをステージ"))), true,
              [view] { view->stageFile(); });
    if (row.kind == Row::Kind::hunk) {
        const QList<GitDiffView::HunkAction> actions =
            GitDiffView::hunkActions(section.isStaged, view->checkboxes(), view->untracked());
        const int h = row.hunk;
        // Taken in reverse because place works from the right, so the last action ends up
        // outermost.
        for (auto action = actions.crbegin(); action != actions.crend(); ++action) {
            const bool discard = action->kind == GitDiffView::HunkAction::Kind::discard;
            const QString name = namePrefix(section.isStaged) + QString::number(h) +
                                 (discard ? QStringLiteral(".discard") : QStringLiteral(".toggle"));
            // Copies: the action may run after the sections were replaced by a reload.
            const GitPatch patch = section.patch;
            const bool isStaged = section.isStaged;
            place(name, UIText::l(action->title), action->primary, [view, patch, h, discard, isStaged] {
                if (discard)
                    view->askDiscard(patch.hunks[h], patch);
                else
                    view->toggle(patch.hunks[h], patch, isStaged);
            });
        }
    }
    return found;
}

// The pinned header's buttons come first, so a search that stops at the first hit prefers them to
// buttons scrolled beneath them.
QList<DiffHunkList::Control> DiffHunkList::visibleControls() const
{
    QList<Control> found;
    const std::optional<std::pair<int, QRectF>> pinned = pinnedHeader();
    if (pinned)
        found += controls(pinned->first, pinned->second);
    const std::optional<int> first = rowAt(0);
    if (!first)
        return found;
    for (int i = *first; i < m_rows.size(); ++i) {
        const QRectF rect = rowRect(i);
        if (rect.top() > viewport()->height())
            break;
        // This row is already in the list at its pinned place; adding it again would give a second
        // set of the same names.
        if (pinned && i == pinned->first)
            continue;
        // Rows wholly behind the pinned header can't be seen, so their buttons must not react
        // either.
        if (pinned && rect.bottom() <= pinned->second.bottom() && m_rows[i].kind != Row::Kind::section)
            continue;
        if (m_rows[i].kind == Row::Kind::section || m_rows[i].kind == Row::Kind::hunk)
            found += controls(i, rect);
    }
    return found;
}

// Gives the text exactly as it is painted. The side matters only in the split layout, where a side
// without a counterpart gives an empty string.
QString DiffHunkList::shownCode(int index, bool right) const
{
    const Row& row = m_rows.value(index);
    if (row.kind != Row::Kind::line)
        return {};
    const Section& section = m_sections[row.section];
    if (!m_split)
        return PaintedButton::codeText(section.rows[row.hunk][row.line].text);
    const GitPatch::SplitRow& pair = section.split[row.hunk][row.line];
    const std::optional<GitPatch::Row>& side = right ? pair.right : pair.left;
    return side ? PaintedButton::codeText(side->text) : QString();
}

QString DiffHunkList::accessibleRowName(int index) const
{
    const Row& row = m_rows.value(index);
    const Section& section = m_sections[row.section];
    switch (row.kind) {
    case Row::Kind::section:
        return UIText::l(GitDiffView::sectionTitle(section.isStaged, m_view.checkboxes())) +
               QStringLiteral(" +%1 −%2").arg(section.added).arg(section.removed);
    case Row::Kind::binary: return UIText::l(QStringLiteral("中身を比べられないファイルです（画像など）"));
    case Row::Kind::hunk: return UIText::l(QStringLiteral("%lld 行目"), {section.patch.hunks[row.hunk].newStart});
    case Row::Kind::line: break;
    }
    const auto describe = [](const GitPatch::Row& line) {
        const std::optional<int> number = line.new_ ? line.new_ : line.old;
        return signOf(line.kind) + u' ' + QString::number(number.value_or(0)) + u' ' + PaintedButton::codeText(line.text, 500);
    };
    if (!m_split)
        return describe(section.rows[row.hunk][row.line]);
    const GitPatch::SplitRow& pair = section.split[row.hunk][row.line];
    QStringList parts;
    for (const std::optional<GitPatch::Row>* side : {&pair.left, &pair.right})
        if (*side)
            parts << describe(**side);
    return parts.join(QStringLiteral(" | "));
}

std::optional<QPair<QRect, QString>> DiffHunkList::placeOnScreen(const QString& name) const
{
    const auto global = [this](const QRectF& rect) {
        return QRect(viewport()->mapToGlobal(rect.toAlignedRect().topLeft()), rect.toAlignedRect().size());
    };
    // Buttons are searched before rows, and both searches cover only what is in view, so a name
    // that is scrolled away has no result.
    for (const Control& control : visibleControls())
        if (control.name == name)
            return QPair<QRect, QString>{global(control.rect), control.title};
    const std::optional<int> first = rowAt(0);
    if (!first)
        return std::nullopt;
    for (int i = *first; i < m_rows.size(); ++i) {
        const QRectF rect = rowRect(i);
        if (rect.top() > viewport()->height())
            break;
        const Row& row = m_rows[i];
        const QString prefix = m_sections[row.section].isStaged ? QStringLiteral("staged.") : QStringLiteral("unstaged.");
        QString rowName;
        if (row.kind == Row::Kind::section)
            rowName = QStringLiteral("diff.section.") + prefix.chopped(1);
        else if (row.kind == Row::Kind::line)
            rowName = QStringLiteral("diff.line.%1%2.%3").arg(prefix).arg(row.hunk).arg(row.line);
        if (rowName == name)
            return QPair<QRect, QString>{global(rect), accessibleRowName(i)};
    }
    return std::nullopt;
}

void DiffHunkList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Row heights don't depend on the width, but the page step and the scroll range depend on the
    // viewport's height.
    relayout();
}

void DiffHunkList::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    for (const Control& control : visibleControls()) {
        if (control.rect.contains(event->position())) {
            const QString help = control.name.endsWith(QStringLiteral(".discard"))
                                     ? UIText::l(QStringLiteral("このブロックの変更を破棄"))
                                     : control.name.endsWith(QStringLiteral(".toggle"))
                                           ? (control.primary ? UIText::l(QStringLiteral("この塊だけをコミットに入れる"))
                                                                       : UIText::l(QStringLiteral("この塊をコミットから外す（変更はそのまま残ります）")))
                                           : QString();
            setToolTip(help);
            return;
        }
    }
    // The tooltip belongs to the whole list, so it has to be cleared once the pointer is on no
    // button, or the last help would show over code.
    setToolTip(QString());
}

void DiffHunkList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const QPointF at = event->position();
    const std::optional<std::pair<int, QRectF>> pinned = pinnedHeader();
    // Buttons are tried before rows, so a click on one never also jumps to a line.
    for (const Control& control : visibleControls()) {
        if (control.rect.contains(at)) {
            // While git is busy the click is swallowed and doesn't fall through to the row. The
            // return follows directly, as the action may replace the sections this handler would
            // otherwise go on to read.
            if (!m_view.busy())
                control.action();
            return;
        }
    }
    // The pinned header covers code rows; a click on its free area must not reach the line hidden
    // behind it.
    if (pinned && pinned->second.contains(at))
        return;
    const std::optional<int> index = rowAt(at.y());
    if (!index || m_rows[*index].kind != Row::Kind::line)
        return;
    const Row& row = m_rows[*index];
    const Section& section = m_sections[row.section];
    // A copy, since jump closes the diff and the row it came from may go with it.
    std::optional<GitPatch::Row> line;
    if (!m_split) {
        line = section.rows[row.hunk][row.line];
    } else {
        const GitPatch::SplitRow& pair = section.split[row.hunk][row.line];
        // With halves of 400, a click left of 400 takes the old side and one from 401 on the new
        // side. The dividing line and an empty side leave the optional unset, and nothing happens.
        if (at.x() < half())
            line = pair.left;
        else if (at.x() >= half() + 1)
            line = pair.right;
    }
    if (line)
        m_view.jump(line->new_ ? line->new_ : line->old);
}

void DiffHunkList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Code, numbers and signs keep their left-to-right columns even when the application runs in a
    // right-to-left language.
    painter.setLayoutDirection(Qt::LeftToRight);
    const std::optional<int> first = rowAt(0);
    if (!first)
        return;
    if (m_move.isRunning()) {
        // Hunks on their way from their old places, and new ones fading in; every row is
        // placed, as a moving hunk may come from anywhere in the column.
        const double share = std::clamp(m_move.value(), 0.0, 1.0);
        for (int i = 0; i < m_rows.size(); ++i) {
            const QRectF rect = paintedRect(i);
            if (rect.bottom() < 0 || rect.top() > viewport()->height())
                continue;
            const bool fading = m_rows[i].kind != Row::Kind::section && m_rows[i].kind != Row::Kind::binary &&
                                m_appeared.contains(QPair<int, int>{m_rows[i].section, m_rows[i].hunk});
            painter.setOpacity(fading ? share : 1);
            paintRow(painter, i, rect);
        }
        painter.setOpacity(1);
    } else {
        for (int i = *first; i < m_rows.size(); ++i) {
            const QRectF rect = rowRect(i);
            if (rect.top() > viewport()->height())
                break;
            paintRow(painter, i, rect);
        }
    }
    // Painted last, so that it covers the rows that scroll beneath it.
    if (const std::optional<std::pair<int, QRectF>> pinned = pinnedHeader())
        paintRow(painter, pinned->first, pinned->second);
}

void DiffHunkList::paintRow(QPainter& painter, int index, const QRectF& rect)
{
    const QWidget* w = this;
    const Row& row = m_rows[index];
    const Section& section = m_sections[row.section];
    switch (row.kind) {
    case Row::Kind::section: {
        // The background is filled first because a pinned header is painted over rows that are
        // already on the canvas, and their text would show through.
        painter.fillRect(rect, Theme::resolve(Theme::editorBackground(), w));
        painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), Theme::resolve(Theme::line(), w));
        double x = rect.left() + 14;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(section.isStaged ? Theme::ai() : Theme::text3(), w));
        painter.drawEllipse(QRectF(x, rect.center().y() - 3, 6, 6));
        x += 12;
        const QString title = UIText::l(GitDiffView::sectionTitle(section.isStaged, m_view.checkboxes()));
        painter.setFont(Theme::font(11, QFont::DemiBold));
        painter.setPen(Theme::resolve(section.isStaged ? Theme::text() : Theme::text2(), w));
        painter.drawText(QRectF(x, rect.top(), rect.width(), rect.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += painter.fontMetrics().horizontalAdvance(title) + 6;
        painter.setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
        painter.setPen(Theme::resolve(Theme::text3(), w));
        painter.drawText(QRectF(x, rect.top(), rect.width(), rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("+%1 ").arg(section.added) + minusSign + QString::number(section.removed));
        break;
    }
    case Row::Kind::binary:
        painter.setFont(Theme::font(12));
        painter.setPen(Theme::resolve(Theme::text3(), w));
        painter.drawText(rect.adjusted(14, 14, -14, -14), Qt::AlignVCenter | Qt::AlignLeft,
                         UIText::l(QStringLiteral("中身を比べられないファイルです（画像など）")));
        break;
    case Row::Kind::hunk: {
        const GitPatch::Hunk& hunk = section.patch.hunks[row.hunk];
        painter.fillRect(rect, faded(Theme::gitModifiedColor(), 0.06, w));
        const QList<Control> buttons = controls(index, rect);
        // The texts of the row end 8 pixels before the leftmost button, which is the first one in
        // the list. An untracked file has no hunk buttons, so there the texts may run to the row's
        // margin.
        const double right = buttons.isEmpty() ? rect.right() - 14 : buttons.first().rect.left() - 8;
        painter.setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
        painter.setPen(Theme::resolve(Theme::gitModifiedColor(), w));
        const QString start = UIText::l(QStringLiteral("%lld 行目"), {hunk.newStart});
        double x = rect.left() + 14;
        painter.drawText(QRectF(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, start);
        x += painter.fontMetrics().horizontalAdvance(start) + 8;
        // The context takes the space left after the line number and is shortened at its end. With
        // 8 pixels or less remaining it is left out.
        if (const QString context = hunk.context(); !context.isEmpty() && right - x > 8) {
            painter.setPen(Theme::resolve(Theme::text3(), w));
            painter.drawText(QRectF(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(PaintedButton::codeText(context, 2000), Qt::ElideRight, int(right - x)));
        }
        for (const Control& button : buttons)
            PaintedButton::paint(painter, button.rect, button.title, button.primary, !m_view.busy(), w);
        break;
    }
    case Row::Kind::line: paintLine(painter, row, rect); break;
    }
}

namespace {

// Text drawn at a baseline: a line row draws many of these, and laying each out in a
// rectangle with an alignment costs more than the row itself.
void drawAt(QPainter& painter, double x, const QRectF& row, const QString& text)
{
    // Puts the baseline where the font's ascent and descent are centred in the row. For a row 20
    // high with ascent 12 and descent 4 it lies at 14, so the text spans 2 to 18 with equal space
    // above and below.
    const QFontMetricsF metrics(painter.font());
    painter.drawText(QPointF(x, row.top() + (row.height() + metrics.ascent() - metrics.descent()) / 2), text);
}

void drawNumber(QPainter& painter, double cellLeft, const QRectF& row, std::optional<int> number)
{
    if (!number)
        return;
    const QString digits = QString::number(*number);
    // Right-aligned to 40 pixels into the cell, so digits line up across rows; in a cell 44 wide
    // this leaves a gap of 4. A number that is 21 wide starts at 19.
    drawAt(painter, cellLeft + 40 - QFontMetricsF(painter.font()).horizontalAdvance(digits), row, digits);
}

} // namespace

// Paints one code row in the current layout. Unified rows have fixed columns from the left edge:
// old number from 0, new number from 44, sign from 88 and code from 106. The split layout paints
// two halves with a line one pixel wide between them.
void DiffHunkList::paintLine(QPainter& painter, const Row& row, const QRectF& rect)
{
    const QWidget* w = this;
    const Section& section = m_sections[row.section];
    if (m_split) {
        const GitPatch::SplitRow& pair = section.split[row.hunk][row.line];
        const double width = half();
        paintHalf(painter, pair.left, true, QRectF(rect.left(), rect.top(), width, rect.height()));
        painter.fillRect(QRectF(rect.left() + width, rect.top(), 1, rect.height()), Theme::resolve(Theme::line(), w));
        paintHalf(painter, pair.right, false, QRectF(rect.left() + width + 1, rect.top(), width, rect.height()));
        return;
    }
    const GitPatch::Row& line = section.rows[row.hunk][row.line];
    if (line.kind != GitPatch::Row::Kind::context)
        painter.fillRect(rect, rowBackground(line.kind, w));
    painter.setFont(Theme::mono());
    painter.setPen(Theme::resolve(Theme::text3(), w));
    drawNumber(painter, rect.left(), rect, line.old);
    drawNumber(painter, rect.left() + 44, rect, line.new_);
    const double signLeft = rect.left() + 88;
    painter.setPen(signColor(line.kind, w));
    const QString sign = signOf(line.kind);
    drawAt(painter, signLeft + (18 - QFontMetricsF(painter.font()).horizontalAdvance(sign)) / 2, rect, sign);
    painter.setFont(codeFont());
    painter.setPen(Theme::resolve(line.kind == GitPatch::Row::Kind::removed ? Theme::text2() : Theme::text(), w));
    drawAt(painter, signLeft + 18, rect, PaintedButton::codeText(line.text));
}

void DiffHunkList::paintHalf(QPainter& painter, const std::optional<GitPatch::Row>& row, bool old, const QRectF& rect)
{
    const QWidget* w = this;
    if (!row) {
        // A faint fill marks that the line on the other side has no counterpart here, which sets
        // it apart from a line that is merely blank.
        painter.fillRect(rect, faded(Theme::ink(), 0.018, w));
        return;
    }
    painter.save();
    // Without the clip a long line on the left would run over the divider into the right half. The
    // save and restore around it keep the clip from affecting the rows painted afterwards.
    painter.setClipRect(rect);
    if (row->kind != GitPatch::Row::Kind::context)
        painter.fillRect(rect, rowBackground(row->kind, w));
    painter.setFont(Theme::mono());
    painter.setPen(Theme::resolve(Theme::text3(), w));
    // Each half has one number column, the old number on the left and the new one on the right.
    // There is no sign column, so the code starts at 52, and the background alone tells added from
    // removed.
    drawNumber(painter, rect.left(), rect, old ? row->old : row->new_);
    painter.setFont(codeFont());
    painter.setPen(Theme::resolve(row->kind == GitPatch::Row::Kind::removed ? Theme::text2() : Theme::text(), w));
    drawAt(painter, rect.left() + 44 + 8, rect, PaintedButton::codeText(row->text));
    painter.restore();
}

} // namespace wexly
