// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DiffView.h"

#include "models/git/GitStatus.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelNavigation.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRunnable>
#include <QtCore/QStringDecoder>
#include <QtCore/QThreadPool>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wexly {

namespace {

// Shows one file's line diff, from fetching the texts to painting the rows. DiffView compares a
// key of its inputs on signals and on a timer; when the key differs, load takes a new generation
// number, gets the two texts and has a thread pool compute the rows. The result returns to the
// main thread by a queued call and reaches present, which sets header, message and list together.
// Results of an older generation are dropped on return. DiffRowsView lays out and paints the rows,
// and leaving the view means clearing the model's diff target.
constexpr int headerHeight = 30;
constexpr double numberWidth = 40;
constexpr double signWidth = 18;
constexpr double trailing = 24;

QString signOf(LineDiff::Row::Kind kind)
{
    switch (kind) {
    case LineDiff::Row::Kind::added:
        return QStringLiteral("+");
    case LineDiff::Row::Kind::removed:
        return QStringLiteral("−");
    case LineDiff::Row::Kind::gap:
        return QStringLiteral("…");
    case LineDiff::Row::Kind::context:
        break;
    }
    return QStringLiteral(" ");
}

QFont rowFont()
{
    return Theme::font(12.5, QFont::Normal, Theme::FontDesign::monospaced);
}

// Gives nothing both for a file that can't be opened and for one that isn't valid UTF-8; load
// treats either as an empty text.
std::optional<QString> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

// ---- rows

DiffRowsView::DiffRowsView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("diff.rows"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The end entry exists even before setRows, because updateScrollBars reads the last top and a
    // resize can come first.
    m_tops = {inset};
}

QString DiffRowsView::shownText(const LineDiff::Row& row)
{
    if (row.kind == LineDiff::Row::Kind::gap)
        return {};
    QString text = row.text;
    // Measuring in setRows and painting both use this text, so the width fits what is drawn: a tab
    // followed by "x" counts as five characters in each.
    return text.replace(u'\t', QStringLiteral("    "));
}

void DiffRowsView::setRows(QList<LineDiff::Row> rows)
{
    m_rows = std::move(rows);
    m_tops.clear();
    m_tops.reserve(m_rows.size() + 1);
    // The tops run from the inset downwards, with the end as an extra entry, so a row's height is
    // the difference to the next top. A row, a gap and a row give 6, 26.25, 40.25 and 60.5.
    double y = inset;
    const QFontMetricsF metrics(rowFont());
    double widest = 0;
    for (const LineDiff::Row& row : std::as_const(m_rows)) {
        m_tops.append(y);
        y += row.kind == LineDiff::Row::Kind::gap ? gapHeight : rowHeight;
        // Long lines widen the content instead of wrapping; measured by characters, since
        // the face is monospaced.
        widest = std::max(widest, metrics.horizontalAdvance(u'M') * double(shownText(row).size()));
    }
    m_tops.append(y);
    // The same columns that paintEvent draws: two for numbers, one for the sign, then the text and
    // some room behind it. A column changed there has to be changed here too, or the scroll range
    // no longer fits.
    m_contentWidth = int(std::ceil(numberWidth * 2 + signWidth + widest + trailing));
    updateScrollBars();
    viewport()->update();
}

std::optional<qsizetype> DiffRowsView::rowAt(QPoint point) const
{
    const double y = point.y() + verticalScrollBar()->value();
    // The insets above the first row and below the last belong to no row. The x of the point plays
    // no part, so a click on the numbers counts as well.
    if (m_rows.isEmpty() || y < m_tops.first() || y >= m_tops.last())
        return std::nullopt;
    // Finds the first top beyond y and steps back one. With tops 6, 26.25, 40.25 and 60.5, a y of
    // 26.25 finds index 2 and gives row 1: a row owns its upper edge and not its lower one.
    const auto at = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y) - m_tops.cbegin() - 1;
    return at >= 0 && at < m_rows.size() ? std::optional<qsizetype>(at) : std::nullopt;
}

void DiffRowsView::updateScrollBars()
{
    const QSize view = viewport()->size();
    // The last top already holds the upper inset, so one more is added for the space below the
    // rows.
    const int height = int(std::ceil(m_tops.last() + inset));
    // Content smaller than the viewport would give a negative maximum; 0 means there is nothing to
    // scroll.
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(int(rowHeight));
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void DiffRowsView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DiffRowsView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QWidget* self = this;
    painter.fillRect(viewport()->rect(), Theme::resolve(Theme::editorBackground(), self));
    if (m_rows.isEmpty())
        return;
    const double top = verticalScrollBar()->value();
    const double left = -horizontalScrollBar()->value();
    // The bands span the wider of viewport and content, so their colour reaches the right edge
    // both with short lines and when scrolled sideways.
    const double width = std::max<double>(viewport()->width(), m_contentWidth);
    const QColor added = Theme::resolve(Theme::gitAddedColor(), self);
    const QColor removed = Theme::resolve(Theme::gitDeletedColor(), self);
    const QColor text = Theme::resolve(Theme::text(), self);
    const QColor text2 = Theme::resolve(Theme::text2(), self);
    const QColor text3 = Theme::resolve(Theme::text3(), self);
    const QFont mono = Theme::mono();
    const QFont body = rowFont();
    // Only the rows in view: the first whose bottom lies below the top.
    qsizetype first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin() - 1;
    // Scrolled to the very top, no entry is at or below 0, since the first is the inset, and the
    // search gives -1. The clamp makes that row 0, and it keeps a position behind the last row on
    // the last one.
    first = std::clamp<qsizetype>(first, 0, m_rows.size() - 1);
    for (qsizetype i = first; i < m_rows.size(); ++i) {
        const double y = m_tops[i] - top;
        if (y > viewport()->height())
            break;
        const LineDiff::Row& row = m_rows[i];
        // The end entry in m_tops makes this work for the last row too.
        const double h = m_tops[i + 1] - m_tops[i];
        const QRectF band(left, y, width, h);
        QColor sign = text3;
        if (row.kind == LineDiff::Row::Kind::added) {
            QColor fill = added;
            fill.setAlphaF(0.13f);
            painter.fillRect(band, fill);
            sign = added;
        } else if (row.kind == LineDiff::Row::Kind::removed) {
            QColor fill = removed;
            fill.setAlphaF(0.13f);
            painter.fillRect(band, fill);
            sign = removed;
        }
        painter.setFont(mono);
        painter.setPen(text3);
        // A row without a number on one side leaves that column blank.
        const auto number = [](const std::optional<qsizetype>& n) { return n ? QString::number(*n) : QString(); };
        painter.drawText(QRectF(left, y, numberWidth, h), Qt::AlignRight | Qt::AlignVCenter, number(row.oldNumber));
        painter.drawText(QRectF(left + numberWidth, y, numberWidth, h), Qt::AlignRight | Qt::AlignVCenter,
                         number(row.newNumber));
        painter.setPen(sign);
        painter.drawText(QRectF(left + 2 * numberWidth, y, signWidth, h), Qt::AlignCenter, signOf(row.kind));
        // A gap shows its sign and nothing in the text column.
        if (row.kind != LineDiff::Row::Kind::gap) {
            painter.setFont(body);
            painter.setPen(row.kind == LineDiff::Row::Kind::removed ? text2 : text);
            painter.drawText(QRectF(left + 2 * numberWidth + signWidth, y, width, h), Qt::AlignLeft | Qt::AlignVCenter,
                             shownText(row));
        }
    }
}

void DiffRowsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const std::optional<qsizetype> at = rowAt(event->position().toPoint()); at && onClick)
            onClick(m_rows[*at]);
    // The view is still used after the callback, so onClick must not destroy it; the handler set
    // by DiffView therefore queues its work.
    QAbstractScrollArea::mousePressEvent(event);
}

// ---- the view

DiffView::DiffView(ProjectModel& model, QString path, QWidget* parent)
    : QWidget(parent), m_model(&model), m_path(std::move(path))
{
    setObjectName(QStringLiteral("editor.diffView"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_title = new QLabel(header);
    m_title->setFont(Theme::font(12, QFont::Medium));
    m_added = new QLabel(header);
    m_added->setObjectName(QStringLiteral("diff.added"));
    m_added->setFont(Theme::mono());
    m_removed = new QLabel(header);
    m_removed->setObjectName(QStringLiteral("diff.removed"));
    m_removed->setFont(Theme::mono());
    m_back = new QPushButton(UIText::l(QStringLiteral("本文に戻る")), header);
    m_back->setObjectName(QStringLiteral("diff.back"));
    m_back->setFlat(true);
    m_back->setFont(Theme::font(12));
    connect(m_back, &QPushButton::clicked, this, [this] { leave(); });
    // Escape leaves wherever the focus is in the window, while the view is shown.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { leave(); });
    row->addWidget(m_title);
    row->addWidget(m_added);
    row->addWidget(m_removed);
    row->addStretch(1);
    row->addWidget(m_back);
    column->addWidget(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("diff.divider"));
    column->addWidget(divider);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("diff.message"));
    m_message->setFont(Theme::font(12));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setContentsMargins(20, 20, 20, 20);
    m_message->setWordWrap(true);
    // Message, spinner and list each stretch over the space below the header. present shows
    // exactly one of them at a time, so they don't share it.
    column->addWidget(m_message, 1);
    // Until the first load ends: the spinner, in the middle of the view.
    m_loading = new QWidget(this);
    auto* loadingColumn = new QVBoxLayout(m_loading);
    auto* spinner = new Spinner(Spinner::small, m_loading);
    spinner->setObjectName(QStringLiteral("diff.loading"));
    loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
    column->addWidget(m_loading, 1);
    m_list = new DiffRowsView(this);
    column->addWidget(m_list, 1);
    m_list->onClick = [this](const LineDiff::Row& clicked) {
        if (!clicked.newNumber || !m_model)
            return;
        // The row number is wider than the int that goTo is given, so it is capped before the
        // conversion.
        const int line = int(std::min<qsizetype>(*clicked.newNumber, std::numeric_limits<int>::max()));
        // Leaving the diff takes this view away: after the click has been handled.
        QMetaObject::invokeMethod(
            m_model.data(),
            [model = m_model, line] {
                if (!model)
                    return;
                model->setDiffTarget(std::nullopt);
                goTo(*model, line, 1, 0);
            },
            Qt::QueuedConnection);
    };

    connect(&model.gitStatus(), &GitStatus::versionChanged, this, [this] { reloadIfChanged(); });
    connect(&model.tabs(), &EditorTabs::dirtyTabsChanged, this, [this] { reloadIfChanged(); });
    connect(&model, &ProjectModel::shownChangeChanged, this, [this] { reloadIfChanged(); });
    // Typing keeps a tab dirty without a signal of its own: the text is compared now and then.
    const QPointer<DiffView> self(this);
    // The callback holds a guarded pointer, so a tick that comes after the view is gone does
    // nothing.
    m_poll = Clock::shared().makeTimer(pollMs, Clock::TimerKind::repeating, [self] {
        if (self)
            self->reloadIfChanged();
    });
    m_poll->start();
    reloadIfChanged();
}

// Defined here because the header only declares Timer, and the unique_ptr needs the full type to
// delete it.
DiffView::~DiffView() = default;

QString DiffView::reloadKey() const
{
    if (!m_model)
        return {};
    const std::optional<FileChange>& change = m_model->shownChange();
    // The shown change counts only if it belongs to this view's file; for another file the view
    // compares against HEAD.
    const bool changeMode = change && change->path == m_path;
    const QHash<QString, QString>& buffers = m_model->tabs().buffers();
    // A hash stands in for the unsaved text, which keeps the stored key short however large the
    // file is. A file without a buffer contributes 0.
    const size_t textHash = buffers.contains(m_path) ? qHash(buffers.value(m_path)) : 0;
    return m_path + u'#' + m_model->gitStatus().head().value_or(QString()) + u'#' + QString::number(textHash) + u'#' +
           (changeMode ? change->id.toString(QUuid::WithoutBraces) : QString());
}

void DiffView::reloadIfChanged()
{
    const QString key = reloadKey();
    // Generation 0 means that no load has begun, so the first call goes through whatever the key
    // is.
    if (key == m_key && m_generation > 0)
        return;
    m_key = key;
    load();
}

void DiffView::load()
{
    if (!m_model)
        return;
    // Raising the number first makes each load still under way outdated, as both return points
    // below compare against it.
    const quint64 generation = ++m_generation;
    m_loaded = false;
    m_tooLarge = false;
    const std::optional<FileChange>& change = m_model->shownChange();
    m_changeMode = change && change->path == m_path;
    // With m_loaded off this shows the spinner, empties the list and hides the counts, and it sets
    // the title for the mode just chosen. The old rows stay in m_rowsValue until the new ones
    // arrive.
    present(m_rowsValue, false);
    const QPointer<DiffView> self(this);
    // The rows come back on the main thread; an older load than the newest is dropped.
    const auto compute = [self, generation](QString old, QString current) {
        // The worker gets its own strings and touches nothing of the view; self is merely carried
        // along and looked at again on the main thread.
        QThreadPool::globalInstance()->start([self, generation, old = std::move(old), current = std::move(current)] {
            std::optional<QList<LineDiff::Row>> rows = LineDiff::rows(old, current, 3);
            // The call is posted to the application object, which doesn't depend on the view's
            // life, and the guarded pointer then tells whether the view still exists.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, rows = std::move(rows)] {
                    if (!self || self->m_generation != generation)
                        return;
                    // Set before present, which reads the flag to decide what is visible.
                    self->m_loaded = true;
                    // No rows from LineDiff means that the difference is too large. An empty list
                    // is passed with the flag in that case, because a missing list is how present
                    // is told that HEAD lacks the file.
                    self->present(rows ? rows : std::optional<QList<LineDiff::Row>>(QList<LineDiff::Row>()), !rows);
                },
                Qt::QueuedConnection);
        });
    };
    if (m_changeMode) {
        // An agent's change carries both texts, so neither HEAD nor the disk is asked; a change
        // without an earlier text is compared with an empty one.
        compute(change->before.value_or(QString()), change->after);
        return;
    }
    const QHash<QString, QString>& buffers = m_model->tabs().buffers();
    // The unsaved text wins over the disk. A file that can't be read, such as a deleted one, is
    // compared as empty text.
    const QString current = buffers.contains(m_path)
                                ? buffers.value(m_path)
                                : readText(QDir(m_model->project().rootURL).filePath(m_path)).value_or(QString());
    m_model->gitStatus().headText(m_path, [self, generation, current, compute](std::optional<QString> head) {
        // The answer may arrive after a newer load has begun or the view has gone, so this is
        // tested here as well as after the computation.
        if (!self || self->m_generation != generation)
            return;
        if (!head) {
            self->m_loaded = true;
            self->present(std::nullopt, false);
            return;
        }
        compute(*head, current);
    });
}

void DiffView::present(std::optional<QList<LineDiff::Row>> rows, bool tooLarge)
{
    // The rows and the flag are stored before anything else, since message reads both from the
    // members.
    m_rowsValue = std::move(rows);
    m_tooLarge = tooLarge;
    m_title->setText(title());
    // While loading, the old rows are still there but must not be counted as the current result,
    // hence the second condition.
    const bool counted = m_rowsValue.has_value() && m_loaded;
    qint64 added = 0, removed = 0;
    if (m_rowsValue)
        for (const LineDiff::Row& row : *m_rowsValue) {
            // Each comparison adds 1 or 0, so the sums are the numbers of added and removed lines.
            added += row.kind == LineDiff::Row::Kind::added;
            removed += row.kind == LineDiff::Row::Kind::removed;
        }
    m_added->setText(UIText::l(QStringLiteral("+%lld"), {added}));
    m_removed->setText(UIText::l(QStringLiteral("−%lld"), {removed}));
    m_added->setVisible(counted);
    m_removed->setVisible(counted);
    const QString text = message();
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
    m_loading->setVisible(!m_loaded);
    m_list->setVisible(m_loaded && text.isEmpty());
    // The list is emptied whenever it is hidden, so no rows of an earlier state are left behind in
    // it.
    m_list->setRows(m_loaded && text.isEmpty() && m_rowsValue ? *m_rowsValue : QList<LineDiff::Row>());
    const QWidget* self = this;
    // The style sheets hold plain colour values, resolved at this moment; they are written anew on
    // each call.
    m_title->setStyleSheet(QStringLiteral("color: %1").arg(Theme::resolve(Theme::text(), self).name()));
    m_added->setStyleSheet(QStringLiteral("color: %1").arg(Theme::resolve(Theme::gitAddedColor(), self).name()));
    m_removed->setStyleSheet(QStringLiteral("color: %1").arg(Theme::resolve(Theme::gitDeletedColor(), self).name()));
    m_back->setStyleSheet(QStringLiteral("color: %1; border: none").arg(Theme::resolve(Theme::text2(), self).name()));
    m_message->setStyleSheet(QStringLiteral("color: %1").arg(Theme::resolve(Theme::text3(), self).name()));
    // The result is used without a test, so the name has to stay the one the constructor gives the
    // divider.
    findChild<QWidget*>(QStringLiteral("diff.divider"))
        ->setStyleSheet(QStringLiteral("background: %1").arg(Theme::resolve(Theme::line(), self).name()));
    update();
}

QString DiffView::title() const
{
    return m_changeMode ? UIText::l(QStringLiteral("AI の変更")) : UIText::l(QStringLiteral("HEAD との差分"));
}

QString DiffView::counts() const
{
    if (!m_loaded || !m_rowsValue)
        return {};
    // Read from the labels that present filled, so this is the text in the header and not a second
    // count.
    return m_added->text() + u' ' + m_removed->text();
}

QString DiffView::message() const
{
    if (!m_loaded)
        return {};
    // The order of these tests matters: a result that is too large comes with an empty list, and
    // would be reported as unchanged if the list were looked at first.
    if (m_tooLarge)
        return UIText::l(QStringLiteral("差が大きすぎて差分を出せません（ほぼ書き換え）"));
    if (!m_rowsValue)
        return UIText::l(QStringLiteral("HEAD にこのファイルはありません（新しいファイル）"));
    if (m_rowsValue->isEmpty())
        return m_changeMode ? UIText::l(QStringLiteral("変わっていません")) : UIText::l(QStringLiteral("HEAD と同じです"));
    return {};
}

void DiffView::leave()
{
    if (!m_model)
        return;
    // Leaving takes this view away: after the event that asked has been handled.
    QMetaObject::invokeMethod(
        m_model.data(),
        [model = m_model] {
            if (model)
                model->setDiffTarget(std::nullopt);
        },
        Qt::QueuedConnection);
}

void DiffView::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier isn't taken and goes on to the base class like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DiffView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* self = this;
    // Fills the ground behind the header, the message and the spinner; the row list paints its
    // own.
    painter.fillRect(rect(), Theme::resolve(Theme::editorBackground(), self));
}

} // namespace wexly
