// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/WindowLayout.h"

#include "domain/json/JSONValue.h"
#include "domain/project/Project.h"
#include "models/project/OnMain.h"
#include "models/project/ProjectSeams.h"
#include "models/terminals/TerminalsModel.h"
#include "services/platform/Clock.h"
#include "services/platform/Preferences.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Holds the view state of one project window and signals its changes. The panel layouts are read
// from the preferences at construction, kept per surface and written back by setLayout() under a
// key such as "shell./home/a.board". Panel setters copy the current surface's layout, change the
// copy and hand it to setLayout(), so they act on the shown surface only. Scroll routing depends
// on the palette and the excluded areas, and showing a terminal first prepares its connection
// through the seams.
QString layoutKey(const QString& root, Surface surface)
{
    return QStringLiteral("shell.") + root + (surface == Surface::board ? QStringLiteral(".board")
                                                                        : QStringLiteral(".editor"));
}

// Accepts the layout as a JSON object or as a string that holds one. All four values must be there
// with the right type; one missing width rejects the whole layout, and the surface then falls back
// to the defaults through current().
std::optional<PanelLayout> decodeLayout(const JSONValue& stored)
{
    std::optional<JSONValue> value = stored;
    if (stored.isString())
        value = JSONValue::parse(stored.string());
    if (!value || !value->isObject())
        return std::nullopt;
    const JSONObject& object = value->object();
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const JSONValue* v = object.find(QString::fromLatin1(key));
        if (!v || !v->isBool())
            return std::nullopt;
        return v->boolean();
    };
    const auto number = [&](const char* key) -> std::optional<double> {
        const JSONValue* v = object.find(QString::fromLatin1(key));
        if (!v || !v->isNumber())
            return std::nullopt;
        return v->number();
    };
    const auto leftOpen = flag("leftOpen");
    const auto rightOpen = flag("rightOpen");
    const auto leftWidth = number("leftWidth");
    const auto rightWidth = number("rightWidth");
    if (!leftOpen || !rightOpen || !leftWidth || !rightWidth)
        return std::nullopt;
    return PanelLayout{*leftOpen, *rightOpen, *leftWidth, *rightWidth};
}

double clampWidth(double width, double low, double high, double fallback)
{
    // NaN compares false with both bounds, so std::clamp would return it unchanged and it would
    // end up in the stored layout. Other values are limited: within 200 to 420, 150 becomes 200
    // and 900 becomes 420.
    if (std::isnan(width))
        return fallback;
    return std::clamp(width, low, high);
}

} // namespace

WindowLayout::WindowLayout(const ProjectServices& services, ProjectSeams& seams, QObject* parent)
    : QObject(parent),
      m_project(services.project),
      m_defaults(services.defaults),
      m_terminals(services.terminals),
      m_seams(seams)
{
    readStoredLayouts();
}

WindowLayout::~WindowLayout() = default;

// ---- surfaces

void WindowLayout::setSurface(Surface value)
{
    if (value == Surface::board && m_surface == Surface::editor)
        emit leavingEditor();
    if (m_surface != value) {
        m_surface = value;
        emit surfaceChanged();
    }
    // This also runs when the editor is already shown, so choosing it again asks for the focus
    // again and renews the entry time.
    if (value == Surface::editor) {
        requestEditorFocus();
        setEditorEnteredAt(Clock::shared().now());
    } else {
        setEditorEnteredAt(Date{distantFuture});
    }
}

void WindowLayout::showBoardWithoutMorph()
{
    if (m_surface != Surface::editor)
        return;
    m_surface = Surface::board;
    emit surfaceChanged();
}

void WindowLayout::setEditorEnteredAt(Date value)
{
    if (m_editorEnteredAt == value)
        return;
    m_editorEnteredAt = value;
    emit editorEnteredAtChanged();
}

void WindowLayout::requestEditorFocus()
{
    // A counter instead of a flag makes each request a new value, so two requests in a row can be
    // told apart.
    ++m_editorFocusRequest;
    emit editorFocusRequestChanged();
}

// ---- side panels

void WindowLayout::readStoredLayouts()
{
    if (QCoreApplication::arguments().contains(QStringLiteral("--fresh-layout")))
        return;
    for (const Surface surface : {Surface::board, Surface::editor}) {
        const std::optional<JSONValue> stored = m_defaults.object(layoutKey(m_project.rootURL, surface));
        if (!stored)
            continue;
        // A surface whose stored value cannot be decoded gets no entry, and the other surface is
        // still read.
        if (auto layout = decodeLayout(*stored))
            m_layouts.insert(surface, clamped(*layout));
    }
}

// Limits the widths and leaves the open flags alone. setLayout() keeps widths as given, so a
// layout from storage has to pass through here first.
PanelLayout WindowLayout::clamped(PanelLayout layout)
{
    const PanelLayout defaults;
    layout.leftWidth = clampWidth(layout.leftWidth, 200, 420, defaults.leftWidth);
    layout.rightWidth = clampWidth(layout.rightWidth, 300, 560, defaults.rightWidth);
    return layout;
}

PanelLayout WindowLayout::current() const { return m_layouts.value(m_surface, PanelLayout()); }

void WindowLayout::setLayout(const PanelLayout& value)
{
    // value() gives a default layout for a surface without an entry, so comparing alone would miss
    // the first time a layout equal to the defaults is set. The contains() test makes sure it is
    // entered and signalled.
    if (m_layouts.value(m_surface) != value || !m_layouts.contains(m_surface)) {
        m_layouts.insert(m_surface, value);
        emit layoutsChanged();
    }
    JSONObject object;
    object.insert(QStringLiteral("leftOpen"), value.leftOpen);
    object.insert(QStringLiteral("rightOpen"), value.rightOpen);
    object.insert(QStringLiteral("leftWidth"), value.leftWidth);
    object.insert(QStringLiteral("rightWidth"), value.rightWidth);
    // Written on each call, even when the layout in memory did not change.
    m_defaults.setObject(layoutKey(m_project.rootURL, m_surface), JSONValue(object));
}

void WindowLayout::setPanelWidth(PanelSide side, double width)
{
    PanelLayout value = current();
    // The present width is the fallback, so a NaN leaves the panel as wide as it was.
    if (side == PanelSide::left)
        value.leftWidth = clampWidth(width, 200, 420, value.leftWidth);
    else
        value.rightWidth = clampWidth(width, 300, 560, value.rightWidth);
    setLayout(value);
}

void WindowLayout::setPeeking(const std::optional<PanelSide>& value)
{
    if (m_peeking == value)
        return;
    m_peeking = value;
    emit peekingChanged();
}

void WindowLayout::setLeftOpen(bool value)
{
    // A panel that opens for good no longer peeks. Closing one, or opening the other side, leaves
    // the peeking as it is.
    if (value && m_peeking == PanelSide::left)
        setPeeking(std::nullopt);
    PanelLayout next = current();
    next.leftOpen = value;
    setLayout(next);
}

void WindowLayout::setRightOpen(bool value)
{
    if (value && m_peeking == PanelSide::right)
        setPeeking(std::nullopt);
    PanelLayout next = current();
    next.rightOpen = value;
    setLayout(next);
}

void WindowLayout::togglePanel(PanelSide side)
{
    // Peeking ends on both sides here, whichever panel is toggled.
    setPeeking(std::nullopt);
    if (side == PanelSide::left)
        setLeftOpen(!leftOpen());
    else
        setRightOpen(!rightOpen());
}

void WindowLayout::toggleFocusMode()
{
    PanelLayout value = current();
    // Both panels open only if both were closed. With the left one open and the right one closed,
    // both close, and the next call opens both.
    const bool open = !value.leftOpen && !value.rightOpen;
    setPeeking(std::nullopt);
    value.leftOpen = open;
    value.rightOpen = open;
    // One call for both sides gives a single signal and a single write, where setLeftOpen() and
    // setRightOpen() would each make their own.
    setLayout(value);
}

void WindowLayout::setPanelHovered(PanelSide side, bool hovered)
{
    // Membership that already equals the wanted state means nothing changes, so no signal is sent.
    if (m_hoveredPanels.contains(side) == hovered)
        return;
    if (hovered)
        m_hoveredPanels.insert(side);
    else
        m_hoveredPanels.remove(side);
    emit hoveredPanelsChanged();
}

void WindowLayout::setIsFullScreen(bool value)
{
    if (m_isFullScreen == value)
        return;
    m_isFullScreen = value;
    emit isFullScreenChanged();
}

void WindowLayout::setNavigatorMode(NavigatorMode value)
{
    if (m_navigatorMode == value)
        return;
    m_navigatorMode = value;
    emit navigatorModeChanged();
}

void WindowLayout::toggleNavigator(NavigatorMode mode)
{
    // Asking again for the page that is showing goes back to the tree and leaves the panel open.
    // With search showing, toggling search gives the tree; with the panel closed, it opens the
    // panel on search. Asking for the tree never closes the panel.
    if (mode == m_navigatorMode && leftOpen() && mode != NavigatorMode::tree) {
        setNavigatorMode(NavigatorMode::tree);
        return;
    }
    setNavigatorMode(mode);
    if (!leftOpen())
        togglePanel(PanelSide::left);
}

// ---- scroll routing and the palette

bool WindowLayout::canvasReceivesScroll(Point at) const
{
    // While the palette is open the canvas gets no scroll at all, wherever the pointer is.
    if (m_paletteMode)
        return false;
    for (auto it = scrollExclusions.cbegin(); it != scrollExclusions.cend(); ++it)
        if (it.value().contains(at))
            return false;
    return true;
}

void WindowLayout::canvasReceivesScroll(std::span<const Point> points, std::span<bool> receives) const
{
    const std::size_t count = std::min(points.size(), receives.size());
    // Every answer starts as true and an area can only turn it to false, so the order of the areas
    // does not matter. With 3 points and room for 5 answers, the last 2 are left untouched.
    std::fill_n(receives.begin(), count, !m_paletteMode);
    if (m_paletteMode)
        return;
    for (auto it = scrollExclusions.cbegin(); it != scrollExclusions.cend(); ++it)
        for (std::size_t i = 0; i < count; ++i)
            receives[i] = receives[i] && !it.value().contains(points[i]);
}

void WindowLayout::openPalette(PaletteMode mode)
{
    // Done before the early return, so inline asking ends even when the palette already shows this
    // mode.
    setAskingInline(false);
    if (m_paletteMode == mode)
        return;
    m_paletteMode = mode;
    emit paletteModeChanged();
}

void WindowLayout::closePalette()
{
    if (m_paletteMode) {
        m_paletteMode.reset();
        emit paletteModeChanged();
    }
    // Removed even if the palette was already closed, so an area left under this name cannot go on
    // blocking scrolls.
    scrollExclusions.remove(QStringLiteral("palette"));
}

void WindowLayout::setAskingInline(bool value)
{
    if (m_askingInline == value)
        return;
    m_askingInline = value;
    emit askingInlineChanged();
}

// ---- the terminal panel

void WindowLayout::toggleTerminal()
{
    // Where the keyboard focus goes once the panel hides is the window's to decide.
    if (m_terminals.isOpen()) {
        m_terminals.setIsOpen(false);
        return;
    }
    // The layout may be destroyed before the callback runs. The QPointer is null by then, and the
    // callback returns without touching it.
    const QPointer<WindowLayout> self(this);
    onMain([self] {
        if (!self)
            return;
        // The connection is prepared before open(), so that it is in place when the panel shows.
        self->m_seams.prepareTerminalConnection();
        self->m_terminals.open();
    });
}

void WindowLayout::closeTerminal() { m_terminals.setIsOpen(false); }

void WindowLayout::newTerminalTab()
{
    const QPointer<WindowLayout> self(this);
    onMain([self] {
        if (!self)
            return;
        self->m_seams.prepareTerminalConnection();
        self->m_terminals.newTab();
    });
}

// A presentation hides the panel without changing its open state, so the panel counts as shown
// again once the presentation ends.
bool WindowLayout::terminalShown() const { return m_terminals.isOpen() && !m_seams.presentationActive(); }

// ---- morph, echoes and sheets

void WindowLayout::setMorph(const std::optional<Morph>& value)
{
    // The id is compared too, so a new ghost between the same two rectangles still counts as a
    // change.
    if (m_morph == value)
        return;
    m_morph = value;
    emit morphChanged();
}

void WindowLayout::setEcho(const std::optional<Echo>& value)
{
    // The nodes are compared in order, so the same nodes listed differently make a new echo.
    if (m_echo == value)
        return;
    m_echo = value;
    emit echoChanged();
}

void WindowLayout::setBoardEchoPaths(const QSet<QString>& value)
{
    if (m_boardEchoPaths == value)
        return;
    m_boardEchoPaths = value;
    emit boardEchoPathsChanged();
}

void WindowLayout::setExportSheet(const std::optional<ExportRequest>& value)
{
    // The request's id takes part in the comparison: asking again with the same options but a
    // fresh id signals again.
    if (m_exportSheet == value)
        return;
    m_exportSheet = value;
    emit exportSheetChanged();
}

void WindowLayout::setHistorySheetOpen(bool value)
{
    if (m_historySheetOpen == value)
        return;
    m_historySheetOpen = value;
    emit historySheetOpenChanged();
}

void WindowLayout::setTourLauncherOpen(bool value)
{
    if (m_tourLauncherOpen == value)
        return;
    m_tourLauncherOpen = value;
    emit tourLauncherOpenChanged();
}

void WindowLayout::setRecentTourSubjects(const QStringList& value)
{
    // The order of the subjects counts, so moving one to the front is a change.
    if (m_recentTourSubjects == value)
        return;
    m_recentTourSubjects = value;
    emit recentTourSubjectsChanged();
}

void WindowLayout::setProjectSettingsOpen(bool value)
{
    if (m_projectSettingsOpen == value)
        return;
    m_projectSettingsOpen = value;
    emit projectSettingsOpenChanged();
}

} // namespace wexly
