// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/EditorView.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectSeams.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "ui/canvas/CanvasInput.h"
#include "ui/design/FileIconView.h"
#include "ui/editor/DiffView.h"
#include "ui/design/Theme.h"
#include "ui/editor/Breadcrumb.h"
#include "ui/editor/EditorPanesHost.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/editor/EditorTitles.h"
#include "ui/platform/ReduceMotion.h"

#include <QtGui/QPainter>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Builds the editor area once, then derives what it shows from the project model. The constructor
// creates the rows, panes and empty state and connects the model's signals to one refresh. That
// reads tabs, layout, git state and diff target afresh, chooses an overlay, places the body,
// applies the panes and updates the notice. The overlay widget is rebuilt only when its kind or
// path changes. Notices fade in a label of their own, whose opacity effect follows a transition.
QLabel* label(const QString& text, double size, const ThemeColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(Theme::font(size));
    l->setAlignment(Qt::AlignCenter);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(colour, parent));
    l->setPalette(palette);
    return l;
}

constexpr int fullScreenToggleTrailing = 42;
// The left panel's toggle is this wide; the row starts clear of it.
constexpr int leftToggleWidth = 28;

} // namespace

// The transition's callback ends in applyOpacity, which uses m_effect. That pointer is null until
// the body below sets it, so nothing may start the transition earlier.
EditorNoticeLabel::EditorNoticeLabel(QWidget* parent) : QLabel(parent), m_opacity(0, [this] { applyOpacity(); })
{
    setObjectName(QStringLiteral("editor.notice"));
    setFont(Theme::font(11));
    setTextFormat(Qt::PlainText);
    // As wide as its text while the row has room, then cut at its end: the breadcrumb beside
    // it takes only what is left.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), parent));
    setPalette(colours);
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(0);
    setGraphicsEffect(m_effect);
    hide();
}

// Asks only for the width of the ellipsis, so the layout may squeeze the label; QLabel itself
// would insist on the full width of unwrapped text.
QSize EditorNoticeLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

QString EditorNoticeLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// Drawn by hand because QLabel does not elide; text() stays whole, so a wider row shows more.
void EditorNoticeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, shownText());
}

double EditorNoticeLabel::opacity() const { return isVisibleTo(parentWidget()) ? m_effect->opacity() : 0; }

void EditorNoticeLabel::showNotice(const std::optional<QString>& notice)
{
    // refresh hands over the notice again and again; an unchanged one must not disturb the text or
    // the fade.
    if (notice == m_notice)
        return;
    const bool wasShown = m_notice.has_value();
    m_notice = notice;
    if (notice) {
        setText(EditorTitles::plain(*notice));
        setToolTip(*notice);
        setVisible(true);
    }
    // Only the step between a notice and none moves the opacity; replacing one text by another
    // swaps it in place. A notice that arrives during a fade-out finds m_notice empty, so it fades
    // back in.
    if (wasShown == notice.has_value())
        return;
    const double target = notice ? 1 : 0;
    if (ReduceMotion::enabled())
        m_opacity.jumpTo(target);
    else
        m_opacity.animateTo(target, Curve::easeOut(0.2));
    applyOpacity();
}

void EditorNoticeLabel::applyOpacity()
{
    m_effect->setOpacity(std::clamp(m_opacity.value(), 0.0, 1.0));
    // The old text must stay until the fade-out has ended, and a finished fade-in must not hide
    // the label, hence both tests.
    if (!m_notice && !m_opacity.isRunning()) {
        hide();
        clear();
        setToolTip(QString());
    }
}

EditorView::EditorView(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("editor"));
    setAcceptDrops(true);
    GitStatus* git = &model.gitStatus();
    // Made before the strip, which is handed a reference to it. The closure keeps a bare pointer
    // to the git status, so the model must outlive this view.
    m_context = std::make_unique<EditorTabContext>(EditorTabContext{
        model.tabs(), model.layout(), model.references(), model.boards(),
        [git](const QString& path) { return git->state(path); }});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topRow = new QWidget(this);
    m_topRow->setObjectName(QStringLiteral("editor.topRow"));
    m_topRow->setFixedHeight(40);
    auto* top = new QHBoxLayout(m_topRow);
    top->setSpacing(8);
    m_strip = new EditorTabStrip(*m_context, m_topRow);
    // The tab names take their colours from git's answers.
    connect(git, &GitStatus::filesChanged, m_strip, [strip = m_strip] {
        for (EditorTabView* tab : strip->tabViews())
            tab->refresh();
    });
    top->addWidget(m_strip, 1);
    column->addWidget(m_topRow);

    m_breadcrumbRow = new QWidget(this);
    m_breadcrumbRow->setObjectName(QStringLiteral("editor.breadcrumbRow"));
    auto* crumbs = new QHBoxLayout(m_breadcrumbRow);
    crumbs->setContentsMargins(0, 0, 8, 0);
    crumbs->setSpacing(8);
    m_breadcrumb = new Breadcrumb(model.fileTree(), model.layout(), model.project().rootURL, m_breadcrumbRow);
    crumbs->addWidget(m_breadcrumb, 1);
    m_notice = new EditorNoticeLabel(m_breadcrumbRow);
    crumbs->addWidget(m_notice, 0);
    m_statusSlot = new QWidget(m_breadcrumbRow);
    auto* slot = new QHBoxLayout(m_statusSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    crumbs->addWidget(m_statusSlot);
    column->addWidget(m_breadcrumbRow);

    // Has no layout: panes, overlay and empty state lie over one another at full size, and
    // placeBody sets their geometry.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("editor.body"));
    column->addWidget(m_body, 1);
    m_panes = new EditorPanesHost(model.tabs(), model.settings(), model.editors(), model.project(), m_body);

    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("editor.empty"));
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch(1);
    auto* icon = new FileIconView(QStringLiteral("document.txt"), 28, m_empty);
    icon->setTint(Theme::text3());
    empty->addWidget(icon, 0, Qt::AlignHCenter);
    empty->addWidget(label(UIText::l(QStringLiteral("ファイルを開くと、ここに表示されます")), 13, Theme::text2(), m_empty));
    empty->addWidget(label(UIText::l(QStringLiteral("左の木でクリック、Ctrl+K で探す、ボードのファイルカードの ⤢")), 11.5, Theme::text3(), m_empty));
    empty->addStretch(1);

    EditorTabs& tabs = model.tabs();
    WindowLayout& layout = model.layout();
    // The signals below share one full refresh. It may run often, because the overlay survives
    // while its kind and path stay the same.
    const auto again = [this] { refresh(); };
    connect(&tabs, &EditorTabs::tabsChanged, this, again);
    connect(&tabs, &EditorTabs::activeTabPathChanged, this, again);
    connect(&tabs, &EditorTabs::editorNoticeChanged, this, again);
    connect(&layout, &WindowLayout::surfaceChanged, this, again);
    connect(&layout, &WindowLayout::layoutsChanged, this, again);
    connect(&layout, &WindowLayout::isFullScreenChanged, this, again);
    connect(&layout, &WindowLayout::editorFocusRequestChanged, this, again);
    connect(&model, &ProjectModel::diffTargetChanged, this, again);
    connect(&model, &ProjectModel::shownChangeChanged, this, again);
    // A file that stops being conflicted trades the conflict view for its diff.
    connect(&model.gitStatus(), &GitStatus::filesChanged, this, again);
    connect(&model.settings(), &AppSettings::indentVersionChanged, this, again);
    connect(m_panes, &EditorPanesHost::activeReasonChanged, this, &EditorView::showNotice);
    refresh();
}

// Defaulted here, where EditorTabContext is complete: the header only declares it, and unique_ptr
// needs the whole type to delete it.
EditorView::~EditorView() = default;

void EditorView::setTopRowControls(const QList<QWidget*>& controls)
{
    // The cast holds because the constructor gave the row a QHBoxLayout. Reparenting hides a
    // widget, hence the show after each move.
    auto* top = static_cast<QHBoxLayout*>(m_topRow->layout());
    for (QWidget* control : controls) {
        control->setParent(m_topRow);
        top->addWidget(control, 0, Qt::AlignVCenter);
        control->show();
    }
}

void EditorView::setStatusChip(QWidget* chip)
{
    if (!chip)
        return;
    chip->setParent(m_statusSlot);
    m_statusSlot->layout()->addWidget(chip);
    chip->show();
}

// With the diff on the active tab, a repository gives conflict for a conflicted file and gitDiff
// otherwise. A shown change of that file gives diff even when it is conflicted, and so does a
// folder that is no repository. Without a diff the tab gets none; without a tab the result is
// empty.
EditorView::Overlay EditorView::overlay(bool hasActiveTab, bool diffOnActive, bool isRepository, bool shownChangeForTab,
                                        bool conflicted)
{
    if (hasActiveTab && diffOnActive) {
        if (isRepository && !shownChangeForTab)
            return conflicted ? Overlay::conflict : Overlay::gitDiff;
        return Overlay::diff;
    }
    return hasActiveTab ? Overlay::none : Overlay::empty;
}

// An open panel needs no inset: left open and right closed give {0, 42}. With the left one closed,
// the row starts after its toggle, whose x depends on full screen, plus the toggle's 28.
EditorView::Insets EditorView::topRowInsets(bool leftOpen, bool rightOpen, bool fullScreen)
{
    return {leftOpen ? 0 : int(Shell::leftToggleX(fullScreen)) + leftToggleWidth, rightOpen ? 0 : fullScreenToggleTrailing};
}

EditorView::Insets EditorView::shownInsets() const
{
    const QMargins margins = m_topRow->layout()->contentsMargins();
    return {margins.left(), margins.right()};
}

void EditorView::refresh()
{
    EditorTabs& tabs = m_model.tabs();
    WindowLayout& layout = m_model.layout();
    const std::optional<EditorTab> active = tabs.activeTab();
    const Insets insets = topRowInsets(layout.leftOpen(), layout.rightOpen(), layout.isFullScreen());
    m_topRow->layout()->setContentsMargins(insets.leading, 0, insets.trailing, 0);

    m_breadcrumbRow->setVisible(active.has_value());
    if (active)
        m_breadcrumb->setPath(active->path);

    const std::optional<QString>& diffTarget = m_model.diffTarget();
    const bool diffOnActive = active && diffTarget && *diffTarget == active->path;
    const std::optional<FileChange>& shown = m_model.shownChange();
    const bool changeForTab = active && shown && shown->path == active->path;
    const bool conflicted = active && m_model.gitStatus().state(active->path) == GitFileState::conflicted;
    const Overlay kind = overlay(active.has_value(), diffOnActive, m_model.seams().isGitRepository(), changeForTab, conflicted);
    const std::optional<QString> overlayPath = active ? std::optional(active->path) : std::nullopt;
    // Rebuilt only for a new kind or path, so a refresh for another reason keeps the widget and
    // the state it holds.
    if (kind != m_overlayKind || overlayPath != m_overlayPath) {
        delete m_overlay;
        m_overlay = nullptr;
        if (kind != Overlay::none && kind != Overlay::empty) {
            // The factory is asked first. If it gives nothing, diff falls back to DiffView and the
            // other kinds to a blank widget. These kinds arise only with an active tab, so active
            // may be dereferenced here.
            m_overlay = makeOverlay ? makeOverlay(kind, active->path, m_body) : nullptr;
            if (!m_overlay && kind == Overlay::diff)
                m_overlay = new DiffView(m_model, active->path, m_body);
            if (!m_overlay) {
                m_overlay = new QWidget(m_body);
                m_overlay->setObjectName(QStringLiteral("editor.diffOverlay"));
            }
            m_overlay->show();
        }
        m_overlayKind = kind;
        m_overlayPath = overlayPath;
    }
    m_empty->setVisible(kind == Overlay::empty);
    // The order matters: a new overlay has no proper geometry until placeBody runs, and the notice
    // reads activeReason after the panes have taken their new state.
    placeBody();
    applyPanes();
    showNotice();
}

void EditorView::showNotice()
{
    // A passing notice first; under it, why the shown file is not shown or not editable.
    const std::optional<QString>& notice = m_model.tabs().editorNotice();
    m_notice->showNotice(notice ? notice : m_panes->activeReason());
}

void EditorView::applyPanes()
{
    EditorTabs& tabs = m_model.tabs();
    WindowLayout& layout = m_model.layout();
    m_panes->apply(tabs.livePanes(), tabs.activeTabPath(), layout.surface() == Surface::editor, m_model.diffTarget(),
                   m_model.settings().indentVersion());
    // The focus moves before this turn ends: keys typed meanwhile wait in the window system's
    // queue and must find the editor, not the tree row that was clicked.
    if (!m_panes->distribute(layout.editorFocusRequest()) && layout.surface() == Surface::editor)
        keysToTheTopRow();
}

void EditorView::keysToTheTopRow()
{
    // No file is shown, and the empty state takes nothing: the keys go to the surface
    // toggle's editor segment, which says where they are and from which Tab goes on, rather
    // than nowhere. Later, once the surface switch has shown the row.
    QMetaObject::invokeMethod(this, [this] {
        const QWidget* focus = QApplication::focusWidget();
        // Checked again because the queued call runs later: the surface may have changed, or a
        // widget in this window may have taken the focus and keeps it. Focus in another window
        // does not count.
        if (m_model.layout().surface() != Surface::editor || (focus && focus->window() == window()) || !isVisible())
            return;
        auto* segment = m_topRow->findChild<QWidget*>(QStringLiteral("editorSegment"));
        if (segment && segment->isVisible())
            segment->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

// Stacks panes, overlay and empty state from bottom to top. The last two never show together,
// since the empty kind has no overlay widget.
void EditorView::placeBody()
{
    const QRect area = m_body->rect();
    m_panes->setGeometry(area);
    m_empty->setGeometry(area);
    if (m_overlay) {
        m_overlay->setGeometry(area);
        m_overlay->raise();
    }
    m_empty->raise();
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The column layout sizes the body, so its rect is read a turn later, once that has settled.
    // The call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, &EditorView::placeBody);
}

void EditorView::dragEnterEvent(QDragEnterEvent* event) { event->acceptProposedAction(); }

void EditorView::dropEvent(QDropEvent* event)
{
    m_model.tabs().openDropped(CanvasInput::droppedItems(*event->mimeData()));
    event->acceptProposedAction();
}

} // namespace wexly
