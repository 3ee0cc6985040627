// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/style/StyleColorWell.h"

#include "services/localization/UIText.h"
#include "ui/design/Appearance.h"
#include "ui/design/HoverName.h"
#include "ui/design/Popover.h"
#include "ui/design/Theme.h"
#include "ui/nodes/NodeStyleRendering.h"
#include "ui/platform/ColorPanelBridge.h"
#include "ui/style/StyleSwatch.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace wexly {

namespace {

using StyleColor = NodeStyle::StyleColor;
using Paint = NodeStyle::Paint;

// No colour code is longer; a pasted page is no colour.
constexpr qsizetype longestCode = 256;

// Draws a button that shows the current paint and, when clicked, opens a popover holding a grid of
// colour chips, a code field and a way to the system colour panel. Each route to a colour ends in
// the same `pick` callback, and none of them changes the stored value. The new paint comes back
// through the well's setValue, which hands it to an open grid, which in turn re-marks its chips.
// The popover pointer is the one record of whether the grid is open, so closing clears it before
// the popover is hidden.
bool darkFor(const QWidget* widget) { return Appearance::isDark(widget); }

// Changes to the clip and transform are undone before returning, but the outline's pen and an
// empty brush stay set on the painter, so callers set their own pen before drawing text.
void paintSwatch(QPainter& painter, const QRectF& box, const QBrush& fill, bool slash, const QColor& outline,
                 double outlineWidth, const QWidget* widget)
{
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, fill);
    if (slash) {
        painter.translate(box.center());
        painter.rotate(45);
        // The bar is as long as the box is high and turns about its centre, so in a 20 px box it
        // runs from upper right to lower left and ends about 3 px short of each edge.
        painter.fillRect(QRectF(-0.5, -box.height() / 2, 1, box.height()), Theme::resolve(Theme::text3(), widget));
    }
    // Restoring first drops the rotation and the clip. The outline is centred on the path, so the
    // clip would cut off its outer half.
    painter.restore();
    painter.setPen(QPen(outline, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// Whether a chip is marked for the grid's value.
using MarkRule = std::function<bool(const std::optional<Paint>&)>;

// One chip of the grid.
class ColorChip final : public QAbstractButton {
public:
    ColorChip(const QString& name, std::function<QBrush(bool dark)> fill, MarkRule marks, QWidget* parent)
        : QAbstractButton(parent), m_fill(std::move(fill)), m_marks(std::move(marks))
    {
        // The prefix is how chips() finds the chips again. The rest is the displayed name, so for
        // the special and token chips it depends on the interface language.
        setObjectName(QStringLiteral("colorChip.") + name);
        setAccessibleName(name);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(24, 24);
        HoverName::install(this, name);
    }
    // Both are set by the grid right after construction; changing them later would need an
    // update() to show.
    bool slash = false;
    QString letter;

    // The dynamic property is the chip's only record of its mark, and isMarked() reads the same
    // one. A new chip has no such property, which reads as false, so the first call repaints only
    // the chips that become marked.
    void markFor(const std::optional<Paint>& value)
    {
        const bool marked = m_marks(value);
        if (marked == property("marked").toBool())
            return;
        setProperty("marked", marked);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool marked = property("marked").toBool();
        // The 2 px margin leaves room for the marked outline: it is 2 px wide and half of it lies
        // outside the box.
        const QRectF box(2, 2, 20, 20);
        // The fill is asked for at paint time, so a repaint after a switch between light and dark
        // picks up the right colour.
        paintSwatch(painter, box, m_fill(darkFor(this)), slash,
                    Theme::resolve(marked ? Theme::text() : Theme::pillLine(), this), marked ? 2 : 1, this);
        if (!letter.isEmpty()) {
            painter.setFont(Theme::font(9));
            painter.setPen(Theme::resolve(Theme::text3(), this));
            painter.drawText(box, Qt::AlignCenter, letter);
        }
    }

private:
    std::function<QBrush(bool)> m_fill;
    MarkRule m_marks;
};

// The text is also the key for the translation lookup, and the colour is resolved once, when the
// label is built.
QLabel* caption(const char* text, QWidget* parent)
{
    auto* label = new QLabel(UIText::l(QString::fromUtf8(text)), parent);
    label->setFont(Theme::font(10.5));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), parent));
    label->setPalette(palette);
    return label;
}

} // namespace

// ---- grid

StyleColorGrid::StyleColorGrid(const std::optional<Paint>& value, bool allowsNone, PaintPick pick,
                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_value(value), m_pick(std::move(pick)), m_close(std::move(close))
{
    setObjectName(QStringLiteral("style.colorGrid"));
    // Empty for an unset paint, "none" and a gradient, which leaves the code field blank with its
    // placeholder showing.
    const std::optional<StyleColor> now = current(value);
    // The rule captures the name by value because the chip keeps it long after this constructor
    // has returned. Only token names are compared.
    const auto isToken = [](const QString& name) {
        return [name](const std::optional<Paint>& v) {
            const std::optional<StyleColor> c = current(v);
            return c && c->asToken() && c->asToken()->name == name;
        };
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // Makes a click handler that owns its copy of the paint and reports it as a single choice, not
    // a streamed one. It neither closes the grid nor moves the mark; the mark follows once the
    // owner calls setValue.
    const auto choose = [this](std::optional<Paint> paint) {
        return [this, paint] {
            if (m_pick)
                m_pick(paint, false);
        };
    };

    auto* special = new QHBoxLayout;
    special->setSpacing(6);
    // Picking this chip passes no paint at all, which differs from the "none" chip below, whose
    // choice is a paint that says none.
    auto* unset = new ColorChip(UIText::l(QStringLiteral("既定（今までの色）")),
                                [](bool dark) { return QBrush(Theme::resolve(Theme::surface(), dark)); },
                                [](const std::optional<Paint>& v) { return !v; }, this);
    unset->letter = UIText::l(QStringLiteral("既"));
    connect(unset, &QAbstractButton::clicked, this, choose(std::nullopt));
    special->addWidget(unset);
    // When "none" is not allowed but is the current value, no chip is marked: the unset chip wants
    // no paint and the others want a colour. A gradient marks no chip either.
    if (allowsNone) {
        auto* none = new ColorChip(
            UIText::l(QStringLiteral("なし")), [](bool) { return QBrush(Qt::transparent); },
            [](const std::optional<Paint>& v) { return v && std::holds_alternative<Paint::None>(v->value); }, this);
        none->slash = true;
        connect(none, &QAbstractButton::clicked, this, choose(Paint{Paint::None{}}));
        special->addWidget(none);
    }
    special->addStretch(1);
    column->addLayout(special);

    column->addWidget(caption("テーマの色", this));
    auto* tokens = new QHBoxLayout;
    tokens->setSpacing(6);
    for (const StyleSwatch::ThemeColor& row : StyleSwatch::themeColors()) {
        const std::optional<StyleColor> token = StyleColor::token(row.token);
        // A row whose token StyleColor does not accept is left out, so the number of chips can be
        // smaller than the table.
        if (!token)
            continue;
        auto* chip = new ColorChip(UIText::l(QStringLiteral("%@（表示に合わせて変わる）"), {row.name}),
                                   [c = *token](bool dark) { return QBrush(NodeStyleRendering::color(c, std::nullopt, dark)); },
                                   isToken(row.token), this);
        connect(chip, &QAbstractButton::clicked, this, choose(Paint{Paint::Color{*token}}));
        tokens->addWidget(chip);
    }
    tokens->addStretch(1);
    column->addLayout(tokens);

    column->addWidget(caption("色", this));
    for (const QStringList& codes : StyleSwatch::palette()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const QString& code : codes) {
            // Codes go through the same parser as the code field, so typing "#E5484D" yields the
            // same colour as clicking its chip, and that chip is then marked.
            const std::optional<StyleColor> parsed = StyleColor::fromText(code);
            if (!parsed)
                continue;
            auto* chip = new ColorChip(
                code, [c = *parsed](bool dark) { return QBrush(NodeStyleRendering::color(c, std::nullopt, dark)); },
                [c = *parsed](const std::optional<Paint>& v) {
                    const std::optional<StyleColor> now = current(v);
                    return now && *now == c;
                },
                this);
            connect(chip, &QAbstractButton::clicked, this, choose(Paint{Paint::Color{*parsed}}));
            row->addWidget(chip);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("style.colorCode"));
    m_code->setPlaceholderText(QStringLiteral("#RRGGBB"));
    // The field takes 1024 characters, four times the longest code. Were it to cut at 256, the
    // start of a long paste could pass as a code; this way parseCode sees that the text is too
    // long.
    m_code->setMaxLength(int(longestCode) * 4);
    m_code->setFont(Theme::font(12));
    m_code->setFixedHeight(26);
    m_code->setFrame(false);
    m_code->setText(now ? now->css() : QString());
    const QColor well = Theme::resolve(Theme::ink().withOpacity(0.07), parent);
    m_code->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(%1, %2, %3, %4); border-radius: 6px; padding: 0px 8px; }")
                              .arg(well.red())
                              .arg(well.green())
                              .arg(well.blue())
                              .arg(well.alphaF()));
    // Only Return submits; leaving the field with unfinished text picks nothing.
    connect(m_code, &QLineEdit::returnPressed, this, &StyleColorGrid::submitCode);
    codeRow->addWidget(m_code, 1);
    auto* other = new QPushButton(UIText::l(QStringLiteral("ほかの色…")), this);
    other->setObjectName(QStringLiteral("style.otherColor"));
    other->setFont(Theme::font(12));
    other->setFlat(true);
    connect(other, &QPushButton::clicked, this, [this] {
        const std::optional<StyleColor> now = current(m_value);
        // The panel starts from the current colour, or from the text colour when the paint holds
        // no single colour.
        const QColor initial = now ? NodeStyleRendering::color(*now, std::nullopt, darkFor(this)) : Theme::resolve(Theme::text(), this);
        // Copied before closing, because the panel reports colours after the popover with this
        // grid has been scheduled for deletion. For the same reason the callback below captures
        // the copy and not `this`.
        PaintPick pick = m_pick;
        if (m_close)
            m_close();
        ColorPanelBridge::shared().open(initial, [pick](const QString& code) {
            // Codes that do not parse are dropped; the others go out with the flag set, which
            // tells the owner that they belong to a running stream.
            if (const std::optional<StyleColor> parsed = StyleColor::fromText(code); parsed && pick)
                pick(Paint{Paint::Color{*parsed}}, true);
        });
    });
    codeRow->addWidget(other);
    column->addLayout(codeRow);
    // Must come after all chips exist, since it finds them among the children.
    markFor();
}

void StyleColorGrid::setValue(const std::optional<Paint>& value)
{
    // The code field keeps what it shows: the person may be typing in it.
    if (value == m_value)
        return;
    // Besides the marks, this value decides which colour the system panel starts from.
    m_value = value;
    markFor();
}

void StyleColorGrid::markFor()
{
    // The cast relies on the name prefix: no button other than a ColorChip may use it inside this
    // grid.
    for (QAbstractButton* chip : chips())
        static_cast<ColorChip*>(chip)->markFor(m_value);
}

std::optional<StyleColor> StyleColorGrid::current(const std::optional<Paint>& value)
{
    if (!value)
        return std::nullopt;
    if (const auto* colour = std::get_if<Paint::Color>(&value->value))
        return colour->color;
    return std::nullopt;
}

std::optional<StyleColor> StyleColorGrid::parseCode(const QString& typed)
{
    // Checked before trimming, so a huge text is refused without being copied. Up to 1024
    // characters may still hold a short code with blanks around it.
    if (typed.size() > longestCode * 4)
        return std::nullopt;
    QString text = typed.trimmed();
    if (text.size() > longestCode)
        return std::nullopt;
    // " ffc53d " becomes "#ffc53d", while "rgb(1, 2, 3)" has a bracket and stays as typed. A word
    // such as "red" turns into "#red", so it never reaches the parser as a colour name.
    if (!text.startsWith(u'#') && !text.contains(u'('))
        text.prepend(u'#');
    return StyleColor::fromText(text);
}

QList<QAbstractButton*> StyleColorGrid::chips() const
{
    QList<QAbstractButton*> out;
    // The search also returns the button for the system panel, which the prefix filters out.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (b->objectName().startsWith(QStringLiteral("colorChip.")))
            out.append(b);
    }
    return out;
}

bool StyleColorGrid::isMarked(const QAbstractButton* chip) { return chip && chip->property("marked").toBool(); }

void StyleColorGrid::submitCode()
{
    // Text that is no colour stays in the field and picks nothing. After a valid code the field is
    // not rewritten either, so "ffc53d" keeps its missing "#".
    const std::optional<StyleColor> parsed = parseCode(m_code->text());
    if (parsed && m_pick)
        m_pick(Paint{Paint::Color{*parsed}}, false);
}

// ---- well

StyleColorWell::StyleColorWell(const QString& name, const std::optional<Paint>& value, bool allowsNone, PaintPick pick,
                               QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_value(value), m_allowsNone(allowsNone), m_pick(std::move(pick))
{
    setObjectName(QStringLiteral("style.colorWell"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(name);
    HoverName::install(this, name);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // When a press makes the popover close itself, the click that follows finds the well
        // closed. Without the guard it would open the grid again at once.
        if (m_reopen.swallowsClick())
            return;
        setOpen(!isOpen());
    });
}

// The popover is created on the window, not on this well, and its grid holds a callback to `this`,
// so it is deleted here at once. With nothing open this deletes null, which does nothing.
StyleColorWell::~StyleColorWell() { delete m_popover.data(); }

QString StyleColorWell::describe(const std::optional<Paint>& value)
{
    if (!value)
        return UIText::l(QStringLiteral("既定"));
    if (std::holds_alternative<Paint::None>(value->value))
        return UIText::l(QStringLiteral("なし"));
    if (std::holds_alternative<Paint::Linear>(value->value))
        return UIText::l(QStringLiteral("グラデーション"));
    // std::get throws for any other alternative, so "none" and gradients must have returned above,
    // and a new kind of paint needs its own branch before this line.
    const StyleColor& colour = std::get<Paint::Color>(value->value).color;
    if (const auto* token = colour.asToken())
        return StyleSwatch::tokenName(token->name);
    return colour.css();
}

// Only displays the value and never calls `pick`, so an owner can answer a pick with this call
// without starting a loop.
void StyleColorWell::setValue(const std::optional<Paint>& value)
{
    if (value == m_value)
        return;
    m_value = value;
    // An open grid follows too: the board may change under it (an agent, an undo).
    if (StyleColorGrid* open = grid())
        open->setValue(value);
    update();
}

// A popover destroyed elsewhere clears the QPointer, so it counts as closed too.
bool StyleColorWell::isOpen() const { return m_popover; }

StyleColorGrid* StyleColorWell::grid() const
{
    return m_popover ? qobject_cast<StyleColorGrid*>(m_popover->content()) : nullptr;
}

void StyleColorWell::setOpen(bool open)
{
    if (open == isOpen())
        return;
    if (!open) {
        Popover* popover = m_popover;
        // Cleared before hiding: if hiding emits `closed`, the handler below finds null and
        // returns, and does not close a second time.
        m_popover = nullptr;
        popover->hide();
        // Deletion waits for the event loop because the call can come from a button inside the
        // grid, whose click handler is still running.
        popover->deleteLater();
        return;
    }
    // A new grid is built for each opening, so its code field starts from the current paint.
    auto* grid = new StyleColorGrid(m_value, m_allowsNone, m_pick, [this] { setOpen(false); });
    m_popover = new Popover(grid, window());
    // Handles a popover that closes by itself. Only this path tells the guard, since a close
    // through setOpen has no stray click to swallow.
    connect(m_popover, &Popover::closed, this, [this] {
        if (!m_popover)
            return;
        setOpen(false);
        m_reopen.closed(this);
    });
    m_popover->open(this, Popover::Edge::trailing);
}

void StyleColorWell::mousePressEvent(QMouseEvent* event)
{
    // Told before the base class handles the press, so the guard is up to date when the click
    // arrives.
    m_reopen.pressed();
    QAbstractButton::mousePressEvent(event);
}

// A 20 px swatch, a 6 px gap and 72 px of text make 98 px; paintEvent uses the same figures, so
// change them together.
QSize StyleColorWell::sizeHint() const { return QSize(20 + 6 + 72, 24); }

void StyleColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(0, (height() - 20) / 2.0, 20, 20);
    const bool none = m_value && std::holds_alternative<Paint::None>(m_value->value);
    paintSwatch(painter, swatch, StyleSwatch::fill(m_value, darkFor(this)), none, Theme::resolve(Theme::pillLine(), this),
                1, this);
    const QFont font = Theme::font(11.5);
    painter.setFont(font);
    painter.setPen(Theme::resolve(Theme::text2(), this));
    // Starts at 26, past the swatch and gap. Longer descriptions are cut with an ellipsis to fit
    // the 72 px.
    const QRectF text(26, 0, 72, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(describe(m_value), Qt::ElideRight, text.width()));
}

} // namespace wexly
