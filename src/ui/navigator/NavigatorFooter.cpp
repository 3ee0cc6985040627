// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/NavigatorFooter.h"

#include "services/account/WexlyAccount.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/HoverName.h"
#include "ui/design/IconButtonStyle.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

// Builds the strip at the navigator's bottom and keeps it in step with the updater and the
// account. Each of the three widgets has a follow() that reads its source afresh; it is connected
// to the source's change signal and also called once at the end of the constructor, since signals
// report only later changes. The update row and the account button store what follow() found, and
// their paintEvent draws from that copy. The footer creates and deletes the update row as updates
// come and go, while the account button stays and hides itself.
NavigatorUpdateRow::NavigatorUpdateRow(AppUpdater& updater, QWidget* parent) : QAbstractButton(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("navigator.update"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // The updater decides from what is pending now, not from what the row last showed.
    connect(this, &QAbstractButton::clicked, &updater, &AppUpdater::primaryAction);
    // An update that becomes ready while the row is showing changes the wording in place; the
    // footer does not make a new row for it.
    connect(&updater, &AppUpdater::pendingChanged, this, &NavigatorUpdateRow::follow);
    follow();
}

QString NavigatorUpdateRow::title(const AppUpdater::Pending& pending)
{
    return pending.isReady() ? UIText::l(QStringLiteral("再起動して更新")) : UIText::l(QStringLiteral("アップデート"));
}

QString NavigatorUpdateRow::help(const AppUpdater::Pending& pending)
{
    return pending.isReady() ? UIText::l(QStringLiteral("Wexly を再起動して、新しいバージョンにします。次に終了したときにも入ります"))
                             : UIText::l(QStringLiteral("新しいバージョンの変更点を見て、インストールする"));
}

void NavigatorUpdateRow::follow()
{
    // With nothing pending the last value stays, so the texts below still have something to work
    // from.
    if (m_updater.pending())
        m_pending = *m_updater.pending();
    setText(UIText::l(title(m_pending)));
    HoverName::install(this, help(m_pending));
    update();
}

QSize NavigatorUpdateRow::sizeHint() const { return {200, 30}; }

void NavigatorUpdateRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // paintEvent reads this flag, so each change of it asks for a repaint.
    m_hovered = true;
    update();
}

void NavigatorUpdateRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void NavigatorUpdateRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.05);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, fill);
    }
    const QRectF inner = QRectF(rect()).adjusted(6, 0, -6, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::resolve(Theme::aiFill(), this));
    p.drawEllipse(QPointF(inner.left() + 11, inner.center().y()), 3.5, 3.5);
    // The dot sits in the middle of a column 22 wide, followed by a gap of 8. At a width of 200
    // the inner box runs from 6 to 194 and the text starts at 36; a version 30 wide then leaves
    // 194 - 36 - 30 - 8 = 120 for the title.
    const double textLeft = inner.left() + 22 + 8;
    // The version is shown as it came, one line of plain text.
    const QFont versionFont = Theme::font(11);
    // Measured in its own font before the title is placed, because the version keeps its full
    // width and the title is what gets elided.
    const double versionWidth = QFontMetricsF(versionFont).horizontalAdvance(m_pending.version);
    p.setFont(Theme::font(12, QFont::Medium));
    p.setPen(Theme::resolve(Theme::text(), this));
    const QRectF titleBox(textLeft, inner.top(), std::max(0.0, inner.right() - textLeft - versionWidth - 8), inner.height());
    p.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(titleBox.width())));
    p.setFont(versionFont);
    p.setPen(Theme::resolve(Theme::text3(), this));
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, m_pending.version);
}

NavigatorAccountButton::NavigatorAccountButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("navigator.account"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // Without a shared account there is nothing to connect to, and follow() leaves the button
    // hidden.
    if (WexlyAccount* account = WexlyAccount::shared())
        connect(account, &WexlyAccount::changed, this, &NavigatorAccountButton::follow);
    follow();
}

void NavigatorAccountButton::follow()
{
    const WexlyAccount* account = WexlyAccount::shared();
    const bool available = account && account->isAvailable();
    // Read only when the account is available and signed in. An account that says it is signed in
    // but gives no user counts as signed out here.
    const std::optional<WexlyAccount::User> user = available && account->isSignedIn() ? account->user() : std::nullopt;
    m_signedOut = !user;
    QString name;
    // A display name of nothing but blanks counts as missing, and the trimmed email takes its
    // place. If that is missing too, name stays empty and the label becomes the general word for
    // an account.
    if (user)
        name = user->displayName.value_or(QString()).trimmed().isEmpty() ? user->email.value_or(QString()).trimmed()
                                                                          : user->displayName->trimmed();
    // The name is drawn as one line of plain text.
    for (QChar& c : name) {
        // The format category covers direction marks such as U+202E and also joiners such as
        // U+200D. The replacement happens before the name is stored, so the label, the accessible
        // name and letter() all work from the same text.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar::ReplacementCharacter;
    }
    m_name = name;
    setText(m_signedOut ? UIText::l(QStringLiteral("サインイン"))
                        : name.isEmpty() ? UIText::l(QStringLiteral("アカウント")) : name);
    HoverName::install(this, m_signedOut ? UIText::l(QStringLiteral("%@ アカウントで"), {QStringLiteral("Wexly")})
                                         : UIText::l(QStringLiteral("アカウント")));
    // Read out as what it shows; the hover text says what it is for.
    setAccessibleName(text());
    // Signing out keeps the button on show with its sign-in label; only an unavailable account
    // hides it.
    setVisible(available);
    update();
}

QString NavigatorAccountButton::letter() const
{
    if (m_signedOut || m_name.isEmpty())
        return {};
    const QString& name = m_name;
    // Characters beyond the 16-bit range take two units, and cutting between them would leave half
    // a character. "𠮷野" has three units and yields its first two; "ann" yields one, shown as "A".
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QSize NavigatorAccountButton::sizeHint() const { return {120, 30}; }

void NavigatorAccountButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void NavigatorAccountButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void NavigatorAccountButton::hideEvent(QHideEvent* event)
{
    // Shown again, the button starts without the pointer's background.
    QAbstractButton::hideEvent(event);
    // Cleared without update(), since a hidden widget is painted again when it is shown.
    m_hovered = false;
}

void NavigatorAccountButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hovered) {
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(0.05);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, fill);
    }
    const QRectF badge(6, (height() - 20) / 2.0, 20, 20);
    // Covers both the signed-out state and a signed-in user without a name.
    if (letter().isEmpty()) {
        SymbolIcon::paint(p, badge, QStringLiteral("person.crop.circle.fill"), Theme::resolve(Theme::text3(), this), 20);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::resolve(Theme::text2(), this));
        p.drawEllipse(badge);
        p.setPen(Theme::resolve(Theme::canvas(), this));
        p.setFont(Theme::font(10, QFont::DemiBold));
        p.drawText(badge, Qt::AlignCenter, letter());
    }
    p.setFont(Theme::font(12, m_signedOut ? QFont::Medium : QFont::Normal));
    p.setPen(Theme::resolve(Theme::text(), this));
    // At a width of 120 the badge ends at 26, so the label starts at 34 and is 120 - 26 - 14 = 80
    // wide, which leaves 6 free at the right. The lower bound of 0 keeps a very narrow button from
    // giving a negative width.
    const QRectF label(badge.right() + 8, 0, std::max(0.0, width() - badge.right() - 14), height());
    p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, int(label.width())));
}

NavigatorFooter::NavigatorFooter(AppUpdater& updater, std::function<void()> openSettings, QWidget* parent,
                                 std::function<void()> openAccount)
    : QWidget(parent), m_updater(updater)
{
    setObjectName(QStringLiteral("navigator.footer"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(6, 5, 6, 5);
    m_column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    m_account = new NavigatorAccountButton(this);
    // The callback may be empty, in which case a click does nothing; calling an empty
    // std::function would throw.
    connect(m_account, &QAbstractButton::clicked, this, [openAccount = std::move(openAccount)] {
        if (openAccount)
            openAccount();
    });
    row->addWidget(m_account, 1);
    // While the account button is hidden the layout passes over it, and this stretch takes the
    // free width so the settings button stays at the right end.
    row->addStretch(0);
    m_settings = IconButtonStyle::make(QStringLiteral("gearshape"), 12, this);
    m_settings->setObjectName(QStringLiteral("navigator.settings"));
    HoverName::install(m_settings, UIText::l(QStringLiteral("設定（⌘,）")));
    connect(m_settings, &QAbstractButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    row->addWidget(m_settings);
    m_column->addLayout(row);
    // Connected before follow() can create a row. Slots run in the order they were connected, so
    // when an update goes, the footer deletes the row before the row's own slot has its turn.
    connect(&updater, &AppUpdater::pendingChanged, this, &NavigatorFooter::follow);
    follow();
}

void NavigatorFooter::follow()
{
    const bool pending = m_updater.pending().has_value();
    // Acts only when the row's presence and the pending state disagree. If both agree, the row
    // looks after its own text.
    if (pending && !m_updateRow) {
        m_updateRow = new NavigatorUpdateRow(m_updater, this);
        m_column->insertWidget(0, m_updateRow);
    } else if (!pending && m_updateRow) {
        // Deleting the widget also takes it out of the layout. The pointer is reset so that
        // updateRow() reports none and a later update gets a new row.
        delete m_updateRow;
        m_updateRow = nullptr;
    }
}

void NavigatorFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The dividing line takes the top pixel, inside the column's upper margin of 5, so no child
    // covers it.
    p.fillRect(QRect(0, 0, width(), 1), Theme::resolve(Theme::line(), this));
}

} // namespace wexly
