// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/ConnectionPopover.h"

#include "domain/core/Date.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/mcp/MCPExternalAccess.h"
#include "services/mcp/MCPServer.h"
#include "services/mcp/MCPService.h"
#include "services/platform/Preferences.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"
#include "ui/home/RecentRow.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/settings/StatusDot.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// Builds the connection popover as one column of sections and rebuilds it whole whenever something
// changes. Signals from the model and the activity, the end of a server start, a loaded token and
// a copy all end in refresh, which reads the present state again instead of patching single rows.
// What has to survive a rebuild, such as the mark of the last copy and the running token load, is
// therefore kept in members and not in widgets. The helpers below give labels, buttons and section
// headings their common look.
QLabel* text(const QString& value, double size, const ThemeColor* color, QWidget* parent,
             QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(value, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(size, weight));
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(*color, parent));
        label->setPalette(palette);
    }
    return label;
}

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(Theme::font(11));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The returned column is already part of the stack, so callers only append their rows to it. The
// heading belongs to the given parent and goes with it at the next rebuild.
QVBoxLayout* section(const QString& title, QVBoxLayout* stack, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(text(title, 11, &Theme::text3(), parent, QFont::DemiBold));
    stack->addLayout(column);
    return column;
}

QDateTime localTime(const Date& date)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((date.secondsSince2001 + Date::unixOffset) * 1000.0));
}

} // namespace

// Extends the locale's short format instead of fixing one, so the order of the parts and the AM/PM
// mark stay the locale's own: "HH:mm" becomes "HH:mm:ss" and "h:mm AP" becomes "h:mm:ss AP". A
// format that already has seconds, or has no "mm", is used as it is.
QString timeWithSeconds(const QTime& time)
{
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QStringLiteral(":ss"));
    }
    return locale.toString(time, format);
}

ConnectionPopover::ConnectionPopover(ProjectModel& model, std::function<void()> openSettings, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_model(model), m_openSettings(std::move(openSettings))
{
    setObjectName(QStringLiteral("terminal.connectionPopover"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(popoverWidth);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(16, 16, 16, 16);
    // The new server's activity is connected before the rebuild, so later calls and clients reach
    // the popover too.
    connect(&m_model, &ProjectModel::mcpChanged, this, [this] {
        watchActivity();
        refresh();
    });
    watchActivity();
    // The contents are built before the first show, so the caller can measure the popover and
    // place it.
    refresh();
}

ConnectionPopover::~ConnectionPopover() = default;

void ConnectionPopover::watchActivity()
{
    MCPServer* server = m_model.mcp();
    MCPActivity* activity = server ? &server->service().activity() : nullptr;
    // Each activity is connected once, or every logged call would rebuild the contents several
    // times. Without a server there is nothing to connect until mcpChanged comes.
    if (!activity || activity == m_watched)
        return;
    m_watched = activity;
    connect(activity, &MCPActivity::callsChanged, this, &ConnectionPopover::refresh);
    connect(activity, &MCPActivity::clientsChanged, this, &ConnectionPopover::refresh);
}

void ConnectionPopover::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Opening the popover starts the board's server.
    const QPointer<ConnectionPopover> self(this);
    // The answer may come after the popover was deleted, since the chip makes a new one at each
    // opening; the guarded pointer then skips the refresh. The error text is not used here,
    // because refresh reads the server's state itself.
    m_model.startMCP([self](const std::optional<QString>&) {
        if (self)
            self->refresh();
    });
}

void ConnectionPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Sent for each hide, whether by hide(), close() or a click outside the popup, so the chip
    // needs one connection to repaint itself.
    emit closed();
}

// Finds the button by the object name that refresh gives it. The result is null while the command
// rows are not shown, and a pointer from before a refresh is no longer valid.
QAbstractButton* ConnectionPopover::copyButton(const QString& id) const
{
    return findChild<QAbstractButton*>(QStringLiteral("connection.copy.") + id);
}

void ConnectionPopover::copy(const QString& id, const QString& value)
{
    auto* data = new QMimeData;
    data->setText(value);
    // Clipboard managers keep no copy of a snippet that holds a token.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->clear();
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    // Set before the rebuild, which picks each button's title by comparing its id with this one.
    // One id is kept, so a second copy moves the mark to the other row.
    m_copied = id;
    refresh();
}

void ConnectionPopover::refresh()
{
    // All rows hang under this one widget, so deleting it clears the body at once. It is null on
    // the first call, where delete does nothing.
    delete m_content;
    m_content = new QWidget(this);
    m_stack->addWidget(m_content);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    MCPServer* server = m_model.mcp();
    MCPActivity* activity = server ? &server->service().activity() : nullptr;

    auto* header = new QHBoxLayout;
    header->addWidget(text(UIText::l(QStringLiteral("ボードへの接続")), 13, nullptr, m_content, QFont::DemiBold));
    header->addStretch(1);
    StatusDot* status = nullptr;
    // A server object alone does not count as running; it also needs a port. The same check allows
    // the port to be read for the tooltip.
    if (server && server->port()) {
        status = new StatusDot(Theme::running(), QStringLiteral("MCP サーバー 実行中"), m_content);
        status->setToolTip(QStringLiteral("127.0.0.1:") + QString::number(*server->port()));
    } else {
        status = new StatusDot(Theme::done(), QStringLiteral("MCP サーバー 停止中"), m_content);
    }
    status->setObjectName(QStringLiteral("connection.status"));
    header->addWidget(status);
    stack->addLayout(header);

    // Clients.
    QVBoxLayout* clients = section(UIText::l(QStringLiteral("接続中のクライアント")), stack, m_content);
    // No server and a server without clients both give an empty list, and so the same hint.
    const QList<MCPActivity::Client> seen = activity ? activity->recentClients() : QList<MCPActivity::Client>();
    if (seen.isEmpty()) {
        QLabel* empty = text(UIText::l(QStringLiteral("まだ接続されていません。下のターミナルの「＋」から Claude Code・Codex を開くと接続されます")),
                             11.5, &Theme::text3(), m_content);
        empty->setWordWrap(true);
        clients->addWidget(empty);
    }
    for (const MCPActivity::Client& client : seen) {
        auto* row = new QHBoxLayout;
        // text() sets plain text, so markup characters in a client's name are shown as they are.
        QLabel* name = text(ProjectModel::agentDisplayName(client.name), 12, nullptr, m_content);
        name->setObjectName(QStringLiteral("connection.client"));
        row->addWidget(name);
        row->addWidget(text(label(client.origin), 11, &Theme::text3(), m_content));
        row->addStretch(1);
        row->addWidget(text(RecentRow::ago(client.lastSeen), 11, &Theme::text3(), m_content));
        clients->addLayout(row);
    }

    // Outside terminals.
    QVBoxLayout* outside = section(UIText::l(QStringLiteral("外部ターミナル")), stack, m_content);
    const Project& project = m_model.project();
    const auto url = server ? server->url() : std::nullopt;
    // The command rows need both the permission and an address for the snippets. If either is
    // missing, the settings hint takes their place.
    if (MCPExternalAccess::isEnabled(project, Preferences::standard()) && url) {
        // The token is read from the secret store once, away from the main thread.
        const auto token = MCPExternalAccess::knownToken(project);
        // refresh runs on every change of calls or clients; the flag keeps those runs from
        // starting a second load while one is under way. Until the token is known, the section
        // shows its heading alone.
        if (!token && !m_loadingToken) {
            m_loadingToken = true;
            MCPExternalAccess::loadToken(project, this, [this](const QString&) {
                m_loadingToken = false;
                refresh();
            });
        }
        if (token) {
            // Claude Code gets address and token in one command. For Codex they are split: the
            // config text is made from the address, the export line from the token, so a user
            // needs both rows.
            const struct {
                QString title;
                QString copied;
                QString id;
                QString help;
            } rows[] = {
                {QStringLiteral("Claude Code"), MCPExternalAccess::claudeCommand(*url, *token), QStringLiteral("claude"),
                 UIText::l(QStringLiteral("プロジェクトのフォルダで実行します"))},
                {UIText::l(QStringLiteral("Codex（config.toml）")), MCPExternalAccess::codexConfig(*url), QStringLiteral("codex"),
                 UIText::l(QStringLiteral("~/.codex/config.toml に追加します"))},
                {UIText::l(QStringLiteral("Codex（トークン）")), MCPExternalAccess::codexExport(*token), QStringLiteral("export"),
                 UIText::l(QStringLiteral("Codex を起動する前に実行します"))},
            };
            for (const auto& each : rows) {
                auto* row = new QHBoxLayout;
                row->addWidget(text(each.title, 12, nullptr, m_content));
                row->addStretch(1);
                // m_copied is empty until the first copy, and an empty optional equals no id, so a
                // new popover shows no row as copied.
                QPushButton* button = smallButton(m_copied == each.id ? UIText::l(QStringLiteral("コピーしました"))
                                                                       : UIText::l(QStringLiteral("コピー")),
                                                  m_content);
                button->setObjectName(QStringLiteral("connection.copy.") + each.id);
                button->setToolTip(each.help);
                // The click comes long after the rows array has gone out of scope, so the lambda
                // keeps its own copies of the strings.
                const QString id = each.id;
                const QString copied = each.copied;
                connect(button, &QPushButton::clicked, this, [this, id, copied] { copy(id, copied); });
                row->addWidget(button);
                outside->addLayout(row);
            }
            auto* row = new QHBoxLayout;
            row->addWidget(text(UIText::l(QStringLiteral("コピーしたコマンドにはトークンが含まれます")), 11, &Theme::text3(), m_content));
            row->addStretch(1);
            QPushButton* renew = smallButton(UIText::l(QStringLiteral("トークンを再生成")), m_content);
            renew->setObjectName(QStringLiteral("connection.regenerate"));
            connect(renew, &QPushButton::clicked, this, [this] {
                m_model.regenerateExternalMCPToken();
                // A token copied earlier is not the new one, so the copied mark is dropped before
                // the rows are built again.
                m_copied.reset();
                refresh();
            });
            row->addWidget(renew);
            outside->addLayout(row);
        }
    } else {
        auto* row = new QHBoxLayout;
        QLabel* hint = text(UIText::l(QStringLiteral("iTerm・Cursor などから接続するには、設定で許可します")), 11.5, &Theme::text3(), m_content);
        hint->setObjectName(QStringLiteral("connection.outsideHint"));
        hint->setWordWrap(true);
        row->addWidget(hint, 1);
        QPushButton* open = smallButton(UIText::l(QStringLiteral("設定を開く")), m_content);
        open->setObjectName(QStringLiteral("connection.openSettings"));
        connect(open, &QPushButton::clicked, this, [this] {
            // The popover steps aside for the settings window.
            const std::function<void()> openSettings = m_openSettings;
            // A Qt popup takes the mouse and keyboard input while it is open, so it closes before
            // the other window appears. The callback was copied to a local first, and it may be
            // empty if none was set; the button then just closes the popover.
            close();
            if (openSettings)
                openSettings();
        });
        row->addWidget(open);
        outside->addLayout(row);
    }

    // Recent calls.
    QVBoxLayout* calls = section(UIText::l(QStringLiteral("最近の呼び出し")), stack, m_content);
    const QList<MCPActivity::Call> logged = activity ? activity->calls() : QList<MCPActivity::Call>();
    if (logged.isEmpty())
        calls->addWidget(text(UIText::l(QStringLiteral("まだありません")), 11.5, &Theme::text3(), m_content));
    // Takes the calls from the front of the list: with 20 logged, indexes 0 to 7 are shown; with
    // 3, all three.
    for (qsizetype i = 0; i < logged.size() && i < shownCalls; ++i) {
        const MCPActivity::Call& call = logged[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* icon = new QLabel(m_content);
        const QString symbol = call.isError ? QStringLiteral("exclamationmark.circle") : QStringLiteral("checkmark.circle");
        icon->setPixmap(SymbolIcon::icon(symbol, Theme::resolve(call.isError ? Theme::waiting() : Theme::done(), this), 12).pixmap(14, 14));
        icon->setObjectName(call.isError ? QStringLiteral("connection.callFailed") : QStringLiteral("connection.callDone"));
        row->addWidget(icon);
        QLabel* tool = text(call.tool, 11.5, nullptr, m_content);
        tool->setFont(Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced));
        tool->setObjectName(QStringLiteral("connection.call"));
        row->addWidget(tool);
        row->addStretch(1);
        QLabel* time = text(timeWithSeconds(localTime(call.time).time()), 11, &Theme::text3(), m_content);
        // Replaces the font set by text(): digits of equal width keep the times of different rows
        // aligned.
        time->setFont(Theme::font(11, QFont::Normal, Theme::FontDesign::monospaced));
        row->addWidget(time);
        calls->addLayout(row);
    }
    if (!logged.isEmpty()) {
        QPushButton* clear = smallButton(UIText::l(QStringLiteral("クリア")), m_content);
        clear->setObjectName(QStringLiteral("connection.clear"));
        connect(clear, &QPushButton::clicked, this, [this] {
            // The server is looked up at the click and not captured, because it may have been
            // replaced or gone since the rows were built.
            if (MCPServer* server = m_model.mcp())
                server->service().activity().clear();
        });
        calls->addWidget(clear, 0, Qt::AlignLeft);
    }
    // The width is fixed, so this fits the height to the rows just built.
    adjustSize();
}

} // namespace wexly
