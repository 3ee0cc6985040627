// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsControls.h"

#include "ui/design/AccessibleTraits.h"
#include "ui/design/Button.h"
#include "ui/design/Theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

// One segment, drawn by the picker's own rules: the chosen one is filled with the selection
// colour (ink on light, white on dark) and its text turns to the page's, so it reads at a
// glance in either scheme; the others show only their text on the shared track.
class SegmentButton final : public QPushButton {
public:
    SegmentButton(const QString& title, bool first, bool last, QWidget* parent)
        : QPushButton(title, parent), m_first(first), m_last(last)
    {
        setCheckable(true);
        setFont(Theme::font(12));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 24, 24};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The track: each segment draws its share, rounded only at the picker's ends.
        QPainterPath track;
        const double radius = 6;
        track.addRoundedRect(whole.adjusted(m_first ? 0 : -radius, 0, m_last ? 0 : radius, 0), radius, radius);
        painter.setClipRect(rect());
        painter.fillPath(track, Theme::resolve(Theme::well(), this));
        painter.setPen(QPen(Theme::resolve(Theme::pillLine(), this), 1));
        painter.drawPath(track);
        painter.setClipping(false);
        QColor ink = Theme::resolve(isEnabled() ? Theme::text2() : Theme::text3(), this);
        if (isChecked()) {
            QPainterPath chosen;
            chosen.addRoundedRect(whole.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
            painter.fillPath(chosen, Theme::resolve(Theme::selection(), this));
            ink = Theme::resolve(Theme::canvas(), this);
        } else if (underMouse() && isEnabled()) {
            QPainterPath hover;
            hover.addRoundedRect(whole.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
            painter.fillPath(hover, Theme::resolve(Theme::pillLine(), this));
        }
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            painter.setPen(QPen(Theme::resolve(Theme::selection(), this), 1.5));
            painter.drawRoundedRect(whole.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_first;
    bool m_last;
};

} // namespace

QCheckBox* makeSwitch(const QString& objectName, bool on, std::function<void(bool)> toggled)
{
    auto* box = new QCheckBox;
    box->setObjectName(objectName);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::clicked, box, [toggled = std::move(toggled)](bool checked) {
        if (toggled)
            toggled(checked);
    });
    return box;
}

void showSwitch(QCheckBox* box, bool on)
{
    if (box->isChecked() != on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    }
}

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // To a reader, a group of radio buttons named by the picker's row; the arrows move the
    // choice inside it and Space chooses the focused segment (Return stays the sheet's).
    AccessibleTraits::setRole(this, QAccessible::Grouping);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new SegmentButton(titles.at(i), i == 0, i + 1 == titles.size(), this);
        AccessibleTraits::setRole(button, QAccessible::RadioButton);
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
    tabStopsAtChecked(m_group);
}

int SegmentedPicker::selected() const { return m_group->checkedId(); }

void SegmentedPicker::setSelected(int index)
{
    if (QAbstractButton* b = m_group->button(index); b && !b->isChecked())
        b->setChecked(true);
}

QAbstractButton* SegmentedPicker::button(int index) const { return m_group->button(index); }

} // namespace wexly
