// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/SourceControlView.h"

#include "domain/core/NativePath.h"
#include "models/git/GitStatus.h"
#include "models/navigator/FileTreeModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelEditorNotices.h"
#include "models/project/WindowLayout.h"
#include "models/settings/AppSettings.h"
#include "services/project/FileTree.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/Motion.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/home/RelativeDate.h"
#include "ui/platform/ReduceMotion.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/scm/BranchPicker.h"
#include "ui/scm/ChangeListView.h"
#include "ui/scm/ScmTexts.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtCore/QPointer>
#include <QtCore/QtMath>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <sys/stat.h>

namespace wexly {

namespace {

using Row = ChangeListView::Row;
using ListButton = ChangeListView::Button;
using Kind = GitRepository::Change::Kind;

// The commit message: Ctrl+Return (Shift allowed) commits, plain Return is a new line.
class MessageEdit final : public QPlainTextEdit {
public:
    // The callback runs inside the key press, so it must be set: it is called without a check.
    MessageEdit(std::function<void()> commit, QWidget* parent) : QPlainTextEdit(parent), m_commit(std::move(commit)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only the Ctrl bit is tested, so further modifiers do not matter. Both the main Return
        // key and the keypad's Enter count. The base class is not called for this key, or it could
        // act on it in the text as well.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
            m_commit();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    bool event(QEvent* event) override
    {
        // The window's menus never take Ctrl+Return from the message.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
                // Accepting the override tells Qt to deliver the key to this widget as an ordinary
                // key press, which then reaches keyPressEvent and commits. The condition has to
                // stay the same as the one there.
                event->accept();
                return true;
            }
        }
        return QPlainTextEdit::event(event);
    }

private:
    std::function<void()> m_commit;
};

// The icon's colour is resolved once, from the parent's appearance at creation. Callers that pass
// an empty tooltip set an accessible name or a later tooltip themselves, since the button has no
// text.
QToolButton* iconButton(const QString& name, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setIcon(SymbolIcon::icon(symbol, Theme::resolve(Theme::text2(), parent), 11));
    button->setFixedSize(22, 22);
    return button;
}

// The commit button: its title, led by the mini spinner while the model is busy. The spinner
// stands where the style draws the button's icon, an empty picture that keeps its room and 6
// points before the title.
class CommitButton final : public QPushButton {
public:
    explicit CommitButton(QWidget* parent) : QPushButton(parent), m_spinner(new Spinner(Spinner::mini, this))
    {
        m_spinner->setObjectName(QStringLiteral("scm.commitSpinner"));
        m_spinner->hide();
        // The icon size is the spinner's reserved room, so the empty picture set in setBusy()
        // takes exactly that space.
        setIconSize(QSize(room, Spinner::mini));
    }

    void setBusy(bool busy)
    {
        // isHidden() is the spinner's own flag, while isVisible() would also be false whenever the
        // page around it is hidden. With the flag, the icon is swapped only when the busy state
        // really changes, even on a page that is not showing.
        if (busy != !m_spinner->isHidden()) {
            QPixmap empty(room, Spinner::mini);
            empty.fill(Qt::transparent);
            setIcon(busy ? QIcon(empty) : QIcon());
            m_spinner->setVisible(busy);
        }
        // Placed on each call, not only on a change, because the caller may have set a new title
        // just before and the centred row moves with its width.
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        place();
    }

private:
    // The style sets 4 pixels between an icon and the title.
    static constexpr int room = Spinner::mini + 2;

    // As the style centres the icon and the title together as one row.
    void place()
    {
        // The row is the icon's room, the 4 pixels and the title. If the contents were 200 wide,
        // the room 14 and the title 56, the row would take 74 and the spinner would start (200 -
        // 14 - 60) / 2 = 63 from the left edge of the contents. An empty title drops the gap as
        // well.
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
        const int title = text().isEmpty() ? 0 : fontMetrics().boundingRect(contents, Qt::AlignCenter | Qt::TextShowMnemonic, text()).width() + 4;
        m_spinner->move(contents.x() + (contents.width() - room - title) / 2, contents.y() + (contents.height() - Spinner::mini) / 2);
    }

    Spinner* m_spinner;
};

QLabel* textLabel(const QString& text, double size, const ThemeColor& colour, QWidget* parent, bool wrap = true)
{
    auto* label = new QLabel(text, parent);
    // Plain text keeps Qt from guessing that a git message or a file name with angle brackets is
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(Theme::font(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(colour, parent));
    label->setPalette(palette);
    return label;
}

// Whether the project's folder is there (a folder, through links).
bool folderIsThere(const QString& path)
{
    struct stat info {};
    // Any failure of stat counts as the folder being absent, not just a missing entry, and so does
    // a path that leads to something other than a folder.
    return ::stat(NativePath::encode(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// The banner's symbol, drawn at the size the confirmation's bounce gives it.
class SourceControlView::BannerSymbol final : public QWidget {
public:
    explicit BannerSymbol(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scm.bannerSymbol"));
        setFixedSize(16, 16);
    }
    // This overload hides QWidget::show(), so the symbol is shown and hidden through setVisible().
    // It only stores what to draw and asks for a repaint.
    void show(const QString& symbol, const ThemeColor& colour)
    {
        m_symbol = symbol;
        m_colour = colour;
        update();
    }
    // Written from outside by the bounce, which must call update() itself after a change.
    double scale = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At rest the symbol is 12 points wide. At the top of the bounce, with a scale of 1.25, it
        // is 15, which still fits the fixed 16 by 16 widget, so the layout does not move while it
        // grows.
        const double side = 12 * scale;
        const QRectF box(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        SymbolIcon::paint(p, box, m_symbol, Theme::resolve(m_colour, this), 11 * scale);
    }

private:
    QString m_symbol;
    ThemeColor m_colour = Theme::running();
};

// Builds the widgets once and connects them; what they show is filled in by the refresh methods.
// The pages go into the stack in the order not a repository, loading, ready, root missing, and
// refresh() picks them by these positions 0 to 3, so a page may not be added or moved without
// changing it there.
SourceControlView::SourceControlView(ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_sc(model.sourceControl())
{
    setObjectName(QStringLiteral("scm.page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // ---- header
    auto* header = new QWidget(this);
    header->setFixedHeight(34);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 0, 10, 0);
    headerRow->setSpacing(4);
    m_branch = new QToolButton(header);
    m_branch->setObjectName(QStringLiteral("scm.branch"));
    m_branch->setAutoRaise(true);
    m_branch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_branch->setIcon(SymbolIcon::icon(QStringLiteral("arrow.triangle.branch"), Theme::resolve(Theme::text2(), this), 10.5));
    m_branch->setFont(Theme::font(12, QFont::DemiBold));
    m_branch->setToolTip(UIText::l(QStringLiteral("ブランチを切り替える・作る")));
    m_branch->setFixedHeight(24);
    connect(m_branch, &QToolButton::clicked, this, [this] { openBranchPicker(); });
    headerRow->addWidget(m_branch, 0);
    headerRow->addStretch(1);
    m_sync = new QToolButton(header);
    m_sync->setObjectName(QStringLiteral("scm.sync"));
    m_sync->setAutoRaise(true);
    m_sync->setFont(Theme::font(11, QFont::Medium));
    m_sync->setFixedHeight(22);
    connect(m_sync, &QToolButton::clicked, this, [this] {
        // The action may wait behind a confirmation dialog, so it holds a guarded pointer and does
        // nothing if the model has gone by then.
        const QPointer<SourceControlModel> sc(&m_sc);
        guardPush([sc] {
            if (sc)
                sc->sync();
        });
    });
    headerRow->addWidget(m_sync);
    m_more = iconButton(QStringLiteral("scm.more"), QStringLiteral("ellipsis"), QString(), header);
    m_more->setAccessibleName(UIText::l(QStringLiteral("その他の操作")));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_moreMenu = new QMenu(m_more);
    m_moreMenu->setObjectName(QStringLiteral("scm.moreMenu"));
    // The menu is filled each time it is about to open, so its entries and their enabled states
    // match the model at that moment.
    connect(m_moreMenu, &QMenu::aboutToShow, this, &SourceControlView::fillMoreMenu);
    m_more->setMenu(m_moreMenu);
    headerRow->addWidget(m_more);
    column->addWidget(header);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    // ---- not a repository
    auto* start = new QWidget(m_body);
    start->setObjectName(QStringLiteral("scm.notARepository"));
    auto* startColumn = new QVBoxLayout(start);
    startColumn->setContentsMargins(16, 16, 16, 16);
    startColumn->setSpacing(10);
    auto* startTitle = textLabel(UIText::l(QStringLiteral("変更の記録を始める")), 13, Theme::text(), start);
    startTitle->setFont(Theme::font(13, QFont::DemiBold));
    startColumn->addWidget(startTitle);
    startColumn->addWidget(textLabel(UIText::l(QStringLiteral("このフォルダはまだ Git で記録していません。始めると、いつ何を変えたかを残して、前の状態に戻れるようになります。")),
                                     12, Theme::text2(), start));
    m_init = new QPushButton(UIText::l(QStringLiteral("Git を始める")), start);
    m_init->setObjectName(QStringLiteral("scm.init"));
    connect(m_init, &QPushButton::clicked, this, [this] {
        // The folder may have gone since the page looked: the page says so instead.
        if (!folderIsThere(m_model.project().rootURL))
            return refresh();
        m_sc.initRepository(m_model.project().rootURL);
    });
    startColumn->addWidget(m_init, 0, Qt::AlignLeft);
    startColumn->addStretch(1);
    m_body->addWidget(start);

    // ---- loading
    auto* loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("scm.loading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->setContentsMargins(0, 20, 0, 0);
    loadingColumn->addWidget(new Spinner(Spinner::small, loading), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_body->addWidget(loading);

    // ---- ready
    auto* ready = new QWidget(m_body);
    ready->setObjectName(QStringLiteral("scm.ready"));
    auto* readyColumn = new QVBoxLayout(ready);
    readyColumn->setContentsMargins(0, 0, 0, 0);
    readyColumn->setSpacing(0);
    auto* area = new QWidget(ready);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(10, 2, 10, 10);
    areaColumn->setSpacing(6);
    auto* messageBlock = new QWidget(area);
    auto* messageGrid = new QGridLayout(messageBlock);
    messageGrid->setContentsMargins(0, 0, 0, 0);
    m_message = new MessageEdit([this] { commitNow(); }, messageBlock);
    m_message->setObjectName(QStringLiteral("scm.message"));
    m_message->setFont(Theme::font(12.5));
    // Tab moves on to the next control instead of typing a tab, which keeps the page usable from
    // the keyboard.
    m_message->setTabChangesFocus(true);
    m_message->setAccessibleName(UIText::l(QStringLiteral("コミットメッセージ")));
    // Room for a little over two and a half lines plus 16 pixels: a line spacing of 20 gives 68.
    m_message->setFixedHeight(int(QFontMetrics(m_message->font()).lineSpacing() * 2.6 + 16));
    messageGrid->addWidget(m_message, 0, 0);
    m_suggest = iconButton(QStringLiteral("scm.suggest"), QStringLiteral("sparkles"), QString(), messageBlock);
    // Its help says more; readers hear what it does first.
    m_suggest->setAccessibleName(UIText::l(QStringLiteral("AI にメッセージの案を書いてもらう")));
    connect(m_suggest, &QToolButton::clicked, this, [this] { m_sc.suggestMessage(); });
    // The same grid cell as the message field, so the button lies over its top right corner and
    // takes no width from it.
    messageGrid->addWidget(m_suggest, 0, 0, Qt::AlignTop | Qt::AlignRight);
    // In place of the sparkles while a suggestion is written.
    m_suggestSpinner = new Spinner(Spinner::mini, m_suggest);
    m_suggestSpinner->setObjectName(QStringLiteral("scm.suggestSpinner"));
    m_suggestSpinner->move((m_suggest->width() - Spinner::mini) / 2, (m_suggest->height() - Spinner::mini) / 2);
    m_suggestSpinner->hide();
    areaColumn->addWidget(messageBlock);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        // The flag breaks the circle between field and model. While it is set by the typing below,
        // the model's messageChanged does not write the text back and throw the cursor to the end;
        // while that handler sets it, the new text is not sent to the model again.
        if (m_writingMessage)
            return;
        m_writingMessage = true;
        m_sc.setMessage(m_message->toPlainText());
        m_writingMessage = false;
    });

    auto* commitRow = new QHBoxLayout;
    commitRow->setSpacing(4);
    m_commit = new CommitButton(area);
    m_commit->setObjectName(QStringLiteral("scm.commit"));
    m_commit->setFont(Theme::font(12.5, QFont::DemiBold));
    m_commit->setFixedHeight(28);
    connect(m_commit, &QPushButton::clicked, this, [this] { commitNow(); });
    commitRow->addWidget(m_commit, 1);
    m_commitMore = iconButton(QStringLiteral("scm.historyMenu"), QStringLiteral("chevron.down"),
                              UIText::l(QStringLiteral("ほかのコミットのしかた")), area);
    m_commitMore->setAccessibleName(UIText::l(QStringLiteral("ほかのコミットのしかた")));
    m_commitMore->setFixedSize(24, 28);
    m_commitMore->setPopupMode(QToolButton::InstantPopup);
    m_commitMore->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_commitMenu = new QMenu(m_commitMore);
    connect(m_commitMenu, &QMenu::aboutToShow, this, &SourceControlView::fillCommitMenu);
    m_commitMore->setMenu(m_commitMenu);
    commitRow->addWidget(m_commitMore);
    areaColumn->addLayout(commitRow);
    m_hint = textLabel(QString(), 11, Theme::text3(), area);
    m_hint->setObjectName(QStringLiteral("scm.hint"));
    areaColumn->addWidget(m_hint);
    readyColumn->addWidget(area);

    m_banner = new QWidget(ready);
    m_banner->setObjectName(QStringLiteral("scm.banner"));
    auto* bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(14, 0, 10, 8);
    bannerRow->setSpacing(6);
    m_bannerSpinner = new Spinner(Spinner::mini, m_banner);
    m_bannerSpinner->setObjectName(QStringLiteral("scm.bannerSpinner"));
    bannerRow->addWidget(m_bannerSpinner, 0, Qt::AlignVCenter);
    m_bannerSymbol = new BannerSymbol(m_banner);
    bannerRow->addWidget(m_bannerSymbol, 0, Qt::AlignTop);
    m_bannerFade = new QGraphicsOpacityEffect(m_banner);
    m_bannerFade->setOpacity(1);
    // The widget takes ownership of the effect, and followBannerMotion() drives its opacity.
    m_banner->setGraphicsEffect(m_bannerFade);
    // Starts at 0, the closed state, so the first banner has a full way to open.
    m_bannerIn = std::make_unique<Transition>(0, [this] { followBannerMotion(); });
    // Starts at 1, the end of the bounce, where the sine is back at zero and the symbol has its
    // normal size. Halfway, at 0.5, the scale reaches 1.25.
    m_bounce = std::make_unique<Transition>(1, [this] {
        // Up and back down once: a bounce of a quarter of the symbol's size.
        m_bannerSymbol->scale = 1 + 0.25 * std::sin(M_PI * m_bounce->value());
        m_bannerSymbol->update();
    });
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(3);
    m_bannerText = textLabel(QString(), 11.5, Theme::text(), m_banner);
    m_bannerText->setObjectName(QStringLiteral("scm.bannerText"));
    bannerTexts->addWidget(m_bannerText);
    m_bannerDetail = textLabel(QString(), 10.5, Theme::text3(), m_banner);
    m_bannerDetail->setObjectName(QStringLiteral("scm.bannerDetail"));
    m_bannerDetail->setFont(Theme::font(10.5, QFont::Normal, Theme::FontDesign::monospaced));
    // Lets the user mark and copy git's own words from the error.
    m_bannerDetail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bannerTexts->addWidget(m_bannerDetail);
    bannerRow->addLayout(bannerTexts, 1);
    m_bannerClose = iconButton(QStringLiteral("scm.bannerClose"), QStringLiteral("xmark"), QString(), m_banner);
    m_bannerClose->setAccessibleName(UIText::l(QStringLiteral("閉じる")));
    connect(m_bannerClose, &QToolButton::clicked, this, [this] { m_sc.clearError(); });
    bannerRow->addWidget(m_bannerClose, 0, Qt::AlignTop);
    readyColumn->addWidget(m_banner);
    auto* rule = new QFrame(ready);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    readyColumn->addWidget(rule);

    m_list = new ChangeListView(ready);
    m_list->onClick = [this](const Row& row, std::optional<ListButton> button) {
        // Without a button the click is meant for the row itself: a section or a commit folds or
        // unfolds, and other rows go to open().
        if (!button && row.kind == Row::Kind::section) {
            toggleSection(row.name);
            return;
        }
        if (!button && row.kind == Row::Kind::commit) {
            toggleCommit(row.key);
            return;
        }
        if (!button) {
            open(row.change);
            return;
        }
        // A copy, so the loops below keep walking the same list while the model's own one changes
        // under the calls.
        const QList<SourceControlModel::Item> items = m_sc.items();
        switch (*button) {
        case ListButton::includeAll:
            // Unless everything is already included, the click includes everything; a partly
            // included list therefore fills up first and is emptied by the next click.
            m_sc.setIncluded(items, ScmTexts::overall(items) != SourceControlModel::Item::Inclusion::included);
            break;
        case ListButton::include:
            // The item is looked up again by path, so the decision rests on its present inclusion
            // and not on what the row was drawn with. A partly included file becomes fully
            // included.
            for (const SourceControlModel::Item& item : items)
                if (item.change.path == row.change.path)
                    m_sc.setIncluded({item}, item.inclusion != SourceControlModel::Item::Inclusion::included);
            break;
        case ListButton::discardAll:
            if (m_sc.status())
                askDiscard(m_sc.status()->unstaged);
            break;
        case ListButton::discard:
            // A row with an inclusion mark comes from the checkbox list and can stand for staged
            // and unstaged changes at once. Only the unstaged part is offered for discarding; in
            // the other style the row is the change itself.
            if (row.inclusion) {
                for (const SourceControlModel::Item& item : items)
                    if (item.change.path == row.change.path && item.unstaged)
                        askDiscard({*item.unstaged});
            } else {
                askDiscard({row.change});
            }
            break;
        case ListButton::stageAll: m_sc.stageAll(); break;
        case ListButton::unstageAll: m_sc.unstageAll(); break;
        case ListButton::stage: m_sc.stage({row.change}); break;
        case ListButton::unstage: m_sc.unstage({row.change}); break;
        case ListButton::popStash:
        case ListButton::dropStash:
            for (const GitRepository::Stash& stash : m_sc.stashes()) {
                // The row's key is the stash's index as text, written by refreshList(). A key that
                // matches no current stash does nothing.
                if (QString::number(stash.index) != row.key)
                    continue;
                if (*button == ListButton::popStash)
                    m_sc.popStash(stash);
                else
                    m_sc.dropStash(stash);
                // Leaves the loop right after the call, since dropping or popping a stash changes
                // the list being walked.
                break;
            }
            break;
        }
    };
    m_list->onMenu = [this](const Row& row, QPoint global) {
        if (row.kind == Row::Kind::commit) {
            commitMenu(row.key, global);
            return;
        }
        // Stays empty for a staged row, for a conflict and for a checkbox row whose file has no
        // unstaged part; rowMenu() then leaves out the discard entry.
        std::optional<Change> discardable;
        if (row.inclusion) {
            for (const SourceControlModel::Item& item : m_sc.items())
                if (item.change.path == row.change.path)
                    discardable = item.unstaged;
        } else if (!row.stagedSide && row.change.kind != Kind::conflicted) {
            discardable = row.change;
        }
        rowMenu(row.change, discardable, global);
    };
    readyColumn->addWidget(m_list, 1);
    m_body->addWidget(ready);

    // ---- the project's folder is gone: nothing is offered that would write there
    auto* missing = new QWidget(m_body);
    missing->setObjectName(QStringLiteral("scm.rootMissing"));
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->setContentsMargins(16, 16, 16, 16);
    missingColumn->setSpacing(10);
    m_missingTitle = textLabel(QString(), 13, Theme::text(), missing);
    m_missingTitle->setObjectName(QStringLiteral("scm.rootMissing.title"));
    m_missingTitle->setFont(Theme::font(13, QFont::DemiBold));
    missingColumn->addWidget(m_missingTitle);
    missingColumn->addWidget(textLabel(UIText::l(QStringLiteral("フォルダが戻ると、変更の記録がまたここに出ます。")), 12,
                                       Theme::text2(), missing));
    missingColumn->addStretch(1);
    m_body->addWidget(missing);

    // Any of these can change what several parts of the page show, so they lead to a full refresh.
    // Narrower signals are connected further down to just the part they touch.
    for (auto signal : {&SourceControlModel::statusChanged, &SourceControlModel::busyChanged, &SourceControlModel::amendChanged,
                        &SourceControlModel::hasRemoteChanged, &SourceControlModel::suggestingChanged,
                        &SourceControlModel::stashesChanged, &SourceControlModel::commitsChanged})
        connect(&m_sc, signal, this, &SourceControlView::refresh);
    // Connected besides the refresh above, because the turning symbol needs a timer started and
    // stopped, which a refresh does not do.
    connect(&m_sc, &SourceControlModel::busyChanged, this, &SourceControlView::followNetworkWork);
    connect(&m_sc, &SourceControlModel::messageChanged, this, [this] {
        // The field is rewritten only when its text differs, since setting it again would lose the
        // cursor and the undo history.
        if (!m_writingMessage && m_message->toPlainText() != m_sc.message()) {
            m_writingMessage = true;
            m_message->setPlainText(m_sc.message());
            m_message->moveCursor(QTextCursor::End);
            m_writingMessage = false;
        }
        // Outside the condition, because typed text also changes the title, the hint and whether
        // the commit button is enabled.
        refreshCommitArea();
    });
    connect(&m_sc, &SourceControlModel::errorChanged, this, &SourceControlView::refreshBanner);
    connect(&m_sc, &SourceControlModel::doneChanged, this, &SourceControlView::refreshBanner);
    connect(&m_sc.git(), &GitStatus::isRepositoryChanged, this, &SourceControlView::refresh);
    connect(&m_model.settings(), &AppSettings::scmListStyleChanged, this, &SourceControlView::refresh);
    connect(&m_model.settings(), &AppSettings::scmSuggestsMessagesChanged, this, &SourceControlView::refresh);
    // A new diff or tab changes only which row is marked, so the list alone is rebuilt.
    connect(&m_model, &ProjectModel::diffTargetChanged, this, &SourceControlView::refreshList);
    connect(&m_model.tabs(), &EditorTabs::activeTabPathChanged, this, &SourceControlView::refreshList);
    // The tree is told when the project's folder goes and comes back.
    connect(&m_model.fileTree(), &FileTreeModel::revisionChanged, this, [this] {
        // The two values are equal exactly when the page is out of date: the folder is there but
        // marked missing, or gone but not marked. Other tree revisions pass without a refresh.
        if (folderIsThere(m_model.project().rootURL) == m_rootMissing)
            refresh();
    });

    m_message->setPlainText(m_sc.message());
    // Shows what the model knows already; the request after it asks for newer state, which arrives
    // through the signals connected above.
    refresh();
    m_sc.refresh(true);
}

SourceControlView::~SourceControlView() = default;

// Checks from the outside in. The folder comes first because the git state may still be the one
// from before it vanished. A repository whose status has not arrived yet counts as loading.
QString SourceControlView::pageState() const
{
    if (!folderIsThere(m_model.project().rootURL))
        return QStringLiteral("rootMissing");
    if (!m_sc.git().isRepository())
        return QStringLiteral("notARepository");
    return m_sc.status() ? QStringLiteral("ready") : QStringLiteral("loading");
}

void SourceControlView::refresh()
{
    // Read once and reused, since finding it asks the file system.
    const QString state = pageState();
    // Must be set before refreshHeader(), which hides or disables the git controls by it.
    m_rootMissing = state == u"rootMissing";
    m_body->setCurrentIndex(m_rootMissing ? 3 : state == u"notARepository" ? 0 : state == u"loading" ? 1 : 2);
    if (m_rootMissing)
        m_missingTitle->setText(UIText::l(QStringLiteral("プロジェクトのフォルダ「%@」がありません"),
                                          {NativePath::shown(QFileInfo(m_model.project().rootURL).fileName())}));
    // Disabled while the model is busy, so a second click cannot start the same work again.
    m_init->setEnabled(!m_sc.isBusy() && !m_rootMissing);
    refreshHeader();
    // The commit area, the banner and the list need a status, and the other pages do not show
    // them.
    if (state == u"ready") {
        refreshCommitArea();
        refreshBanner();
        refreshList();
    }
}

void SourceControlView::refreshHeader()
{
    // A missing root counts as no repository here, whatever git last reported, so nothing in the
    // header offers work in a folder that is gone.
    const bool repository = m_sc.git().isRepository() && !m_rootMissing;
    const QString label = ScmTexts::plain(m_sc.branchLabel());
    // The name is cut in the middle, keeping its start and end. The 120 pixels leave room for the
    // rest of the header: a page 300 wide gives the name 180, and one 150 wide gives it the
    // minimum of 60. Readers get the full label in the next line.
    m_branch->setText(m_branch->fontMetrics().elidedText(label, Qt::ElideMiddle, std::max(60, width() - 120)) + QStringLiteral(" ⌄"));
    m_branch->setAccessibleName(m_sc.branchLabel());
    m_branch->setEnabled(repository && !m_sc.isBusy());
    m_more->setEnabled(repository && !m_sc.isBusy());
    const std::optional<GitRepository::Status>& status = m_sc.status();
    // Sync needs a known status and a remote to talk to; a repository without one has nothing to
    // pull or push.
    m_sync->setVisible(status && m_sc.hasRemote() && !m_rootMissing);
    if (status) {
        m_sync->setText(ScmTexts::syncTexts(*status).join(u' '));
        m_sync->setToolTip(ScmTexts::syncHelp(*status));
        paintSyncSymbol();
        m_sync->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    m_sync->setEnabled(!m_sc.isBusy());
}

// Turns the sync symbol while a pull, push or fetch runs. It recognises the work by comparing the
// busy text with three localized texts, so the keys here must stay the same as the ones the model
// uses, or the symbol stands still. With reduced motion it takes the stopping path below.
void SourceControlView::followNetworkWork()
{
    const std::optional<QString>& busy = m_sc.busy();
    bool network = false;
    for (const char* text : {"プルしています…", "プッシュしています…", "フェッチしています…"})
        network = network || (busy && *busy == UIText::l(QString::fromUtf8(text)));
    if (network && !ReduceMotion::enabled()) {
        // A timer that is already running is left alone. Starting over would reset the start time
        // and make the symbol jump back to upright.
        if (m_turning)
            return;
        m_turnStartMs = Clock::shared().monotonicMs();
        // The angle comes from the clock and not from counting ticks, so late ticks make the
        // motion coarser but not slower.
        m_turning = Clock::shared().makeTimer(33, Clock::TimerKind::repeating, [this] {
            m_syncTurn = syncTurn();
            paintSyncSymbol();
        });
        m_turning->start();
        return;
    }
    m_turning.reset();
    // Repaints only if the symbol was left at an angle, so busy changes unrelated to the network
    // cost nothing here.
    if (m_syncTurn != 0) {
        m_syncTurn = 0;
        paintSyncSymbol();
    }
}

double SourceControlView::syncTurn() const
{
    // One turn takes 1000 ms at 0.36 degrees per millisecond: 250 ms gives 90 degrees, and 2750 ms
    // leaves 750, which is 270. Without a timer the angle is 0.
    return m_turning ? double((Clock::shared().monotonicMs() - m_turnStartMs) % 1000) * 0.36 : 0;
}

void SourceControlView::paintSyncSymbol()
{
    const std::optional<GitRepository::Status>& status = m_sc.status();
    // Without an upstream the button publishes the branch, so it shows the cloud instead of the
    // circling arrows.
    const QString symbol = status && status->upstream ? QStringLiteral("arrow.triangle.2.circlepath")
                                                      : QStringLiteral("icloud.and.arrow.up");
    const QIcon icon = SymbolIcon::icon(symbol, Theme::resolve(Theme::text2(), this), 11);
    // The upright symbol is set as the icon itself. Only a turned one has to be drawn into a
    // pixmap first.
    if (m_syncTurn == 0) {
        m_sync->setIcon(icon);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels and marked with the ratio, so the turned symbol stays sharp: at a
    // ratio of 2 the picture is 32 pixels wide but still counts as 16.
    QPixmap turned(QSize(16, 16) * ratio);
    turned.setDevicePixelRatio(ratio);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the middle of the picture before the rotation, and the icon is drawn
    // from -8 to 8 around it. Otherwise it would swing around the top left corner.
    painter.translate(8, 8);
    painter.rotate(m_syncTurn);
    icon.paint(&painter, QRect(-8, -8, 16, 16));
    // Painting must end before the pixmap is handed on as an icon.
    painter.end();
    m_sync->setIcon(QIcon(turned));
}

void SourceControlView::refreshCommitArea()
{
    const std::optional<GitRepository::Status>& status = m_sc.status();
    if (!status)
        return;
    // The values are matched to the fields of CommitState by position, so a field added or moved
    // there has to be followed here and in commitNow().
    const ScmTexts::CommitState state{*status,      m_sc.items(), m_sc.message(), m_sc.amend(),
                                      m_sc.busy(),  m_sc.canCommit(), m_model.settings().scmListStyle()};
    m_message->setPlaceholderText(ScmTexts::messagePlaceholder(m_sc.amend()));
    m_commit->setText(ScmTexts::commitTitle(state));
    m_commit->setEnabled(ScmTexts::commitEnabled(state));
    // The spinner needs a busy text that is not empty, as the progress banner does, while the
    // button is disabled by any busy value.
    static_cast<CommitButton*>(m_commit)->setBusy(m_sc.busy() && !m_sc.busy()->isEmpty());
    const std::optional<QString> hint = ScmTexts::commitHint(state);
    m_hint->setText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
    m_suggest->setVisible(m_model.settings().scmSuggestsMessages());
    // A suggestion needs changes to describe, and a second one cannot be asked for while the first
    // is being written.
    m_suggest->setEnabled(status->hasChanges() && !m_sc.suggesting() && !m_sc.isBusy());
    // The icon is emptied while a suggestion is written, so the spinner lying in the middle of the
    // button does not cover the sparkles.
    m_suggest->setIcon(m_sc.suggesting() ? QIcon()
                                         : SymbolIcon::icon(QStringLiteral("sparkles"),
                                                            Theme::resolve(status->hasChanges() ? Theme::ai() : Theme::text3(), this), 11));
    m_suggestSpinner->setVisible(m_sc.suggesting());
    m_suggest->setToolTip(status->hasChanges()
                              ? UIText::l(QStringLiteral("AI にメッセージの案を書いてもらう（コミットに入る差分を送ります。コミットはしません）"))
                              : UIText::l(QStringLiteral("変更があると、AI がメッセージの案を書けます")));
}

// The banner line springs open and fades in when a banner comes, and closes fading out showing
// what it showed last; a new confirmation bounces its symbol. All at once with reduced motion.
void SourceControlView::refreshBanner()
{
    const ScmTexts::Banner kind = ScmTexts::banner(m_sc.error(), m_sc.busy(), m_sc.done());
    // On a page that is not visible the banner goes straight to its end state, so no old motion
    // plays when the page is opened.
    const bool animate = isVisible() && !ReduceMotion::enabled();
    const std::optional<QString> confirmation = kind == ScmTexts::Banner::done ? m_sc.done() : std::nullopt;
    // Refreshes come often with the same confirmation still standing. Comparing with the last one
    // keeps it from bouncing each time.
    if (confirmation && confirmation != m_bouncedFor) {
        // Back to the start first, since the transition rests at 1 and would have no way to go.
        m_bounce->jumpTo(0);
        if (animate)
            m_bounce->animateTo(1, Curve::easeOut(0.35));
        else
            m_bounce->jumpTo(1);
    }
    // Stored even when there is no confirmation. After the banner has gone or changed kind, the
    // same words count as new and bounce again.
    m_bouncedFor = confirmation;
    const double shown = kind == ScmTexts::Banner::none ? 0 : 1;
    // The banner is made visible before the motion starts, as a hidden widget would show nothing
    // of it. Hiding waits until the closing has finished, in followBannerMotion().
    if (shown == 1)
        m_banner->setVisible(true);
    if (animate)
        m_bannerIn->animateTo(shown, Curve::spring(Motion::panelSpring));
    else
        m_bannerIn->jumpTo(shown);
    // Applies height and opacity right away for the present value, so the banner is not seen at
    // its full height before the first step of the motion.
    followBannerMotion();
    // The texts and symbol are left as they were, which is what the banner shows while it fades
    // out.
    if (kind == ScmTexts::Banner::none)
        return;
    m_bannerSymbol->setVisible(kind != ScmTexts::Banner::progress);
    m_bannerSpinner->setVisible(kind == ScmTexts::Banner::progress);
    if (kind == ScmTexts::Banner::error)
        m_bannerSymbol->show(QStringLiteral("exclamationmark.triangle.fill"), Theme::waiting());
    else
        m_bannerSymbol->show(QStringLiteral("checkmark.circle.fill"), Theme::running());
    // Only an error can be closed by hand, because the button clears the model's error and nothing
    // else.
    m_bannerClose->setVisible(kind == ScmTexts::Banner::error);
    // Hidden by default, and the error case below turns it on again. Without this, the detail of
    // an earlier error would stay under a progress text or a confirmation.
    m_bannerDetail->setVisible(false);
    switch (kind) {
    case ScmTexts::Banner::none: break;
    case ScmTexts::Banner::error: {
        m_bannerText->setText(ScmTexts::plainMessage(m_sc.error()->message));
        const std::optional<QString> detail = ScmTexts::errorDetail(*m_sc.error());
        m_bannerDetail->setText(detail.value_or(QString()));
        m_bannerDetail->setVisible(detail.has_value());
        break;
    }
    // Reading the optionals without a check is allowed here and in the neighbouring cases, because
    // ScmTexts::banner() picks a kind only when its value is set.
    case ScmTexts::Banner::progress: m_bannerText->setText(*m_sc.busy()); break;
    case ScmTexts::Banner::done: m_bannerText->setText(*m_sc.done()); break;
    }
}

// Turns the transition's value into the banner's height and opacity. It is called by the
// transition as it moves and once directly by refreshBanner().
void SourceControlView::followBannerMotion()
{
    // A spring can run past its target, so the value is held between 0 and 1 for the opacity and
    // the height.
    const double share = std::clamp(m_bannerIn->value(), 0.0, 1.0);
    m_bannerFade->setOpacity(share);
    if (share >= 1 || !m_bannerIn->isRunning()) {
        // At rest, or fully open, the height limit is lifted, so a longer text set later can wrap
        // and grow the banner.
        m_banner->setMaximumHeight(QWIDGETSIZE_MAX);
        // Hidden only when the closing has ended. A value near zero on the way to opening must not
        // hide it.
        if (m_bannerIn->target() == 0 && !m_bannerIn->isRunning())
            m_banner->setVisible(false);
        return;
    }
    // The open share of the natural height: 0.5 of a banner that wants 40 pixels allows 20. The
    // list below moves along with it.
    m_banner->setMaximumHeight(int(std::lround(share * m_banner->sizeHint().height())));
}

double SourceControlView::bannerShown() const
{
    // Reports 0 also when the banner is visible by itself but the page around it is not.
    return m_banner->isVisible() ? std::clamp(m_bannerIn->value(), 0.0, 1.0) : 0;
}

double SourceControlView::doneSymbolScale() const { return m_bannerSymbol->scale; }

namespace {

ChangeListView::Row noChangesRow()
{
    ChangeListView::Row row;
    row.kind = ChangeListView::Row::Kind::noChanges;
    row.name = QStringLiteral("scm.noChanges");
    return row;
}

} // namespace

// Rebuilds the whole list from the model: conflicts, then the changes in the chosen style, then
// stashes and history. The names and keys given to the rows are what the click and menu handlers
// recognise them by, so both ends have to change together.
void SourceControlView::refreshList()
{
    const std::optional<GitRepository::Status>& status = m_sc.status();
    // Set before the early return, so the list follows the busy state even without a status.
    m_list->setBusy(m_sc.isBusy());
    if (!status)
        return;
    ChangeListView::Rows rows;
    // Which rows show the file in front, told by the repository paths of the two files it can
    // be, found once: resolving each row's path on disk took seconds in a big repository.
    const std::optional<QString> diffShown = repositoryPath(m_model.diffTarget());
    // The editor counts as in front only when it is the shown surface and no diff covers it; then
    // at most one of the two paths marks rows.
    const std::optional<QString> editorShown =
        m_model.layout().surface() == Surface::editor && !m_model.diffTarget() ? repositoryPath(m_model.tabs().activeTabPath())
                                                                               : std::nullopt;
    // Captures by value, because the row makers below keep this function and call it after
    // refreshList() has returned.
    const auto changeRow = [diffShown, editorShown](const Change& change, const QString& name) {
        Row row;
        row.kind = Row::Kind::change;
        row.change = change;
        // Mirrors open(): new files open in the editor, the rest as a diff, so a row is marked by
        // the place its click leads to. An empty optional equals no path, so nothing is marked
        // when nothing is in front.
        row.selected = change.kind == Kind::added || change.kind == Kind::untracked ? editorShown == change.path
                                                                                     : diffShown == change.path;
        row.name = name + change.path;
        return row;
    };
    // The change rows are made as they come into view, from a copy of the list (shared, not
    // copied): a long list costs nothing until it is scrolled.
    const auto changeRows = [&rows, changeRow](const QList<Change>& changes, const QString& name, QList<ListButton> buttons,
                                               bool stagedSide) {
        // The maker may run long after this method has ended, so it holds its own values for
        // everything it needs; a reference to a local would dangle.
        rows.append(changes.size(), [changes, changeRow, name, buttons, stagedSide](qsizetype index) {
            Row row = changeRow(changes[index], name);
            row.stagedSide = stagedSide;
            row.buttons = buttons;
            return row;
        });
    };
    // Conflicts come first and look the same in both list styles. Their one button stages the
    // file, which is how a conflict is declared resolved.
    if (!status->conflicted.isEmpty()) {
        Row section;
        section.kind = Row::Kind::section;
        section.title = UIText::l(QStringLiteral("ぶつかり  %1")).arg(status->conflicted.size());
        rows.append(section);
        changeRows(status->conflicted, QStringLiteral("scm.change.unstaged."), {ListButton::stage}, false);
    }
    if (m_model.settings().scmListStyle() == SCMListStyle::checkboxes) {
        const QList<SourceControlModel::Item> items = m_sc.items();
        Row header;
        header.kind = Row::Kind::section;
        header.name = QStringLiteral("scm.changes");
        header.title = UIText::l(QStringLiteral("変更  %1")).arg(items.size());
        // Without this check an empty list would show a full mark, since ScmTexts::overall() calls
        // it included.
        if (!items.isEmpty())
            header.inclusion = ScmTexts::overall(items);
        if (!status->unstaged.isEmpty())
            header.buttons = {ListButton::discardAll};
        rows.append(header);
        // Conflicted files stand in their own section above, so the line saying there are no
        // changes appears only when that section is empty too.
        if (items.isEmpty() && status->conflicted.isEmpty())
            rows.append(noChangesRow());
        rows.append(items.size(), [items, changeRow](qsizetype index) {
            const SourceControlModel::Item& item = items[index];
            Row row = changeRow(item.change, QStringLiteral("scm.item."));
            // The mark also tells the handlers that the row belongs to the checkbox style, where
            // one row can stand for both sides of a file.
            row.inclusion = item.inclusion;
            // A file that is completely staged has nothing in the working tree to discard, so it
            // gets no button.
            if (item.unstaged)
                row.buttons = {ListButton::discard};
            return row;
        });
    } else {
        // The staged section is left out when empty, while the changes section below stays with a
        // count of 0.
        if (!status->staged.isEmpty()) {
            Row staged;
            staged.kind = Row::Kind::section;
            staged.name = QStringLiteral("scm.staged");
            staged.title = UIText::l(QStringLiteral("ステージ済み  %1")).arg(status->staged.size());
            staged.buttons = {ListButton::unstageAll};
            rows.append(staged);
            if (m_stagedOpen)
                changeRows(status->staged, QStringLiteral("scm.change.staged."), {ListButton::unstage}, true);
        }
        Row changes;
        changes.kind = Row::Kind::section;
        changes.name = QStringLiteral("scm.changes");
        changes.title = UIText::l(QStringLiteral("変更  %1")).arg(status->unstaged.size());
        if (!status->unstaged.isEmpty())
            changes.buttons = {ListButton::discardAll, ListButton::stageAll};
        rows.append(changes);
        if (m_changesOpen) {
            // Asks about changes of any sort, so a status with staged files but no unstaged ones
            // is not described as unchanged.
            if (!status->hasChanges())
                rows.append(noChangesRow());
            changeRows(status->unstaged, QStringLiteral("scm.change.unstaged."), {ListButton::discard, ListButton::stage}, false);
        }
    }
    if (!m_sc.stashes().isEmpty()) {
        Row section;
        section.kind = Row::Kind::section;
        section.name = QStringLiteral("scm.section.stashes");
        section.title = UIText::l(QStringLiteral("退避")) + QStringLiteral("  %1").arg(m_sc.stashes().size());
        section.collapsible = true;
        section.open = m_stashesOpen;
        rows.append(section);
        if (m_stashesOpen)
            for (const GitRepository::Stash& stash : m_sc.stashes()) {
                Row row;
                row.kind = Row::Kind::stash;
                row.title = ScmTexts::plain(stash.message);
                row.buttons = {ListButton::popStash, ListButton::dropStash};
                row.name = QStringLiteral("scm.stash.%1").arg(stash.index);
                // The index as text is the key by which the pop and drop buttons find the stash
                // again.
                row.key = QString::number(stash.index);
                rows.append(row);
            }
    }
    Row history;
    history.kind = Row::Kind::section;
    history.name = QStringLiteral("scm.section.history");
    history.title = UIText::l(QStringLiteral("履歴"));
    history.collapsible = true;
    history.open = m_historyOpen;
    rows.append(history);
    if (m_historyOpen) {
        // Taken once for the whole list, so the ages of the commits are measured from the same
        // moment. A function set in m_now replaces the system clock.
        const double now = m_now ? m_now() : double(QDateTime::currentSecsSinceEpoch());
        for (const GitRepository::Commit& commit : m_sc.commits()) {
            Row row;
            row.kind = Row::Kind::commit;
            row.title = ScmTexts::plain(commit.subject);
            row.detail = ScmTexts::plain(commit.author) + QStringLiteral(" · ") +
                         RelativeDate::format(Date::fromUnixSeconds(commit.date), Date::fromUnixSeconds(now), UIText::language());
            row.trailing = ScmTexts::plain(commit.shortHash);
            row.name = QStringLiteral("scm.commit.") + commit.shortHash;
            // The full hash, which identifies the commit when it is unfolded or copied. The
            // shorter one is only for showing and naming.
            row.key = commit.hash;
            row.open = m_expandedCommit == commit.hash;
            rows.append(row);
            if (!row.open)
                continue;
            // Until toggleCommit() has received the files, the lookup gives an empty list and the
            // open commit simply has no rows under it.
            for (const Change& change : m_commitFiles.value(commit.hash)) {
                Row file;
                file.kind = Row::Kind::commitFile;
                file.change = change;
                file.name = QStringLiteral("scm.commitFile.") + change.path;
                // The hash is part of the key because the same path can appear under several
                // commits.
                file.key = commit.hash + u'/' + change.path;
                rows.append(file);
            }
        }
    }
    m_list->setRows(std::move(rows));
}

// Turns a path relative to the repository into one relative to the project, which may be a folder
// inside it. With the repository at /w and the project at /w/app, app/src/a.cpp becomes src/a.cpp,
// while docs/b.md lies outside and gives nothing. Callers must treat nothing as a file the project
// cannot open.
std::optional<QString> SourceControlView::projectPath(const QString& repositoryPath) const
{
    const std::optional<GitRepository> repo = m_sc.repository();
    if (!repo)
        return std::nullopt;
    const std::optional<QString> relative = FileTree::relativeIfInside(QDir(repo->root).filePath(repositoryPath), m_model.project());
    if (!relative || relative->isEmpty())
        return std::nullopt;
    return relative;
}

void SourceControlView::open(const Change& change)
{
    // A deleted file has nothing left on disk to open, so the click is ignored.
    if (change.kind == Kind::deleted)
        return;
    const std::optional<QString> path = projectPath(change.path);
    if (!path)
        return;
    // A new file has no earlier version to compare with, so it opens in the editor instead of the
    // diff.
    if (change.kind == Kind::added || change.kind == Kind::untracked)
        m_model.tabs().openFile(*path);
    else
        showDiff(m_model, *path);
}

// The way back from projectPath(), used to mark the row of the file in front. It gives nothing
// when no path is set, no repository is known, or the file lies outside the repository.
std::optional<QString> SourceControlView::repositoryPath(const std::optional<QString>& projectPath) const
{
    const std::optional<GitRepository> repo = m_sc.repository();
    if (!projectPath || projectPath->isEmpty() || !repo)
        return std::nullopt;
    // Both sides are made canonical, so a project opened through a symbolic link still compares
    // equal to the repository's real place.
    const QString file = FileTree::canonicalPath(QDir(m_model.project().rootURL).filePath(*projectPath));
    const QString root = FileTree::canonicalPath(repo->root);
    // The slash keeps /w/app from matching /w/app2/b.cpp. The root directory already ends in one,
    // and a second would match no path.
    const QString prefix = root == u"/" ? root : root + u'/';
    if (!file.startsWith(prefix))
        return std::nullopt;
    return file.mid(prefix.size());
}

void SourceControlView::rowMenu(const Change& change, const std::optional<Change>& discardable, QPoint global)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("scm.rowMenu"));
    // The menu is shown without waiting and deletes itself when closed. Its actions hold copies of
    // the change, because the list can be rebuilt while it is open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (change.kind != Kind::deleted) {
        menu->addAction(UIText::l(QStringLiteral("変わった所を見る")), this, [this, change] { open(change); });
        // The entry is left out for a file outside the project, which the editor's tabs could not
        // take by a project path.
        if (const std::optional<QString> path = projectPath(change.path))
            menu->addAction(UIText::l(QStringLiteral("ファイルを開く")), this, [this, p = *path] { m_model.tabs().openFile(p); });
    }
    if (discardable) {
        menu->addSeparator();
        menu->addAction(UIText::l(QStringLiteral("変更を破棄…")), this, [this, d = *discardable] { askDiscard({d}); });
    }
    menu->addSeparator();
    if (const std::optional<GitRepository> repo = m_sc.repository()) {
        const QString absolute = QDir(repo->root).filePath(change.path);
        FileTreeModel* tree = &m_model.fileTree();
        menu->addAction(UIText::l(QStringLiteral("ファイルマネージャで表示")), this, [tree, absolute] { tree->revealInFinder(absolute); });
        menu->addAction(UIText::l(QStringLiteral("パスをコピー")), this, [tree, absolute] { tree->copyPath(absolute, false); });
    }
    menu->popup(global);
}

void SourceControlView::askDiscard(const QList<Change>& changes)
{
    // Nothing to discard means no dialog, for instance when the status emptied before the click
    // arrived.
    if (changes.isEmpty())
        return;
    // Kept in a member until the dialog is answered; the dialog's text and the discard both use
    // it.
    m_pendingDiscard = changes;
    auto* box = new QMessageBox(QMessageBox::Warning, UIText::l(QStringLiteral("変更を破棄しますか？")),
                                ScmTexts::discardMessage(m_pendingDiscard), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("scm.discardDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discard = box->addButton(UIText::l(QStringLiteral("捨てる")), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    discard->setObjectName(QStringLiteral("scm.discard.confirm"));
    cancel->setObjectName(QStringLiteral("scm.discard.cancel"));
    // Escape and Return both lead to cancelling, so losing changes takes a deliberate press on the
    // other button.
    box->setEscapeButton(cancel);
    box->setDefaultButton(cancel);
    connect(box, &QMessageBox::finished, this, [this, box, discard] {
        // The pending list is taken out and cleared before the model is called, so it is empty
        // again whichever way the dialog ends and whatever the discard sets off.
        const QList<Change> pending = m_pendingDiscard.value_or(QList<Change>());
        m_pendingDiscard.reset();
        if (box->clickedButton() == discard)
            m_sc.discard(pending);
    });
    // open() returns at once and the answer arrives through finished, so no nested event loop runs
    // inside the click.
    box->open();
}

// Runs the action at once when the setting asks for no confirmation, and otherwise after the
// dialog's push button. Since it may run later, the action must not hold references to the
// caller's locals.
void SourceControlView::guardPush(std::function<void()> action)
{
    if (!m_model.settings().scmConfirmsPush()) {
        action();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, UIText::l(QStringLiteral("プッシュしますか？")), ScmTexts::pushMessage(m_sc.status()),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("scm.pushDialog"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* push = box->addButton(UIText::l(QStringLiteral("プッシュする")), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    push->setObjectName(QStringLiteral("scm.push.confirm"));
    cancel->setObjectName(QStringLiteral("scm.push.cancel"));
    // Return confirms here, unlike in the discard dialog, while Escape still cancels.
    box->setDefaultButton(push);
    box->setEscapeButton(cancel);
    // The view is the connection's context, so if it is destroyed first the action is dropped.
    // Closing the dialog in any other way does nothing.
    connect(box, &QMessageBox::finished, this, [box, push, action = std::move(action)] {
        if (box->clickedButton() == push)
            action();
    });
    box->open();
}

// The button and Ctrl+Return both end up here. The real work happens in the callback, which the
// model calls from settleIndex(), so nothing about the commit may be decided before that.
void SourceControlView::commitNow()
{
    const QPointer<SourceControlView> self(this);
    m_sc.settleIndex([self] {
        // The page can be closed before the callback comes, hence the guarded pointer instead of
        // this.
        if (!self)
            return;
        SourceControlModel& sc = self->m_sc;
        if (!sc.status())
            return;
        // Built afresh from the model, since what is staged may differ from what the button showed
        // when it was pressed.
        const ScmTexts::CommitState state{*sc.status(), sc.items(), sc.message(), sc.amend(),
                                          sc.busy(), sc.canCommit(), self->m_model.settings().scmListStyle()};
        // Needed even though the button is disabled in the same cases, because the key press does
        // not go through the button.
        if (!ScmTexts::commitEnabled(state))
            return;
        // The same test that chose the title, so a button promising to commit everything does
        // stage everything first.
        if (ScmTexts::commitsAll(state))
            sc.stageAllAndCommit();
        else
            sc.commit();
    });
}

// The names are the ones refreshList() gives the section rows. Other sections do not fold, and a
// click on them returns without rebuilding the list.
void SourceControlView::toggleSection(const QString& name)
{
    if (name == u"scm.section.stashes")
        m_stashesOpen = !m_stashesOpen;
    else if (name == u"scm.section.history")
        m_historyOpen = !m_historyOpen;
    else
        return;
    refreshList();
}

void SourceControlView::toggleCommit(const QString& hash)
{
    // One commit is open at a time: clicking another moves the opening there, and clicking the
    // open one closes it.
    m_expandedCommit = m_expandedCommit == hash ? std::nullopt : std::optional(hash);
    // The row opens at once, and its files follow when git answers.
    refreshList();
    const std::optional<GitRepository> repo = m_sc.repository();
    // A commit's files cannot change for a given hash, so an answer once stored is reused and git
    // is not asked again.
    if (m_commitFiles.contains(hash) || !repo)
        return;
    const QPointer<SourceControlView> self(this);
    repo->filesChanged(hash, this, [self, hash](QList<Change> files) {
        if (!self)
            return;
        // Stored under the hash that was asked for, not the one open now, so an answer arriving
        // after the user moved on still belongs to the right commit.
        self->m_commitFiles.insert(hash, std::move(files));
        self->refreshList();
    });
}

void SourceControlView::commitMenu(const QString& hash, QPoint global)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("scm.historyMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copies the full hash from the row's key, although the row shows the short one.
    menu->addAction(UIText::l(QStringLiteral("コミットの番号をコピー")), this, [hash] {
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setText(hash);
    });
    menu->popup(global);
}

BranchPicker* SourceControlView::openBranchPicker()
{
    // Follows the enabled state set in refreshHeader(), so the picker does not open without a
    // repository or during other work, even when this is called directly. Callers must expect a
    // null pointer.
    if (!m_branch->isEnabled())
        return nullptr;
    auto* picker = new BranchPicker(m_sc, {}, this);
    // The global position of the button's lower left corner, so the picker hangs right under it.
    picker->move(m_branch->mapToGlobal(QPoint(0, m_branch->height())));
    picker->show();
    return picker;
}

void SourceControlView::fillMoreMenu()
{
    // Emptied first, as it runs on each opening and the entries would otherwise pile up.
    m_moreMenu->clear();
    const bool remote = m_sc.hasRemote();
    const QPointer<SourceControlModel> sc(&m_sc);
    m_moreMenu->addAction(UIText::l(QStringLiteral("プル")), this, [this] { m_sc.pull(); })->setEnabled(remote);
    // Only the push goes through the confirmation here; pull and fetch send no commits and start
    // directly.
    m_moreMenu->addAction(UIText::l(QStringLiteral("プッシュ")), this, [this, sc] {
        guardPush([sc] {
            if (sc)
                sc->push();
        });
    })->setEnabled(remote);
    m_moreMenu->addAction(UIText::l(QStringLiteral("フェッチ")), this, [this] { m_sc.fetch(); })->setEnabled(remote);
    m_moreMenu->addSeparator();
    // Stashing needs changes to put away, so the entry is disabled on a clean or unknown status.
    m_moreMenu->addAction(UIText::l(QStringLiteral("変更をスタッシュ")), this, [this] { m_sc.stash(); })
        ->setEnabled(m_sc.status() && m_sc.status()->hasChanges());
    m_moreMenu->addSeparator();
    QMenu* styles = m_moreMenu->addMenu(UIText::l(QStringLiteral("一覧の形")));
    for (const SCMListStyle style : allSCMListStyles()) {
        // Choosing a style only writes the setting. The page redraws through the setting's change
        // signal, connected in the constructor.
        QAction* choice = styles->addAction(label(style), this, [this, style] { m_model.settings().setScmListStyle(style); });
        choice->setCheckable(true);
        choice->setChecked(m_model.settings().scmListStyle() == style);
    }
    m_moreMenu->addAction(UIText::l(QStringLiteral("読み直す")), this, [this] { m_sc.refresh(true); });
}

void SourceControlView::fillCommitMenu()
{
    m_commitMenu->clear();
    QAction* amend = m_commitMenu->addAction(UIText::l(QStringLiteral("直前のコミットを直す（amend）")));
    amend->setCheckable(true);
    amend->setChecked(m_sc.amend());
    // There must be a commit to amend, so the entry is disabled in a repository without one and
    // while the status is unknown.
    amend->setEnabled(m_sc.status() && !m_sc.status()->noCommits);
    // Connected after setChecked() above, so showing the present state does not count as the user
    // switching it.
    connect(amend, &QAction::toggled, this, [this](bool on) { m_sc.setAmend(on); });
    if (m_model.settings().scmListStyle() == SCMListStyle::stagedSections) {
        m_commitMenu->addSeparator();
        // This entry skips commitNow() and its checks, so it tests for unstaged changes and a
        // message that is not blank by itself. The checkbox style leaves it out, as its commit
        // button already takes everything when nothing is checked.
        m_commitMenu->addAction(UIText::l(QStringLiteral("すべてステージしてコミット")), this, [this] { m_sc.stageAllAndCommit(); })
            ->setEnabled(m_sc.status() && !m_sc.status()->unstaged.isEmpty() && !m_sc.message().trimmed().isEmpty());
    }
}

} // namespace wexly
