// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Geometry.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace wexly {

class Preferences;

// The terminal panel of one project window: which side it sits on and how large it is.
// The side and the two shares are read once from the project's preferences and written back
// on every assignment (also of an equal value); the sizes follow the work area that the
// window hands over and are never stored. Signals fire only when a value really changes.
class TerminalsModel final : public QObject {
    Q_OBJECT
public:
    enum class Dock { left, bottom, right };

    static constexpr double defaultRightFraction = 0.4;
    static constexpr double defaultBottomFraction = 0.3;
    static constexpr double minimumWidth = 280;
    static constexpr double minimumHeight = 120;
    // What a side or bottom panel leaves to the rest of a large enough work area.
    static constexpr double reservedLength = 360;
    // Below this work width a side dock falls back to the bottom.
    static constexpr double narrowWorkWidth = 640;

    // `rootPath`: the project folder, part of every preference key.
    TerminalsModel(const QString& rootPath, Preferences& defaults, QObject* parent = nullptr);

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool value);

    Dock dock() const { return m_dock; }
    void setDock(Dock value);
    // The side actually used: the bottom while a side is chosen and the known work area is
    // narrower than 640 points (but not zero).
    Dock placement() const;

    double rightFraction() const { return m_rightFraction; }
    void setRightFraction(double value);
    double bottomFraction() const { return m_bottomFraction; }
    void setBottomFraction(double value);
    // The share of the current placement.
    double fraction() const;

    Size workSize() const { return m_workSize; }
    double width() const { return m_width; }
    double height() const { return m_height; }

    // Records the work area and derives both panel sizes from it, whatever the side.
    void resolve(Size work);
    // Clamps the share and stores it for the current placement, then resolves again from
    // the last work area. A share that is not a number changes nothing.
    void setFraction(double share);
    // A dragged share, clamped, and snapped to a third, a half or two thirds when that lies
    // less than 10 points away along `total`.
    static double snapped(double share, double total);
    // 0.15 to 0.85.
    static double clamped(double share);

    // The preference key of one of this project's terminal settings ("dock", ...).
    QString preferenceKey(const QString& name) const;

signals:
    void isOpenChanged();
    void dockChanged();
    void placementChanged();
    void rightFractionChanged();
    void bottomFractionChanged();
    void workSizeChanged();
    void widthChanged();
    void heightChanged();

private:
    double storedFraction(const QString& name, double fallback) const;
    // Runs `change` and signals placementChanged when it moved the placement.
    template <typename Change>
    void keepingPlacement(Change change);

    QString m_rootPath;
    Preferences& m_defaults;
    bool m_isOpen = false;
    Dock m_dock = Dock::bottom;
    double m_rightFraction = defaultRightFraction;
    double m_bottomFraction = defaultBottomFraction;
    Size m_workSize;
    double m_width = 520;
    double m_height = 260;
};

QString toString(TerminalsModel::Dock value);
bool fromString(QStringView text, TerminalsModel::Dock& out);
inline bool isSide(TerminalsModel::Dock dock) { return dock != TerminalsModel::Dock::bottom; }

} // namespace wexly
