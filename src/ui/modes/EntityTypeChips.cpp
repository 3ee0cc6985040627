// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/modes/EntityTypeChips.h"

#include "domain/entity/EntityColumn.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelER.h"
#include "services/localization/UIText.h"
#include "ui/design/Button.h"
#include "ui/design/ButtonStyle.h"
#include "ui/design/Theme.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Painted by hand so it follows the canvas's appearance.
class ReminderText final : public QWidget {
public:
    // The text is localized once, here, and the fixed size is measured from it, so the two agree
    // for the widget's whole life.
    explicit ReminderText(QWidget* parent) : QWidget(parent), m_text(UIText::l(QStringLiteral("? で空を許す")))
    {
        setObjectName(QStringLiteral("entity.typeHint"));
        setAccessibleName(m_text);
        // Mouse events pass through to whatever lies beneath, so the reminder can't be pressed
        // like a chip.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const QFontMetricsF metrics(Theme::font(10.5));
        // The extra 4 is the left inset that paintEvent draws with, and rounding up keeps the last
        // glyph whole: an advance of 61.3 gives a width of 66. Both places must use the same font.
        // The height matches the chips' 22.
        setFixedSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 4, 22);
    }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(Theme::font(10.5));
        // The colour is resolved at paint time, not stored, so a repaint after a change of
        // appearance picks up the new one.
        painter.setPen(Theme::resolve(Theme::text3(), this));
        painter.drawText(QRectF(rect()).adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
};

} // namespace

// Matching ignores case and question marks. With a list of int, integer and text, "IN" offers the
// first two, while "int?" offers all three with int as current, so that another type can still be
// picked. Text that begins no listed type gives an empty choice.
EntityTypeChips::Choice EntityTypeChips::choose(const QString& typed)
{
    // Typed text is bounded by the row editor; the lower-cased copy is cut short all the same.
    const QString t = typed.left(256).toLower().remove(u'?');
    const QStringList& all = EntityColumn::commonTypes();
    Choice out;
    if (t.isEmpty() || all.contains(t)) {
        out.types = all;
    } else {
        for (const QString& type : all) {
            if (type.startsWith(t))
                out.types.append(type);
        }
    }
    if (all.contains(t))
        out.current = t;
    return out;
}

// Only the last character counts: chip "text" gives "text?" for "int?", but plain "text" for "int?
// " with a space after it.
QString EntityTypeChips::typeFor(const QString& chip, const QString& typed)
{
    return typed.endsWith(u'?') ? chip + u'?' : chip;
}

EntityTypeChips::EntityTypeChips(BoardModel& board, const QUuid& id, QWidget* parent)
    : QWidget(parent), m_board(&board), m_id(id)
{
    setObjectName(QStringLiteral("entity.typeChips"));
    setFocusPolicy(Qt::NoFocus);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    m_row->addSpacing(4);
    m_row->addWidget(new ReminderText(this), 0, Qt::AlignVCenter);
    // m_choice is still unset here, so it differs from whatever choose returns and the first set
    // of chips is built.
    setTyped(QString());
}

QList<Button*> EntityTypeChips::chips() const
{
    QList<Button*> out;
    // The pointers are guarded, so a chip destroyed elsewhere is left out instead of being
    // returned as a dangling pointer.
    for (const QPointer<Button>& chip : m_chips) {
        if (chip)
            out.append(chip);
    }
    return out;
}

void EntityTypeChips::setTyped(const QString& typed)
{
    const Choice choice = choose(typed);
    // Stored before the early return on purpose. Going from "int" to "int?" leaves the choice
    // equal and the buttons in place, yet a click must see the new "?", which its handler reads
    // from here.
    m_typed = typed;
    if (m_choice == choice)
        return;
    m_choice = choice;
    for (const QPointer<Button>& chip : std::as_const(m_chips))
        delete chip.data();
    m_chips.clear();
    static const auto style = std::make_shared<const HoverButtonStyle>();
    int at = 0;
    for (const QString& type : choice.types) {
        const bool current = type == choice.current;
        auto* chip = new Button(this);
        chip->setButtonStyle(style);
        chip->setText(type);
        chip->setLabelFont(Theme::font(11, QFont::Normal, Theme::FontDesign::monospaced));
        chip->setLabelColor(current ? Theme::text() : Theme::text2());
        chip->setHorizontalPadding(7);
        chip->setShapeHeight(22);
        chip->setLabelFill(current ? Theme::ink().withOpacity(0.14) : Theme::raised(), 11);
        chip->setLabelOutline(current ? std::nullopt : std::optional(Theme::pillLine()), 11);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setObjectName(QStringLiteral("entity.type.") + type);
        // The type is captured by value because the loop variable is gone by the time of a click.
        // The board pointer is guarded, so a click after the board's end does nothing.
        connect(chip, &QAbstractButton::clicked, this, [this, type] {
            if (m_board)
                setEntityDraftType(*m_board, m_id, typeFor(type, m_typed));
        });
        // Inserting from index 0 puts the chips in list order before the spacing and the reminder,
        // which stay last in the row through every rebuild.
        m_row->insertWidget(at++, chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    // The owner only moves this widget, so it has to fit its own size to the new row.
    adjustSize();
}

} // namespace wexly
