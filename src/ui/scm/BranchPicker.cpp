// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/scm/BranchPicker.h"
#include "services/localization/UIText.h"

#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/scm/ScmTexts.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Spaces and tabs off both ends; line breaks stay.
QString trimBlanks(const QString& text)
{
    // The second loop stops at start, so text of nothing but blanks gives an empty result. "  a b
    // " gets start 2 and end 5, which leaves "a b".
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Builds the rows as create, local, remote, with each group in the order given. rebuild counts on
// equal kinds standing together for its headings.
QList<BranchPicker::Row> BranchPicker::rows(const QList<Branch>& branches, const QString& query)
{
    const QString q = trimBlanks(query);
    // Taken from all local branches, before the filter, so a remote twin stays hidden even when
    // the query fits only the remote name: with a local main, the query "origin" does not list
    // origin/main.
    QSet<QString> localNames;
    for (const Branch& branch : branches)
        if (!branch.isRemote)
            localNames.insert(branch.name);
    const auto matches = [&](const Branch& branch) { return q.isEmpty() || branch.name.contains(q, Qt::CaseInsensitive); };
    QList<Row> out;
    // This comparison is exact while the filter ignores case: the query "Main" beside a branch
    // main gives both a create row and the row of main. The full name of a remote branch counts as
    // taken too.
    if (!q.isEmpty() && std::none_of(branches.cbegin(), branches.cend(), [&](const Branch& b) { return b.name == q; }))
        out.append(Row{q, {}});
    for (const Branch& branch : branches)
        if (!branch.isRemote && matches(branch))
            out.append(Row{std::nullopt, branch});
    for (const Branch& branch : branches) {
        if (!branch.isRemote || !matches(branch))
            continue;
        // Only the part up to the first slash is cut, so "origin/feature/x" is compared as
        // "feature/x". A name without a slash has no short form and stays listed.
        const qsizetype slash = branch.name.indexOf(u'/');
        const QString shortName = slash < 0 ? QString() : branch.name.mid(slash + 1);
        if (!shortName.isEmpty() && localNames.contains(shortName))
            continue;
        out.append(Row{std::nullopt, branch});
    }
    return out;
}

BranchPicker::Kind BranchPicker::kind(const Row& row)
{
    if (row.create)
        return Kind::create;
    return row.branch.isRemote ? Kind::remote : Kind::local;
}

QString BranchPicker::title(Kind kind)
{
    switch (kind) {
    case Kind::create: return UIText::l(QStringLiteral("作る"));
    case Kind::local: return UIText::l(QStringLiteral("ブランチ"));
    case Kind::remote: break;
    }
    return UIText::l(QStringLiteral("リモートのブランチ"));
}

QString BranchPicker::rowText(const Row& row)
{
    // The text on display goes through ScmTexts::plain, while choose hands the row's own name to
    // the model.
    if (row.create)
        return UIText::l(QStringLiteral("「%1」を作って切り替える")).arg(ScmTexts::plain(*row.create));
    return ScmTexts::plain(row.branch.name);
}

BranchPicker::BranchPicker(SourceControlModel& sc, std::function<void()> close, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_sc(sc), m_close(std::move(close))
{
    setObjectName(QStringLiteral("scm.branchPicker"));
    if (!m_close)
        m_close = [this] { QWidget::close(); };
    // Closing destroys the picker, so work that finishes later must check that it is still there,
    // as choose does.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(280);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* search = new QHBoxLayout;
    search->setContentsMargins(10, 0, 10, 0);
    search->setSpacing(6);
    auto* glass = new QLabel(this);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::resolve(Theme::text3(), this), 11).pixmap(14, 14));
    search->addWidget(glass);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("scm.branchQuery"));
    m_field->setPlaceholderText(UIText::l(QStringLiteral("ブランチを探す・新しい名前")));
    m_field->setFrame(false);
    m_field->setFont(Theme::font(12.5));
    m_field->setFixedHeight(34);
    m_field->installEventFilter(this);
    search->addWidget(m_field, 1);
    column->addLayout(search);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("scm.branchList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Headings keep their own height while rows ask for 26, so one measured size cannot serve them
    // all.
    m_list->setUniformItemSizes(false);
    m_list->setMaximumHeight(320);
    column->addWidget(m_list);
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // Set before rebuild, which applies it. With a create row on top, Return right after
        // typing makes the branch.
        m_highlighted = 0;
        rebuild();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Headings and the empty notice carry no row index, so a click on them is dropped.
        const QVariant index = item->data(Qt::UserRole);
        if (!index.isValid())
            return;
        m_highlighted = index.toInt();
        choose();
    });
    connect(&m_sc, &SourceControlModel::branchesChanged, this, &BranchPicker::rebuild);
    // Comes last because it reads the field and fills the list made above.
    rebuild();
}

void BranchPicker::rebuild()
{
    m_rows = rows(m_sc.branches(), m_field->text());
    m_list->clear();
    std::optional<Kind> last;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // A heading goes in where the kind changes, so list positions run ahead of row indexes:
        // one create row and two local ones give heading, 0, heading, 1, 2, and row 2 is the
        // list's item 4. The index in UserRole links the two.
        if (!last || *last != kind(row)) {
            auto* header = new QListWidgetItem(title(kind(row)), m_list);
            header->setFlags(Qt::NoItemFlags);
            header->setFont(Theme::sectionLabel());
            header->setForeground(Theme::resolve(Theme::text3(), this));
            last = kind(row);
        }
        auto* item = new QListWidgetItem(rowText(row), m_list);
        item->setData(Qt::UserRole, i);
        item->setFont(Theme::font(12.5));
        item->setSizeHint(QSize(260, 26));
        const QString symbol = row.create ? QStringLiteral("plus")
                               : row.branch.isCurrent ? QStringLiteral("checkmark")
                               : row.branch.isRemote  ? QStringLiteral("cloud")
                                                      : QStringLiteral("arrow.triangle.branch");
        const bool accent = row.create || row.branch.isCurrent;
        item->setIcon(SymbolIcon::icon(symbol, Theme::resolve(accent ? Theme::ai() : Theme::text3(), this), 10.5));
        if (row.branch.isCurrent)
            item->setForeground(Theme::resolve(Theme::text2(), this));
    }
    if (m_rows.isEmpty()) {
        auto* none = new QListWidgetItem(UIText::l(QStringLiteral("ブランチがありません")), m_list);
        none->setFlags(Qt::NoItemFlags);
        none->setForeground(Theme::resolve(Theme::text3(), this));
    }
    // Clearing the list lost its current item, so the highlight is put back. An index past the end
    // matches no item here, and choose ignores it.
    setHighlighted(m_highlighted);
}

void BranchPicker::setHighlighted(int index)
{
    m_highlighted = index;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).isValid() && item->data(Qt::UserRole).toInt() == index) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
        }
    }
}

void BranchPicker::choose()
{
    const int i = m_highlighted;
    if (i < 0 || i >= m_rows.size())
        return;
    // A copy, because rebuild replaces m_rows when the model announces new branches.
    const Row row = m_rows[i];
    if (row.create) {
        // The picker stays open until the answer comes and closes only on success; the guarded
        // pointer is null if it is gone by then.
        const QPointer<BranchPicker> self(this);
        m_sc.createBranch(*row.create, [self](bool created) {
            if (created && self)
                self->m_close();
        });
        return;
    }
    std::function<void()> close = m_close;
    close();
    // Choosing the current branch just closes the picker.
    if (!row.branch.isCurrent)
        m_sc.switchTo(row.branch);
}

bool BranchPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The focus stays in the field, so its key presses are caught here to drive the list.
    // Returning true keeps them from the field.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: choose(); return true;
        // Stops at the last row; with no rows the inner max gives 0 instead of -1.
        case Qt::Key_Down: setHighlighted(std::min(m_highlighted + 1, std::max(int(m_rows.size()) - 1, 0))); return true;
        case Qt::Key_Up: setHighlighted(std::max(m_highlighted - 1, 0)); return true;
        case Qt::Key_Escape: {
            std::function<void()> close = m_close;
            close();
            return true;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void BranchPicker::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    m_field->setFocus(Qt::PopupFocusReason);
}

} // namespace wexly
