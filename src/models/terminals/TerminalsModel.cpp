// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/terminals/TerminalsModel.h"

#include "services/platform/Preferences.h"

#include <array>
#include <cmath>

namespace wexly {

namespace {

const QString dockName = QStringLiteral("dock");
const QString rightFractionName = QStringLiteral("rightFraction");
const QString bottomFractionName = QStringLiteral("bottomFraction");

// A side of the panel from the share of its work length, between its minimum and what
// leaves the rest of the window its reserved length.
double panelLength(double work, double share, double minimum)
{
    if (!(work > 0) || !std::isfinite(work))
        return minimum;
    const double wanted = std::max(std::round(work * share), minimum);
    return std::min(wanted, std::max(work - TerminalsModel::reservedLength, minimum));
}

} // namespace

QString toString(TerminalsModel::Dock value)
{
    switch (value) {
    case TerminalsModel::Dock::left:
        return QStringLiteral("left");
    case TerminalsModel::Dock::bottom:
        return QStringLiteral("bottom");
    case TerminalsModel::Dock::right:
        return QStringLiteral("right");
    }
    return {};
}

bool fromString(QStringView text, TerminalsModel::Dock& out)
{
    for (const auto dock : {TerminalsModel::Dock::left, TerminalsModel::Dock::bottom, TerminalsModel::Dock::right}) {
        if (text == toString(dock)) {
            out = dock;
            return true;
        }
    }
    return false;
}

TerminalsModel::TerminalsModel(const QString& rootPath, Preferences& defaults, QObject* parent)
    : QObject(parent), m_rootPath(rootPath), m_defaults(defaults)
{
    if (const auto stored = m_defaults.object(preferenceKey(dockName)); stored && stored->isString())
        fromString(stored->string(), m_dock);
    m_rightFraction = storedFraction(rightFractionName, defaultRightFraction);
    m_bottomFraction = storedFraction(bottomFractionName, defaultBottomFraction);
}

QString TerminalsModel::preferenceKey(const QString& name) const
{
    return QStringLiteral("terminal.") + m_rootPath + QLatin1Char('.') + name;
}

// A stored share above 0 is clamped; 0, a negative share, a value that reads as no finite
// number and a missing one give the default.
double TerminalsModel::storedFraction(const QString& name, double fallback) const
{
    const auto stored = m_defaults.object(preferenceKey(name));
    if (!stored)
        return fallback;
    const double value = Preferences::readsAsDouble(*stored);
    if (!std::isfinite(value) || !(value > 0))
        return fallback;
    return clamped(value);
}

template <typename Change>
void TerminalsModel::keepingPlacement(Change change)
{
    const Dock before = placement();
    change();
    if (placement() != before)
        emit placementChanged();
}

void TerminalsModel::setIsOpen(bool value)
{
    if (m_isOpen == value)
        return;
    m_isOpen = value;
    emit isOpenChanged();
}

void TerminalsModel::setDock(Dock value)
{
    m_defaults.setString(preferenceKey(dockName), toString(value));
    if (m_dock == value)
        return;
    keepingPlacement([&] {
        m_dock = value;
        emit dockChanged();
    });
}

TerminalsModel::Dock TerminalsModel::placement() const
{
    if (isSide(m_dock) && m_workSize.width > 0 && m_workSize.width < narrowWorkWidth)
        return Dock::bottom;
    return m_dock;
}

void TerminalsModel::setRightFraction(double value)
{
    m_defaults.setDouble(preferenceKey(rightFractionName), value);
    if (m_rightFraction == value)
        return;
    m_rightFraction = value;
    emit rightFractionChanged();
}

void TerminalsModel::setBottomFraction(double value)
{
    m_defaults.setDouble(preferenceKey(bottomFractionName), value);
    if (m_bottomFraction == value)
        return;
    m_bottomFraction = value;
    emit bottomFractionChanged();
}

double TerminalsModel::fraction() const
{
    return placement() == Dock::bottom ? m_bottomFraction : m_rightFraction;
}

void TerminalsModel::resolve(Size work)
{
    if (!(m_workSize == work)) {
        keepingPlacement([&] {
            m_workSize = work;
            emit workSizeChanged();
        });
    }
    const double width = panelLength(work.width, m_rightFraction, minimumWidth);
    if (width != m_width) {
        m_width = width;
        emit widthChanged();
    }
    const double height = panelLength(work.height, m_bottomFraction, minimumHeight);
    if (std::abs(height - m_height) > 0.5) {
        m_height = height;
        emit heightChanged();
    }
}

void TerminalsModel::setFraction(double share)
{
    if (std::isnan(share))
        return;
    const double value = clamped(share);
    if (placement() == Dock::bottom)
        setBottomFraction(value);
    else
        setRightFraction(value);
    resolve(m_workSize);
}

double TerminalsModel::clamped(double share)
{
    if (share <= 0.15)
        return 0.15;
    if (share > 0.85)
        return 0.85;
    return share;
}

double TerminalsModel::snapped(double share, double total)
{
    if (std::isnan(share))
        return share;
    const double value = clamped(share);
    if (!(total > 0))
        return value;
    constexpr std::array candidates{1.0 / 3, 1.0 / 2, 2.0 / 3};
    double nearest = candidates[0];
    for (const double candidate : candidates) {
        if (std::abs(candidate - value) < std::abs(nearest - value))
            nearest = candidate;
    }
    return total * std::abs(nearest - value) < 10 ? nearest : value;
}

} // namespace wexly
