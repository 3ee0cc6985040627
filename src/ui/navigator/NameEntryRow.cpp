// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NameEntryRow.h"

#include "ui/design/Theme.h"
#include "ui/navigator/NavRow.h"
#include "ui/platform/SymbolIcon.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace wexly {

namespace {

// Runs a one-line name entry drawn as a list row, from taking the focus to reporting a commit or a
// cancel. The constructor also puts an event filter on the application, because presses outside
// the row never reach the row itself. Return and outside presses go through finish, while Escape
// is handled in the filter; the outcome leaves through onCommit or onCancel, which the owner sets.
bool isEnd(const QChar c) { return c.isSpace(); }

QString trimmedBlank(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isEnd(text[start]))
        ++start;
    while (end > start && isEnd(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Each level of depth indents by 12, so depth 2 starts 30 pixels after the outer padding.
// Painting, field geometry and hit testing all share this.
constexpr int contentLeft(int depth) { return int(NavRow::outerPadding + depth * 12 + 6); }

} // namespace

NameEntryRow::NameEntryRow(int depth, const QString& symbol, const QString& initial, const QString& placeholder,
                           QWidget* parent)
    : QWidget(parent), m_depth(depth), m_symbol(symbol), m_initial(initial), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("navigator.nameEntry"));
    m_field->setObjectName(QStringLiteral("navigator.nameEntry.field"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(placeholder);
    m_field->setFont(Theme::font(12.5));
    m_field->setText(initial);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { finish(true); });
    qApp->installEventFilter(this);
    setFixedHeight(int(NavRow::height));
    // Asks for focus again from the event loop, in case the handling of the current event moves it
    // away after the direct call below.
    QTimer::singleShot(0, m_field, [field = QPointer<QLineEdit>(m_field)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
    m_field->setFocus(Qt::OtherFocusReason);
}

NameEntryRow::~NameEntryRow()
{
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

QString NameEntryRow::text() const { return m_field->text(); }

QRect NameEntryRow::contentOnScreen() const
{
    const int left = contentLeft(m_depth);
    const QRect local(left, 0, std::max(0, width() - left - int(NavRow::outerPadding) - 8), height());
    return QRect(mapToGlobal(local.topLeft()), local.size());
}

// Submitting passes on whatever was typed, even empty or unchanged. Otherwise, with the initial
// name "a.txt", "b.txt" commits, while "a.txt" or blanks cancel. The text is handed on untrimmed.
void NameEntryRow::finish(bool submit)
{
    if (m_finished)
        return;
    const QString typed = m_field->text();
    if (submit || (!trimmedBlank(typed).isEmpty() && typed != m_initial)) {
        if (onCommit)
            onCommit(typed);
        // m_finished stays false, so a row that remains open after a commit can commit again.
        return;
    }
    m_finished = true;
    if (onCancel)
        onCancel();
}

bool NameEntryRow::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the override makes Qt deliver Escape as a plain key press, which the next branch
    // handles.
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        // Escape ends the entry, before any shortcut of the window sees it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            event->accept();
        return false;
    }
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Set before the callback, so a finish still queued from an earlier press does
            // nothing.
            m_finished = true;
            if (onCancel)
                onCancel();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    const QPoint at = press->globalPosition().toPoint();
    // One press passes the filter several times with the same time and place; only the first is
    // acted on.
    if (press->timestamp() == m_lastPress && at == m_lastPressAt)
        return false;
    m_lastPress = press->timestamp();
    m_lastPressAt = at;
    if (contentOnScreen().contains(at))
        return false;
    // After the press has reached what it pressed.
    QMetaObject::invokeMethod(
        this, [self = QPointer<NameEntryRow>(this)] {
            // The row may be deleted before the queued call runs.
            if (self)
                self->finish(false);
        },
        Qt::QueuedConnection);
    return false;
}

void NameEntryRow::resizeEvent(QResizeEvent*)
{
    // 16 pixels to the icon, 14 for it and a gap of 6. paintEvent places the icon with the same
    // 16, so change both together.
    const int left = contentLeft(m_depth) + 10 + 6 + 14 + 6;
    m_field->setGeometry(left, 2, std::max(10, width() - left - int(NavRow::outerPadding) - 8), height() - 4);
}

void NameEntryRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // The half-pixel inset puts the 1 pixel outline on whole pixels, so it stays sharp.
    const QRectF row = QRectF(rect()).adjusted(NavRow::outerPadding + 0.5, 0.5, -NavRow::outerPadding - 0.5, -0.5);
    p.setBrush(Theme::resolve(Theme::inputWell(), dark));
    QColor stroke = Theme::resolve(Theme::selection(), dark);
    stroke.setAlphaF(stroke.alphaF() * 0.6);
    p.setPen(QPen(stroke, 1));
    p.drawRoundedRect(row, 5, 5);
    const double x = contentLeft(m_depth) + 10 + 6;
    SymbolIcon::paint(p, QRectF(x, height() / 2.0 - 7, 14, 14), m_symbol, Theme::resolve(Theme::text2(), dark), 11);
}

} // namespace wexly
