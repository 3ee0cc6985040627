// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/HistorySheet.h"

#include "domain/board/Board.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/project/BoardHistoryStore.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimeZone>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

namespace wexly {

namespace {

// Lists the stored versions of the open board by day, and lets the user name the present state,
// restore a version or open one as a new board. A reload draws the list at once, then a worker
// thread compares the newest versions with the board and posts each difference back to the
// application's thread, which fills in the matching row. A shared generation counter marks answers
// from an earlier reload as stale. The selection is held as a version id rather than a row, so it
// outlives a rebuild, and both actions look it up again before they act.
constexpr int idRole = Qt::UserRole + 1;

// Text is set as plain text because version names, author names and the board's name pass through
// here; markup in them would otherwise be rendered by QLabel's automatic format detection.
QLabel* plainLabel(const QString& text, double size, QFont::Weight weight, const ThemeColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(color, parent));
    label->setPalette(palette);
    return label;
}

// Both the day headings and the row times go through this conversion, so they agree: a version
// stored at 23:30 UTC is listed at 08:30 under the next day on a machine at UTC+9.
QDateTime local(const Date& date) { return date.toDateTime().toLocalTime(); }

// Strips spaces and tabs only; line breaks and wider Unicode blanks stay. For space, tab, "a b",
// space, from stops at 2 and to at 5, giving the three characters "a b". For text of blanks alone,
// from reaches to, the second loop never runs and the result is empty.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

// The list's current row reads as focused to a screen reader whether or not the list has the
// keys: it is current only while the list has them, and the row the keys left is current again
// when they come back (before the list would make its first row current).
class CurrentWhileFocused final : public QObject {
public:
    // The view becomes the parent, so the filter is deleted with it and the caller need not keep
    // the pointer.
    explicit CurrentWhileFocused(QAbstractItemView* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

protected:
    // Runs before the view handles the event, and returns false throughout so that the view still
    // gets it.
    bool eventFilter(QObject*, QEvent* event) override
    {
        QItemSelectionModel* selection = m_view->selectionModel();
        if (!selection)
            return false;
        // Opening a popup, such as a context menu, takes the focus for a moment; the row stays
        // current through that.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_left = selection->currentIndex();
            // NoUpdate moves the current index without touching the selection, so the chosen
            // version and the buttons that depend on it stay as they are.
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        } else if (event->type() == QEvent::FocusIn && m_left.isValid() && !selection->currentIndex().isValid()) {
            selection->setCurrentIndex(m_left, QItemSelectionModel::NoUpdate);
        }
        return false;
    }

private:
    QAbstractItemView* m_view;
    // Persistent, so it follows row moves and turns invalid when its row is removed. After a
    // rebuild of the list the FocusIn branch therefore finds nothing to bring back.
    QPersistentModelIndex m_left;
};

} // namespace

// Builds the widgets before anything refreshes them, since refreshButtons and the selection
// handler use labels and buttons from several parts of the layout. The generation counter is held
// by a shared pointer because the closures made in reload keep a copy and can outlive the sheet.
HistorySheet::HistorySheet(ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_generation(std::make_shared<quint64>(0))
{
    setObjectName(QStringLiteral("historySheet"));
    setFixedSize(560, 520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    header->addWidget(plainLabel(UIText::l(QStringLiteral("バージョン履歴")), 17, QFont::DemiBold, Theme::text(), this));
    // A reader meets the sheet as a dialog named by its title.
    AccessibleTraits::setRole(this, QAccessible::Dialog);
    setAccessibleName(UIText::l(QStringLiteral("バージョン履歴")));
    m_explanation = plainLabel(QString(), 11.5, QFont::Normal, Theme::text3(), this);
    m_explanation->setWordWrap(true);
    header->addWidget(m_explanation);
    column->addLayout(header);

    auto* naming = new QHBoxLayout;
    naming->setSpacing(8);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("history.name"));
    m_name->setPlaceholderText(UIText::l(QStringLiteral("今のバージョンに名前を付ける")));
    m_name->setAccessibleName(m_name->placeholderText());
    m_save = new QPushButton(UIText::l(QStringLiteral("保存")), this);
    m_save->setObjectName(QStringLiteral("history.save"));
    // An auto-default button reacts to Return inside a QDialog. With that off, Return in the name
    // field is handled once, through returnPressed.
    m_save->setAutoDefault(false);
    naming->addWidget(m_name, 1);
    naming->addWidget(m_save);
    column->addLayout(naming);
    connect(m_name, &QLineEdit::textChanged, this, [this] { refreshButtons(); });
    // Return is never blocked: a blank name stores nothing but still empties the field.
    connect(m_name, &QLineEdit::returnPressed, this, &HistorySheet::saveName);
    connect(m_save, &QPushButton::clicked, this, &HistorySheet::saveName);

    m_listArea = new QStackedWidget(this);
    auto* empty = plainLabel(UIText::l(QStringLiteral("まだバージョンはありません。ボードを変えると、ここに残ります。")), 12,
                             QFont::Normal, Theme::text3(), this);
    empty->setObjectName(QStringLiteral("history.empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(180);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("history.list"));
    m_list->setAccessibleName(UIText::l(QStringLiteral("バージョン")));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    new CurrentWhileFocused(m_list);
    m_list->setMinimumHeight(280);
    // The order of these two calls fixes the page numbers: 0 is the empty text and 1 the list, as
    // rebuildList expects.
    m_listArea->addWidget(empty);
    m_listArea->addWidget(m_list);
    column->addWidget(m_listArea, 1);
    // The id is copied out of the item because items are destroyed on each rebuild. The notice
    // belongs to the version tried last, so a new selection hides it.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        m_selected = chosen.isEmpty() ? std::nullopt : std::optional(QUuid::fromString(chosen.first()->data(idRole).toString()));
        m_notice->hide();
        refreshButtons();
    });

    m_notice = plainLabel(UIText::l(QStringLiteral("このバージョンを読めませんでした")), 11.5, QFont::Normal, Theme::text2(), this);
    m_notice->setObjectName(QStringLiteral("history.notice"));
    m_notice->hide();
    column->addWidget(m_notice);

    auto* buttons = new QHBoxLayout;
    m_openAsBoard = new QPushButton(UIText::l(QStringLiteral("新しいボードとして開く")), this);
    m_openAsBoard->setObjectName(QStringLiteral("history.open"));
    m_restore = new QPushButton(UIText::l(QStringLiteral("このバージョンに戻す")), this);
    m_restore->setObjectName(QStringLiteral("history.restore"));
    m_close = new QPushButton(UIText::l(QStringLiteral("閉じる")), this);
    m_close->setObjectName(QStringLiteral("history.close"));
    for (QPushButton* button : {m_openAsBoard, m_restore, m_close})
        button->setAutoDefault(false);
    buttons->addWidget(m_openAsBoard);
    buttons->addWidget(m_restore);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    column->addLayout(buttons);
    connect(m_openAsBoard, &QPushButton::clicked, this, &HistorySheet::openAsBoard);
    connect(m_restore, &QPushButton::clicked, this, &HistorySheet::askRestore);
    connect(m_close, &QPushButton::clicked, this, &HistorySheet::close);

    // The explanation follows a rename of the board; nothing else refreshes while open.
    connect(&model.boards(), &ProjectBoards::boardModelChanged, this, &HistorySheet::refreshExplanation);
    if (BoardModel* board = model.boards().boardModel())
        connect(board, &BoardModel::boardChanged, this, &HistorySheet::refreshExplanation);
    refreshExplanation();
    refreshButtons();
    // Until the first reload has run, the empty state shows.
    QMetaObject::invokeMethod(this, &HistorySheet::reload, Qt::QueuedConnection);
}

HistorySheet::~HistorySheet() = default;

// Rows use this text as their title when the version has no name of its own.
QString HistorySheet::kindLabel(BoardVersion::Kind kind)
{
    switch (kind) {
    case BoardVersion::Kind::auto_: return UIText::l(QStringLiteral("自動保存"));
    case BoardVersion::Kind::beforeAgent: return UIText::l(QStringLiteral("AI が変える前"));
    case BoardVersion::Kind::named: return UIText::l(QStringLiteral("名前を付けたバージョン"));
    case BoardVersion::Kind::beforeRestore: return UIText::l(QStringLiteral("バージョンを戻す前"));
    }
    // Reached only for a value outside the enumerators; it gives a null string.
    return {};
}

// Zero counts leave no gap, since the parts are joined afterwards: 0 added, 2 removed and 5
// changed gives "−2 ~5". The minus is the character U+2212, not a hyphen, which matters when
// comparing the text.
QString HistorySheet::diffText(const BoardDiff& diff)
{
    QStringList parts;
    if (diff.added > 0)
        parts.append(u'+' + QString::number(diff.added));
    if (diff.removed > 0)
        parts.append(QChar(0x2212) + QString::number(diff.removed));
    if (diff.changed > 0)
        parts.append(u'~' + QString::number(diff.changed));
    return parts.join(u' ');
}

// Works in two stages: the list is read and shown synchronously, then the differences follow from
// a thread. The signal reloaded is emitted directly when there is no board or no version,
// otherwise after the last comparison has been delivered. A reload overtaken by a newer one emits
// nothing of its own.
void HistorySheet::reload()
{
    const BoardModel* shown = m_model.boards().boardModel();
    m_versions.clear();
    m_diffs.clear();
    // Raised before the early returns, so answers still under way are dropped even when no board
    // is shown any more.
    const quint64 generation = ++*m_generation;
    if (!shown) {
        rebuildList();
        emit reloaded();
        return;
    }
    // A copy, so the worker compares against the state at this moment while the user can go on
    // editing the board.
    const Board board = shown->board();
    const QString root = m_model.project().rootURL;
    m_versions = BoardHistoryStore(root).list(board.id);
    rebuildList();
    // mid stops at the end of a short list: 45 versions give 40 to compare and 5 without a
    // difference, while 3 versions give 3.
    const QList<BoardVersion> compared = m_versions.mid(0, comparedVersions);
    if (compared.isEmpty()) {
        emit reloaded();
        return;
    }
    // Decoding and comparing up to 40 boards would stall the window: a thread of its own
    // hands each difference back as it is ready, and a newer reload drops the older answers.
    const QPointer<HistorySheet> self(this);
    const std::shared_ptr<quint64> newest = m_generation;
    // The closure takes values and a QPointer, not this, because the sheet may be destroyed while
    // the thread is still running. The pointer is tested only inside the posted calls, on the
    // application's thread.
    QThread* thread = QThread::create([self, newest, generation, board, root, compared] {
        const BoardHistoryStore store(root);
        for (const BoardVersion& version : compared) {
            std::optional<BoardDiff> diff;
            // A version that cannot be loaded leaves diff empty; the posted call then does
            // nothing, and the row stays without a difference.
            if (const std::optional<Board> stored = store.load(board.id, version.id))
                diff = BoardDiff(*stored, board);
            // Posted to the application object rather than to the sheet, so that the worker never
            // has to touch a widget that might be going away.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, id = version.id, diff] {
                    if (self && diff)
                        self->compared(generation, id, *diff);
                },
                Qt::QueuedConnection);
        }
        // Queued after all the differences to the same receiver, and Qt delivers such events in
        // order, so listeners to reloaded find diffs() complete.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, newest, generation] {
                if (self && *newest == generation)
                    emit self->reloaded();
            },
            Qt::QueuedConnection);
    });
    // The thread has no parent, so this connection is what frees it once its function has
    // returned.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// Runs on the application's thread, once per version that could be loaded. Rows are looked up by
// id instead of by position, because day headings are items of the list too.
void HistorySheet::compared(quint64 generation, const QUuid& version, const BoardDiff& diff)
{
    if (generation != *m_generation)
        return;
    m_diffs.insert(version, diff);
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        // Headings carry no id and are skipped here, which also keeps the itemWidget call below
        // from returning null for them.
        if (item->data(idRole).toString() != version.toString())
            continue;
        if (auto* label = m_list->itemWidget(item)->findChild<QLabel*>(QStringLiteral("history.diff"))) {
            // An empty difference means the version equals the board; the label is then hidden so
            // that it takes no room in the row.
            label->setText(diff.isEmpty() ? QString() : diffText(diff));
            label->setToolTip(diff.isEmpty() ? QString() : UIText::l(QStringLiteral("今との違い")));
            label->setVisible(!diff.isEmpty());
        }
        break;
    }
}

// The name is handed over before the reload, so the list is read after the request to store it.
// Clearing the field triggers textChanged, which disables the save button again.
void HistorySheet::saveName()
{
    m_model.boards().nameCurrentVersion(m_name->text());
    m_name->clear();
    reload();
}

// Collects versions by local day. The search goes through all groups found so far, so a day gets
// one group even if its versions are not adjacent in the list.
QList<HistorySheet::Group> HistorySheet::groups() const
{
    QList<Group> out;
    for (const BoardVersion& version : m_versions) {
        const QDate day = local(version.date).date();
        auto it = std::find_if(out.begin(), out.end(), [&day](const Group& g) { return g.day == day; });
        if (it == out.end())
            out.append(Group{day, {version}});
        else
            it->items.append(version);
    }
    // Puts the latest day first. Inside a day the versions keep the order in which the store
    // listed them.
    std::stable_sort(out.begin(), out.end(), [](const Group& a, const Group& b) { return a.day > b.day; });
    return out;
}

// Returns a copy of the selected version. An id that the last reload no longer found yields
// nothing, just like no selection, so callers need one check for both.
std::optional<BoardVersion> HistorySheet::current() const
{
    if (!m_selected)
        return std::nullopt;
    for (const BoardVersion& version : m_versions)
        if (version.id == *m_selected)
            return version;
    return std::nullopt;
}

// isHidden tells whether the label itself was hidden, unlike isVisible, which is also false while
// the sheet is not on screen. The text is thus reported correctly before the sheet is shown.
QString HistorySheet::notice() const { return m_notice->isHidden() ? QString() : m_notice->text(); }

void HistorySheet::rebuildList()
{
    // Clearing the list would otherwise report an empty selection and reset m_selected, leaving
    // nothing to reselect below. As the handler is silenced, refreshButtons is called by hand at
    // the end.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QLocale locale;
    for (const Group& group : groups()) {
        auto* heading = new QListWidgetItem(locale.toString(group.day, QLocale::LongFormat), m_list);
        // Without flags a heading can be neither selected nor made current, so a selected item is
        // a version and has an id.
        heading->setFlags(Qt::NoItemFlags);
        heading->setFont(Theme::sectionLabel());
        for (const BoardVersion& version : group.items) {
            auto* item = new QListWidgetItem(m_list);
            item->setData(idRole, version.id.toString());
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("history.row"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(6, 2, 6, 2);
            line->setSpacing(10);
            QLabel* time = plainLabel(locale.toString(local(version.date).time(), QLocale::ShortFormat), 11, QFont::Normal,
                                      Theme::text2(), row);
            time->setFont(Theme::mono());
            time->setFixedWidth(52);
            line->addWidget(time, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            QLabel* title = version.name ? plainLabel(*version.name, 12.5, QFont::DemiBold, Theme::text(), row)
                                         : plainLabel(kindLabel(version.kind), 12.5, QFont::Normal, Theme::text(), row);
            title->setObjectName(QStringLiteral("history.title"));
            // A long name is cut rather than widening the sheet.
            title->setMinimumWidth(1);
            // With the Ignored policy the text's own width is left out of the layout, and the
            // title gets whatever the time and difference columns leave.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(title);
            if (!version.authors.isEmpty()) {
                QLabel* authors = plainLabel(version.authors.join(QStringLiteral("・")), 11, QFont::Normal, Theme::text3(), row);
                authors->setObjectName(QStringLiteral("history.authors"));
                authors->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                texts->addWidget(authors);
            }
            line->addLayout(texts, 1);
            QLabel* diff = plainLabel(QString(), 11, QFont::Normal, Theme::text3(), row);
            diff->setObjectName(QStringLiteral("history.diff"));
            // Stays hidden until compared finds this label by its object name.
            diff->hide();
            line->addWidget(diff, 0, Qt::AlignTop);
            // The list does not measure item widgets, so the row's height has to be given to the
            // item.
            item->setSizeHint(row->sizeHint());
            // The row's text is its widget's: a reader hears it as the item's name.
            QStringList said{time->text(), title->text()};
            if (!version.authors.isEmpty())
                said << version.authors.join(QStringLiteral("・"));
            item->setData(Qt::AccessibleTextRole, said.join(QStringLiteral("、")));
            // The list takes ownership of the row here and deletes it when the item goes.
            m_list->setItemWidget(item, row);
            // An empty optional equals no id, so nothing is selected when there was no choice.
            // Otherwise the same version is selected again in its new item.
            if (m_selected == version.id)
                item->setSelected(true);
        }
    }
    m_listArea->setCurrentIndex(m_versions.isEmpty() ? 0 : 1);
    refreshButtons();
}

// Has to follow changes of the selection, the versions and the name field. The two version buttons
// are hidden rather than disabled, while saving is disabled for a name of spaces and tabs.
void HistorySheet::refreshButtons()
{
    const bool chosen = current().has_value();
    m_openAsBoard->setVisible(chosen);
    m_restore->setVisible(chosen);
    m_save->setEnabled(!trimmedOfBlanks(m_name->text()).isEmpty());
}

void HistorySheet::refreshExplanation()
{
    const BoardModel* shown = m_model.boards().boardModel();
    const QString name = shown ? shown->board().name : QString();
    m_explanation->setText(
        UIText::l(QStringLiteral("「%@」は、変更があれば 30 分ごとと、AI が変える前に自動で保存されます。"), {name}));
}

// Loads the stored board to find out, since being listed does not prove that it can be read. With
// no board shown the load is skipped and the answer is false. The notice is set either way, so a
// success also clears an earlier failure.
bool HistorySheet::readable(const BoardVersion& version)
{
    const BoardModel* shown = m_model.boards().boardModel();
    const bool reads = shown && BoardHistoryStore(m_model.project().rootURL).load(shown->board().id, version.id).has_value();
    m_notice->setVisible(!reads);
    return reads;
}

// On an unreadable version the sheet stays open with its notice; it closes after the version has
// been handed on.
void HistorySheet::openAsBoard()
{
    const std::optional<BoardVersion> version = current();
    if (!version || !readable(*version))
        return;
    m_model.boards().openVersionAsBoard(*version);
    close();
}

// Shows the question and returns at once; the answer arrives later through buttonClicked.
void HistorySheet::askRestore()
{
    if (!current())
        return;
    m_confirm = new QMessageBox(QMessageBox::Warning, UIText::l(QStringLiteral("このバージョンに戻しますか？")),
                                UIText::l(QStringLiteral("今の状態もバージョンとして残ります。戻したあとでも Ctrl+Z で戻せます。")),
                                QMessageBox::NoButton, this);
    m_confirm->setObjectName(QStringLiteral("history.confirm"));
    m_confirm->setTextFormat(Qt::PlainText);
    QPushButton* confirm = m_confirm->addButton(UIText::l(QStringLiteral("戻す")), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("history.confirmRestore"));
    m_confirm->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    m_confirm->setDefaultButton(confirm);
    // The box deletes itself when closed, so each question builds a new one.
    m_confirm->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirm, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* button) {
        // Any button other than the confirming one leaves the board alone.
        if (button == confirm)
            restore();
    });
    // Blocks input to the sheet's window while the question is open, so the user cannot pick
    // another version behind it.
    m_confirm->setWindowModality(Qt::WindowModal);
    m_confirm->open();
}

// Looks the version up and loads it again, because time has passed since the question was asked.
void HistorySheet::restore()
{
    const std::optional<BoardVersion> version = current();
    if (!version || !readable(*version))
        return;
    m_model.boards().restoreVersion(*version);
    close();
}

// Hides QWidget::close inside this class: the close button, Escape and both actions change the
// layout's state instead of closing the widget directly.
void HistorySheet::close() { m_model.layout().setHistorySheetOpen(false); }

void HistorySheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::panel(), this));
}

void HistorySheet::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier, and every other key, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace wexly
