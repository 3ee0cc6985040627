// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/chrome/FontSizeControl.h"

#include "domain/board/BoardNode.h"
#include "domain/content/BoardText.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelStyles.h"
#include "models/board/CanvasInteraction.h"
#include "services/localization/UIText.h"
#include "ui/design/HoverName.h"
#include "ui/design/Theme.h"

#include <QtCore/QSet>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Shows a text size on a button and, when pressed, builds a popover that changes it. The label and
// the ticked row come from the nodes copied at construction, while the number in the field is read
// from the board at the press. Both a row and the Return key write to the targets recorded at that
// press and then close the menu. The interaction's menu flag is raised before the popover is built
// and lowered on closing and on destruction, so each new way out has to lower it too.
constexpr int menuWidth = 236;

// The size a row's name is drawn at, separate from the point size printed beside it. Any other
// key, "body" included, gives 15.
double sampleSize(const QString& key)
{
    if (key == u"small")
        return 12;
    if (key == u"heading")
        return 20;
    if (key == u"display")
        return 27;
    if (key == u"huge")
        return 34;
    return 15;
}

// The named sizes as the ladder's point sizes.
double stepSize(qsizetype index)
{
    // Steps and ladder are paired by position, so both lists must keep the same order; an index
    // outside the ladder falls back to 15.
    const QList<double>& ladder = BoardText::nodeLadder();
    return index >= 0 && index < ladder.size() ? ladder[index] : 15;
}

} // namespace

// The text is set once from the nodes passed in; a later change of size shows only on a newly
// built control.
FontSizeControl::FontSizeControl(BoardModel& board, const QList<BoardNode>& nodes, Popover::Edge edge, QWidget* parent)
    : Button(parent), m_board(&board), m_nodes(nodes), m_edge(edge)
{
    setObjectName(QStringLiteral("board.fontSizeMenu"));
    setButtonStyle(std::make_shared<HoverButtonStyle>());
    setText(label(board, nodes) + QStringLiteral(" ▾"));
    setLabelFont(Theme::font(12, QFont::Medium));
    setLabelColor(Theme::text());
    setHorizontalPadding(8);
    setShapeHeight(28);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    HoverName::install(this, QStringLiteral("文字の大きさ"));
    connect(this, &QAbstractButton::clicked, this, &FontSizeControl::toggle);
}

QLineEdit* FontSizeControl::field() const { return m_field; }

FontSizeControl::~FontSizeControl()
{
    // The menu goes with the control, and the interaction hears that it closed.
    delete m_popover.data();
    // The board is held weakly and may be gone before the control, hence the check.
    if (m_board && m_board->interaction())
        m_board->interaction()->setFontSizeMenuOpen(false);
}

// Gathers the distinct keys in a set, where an empty string stands for a node with its own point
// size. A table without a size and a node set to "small" share "small"; "small" beside "body"
// gives none, as does an empty list.
std::optional<QString> FontSizeControl::currentKey(const QList<BoardNode>& nodes)
{
    QSet<QString> keys;
    for (const BoardNode& node : nodes) {
        // A point size wins over a named one, so `size` is not even read when `fontSize` is
        // present.
        if (node.props.find(u"fontSize")) {
            keys.insert(QString());
        } else {
            const JSONValue* size = node.props.find(u"size");
            keys.insert(size && size->isString() ? size->string()
                                                 : (node.kind == NodeKind::table ? QStringLiteral("small") : QStringLiteral("body")));
        }
        if (keys.size() > 1)
            return std::nullopt;
    }
    if (keys.size() != 1 || keys.cbegin()->isEmpty())
        return std::nullopt;
    return *keys.cbegin();
}

QString FontSizeControl::label(BoardModel& board, const QList<BoardNode>& nodes)
{
    if (const std::optional<QString> key = currentKey(nodes)) {
        for (const BoardText::SizeStep& step : BoardText::sizes()) {
            if (step.key == *key)
                return UIText::l(step.label);
        }
        // Reached when the nodes share a key that is not among the named sizes.
        return UIText::l(QStringLiteral("中"));
    }
    // Without a shared key the size comes from the board's selection, not from `nodes`; the dash
    // means there is no single size to show.
    const std::optional<double> size = selectedFontSize(board);
    return size ? BoardText::fontSizeLabel(*size) : QStringLiteral("–");
}

// "１８．５" gives 18.5 and "1e2" gives 100, while "12pt", "+12", "-3" and "0" give none.
std::optional<double> FontSizeControl::parse(const QString& draft)
{
    // Full-width digits, signs and points fold to their plain forms.
    QString text = draft.normalized(QString::NormalizationForm_KC);
    // Trimming follows the folding, so a full-width space, by now a plain one, goes too.
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    const QByteArray bytes = text.toLatin1();
    // Characters outside Latin-1 are lost or replaced in the conversion; a changed length is
    // refused here, and a replacement character fails as a number below.
    if (bytes.isEmpty() || bytes.size() != text.size() || bytes.size() > 64)
        return std::nullopt;
    double value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    const auto [at, error] = std::from_chars(begin, end, value, std::chars_format::fixed | std::chars_format::scientific);
    // from_chars ignores the locale and stops at the first character it can't use, so the end is
    // checked as well. It also reads "inf" and "nan", which the finite test turns away.
    if (error != std::errc() || at != end || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

void FontSizeControl::toggle()
{
    if (!m_board || !m_board->interaction())
        return;
    // Recorded before the menu opens, since choose() and commit() act on this list and not on the
    // selection at that later time.
    m_targets = m_board->selectedTextBearing();
    CanvasInteraction& interaction = *m_board->interaction();
    if (m_popover && m_popover->isVisible()) {
        close();
        return;
    }
    interaction.setFontSizeMenuOpen(true);
    auto* menu = new QFrame;
    menu->setFixedWidth(menuWidth);
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(2);
    const std::optional<QString> current = currentKey(m_nodes);
    const QList<BoardText::SizeStep>& steps = BoardText::sizes();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const BoardText::SizeStep& step = steps[i];
        auto* row = new Button;
        row->setObjectName(QStringLiteral("board.fontSize.") + step.key);
        row->setButtonStyle(std::make_shared<HoverButtonStyle>());
        // Without a shared key no row is ticked; the blanks hold the tick's place.
        row->setText((current == step.key ? QStringLiteral("✓ ") : QStringLiteral("   ")) + UIText::l(step.label) + QStringLiteral("  ") +
                     BoardText::fontSizeLabel(stepSize(i)));
        const bool strong = step.key == u"heading" || step.key == u"display" || step.key == u"huge";
        row->setLabelFont(Theme::font(sampleSize(step.key), strong ? QFont::DemiBold : QFont::Normal));
        row->setLabelColor(Theme::text());
        row->setHorizontalPadding(10);
        row->setShapeHeight(sampleSize(step.key) + 16);
        // Copied for the handler, which runs after the loop's reference has gone.
        const QString key = step.key;
        connect(row, &QAbstractButton::clicked, this, [this, key] { choose(key); });
        column->addWidget(row);
    }
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("board.fontSize"));
    field->setPlaceholderText(UIText::l(QStringLiteral("数字")));
    field->setFont(Theme::font(13));
    field->setFixedHeight(30);
    const std::optional<double> size = selectedFontSize(*m_board);
    field->setText(size ? BoardText::fontSizeLabel(*size) : QString());
    connect(field, &QLineEdit::returnPressed, this, [this] { commit(); });
    column->addSpacing(4);
    column->addWidget(field);
    auto* hint = new QLabel(UIText::shownKeys(UIText::l(QStringLiteral("⇧⌘. で大きく ・ ⇧⌘, で小さく"))));
    hint->setTextFormat(Qt::PlainText);
    hint->setFont(Theme::font(10.5));
    column->addWidget(hint);
    m_field = field;
    m_popover = new Popover(menu, this);
    // Lowers the flag on the popover's own signal as well, so it does not depend on close() having
    // been called.
    connect(m_popover, &Popover::closed, this, [this] {
        if (m_board && m_board->interaction())
            m_board->interaction()->setFontSizeMenuOpen(false);
    });
    m_popover->open(this, m_edge);
    // Selecting the text lets the first typed digit replace the old size.
    field->setFocus();
    field->selectAll();
}

void FontSizeControl::close()
{
    if (m_popover)
        m_popover->close();
    // Done even when the popover is already gone; the flag may be lowered twice on one closing.
    if (m_board && m_board->interaction())
        m_board->interaction()->setFontSizeMenuOpen(false);
}

// False means the board was left untouched: the field or board is gone, or the text is no valid
// size.
bool FontSizeControl::commit()
{
    if (!m_field || !m_board)
        return false;
    const std::optional<double> size = parse(m_field->text());
    if (!size)
        return false;
    setFontSize(*m_board, *size, m_targets);
    close();
    return true;
}

// Stores a named key where commit() stores points. The targets are empty until toggle() has run.
void FontSizeControl::choose(const QString& key)
{
    if (!m_board)
        return;
    setTextSize(*m_board, key, m_targets);
    close();
}

} // namespace wexly
