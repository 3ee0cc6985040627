// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorView.h"

#include "models/navigator/FileTreeModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/navigator/FileListView.h"
#include "ui/navigator/NavigatorDialogs.h"
#include "ui/navigator/NavigatorFooter.h"
#include "ui/navigator/NavigatorSwitcher.h"
#include "ui/navigator/ProjectTitleRow.h"
#include "ui/navigator/SearchView.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// The top row around the project title; drops onto it go into the root.
class TopRow final : public QWidget {
public:
    // The layout made here stays empty until NavigatorView adds the title row through layout().
    // Without setAcceptDrops the drag handlers below would not be called.
    TopRow(FileTreeModel& tree, QWidget* parent) : QWidget(parent), m_tree(tree)
    {
        setObjectName(QStringLiteral("navigator.topRow"));
        setFixedHeight(40);
        setAcceptDrops(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag with neither URLs nor text stays unaccepted, so Qt delivers no drop here for it.
        if (!event->mimeData()->hasUrls() && !event->mimeData()->hasText())
            return;
        m_tree.setDropTarget(m_tree.root(), true);
        m_on = true;
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { off(); }
    void dropEvent(QDropEvent* event) override
    {
        // Qt sends no leave event after a drop, so the root's mark has to be taken back here as
        // well.
        off();
        // The model's answer becomes the event's accepted state, so a refused drop is not reported
        // to the drag's source as taken.
        event->setAccepted(m_tree.receiveDropped(FileTreeModel::droppedItems(*event->mimeData()), m_tree.root()));
    }

private:
    // Clears the mark only if this row set it; m_on makes a second call do nothing.
    void off()
    {
        if (m_on)
            m_tree.setDropTarget(m_tree.root(), false);
        m_on = false;
    }
    FileTreeModel& m_tree;
    bool m_on = false;
};

// Gives a page an empty widget under its object name, so the stack has something at that index
// before a real page is made.
QWidget* placeholder(const QString& name, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace

// The parameter is moved into m_context first, so the body reads only m_context. Widgets go into
// the column from top to bottom in the order they are added. The models are never polled: signals
// connected at the end lead to showPage, refreshBands or one of the two questions.
NavigatorView::NavigatorView(NavigatorContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("navigator"));
    FileTreeModel& tree = m_context.tree;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new TopRow(tree, this);
    m_titleRow = new ProjectTitleRow(tree, m_context.layout,
                                     {m_context.recentProjects, m_context.openProject, m_context.openHome, m_context.openSettings},
                                     top);
    top->layout()->addWidget(m_titleRow);
    column->addWidget(top);
    m_switcher = new NavigatorSwitcher(m_context.layout, m_context.git, m_context.sourceControl, this);
    column->addWidget(m_switcher);

    m_pages = new QStackedWidget(this);
    // The order of adding fixes the page numbers that showPage uses: the list is 0, search 1,
    // references 2, problems 3 and source control 4.
    m_list = new FileListView(m_context, m_pages);
    m_pages->addWidget(m_list);
    // Empty places for the search, references, problems and source-control pages, each made
    // when it is first shown.
    for (const char* page : {"navigator.page.search", "navigator.page.references", "navigator.page.problems",
                             "navigator.page.sourceControl"})
        m_pages->addWidget(placeholder(QString::fromLatin1(page), m_pages));
    // The pages alone get a stretch factor, so they take the height the bands and the footer
    // leave, and give it up when a band appears.
    column->addWidget(m_pages, 1);

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("navigator.progressBand"));
    auto* progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(10, 10, 10, 10);
    progress->setSpacing(8);
    progress->addWidget(new Spinner(Spinner::small, m_progress));
    m_progressText = new QLabel(m_progress);
    m_progressText->setFont(Theme::font(11));
    progress->addWidget(m_progressText);
    progress->addStretch(1);
    column->addWidget(m_progress);

    m_error = new QWidget(this);
    m_error->setObjectName(QStringLiteral("navigator.errorBand"));
    m_error->setAutoFillBackground(true);
    auto* error = new QHBoxLayout(m_error);
    error->setContentsMargins(10, 10, 10, 10);
    error->setSpacing(6);
    auto* mark = new QLabel(m_error);
    mark->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), Theme::resolve(Theme::waiting(), false), 11)
                        .pixmap(14, 14));
    error->addWidget(mark, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_error);
    m_errorText->setObjectName(QStringLiteral("navigator.errorText"));
    // Plain text keeps markup-like characters in a message, such as a file name with angle
    // brackets, from being read as rich text.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    m_errorText->setFont(Theme::font(11));
    // Its items sit at the top one by one: aligning the whole row would hold the band at the
    // height of one line, clipping a message that wraps.
    error->addWidget(m_errorText, 1);
    auto* close = new QToolButton(m_error);
    close->setObjectName(QStringLiteral("navigator.errorClose"));
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark"), Theme::resolve(Theme::text2(), false), 11));
    close->setFixedSize(20, 20);
    // Closing only clears the model's message; errorMessageChanged then runs refreshBands, which
    // hides the band.
    connect(close, &QToolButton::clicked, this, [this] { m_context.tree.setErrorMessage(std::nullopt); });
    error->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(m_error);
    m_footer = new NavigatorFooter(AppUpdater::shared(), m_context.openSettings, this, m_context.openAccount);
    column->addWidget(m_footer);

    connect(&tree, &FileTreeModel::isCopyingInChanged, this, &NavigatorView::refreshBands);
    connect(&tree, &FileTreeModel::copiedBytesChanged, this, &NavigatorView::refreshBands);
    connect(&tree, &FileTreeModel::isWritingBoardFilesChanged, this, &NavigatorView::refreshBands);
    connect(&tree, &FileTreeModel::errorMessageChanged, this, &NavigatorView::refreshBands);
    // The signal also comes when the pending item is cleared, hence the test. The lookup by object
    // name among this view's descendants keeps a second dialog from opening while one is still
    // there.
    connect(&tree, &FileTreeModel::pendingIncomingChanged, this, [this] {
        if (m_context.tree.pendingIncoming() && !findChild<QWidget*>(QStringLiteral("navigator.conflictDialog")))
            NavigatorDialogs::askConflict(m_context.tree, this);
    });
    connect(&tree, &FileTreeModel::pendingTrashChanged, this, [this] {
        if (m_context.tree.pendingTrash() && !findChild<QWidget*>(QStringLiteral("navigator.trashDialog")))
            NavigatorDialogs::askTrash(m_context.tree, this);
    });
    connect(&m_context.layout, &WindowLayout::navigatorModeChanged, this, &NavigatorView::showPage);
    // The signals report only changes, so the page and the bands are set once by hand for the
    // state the models already have.
    showPage();
    refreshBands();
}

NavigatorView::~NavigatorView()
{
    // The view can be destroyed while the filter is still installed; qApp is null once the
    // application object is gone.
    if (m_monitoring && qApp)
        qApp->removeEventFilter(this);
}

QString NavigatorView::errorText() const { return m_errorText->text(); }

QString NavigatorView::copyingText(qint64 copied)
{
    // With nothing written yet the amount is left out. In an English locale 1500000 bytes would be
    // put in as 1.5 MB, since the SI format divides by 1000 and one decimal is kept.
    if (copied <= 0)
        return UIText::l(QStringLiteral("コピーしています…"));
    // Bytes as people read them, in the units of the interface's own locale.
    return UIText::l(QStringLiteral("コピーしています…（%@）"),
                     {QLocale().formattedDataSize(copied, 1, QLocale::DataSizeSIFormat)});
}

void NavigatorView::showPage()
{
    switch (m_context.layout.navigatorMode()) {
    case NavigatorMode::tree: m_pages->setCurrentIndex(0); break;
    case NavigatorMode::search: showSearchPage(); break;
    case NavigatorMode::references: showMadePage(2, m_context.referencesPage); break;
    case NavigatorMode::problems: showMadePage(3, m_context.problemsPage); break;
    case NavigatorMode::sourceControl: showMadePage(4, m_context.sourceControlPage); break;
    }
}

// Calls the maker whenever the stack comes to this index from another page, so returning to a mode
// builds its page anew. If the page is already current it is kept, and without a maker the
// placeholder stays.
void NavigatorView::showMadePage(int index, const std::function<QWidget*(QWidget*)>& make)
{
    if (make && m_pages->currentIndex() != index) {
        QWidget* old = m_pages->widget(index);
        QWidget* page = make(m_pages);
        // Inserting before removing keeps the numbers right: for index 2 the old page moves to 3
        // and problems to 4, and removing the old one brings problems back to 3.
        m_pages->insertWidget(index, page);
        m_pages->removeWidget(old);
        // removeWidget does not delete the page. Deleting it later lets a handler of the old page
        // that is still running return first.
        old->deleteLater();
    }
    m_pages->setCurrentIndex(index);
}

// A new panel each time the page shows, so its folded files and focus start fresh.
void NavigatorView::showSearchPage()
{
    // Unlike showMadePage this does not ask whether the page is current, so each call replaces it.
    // Without a search model a fresh placeholder takes the index.
    QWidget* old = m_pages->widget(1);
    QWidget* page = nullptr;
    if (m_context.search) {
        auto* search = new SearchView(*m_context.search, m_context.tabs, m_context.layout, m_pages, &m_context.boards);
        search->replaceMatches = m_context.replaceMatches;
        page = search;
    } else {
        page = placeholder(QStringLiteral("navigator.page.search"), m_pages);
    }
    m_pages->insertWidget(1, page);
    m_pages->removeWidget(old);
    old->deleteLater();
    m_pages->setCurrentIndex(1);
}

void NavigatorView::refreshBands()
{
    const FileTreeModel& tree = m_context.tree;
    // Either task shows the band. When both run, the text for writing board files wins over the
    // copied amount.
    const bool busy = tree.isCopyingIn() || tree.isWritingBoardFiles();
    m_progressText->setText(tree.isWritingBoardFiles() ? UIText::l(QStringLiteral("保存しています…")) : copyingText(tree.copiedBytes()));
    m_progress->setVisible(busy);
    m_errorText->setText(tree.errorMessage().value_or(QString()));
    // The band follows whether there is a message, not its length: an empty but present message
    // still shows it.
    m_error->setVisible(tree.errorMessage().has_value());
    // Only the Window colour of the band's own palette changes; it is painted because
    // autoFillBackground was turned on in the constructor.
    QPalette band = m_error->palette();
    QColor fill = Theme::resolve(Theme::waiting(), false);
    fill.setAlphaF(0.08);
    band.setColor(QPalette::Window, fill);
    m_error->setPalette(band);
}

void NavigatorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The filter on the application sees the events of every widget, so it is installed only while
    // the view is shown. m_monitoring pairs each install with one removal, even if show events
    // repeat.
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
}

void NavigatorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_monitoring) {
        qApp->removeEventFilter(this);
        m_monitoring = false;
    }
}

bool NavigatorView::eventFilter(QObject* watched, QEvent* event)
{
    // Every press clears the record of a press in the tree before it is delivered; the list
    // and its rows record theirs again.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_context.tree.pressedElsewhere();
    // The base class returns false, so the press is only noted here and still reaches its widget.
    return QWidget::eventFilter(watched, event);
}

} // namespace wexly
