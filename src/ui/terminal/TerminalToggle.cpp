// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/terminal/TerminalToggle.h"

#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "models/terminals/TerminalsModel.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>

namespace wexly {

// Paints a 28 by 28 button that mirrors whether the terminal panel is open and toggles it on
// click. The button holds no open flag of its own: a click only asks the layout to toggle, and the
// new state comes back through isOpenChanged, so a change made elsewhere shows in the same way.
TerminalToggle::TerminalToggle(ProjectModel& model, QWidget* parent) : QAbstractButton(parent), m_model(model)
{
    setObjectName(QStringLiteral("terminal.toggle"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    resize(28, 28);
    HoverName::install(this, hoverName(model.terminals().isOpen()), HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, [this] { m_model.layout().toggleTerminal(); });
    connect(&model.terminals(), &TerminalsModel::isOpenChanged, this, &TerminalToggle::refresh);
}

QString TerminalToggle::hoverName(bool open)
{
    return open ? UIText::l(QStringLiteral("ターミナルを閉じる（⌘J）")) : UIText::l(QStringLiteral("ターミナルを開く（⌘J）"));
}

void TerminalToggle::refresh()
{
    if (auto* name = HoverName::of(this))
        name->setName(hoverName(m_model.terminals().isOpen()));
    // Fill and symbol colour are read from the model while painting, so the hover name alone would
    // leave the old look standing.
    update();
}

void TerminalToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool open = m_model.terminals().isOpen();
    const QRectF box(0, 0, 28, 28);
    if (open) {
        // The ink's own alpha is scaled, not replaced: an ink at alpha 0.5 gives a fill at 0.06.
        QColor fill = Theme::resolve(Theme::ink(), this);
        fill.setAlphaF(float(fill.alphaF() * 0.12));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 6, 6);
    }
    SymbolIcon::paint(p, box, QStringLiteral("apple.terminal"),
                      Theme::resolve(open ? Theme::text() : Theme::toolIcon(), this), 12);
}

} // namespace wexly
