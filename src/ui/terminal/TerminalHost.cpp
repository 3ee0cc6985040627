// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/TerminalHost.h"

#include "models/project/ProjectModel.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/mcp/MCPServer.h"
#include "services/platform/AppNotifier.h"
#include "services/terminal/ShellIntegration.h"
#include "services/terminal/TerminalEnvironment.h"
#include "ui/design/Appearance.h"
#include "ui/terminal/TerminalSurface.h"

#include <QtCore/QEvent>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTimer>

namespace wexly {

namespace {

// Prepares a tab's shell in the constructor but leaves the launch to the surface's layout
// callback, which tries again until there is room. The surface talks back through plain callbacks;
// notifications and the shell's end are passed on through zero timers, so they are handled after
// the callback has returned. What is registered with the terminals model under the tab's id is
// withdrawn in the destructor.
QMap<QString, QString> appEnvironment()
{
    QMap<QString, QString> out;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        out.insert(name, env.value(name));
    return out;
}

// The tab's own token for the board's server; none while the server was never started.
std::optional<QString> boardToken(ProjectModel& model, const QUuid& tab)
{
    if (MCPServer* server = model.mcp())
        return server->token(tab);
    return std::nullopt;
}

} // namespace

TerminalHost::TerminalHost(const TerminalsModel::Tab& tab, ProjectModel& model, QWidget* parent)
    : QWidget(parent), m_tabID(tab.id), m_title(tab.title), m_terminals(model.terminals())
{
    setObjectName(QStringLiteral("terminalHost"));
    m_surface = new TerminalSurface(this);
    // A reader hears the terminal by its tab's title.
    m_surface->setAccessibleName(tab.title);
    // Focus given to the host goes on to the surface, where the keys are needed.
    setFocusProxy(m_surface);
    // No appearance has been applied yet, so this first call always sets the colours.
    followAppearance();
    const QPointer<TerminalSurface> surface = m_surface;
    // The model keeps this function, so it holds a guarded pointer and answers false once the
    // surface is gone.
    m_terminals.registerTyper(m_tabID, [surface](const QString& text) {
        return surface ? surface->typeText(text) : false;
    });

    // Everything the start needs, taken once: a tab keeps the values of the moment it was made.
    const QMap<QString, QString> app = appEnvironment();
    const QString project = model.project().rootURL;
    const auto launch = ShellIntegration::launch(TerminalsModel::loginShell(), tab.command,
                                                 model.settings().connectsTypedCLI(), app);
    m_launch.program = TerminalsModel::loginShell();
    m_launch.arguments = launch.args;
    // The token is the one the server gives at this moment. A server started later does not change
    // the environment of this tab.
    m_launch.environment = TerminalEnvironment::list(app, project, m_terminals.sharedEnvironment(),
                                                     boardToken(model, m_tabID), launch.environment, tab.environment);
    m_launch.directory = project;
    // The tab still starts; the person learns why claude and codex typed there stay unconnected.
    if (launch.refused && model.settings().connectsTypedCLI())
        m_terminals.setNotice(UIText::l(QStringLiteral("ターミナルの起動ファイルを使えないため、新しいタブで打った claude と "
                                                       "codex はボードにつながりません。リンクか、ほかの人も書ける場所です：%@"),
                                        {*launch.refused}));

    m_surface->onNotification = [this](int code, const QByteArray& data) {
        const auto parsed = AppNotifier::parseOSC(code, data);
        if (!parsed)
            return;
        // The tab's title stands in only when the escape carried no title.
        const QString title = parsed->title.value_or(m_title);
        const QString body = parsed->body;
        QTimer::singleShot(0, this, [title, body] { AppNotifier::post(title, body); });
    };
    m_surface->onProcessEnded = [this](std::optional<int> code) {
        QTimer::singleShot(0, this, [this, code] {
            m_terminals.finished(m_tabID, code);
            // The line feeds set the closing line apart from the shell's last output; the escapes
            // make it faint and then reset the style.
            if (m_surface)
                m_surface->feedScreen("\r\n\x1b[2m" + endLine(code).toUtf8() + "\x1b[0m\r\n");
        });
    };
    m_surface->onLayout = [this] { startIfRoomy(); };
    connect(&m_terminals, &TerminalsModel::focusRequestChanged, this, &TerminalHost::takeFocusRequest);
    // A request made before this host existed sent its signal too early to be heard, so it is
    // checked once after construction.
    QTimer::singleShot(0, this, &TerminalHost::takeFocusRequest);
}

TerminalHost::~TerminalHost()
{
    m_terminals.unregisterTyper(m_tabID);
    m_terminals.unregisterShell(m_tabID);
    // A shell that was never started needs no stopping, and the surface may already be gone.
    if (m_started && m_surface)
        m_surface->terminate();
}

// The exit code appears only if there is one: 0 is shown as a code, while none gives the shorter
// sentence.
QString TerminalHost::endLine(std::optional<int> code)
{
    if (!code)
        return UIText::l(QStringLiteral("終わりました。× で閉じられます"));
    return UIText::l(QStringLiteral("終わりました（終了コード %d）。× で閉じられます"), {*code});
}

void TerminalHost::applyColors(TerminalSurface& surface, bool dark)
{
    if (dark)
        surface.setColors(QColor::fromRgbF(0.07f, 0.07f, 0.07f), QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    else
        surface.setColors(QColor::fromRgbF(0.985f, 0.985f, 0.985f), QColor::fromRgbF(0.12f, 0.12f, 0.12f));
}

void TerminalHost::followAppearance()
{
    const bool dark = Appearance::isDark(this);
    // One switch of appearance can bring several events, and only the first one that differs sets
    // colours. Events can also come before the surface is made, hence the null check.
    if (!m_surface || m_isDark == dark)
        return;
    m_isDark = dark;
    applyColors(*m_surface, dark);
}

void TerminalHost::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance arrives with the palette of the application, the window or the panel.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::ParentChange)
        followAppearance();
}

void TerminalHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the surface, so it is fitted to the host by hand.
    if (m_surface)
        m_surface->setGeometry(rect());
}

void TerminalHost::startIfRoomy()
{
    if (m_started || !m_surface)
        return;
    // Both sides must be larger than the limits: 120 by 40 still waits, 121 by 41 starts.
    if (m_surface->width() <= startWidth || m_surface->height() <= startHeight)
        return;
    // Set before the launch, so a layout callback during it cannot start a second shell.
    m_started = true;
    m_surface->startProcess(m_launch.program, m_launch.arguments, m_launch.environment, m_launch.directory);
    m_terminals.started(m_tabID);
    // Without a valid process id there is no shell to register.
    if (const qint32 pid = m_surface->shellPid(); pid > 0)
        m_terminals.registerShell(m_tabID, pid);
}

void TerminalHost::takeFocusRequest()
{
    // Every host hears the signal; only the one whose tab is asked for goes on.
    if (m_terminals.focusRequest() != m_tabID)
        return;
    // Cleared at once so that the request is served a single time. The empty value matches no tab,
    // so a signal sent by this change ends at the check above.
    m_terminals.setFocusRequest(std::nullopt);
    QTimer::singleShot(0, this, [this] {
        if (m_surface && m_surface->window())
            m_surface->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace wexly
