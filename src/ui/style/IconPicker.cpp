// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/IconPicker.h"

#include "domain/icons/IconLibrary.h"
#include "services/localization/UIText.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeBodies.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QAbstractListModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Shows a searchable grid of icons in a popover and the button that opens it. Typing in the field
// runs the search callback, and the result replaces the list model's names, which the delegate
// paints as cached glyphs. A click on a cell, or on the remove button with no name, goes through
// the panel's callback to the button, which calls the owner's pick and then closes. The button
// keeps the query between openings, while each panel is built anew with the icon current at that
// moment.
class IconNames final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The whole list is swapped inside a model reset, so the view drops its old indexes and lays
    // out again. Assigning m_names outside that bracket would leave the view with a stale row
    // count.
    void setNames(QStringList names)
    {
        beginResetModel();
        m_names = std::move(names);
        endResetModel();
    }
    const QStringList& names() const { return m_names; }
    // A valid parent has no rows, which keeps the model a flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_names.size()); }
    // index.data() without a role asks for the display role, so both the delegate and the click
    // handler get the icon's name from here.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        // The help tag is the icon's own name, never looked up.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return m_names.at(index.row());
        return {};
    }

private:
    QStringList m_names;
};

// A cell: the icon at 16 points centred in its 30-point box, backed when it is the one in force.
class IconCell final : public QStyledItemDelegate {
public:
    // The current name is copied, so the mark stays on the icon the panel was opened with.
    IconCell(std::optional<QString> current, QObject* parent) : QStyledItemDelegate(parent), m_current(std::move(current)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString name = index.data().toString();
        const auto* widget = option.widget;
        const QRectF box(option.rect.x() + (option.rect.width() - IconPickerPanel::cell) / 2.0,
                         option.rect.y() + (option.rect.height() - IconPickerPanel::cell) / 2.0, IconPickerPanel::cell,
                         IconPickerPanel::cell);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool hovered = option.state & QStyle::State_MouseOver;
        // The mark takes precedence over hovering: the cell in force looks the same with the
        // pointer on it.
        if (m_current && *m_current == name) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::resolve(Theme::ink().withOpacity(0.14), widget));
            painter->drawRoundedRect(box, 6, 6);
        } else if (hovered) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::resolve(Theme::ink().withOpacity(0.07), widget));
            painter->drawRoundedRect(box, HoverButtonStyle::radius, HoverButtonStyle::radius);
        }
        const QColor ink = Theme::resolve(Theme::text(), widget);
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Half of the 16-point glyph is taken off the centre to get its top-left corner.
        painter->drawPixmap(QPointF(box.center() - QPointF(8, 8)), glyph(name, ink, ratio));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {IconPickerPanel::cell, IconPickerPanel::cell};
    }

private:
    // Cells come and go with every keystroke while the same names keep showing: each glyph is
    // drawn once per colour and pixel ratio.
    static QPixmap glyph(const QString& name, const QColor& ink, double ratio)
    {
        // Everything that alters the pixels is in the key, so a theme change or a move to another
        // screen simply misses the cache and nothing has to be invalidated. An evicted glyph is
        // drawn again in the same way.
        const QString key = QStringLiteral("iconPicker:%1:%2:%3").arg(name).arg(ink.rgba()).arg(ratio);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        // At a ratio of 2 this holds 32 by 32 device pixels. Setting the ratio on the pixmap lets
        // the painting below keep to 0 to 16 in logical units.
        pixmap = QPixmap(QSize(16, 16) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        NodeBodies::paintIcon(painter, name, QRectF(0, 0, 16, 16), ink);
        // The painter must release the pixmap before it is shared with the cache and the caller.
        painter.end();
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    std::optional<QString> m_current;
};

} // namespace

// ---- panel

IconPickerPanel::IconPickerPanel(const std::optional<QString>& current, const QString& query, IconSearch search,
                                 std::function<void(const QString&)> queryChanged,
                                 std::function<void(const std::optional<QString>&)> choose, QWidget* parent)
    : QWidget(parent), m_current(current), m_search(std::move(search)), m_queryChanged(std::move(queryChanged)),
      m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("iconPicker.panel"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("iconPicker.query"));
    m_field->setPlaceholderText(UIText::l(QStringLiteral("アイコンを探す")));
    m_field->setFont(Theme::font(12));
    m_field->setMaxLength(longestQuery);
    // Opened, the picker takes the keys in its search field.
    setFocusProxy(m_field);
    // Set before textChanged is connected, so restoring a query does not report it back to the
    // owner; the refresh at the end of the constructor does the first search. A longer query is
    // cut to the field's limit.
    m_field->setText(query.left(longestQuery));
    column->addWidget(m_field);

    auto* names = new IconNames(this);
    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("iconPicker.grid"));
    m_grid->setModel(names);
    m_grid->setItemDelegate(new IconCell(current, m_grid));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setMouseTracking(true);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Eight columns in the inner width, whatever the scroll bar takes.
    const int inner = width - 20 - m_grid->verticalScrollBar()->sizeHint().width();
    // Integer division rounds down so that the columns fit: 263 pixels over 8 columns give a pitch
    // of 32 and leave 7 unused. The maximum keeps the pitch from dropping below a cell.
    const int pitch = std::max(cell, inner / columns);
    m_grid->setGridSize(QSize(pitch, cell + spacing));
    m_grid->setFixedHeight(gridHeight);
    // The explicit this-> is needed: the constructor's parameter has the same name as the method
    // and has already been moved from.
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) { this->choose(index.data().toString()); });
    column->addWidget(m_grid);

    m_empty = new QLabel(UIText::l(QStringLiteral("見つかりません")), this);
    m_empty->setObjectName(QStringLiteral("iconPicker.empty"));
    m_empty->setFont(Theme::font(11.5));
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), parent));
    m_empty->setPalette(palette);
    column->addWidget(m_empty);

    // Removal is offered only when there is an icon to remove, and is reported as a pick without a
    // name.
    if (current) {
        m_remove = new QPushButton(UIText::l(QStringLiteral("アイコンを外す")), this);
        m_remove->setObjectName(QStringLiteral("iconPicker.remove"));
        m_remove->setFont(Theme::font(11));
        m_remove->setFocusPolicy(Qt::NoFocus);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            if (m_choose)
                m_choose(std::nullopt);
        });
        column->addWidget(m_remove, 0, Qt::AlignLeft);
    }

    // The owner gets the text before the grid is refreshed, so its stored query is up to date even
    // while the search runs.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_queryChanged)
            m_queryChanged(text);
        refresh();
    });
    refresh();
}

void IconPickerPanel::refresh()
{
    // Without a search callback the list is empty, and the panel shows the label for no matches.
    QStringList found = m_search ? m_search(m_field->text()) : QStringList();
    // Applied to the callback's result too, since a supplied search need not respect the limit
    // itself.
    if (found.size() > limit)
        found.resize(limit);
    // Has to come before the move below, which leaves found unspecified.
    m_empty->setVisible(found.isEmpty());
    // The cast holds because the constructor gives the grid an IconNames model; setting another
    // kind of model there would break this and shown.
    static_cast<IconNames*>(m_grid->model())->setNames(std::move(found));
}

QStringList IconPickerPanel::shown() const { return static_cast<const IconNames*>(m_grid->model())->names(); }

// False for the current icon when the search has filtered it out, as no cell then carries the
// mark.
bool IconPickerPanel::isMarked(const QString& name) const { return m_current && *m_current == name && shown().contains(name); }

void IconPickerPanel::choose(const QString& name)
{
    if (m_choose)
        m_choose(name);
}

// ---- button

IconPickerButton::IconPickerButton(const std::optional<QString>& current, IconPick pick, Popover::Edge edge, IconSearch search,
                                   QWidget* parent)
    : Button(parent), m_current(current), m_pick(std::move(pick)), m_edge(edge), m_search(std::move(search))
{
    // An empty callback is replaced by the library search, asked for no more names than the panel
    // would show.
    if (!m_search)
        m_search = [](const QString& query) { return IconLibrary::search(query, IconPickerPanel::limit); };
    setObjectName(QStringLiteral("iconPicker"));
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setLabelFont(Theme::font(12));
    setFixedSize(26, 28);
    HoverName::install(this, QStringLiteral("アイコン"), HoverName::Edge::top);
    syncLabel();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_reopen.swallowsClick())
            return;
        setOpen(!isOpen());
    });
}

// The panel's callbacks capture this button, so the popover must not outlive it.
IconPickerButton::~IconPickerButton() { delete m_popover.data(); }

void IconPickerButton::setCurrent(const std::optional<QString>& current)
{
    if (current == m_current)
        return;
    // Affects the button's face and the next opening; a panel already open keeps the mark it was
    // built with.
    m_current = current;
    syncLabel();
}

// A name for which the library has no path counts as no icon, so the button falls back to its
// placeholder symbol. paintEvent relies on this test before it dereferences m_current.
bool IconPickerButton::showsIcon() const { return m_current && IconLibrary::path(*m_current); }

// Derives the face from m_current and m_popover, so it has to run after either of them changes.
void IconPickerButton::syncLabel()
{
    setSymbol(showsIcon() ? QString() : QStringLiteral("photo.badge.plus"));
    setLabelFill(isOpen() ? std::optional(Theme::ink().withOpacity(0.12)) : std::nullopt, 6);
}

IconPickerPanel* IconPickerButton::panel() const
{
    return m_popover ? qobject_cast<IconPickerPanel*>(m_popover->content()) : nullptr;
}

void IconPickerButton::setOpen(bool open)
{
    if (open == isOpen())
        return;
    if (!open) {
        Popover* popover = m_popover;
        // Emptied before hiding, so a closed signal emitted by the hide finds null and does not
        // come back into setOpen. The deletion is deferred because the call may originate in the
        // panel's own click.
        m_popover = nullptr;
        popover->hide();
        popover->deleteLater();
        syncLabel();
        return;
    }
    // Each keystroke is stored in m_query, which seeds the next panel, so reopening continues with
    // the last search.
    auto* panel = new IconPickerPanel(
        m_current, m_query, m_search, [this](const QString& text) { m_query = text; },
        [this](const std::optional<QString>& name) { chosen(name); });
    m_popover = new Popover(panel, window());
    // Does its work only when the popover closed without setOpen; the reopen guard then hears of
    // it before the next click is judged.
    connect(m_popover, &Popover::closed, this, [this] {
        if (!m_popover)
            return;
        setOpen(false);
        m_reopen.closed(this);
    });
    m_popover->open(this, m_edge);
    syncLabel();
}

void IconPickerButton::chosen(const std::optional<QString>& name)
{
    // The panel closes after the pick, whatever the owner does with it.
    const IconPick pick = m_pick;
    // A pick may make the owner delete this button. The copied callback stays alive while it runs,
    // and this guard keeps the closing step from touching a deleted object.
    const QPointer<IconPickerButton> self(this);
    if (pick)
        pick(name);
    if (self)
        self->setOpen(false);
}

void IconPickerButton::mousePressEvent(QMouseEvent* event)
{
    // Comes before Button's handling so that the guard knows of the press when the click handler
    // asks it.
    m_reopen.pressed();
    Button::mousePressEvent(event);
}

void IconPickerButton::paintEvent(QPaintEvent* event)
{
    if (!showsIcon()) {
        Button::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    // This path bypasses Button::paintEvent, so it repeats the layers in order: style background,
    // open backing, icon, style overlay. The backing uses the same opacity of 0.12 and radius of 6
    // as syncLabel, so the open state looks alike with and without an icon.
    buttonStyle().paintBehind(painter, shape, this, look());
    if (isOpen()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::resolve(Theme::ink().withOpacity(0.12), this));
        painter.drawRoundedRect(shape, 6, 6);
    }
    NodeBodies::paintIcon(painter, *m_current, QRectF(shape.center() - QPointF(7.5, 7.5), QSizeF(15, 15)),
                          Theme::resolve(Theme::text(), this));
    buttonStyle().paintOver(painter, shape, this, look());
}

} // namespace wexly
