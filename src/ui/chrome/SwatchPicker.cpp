// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/SwatchPicker.h"

#include "ui/chrome/BarControls.h"
#include "ui/chrome/FormatControls.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>

#include <memory>

namespace wexly {

namespace {

// The slash over a no-colour swatch: 1 point wide, `length` long, turned 45°.
void paintSlash(QPainter& painter, QPointF centre, double length, const QWidget* widget)
{
    // The saved state keeps the move and the turn from reaching whatever the caller paints next.
    painter.save();
    // Moving the origin to the centre first makes the rotation turn about it. The bar is then laid
    // evenly around the origin: a length of 24 runs from -12 to 12.
    painter.translate(centre);
    painter.rotate(45);
    painter.fillRect(QRectF(-0.5, -length / 2, 1, length), Theme::resolve(Theme::text3(), widget));
    painter.restore();
}

// One square of the popover's row: a plain button, no hover tint.
class SwatchSquare final : public QAbstractButton {
public:
    SwatchSquare(const SwatchPicker::Option& option, bool current) : m_option(option), m_current(current)
    {
        setFixedSize(24, 24);
        // The square can be reached with Tab, but a click doesn't take the focus.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        HoverName::install(this, option.name, HoverName::Edge::top);
    }

    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double line = m_current ? 2.5 : 1.2;
        // A stroke is centred on its path, so the box shrinks by half the line to stay inside the
        // widget. The current square's 2.5 line leaves a box of 21.5, and the 1.2 line leaves
        // 22.8.
        const QRectF box = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, Theme::resolve(m_option.fill, this));
        painter.strokePath(shape, QPen(Theme::resolve(m_option.stroke, this), line));
        // An option without a key stands for "no colour".
        if (!m_option.key)
            paintSlash(painter, QRectF(rect()).center(), 24, this);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QAbstractButton::mousePressEvent(event);
        // QAbstractButton ignores presses such as those of the right button, and an ignored press
        // goes on to the parent. Accepting after the base call stops it here.
        event->accept();
    }

private:
    SwatchPicker::Option m_option;
    bool m_current;
};

} // namespace

SwatchPicker::SwatchPicker(QList<Option> options, std::optional<QString> current, const QString& name, Pick pick,
                           Popover::Edge edge, QWidget* parent)
    : Button(parent), m_options(std::move(options)), m_current(std::move(current)), m_pick(std::move(pick)), m_edge(edge)
{
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setShapeSize({28, 28});
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("swatchPicker"));
    HoverName::install(this, name, HoverName::Edge::top);
    connect(this, &QAbstractButton::clicked, this, &SwatchPicker::toggleOpen);
}

// A popover that deleted itself on closing has left the pointer null, and deleting null does
// nothing. One that is still open goes with its picker.
SwatchPicker::~SwatchPicker() { delete m_popover.data(); }

// A key that matches no option gives 0, so the first option is the fallback face. An empty list
// gives 0 as well, so callers must check for that before indexing. An absent current key matches
// an option without a key.
qsizetype SwatchPicker::shownIndex(const QList<Option>& options, const std::optional<QString>& current)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].key == current)
            return i;
    }
    return 0;
}

void SwatchPicker::paintEvent(QPaintEvent* event)
{
    // The base paints first, so the circle lies on top of the button's own look.
    Button::paintEvent(event);
    if (m_options.isEmpty())
        return;
    const Option& shown = m_options[shownIndex(m_options, m_current)];
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = shapeRect().center();
    painter.setPen(QPen(Theme::resolve(shown.stroke, this), 1.5));
    painter.setBrush(Theme::resolve(shown.fill, this));
    // A radius of 7.5 makes the circle 15 across, the length of the slash below.
    painter.drawEllipse(centre, 7.5, 7.5);
    if (!shown.key)
        paintSlash(painter, centre, 15, this);
}

// A click while the popover is open closes it. Otherwise a new row of squares is built from the
// options, so each opening shows the current choice.
void SwatchPicker::toggleOpen()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    if (m_options.isEmpty())
        return;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("swatchOptions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        auto* square = new SwatchSquare(m_options[i], isCurrent(m_options[i], m_current));
        // The square passes its position, not its key, and choose() checks it against the list.
        connect(square, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(square, 0, Qt::AlignVCenter);
    }
    m_popover = new Popover(row, this);
    // The popover is deleted when it closes, which clears m_popover and lets a later click open a
    // new one.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    m_popover->open(this, m_edge);
}

void SwatchPicker::choose(qsizetype index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // Copied out, because the option belongs to the picker and the pick may destroy it.
    const std::optional<QString> key = m_options[index].key;
    // The pick may rebuild the bar that holds this picker: close first, call last.
    if (m_popover)
        m_popover->close();
    // The callback is copied too: it must outlive its own run if the pick destroys this picker. No
    // member may be touched after the call.
    if (const Pick pick = m_pick)
        pick(key);
}

// "accent" is settled first, then the tints known to the theme. Any other key, an unknown one
// included, gets the plain shape fill with a faint ink outline.
ShapeFillPicker::Swatch ShapeFillPicker::swatch(const QString& key)
{
    if (key == u"accent")
        return {Theme::ai().withOpacity(0.35), Theme::ai()};
    if (const std::optional<Theme::ShapeTint> tint = Theme::shapeTint(key))
        return {tint->fill, tint->stroke};
    return {Theme::shapeFill(), Theme::ink().withOpacity(0.35)};
}

// Starts with the default, which is also the option the picker falls back to, then the accent and
// the palette's colours. Each option has a key, so none is painted with a slash.
QList<SwatchPicker::Option> ShapeFillPicker::options()
{
    const auto option = [](const QString& key, const QString& name) {
        const Swatch colors = swatch(key);
        return SwatchPicker::Option{key, name, colors.fill, colors.stroke};
    };
    QList<SwatchPicker::Option> out{option(QStringLiteral("default"), QStringLiteral("薄い面")),
                                    option(QStringLiteral("accent"), QStringLiteral("強調"))};
    for (const QString& color : BarControls::palette()) {
        // The shown name's key: colorName looks it up, the hover card looks up the key.
        static const QHash<QString, QString> keys{{QStringLiteral("yellow"), QStringLiteral("黄")},
                                                  {QStringLiteral("green"), QStringLiteral("緑")},
                                                  {QStringLiteral("blue"), QStringLiteral("青")},
                                                  {QStringLiteral("pink"), QStringLiteral("桃")},
                                                  {QStringLiteral("gray"), QStringLiteral("灰")}};
        // A palette colour missing from the table still gets an option, named by colorName.
        out.append(option(color, keys.value(color, FormatControls::colorName(color))));
    }
    return out;
}

SwatchPicker* ShapeFillPicker::make(const std::optional<QString>& current, std::function<void(const QString&)> pick,
                                    Popover::Edge edge)
{
    // A shape with no fill key is shown as "default". The picker is made without a parent, so the
    // caller has to give it one, for instance by adding it to a layout.
    auto* picker = new SwatchPicker(options(), current.value_or(QStringLiteral("default")), QStringLiteral("面の色"),
                                    [pick = std::move(pick)](const std::optional<QString>& key) {
                                        // Narrows the optional key to a plain string; a missing
                                        // key or an empty callback ends here.
                                        if (key && pick)
                                            pick(*key);
                                    },
                                    edge);
    // Replaces the general name set in the constructor, so it has to come after it.
    picker->setObjectName(QStringLiteral("shapeFillPicker"));
    return picker;
}

} // namespace wexly
