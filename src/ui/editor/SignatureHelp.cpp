// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/SignatureHelp.h"

#include "services/platform/Clock.h"
#include "ui/design/Theme.h"
#include "ui/editor/EditorGeometry.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/PanelPlacement.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Servers may send any amount; these bound what is read and drawn.
constexpr qsizetype signatureLimit = 100;
// Counted in UTF-16 units. Offsets that point past a shortened label are turned down later by
// activeRange().
constexpr qsizetype labelLimit = 4000;

// Accepts both shapes the protocol allows: a plain string, or an object whose "value" holds the
// text. Anything else counts as no documentation.
std::optional<QString> documentationOf(const JSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (value->isString())
        return value->string();
    if (value->isObject())
        if (const JSONValue* text = value->find(u"value"); text && text->isString())
            return text->string();
    return std::nullopt;
}

// The clamp comes before the cast because converting a double outside int's range is undefined:
// 1e12 becomes 1000000000. Fractions are cut, so 1.7 gives 1. Infinity and NaN count as absent.
std::optional<int> integerOf(const JSONValue* value)
{
    if (!value || !value->isNumber() || !std::isfinite(value->number()))
        return std::nullopt;
    return int(std::clamp(value->number(), -1e9, 1e9));
}

} // namespace

// Reads the server's reply leniently: only a value that is not an object fails. A missing or
// malformed signature list gives an answer without signatures, which attempt() treats like no
// answer and asks again.
std::optional<SignatureHelpAnswer> SignatureHelpAnswer::decode(const JSONValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    SignatureHelpAnswer answer;
    answer.activeSignature = integerOf(value.find(u"activeSignature"));
    answer.activeParameter = integerOf(value.find(u"activeParameter"));
    const JSONValue* list = value.find(u"signatures");
    if (!list || !list->isArray())
        return answer;
    for (const JSONValue& item : list->array()) {
        // A malformed entry ends the list instead of being skipped. Skipping would move later
        // signatures down and make activeSignature point at the wrong one.
        if (answer.signatures.size() >= signatureLimit || !item.isObject())
            break;
        SignatureInfo info;
        // A signature without a string label is kept with an empty one, so the positions of the
        // others stay as sent.
        if (const JSONValue* label = item.find(u"label"); label && label->isString())
            info.label = label->string().left(labelLimit);
        info.documentation = documentationOf(item.find(u"documentation"));
        info.activeParameter = integerOf(item.find(u"activeParameter"));
        if (const JSONValue* parameters = item.find(u"parameters"); parameters && parameters->isArray()) {
            for (const JSONValue& p : parameters->array()) {
                // Same rule as for signatures: stop rather than skip, since activeParameter is an
                // index into this list.
                if (!p.isObject() || info.parameters.size() >= 256)
                    break;
                SignatureInfo::Parameter parameter;
                if (const JSONValue* label = p.find(u"label")) {
                    if (label->isString()) {
                        parameter.label = label->string();
                    } else if (label->isArray()) {
                        QList<double> offsets;
                        // An element that is not a number becomes -1, which keeps the array's size
                        // and makes activeRange() refuse the pair.
                        for (const JSONValue& n : label->array())
                            offsets.append(n.isNumber() ? n.number() : -1);
                        parameter.offsets = offsets;
                    }
                }
                parameter.documentation = documentationOf(p.find(u"documentation"));
                info.parameters.append(parameter);
            }
        }
        answer.signatures.append(info);
    }
    return answer;
}

// Finds the part of the label that names the active parameter, in UTF-16 units. In "f(int a, int
// b)" the offsets [2, 7] give location 2 and length 5, "int a"; the string label "int b" is found
// at 9. An index out of range, unusable offsets or a label not found give nullopt, and the
// signature is then drawn without emphasis.
std::optional<TextRange> SignatureBubble::activeRange(const SignatureInfo& signature, int active)
{
    if (active < 0 || active >= signature.parameters.size())
        return std::nullopt;
    const SignatureInfo::Parameter& parameter = signature.parameters[active];
    const QString& label = signature.label;
    TextRange range;
    if (parameter.offsets) {
        const QList<double>& o = *parameter.offsets;
        // Checked as doubles, before any cast, so huge or non-finite values never reach the
        // conversion. Equal offsets pass and give an empty range.
        if (o.size() != 2 || !std::isfinite(o[0]) || !std::isfinite(o[1]) || o[0] < 0 || o[1] < o[0] ||
            o[1] > double(label.size()))
            return std::nullopt;
        range = {qsizetype(o[0]), qsizetype(o[1]) - qsizetype(o[0])};
    } else if (parameter.label && !parameter.label->isEmpty()) {
        const qsizetype at = label.indexOf(*parameter.label);
        if (at < 0)
            return std::nullopt;
        range = {at, parameter.label->size()};
    } else {
        return std::nullopt;
    }
    // Character boundaries: neither end may split a surrogate pair.
    const auto splits = [&](qsizetype i) { return i > 0 && i < label.size() && label.at(i).isLowSurrogate(); };
    if (splits(range.location) || splits(range.end()))
        return std::nullopt;
    return range;
}

// Prepares documentation for a plain-text label: blank ends are trimmed, Markdown images and img
// tags removed, and paragraph breaks turned into spaces so that more fits in the few lines shown.
// Missing or blank input gives nullopt, which lets documentationLine() fall back to another
// source.
std::optional<QString> SignatureBubble::text(const std::optional<QString>& documentation)
{
    if (!documentation)
        return std::nullopt;
    QString shown = documentation->trimmed();
    if (shown.isEmpty())
        return std::nullopt;
    // Static, so the pattern is built once and reused for later bubbles.
    static const QRegularExpression images(QStringLiteral("!\\[[^\\]]*\\]\\([^)]*\\)|<img\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    shown.remove(images);
    shown.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
    return shown;
}

std::optional<QString> SignatureBubble::parameterDocumentation(const SignatureInfo& signature, int active)
{
    if (active < 0 || active >= signature.parameters.size())
        return std::nullopt;
    return text(signature.parameters[active].documentation);
}

// The active parameter's own text goes first because it is the more specific one; the signature's
// text stands in when the parameter has none or the index is out of range.
std::optional<QString> SignatureBubble::documentationLine(const SignatureInfo& signature, int active)
{
    if (auto parameter = parameterDocumentation(signature, active))
        return parameter;
    return text(signature.documentation);
}

// Builds the rich text for the label row: dim throughout, with the active parameter bold and in
// the stronger colour. `look` is the widget the theme colours are resolved for.
QString SignatureBubble::labelHTML(const SignatureInfo& signature, int active, const QWidget* look)
{
    const QString dim = Theme::resolve(Theme::text3(), look).name();
    const QString strong = Theme::resolve(Theme::text(), look).name();
    const QString& label = signature.label;
    const auto range = activeRange(signature, active);
    QString html = QStringLiteral("<span style=\"white-space:pre; color:%1\">").arg(dim);
    if (!range) {
        html += label.toHtmlEscaped();
    } else {
        // The label is cut first and each piece escaped afterwards. Escaping the whole would shift
        // the offsets, as "<" grows to the four characters of "&lt;", and leaving it out would let
        // a type such as List<int> be read as a tag.
        html += label.left(range->location).toHtmlEscaped();
        html += QStringLiteral("<b style=\"color:%1\">").arg(strong) + label.mid(range->location, range->length).toHtmlEscaped() +
                QStringLiteral("</b>");
        html += label.mid(range->end()).toHtmlEscaped();
    }
    return html + QStringLiteral("</span>");
}

// Turns the zero-based index into a position for people: index 0 of 2 gives "1/2". A single
// signature gives an empty string, and the constructor then adds no counter label.
QString SignatureBubble::counter(int count, int index)
{
    return count >= 2 ? QStringLiteral("%1/%2").arg(index + 1).arg(count) : QString();
}

// Builds the content once for one signature and one active parameter and then fixes its size;
// show() makes a new bubble for every answer instead of updating this one.
SignatureBubble::SignatureBubble(const SignatureInfo& signature, int activeParameter, int count, int index, QWidget* parent)
    : QWidget(parent), m_documentation(documentationLine(signature, activeParameter).value_or(QString())),
      m_counter(counter(count, index))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 7, 10, 7);
    stack->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* label = new QLabel(labelHTML(signature, activeParameter, this), this);
    label->setObjectName(QStringLiteral("signature.label"));
    label->setTextFormat(Qt::RichText);
    label->setFont(Theme::font(12, QFont::Normal, Theme::FontDesign::monospaced));
    row->addWidget(label);
    if (!m_counter.isEmpty()) {
        auto* number = new QLabel(m_counter, this);
        number->setTextFormat(Qt::PlainText);
        number->setFont(Theme::label());
        QPalette palette = number->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
        number->setPalette(palette);
        row->addWidget(number);
    }
    row->addStretch();
    stack->addLayout(row);
    if (!m_documentation.isEmpty()) {
        auto* documentation = new QLabel(this);
        // Server text is shown literally; QLabel's automatic detection could otherwise take it for
        // HTML.
        documentation->setTextFormat(Qt::PlainText);
        documentation->setWordWrap(true);
        const QFont font = Theme::font(11.5);
        documentation->setFont(font);
        QPalette palette = documentation->palette();
        palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
        documentation->setPalette(palette);
        // Bounds the text that has to be laid out, since the height limit below only hides lines
        // and does not shorten the string.
        documentation->setText(m_documentation.left(2000));
        documentation->setMaximumHeight(QFontMetrics(font).lineSpacing() * documentationLines);
        stack->addWidget(documentation);
    }
    // Taken after all labels are in the layout, because the hint is derived from them. The size is
    // fixed here so that show() can read it from the bubble right away to place the panel.
    const QSize natural = sizeHint();
    setFixedSize(std::clamp(natural.width() + 4, minWidth, maxWidth), std::min(natural.height() + 2, maxHeight));
}

QString SignatureBubble::shownDocumentation() const { return m_documentation; }
QString SignatureBubble::shownCounter() const { return m_counter; }

void SignatureBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the 1-wide outline on whole pixels; drawn on the widget's edge,
    // half of it would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(shape, Theme::resolve(Theme::card(), this));
    painter.setPen(QPen(Theme::resolve(Theme::pillLine(), this), 1));
    painter.drawPath(shape);
}

SignatureHelpController::SignatureHelpController(EditorLanguageSupport& support) : m_support(&support) {}

SignatureHelpController::~SignatureHelpController() { hide(); }

bool SignatureHelpController::isShown() const { return m_panel && m_panel->isVisible(); }

// Decides after each edit whether to ask the server. With the bubble hidden, only a trigger
// character starts a request; while it is shown, any inserted text asks again, because the active
// parameter may have changed. A closing parenthesis hides it unless the server lists ")" as a
// trigger. Deletions arrive as empty text and change nothing here.
void SignatureHelpController::textReplaced(const QString& text)
{
    EditorLanguageSupport* support = m_support;
    if (!support || text.isEmpty())
        return;
    // Takes two units when the text ends in a surrogate pair, so the comparison is made with a
    // whole character.
    const QString last = text.right(text.at(text.size() - 1).isLowSurrogate() && text.size() > 1 ? 2 : 1);
    const QSet<QString> triggers = support->serverHooks.signatureTriggers ? support->serverHooks.signatureTriggers() : QSet<QString>{};
    if (!triggers.contains(last) && !isShown())
        return;
    if (last != QLatin1String(")") || triggers.contains(last))
        request();
    else
        hide();
}

// A cursor move never opens the bubble, it only refreshes one already on screen for the new
// position.
void SignatureHelpController::selectionChanged()
{
    if (isShown())
        request();
}

void SignatureHelpController::request()
{
    EditorLanguageSupport* support = m_support;
    if (!support || !support->controller())
        return;
    const QList<EditorSelection> all = support->selections();
    if (all.isEmpty())
        return;
    // The start of the first selection, whichever way it was dragged: anchor 12 and caret 5 give
    // 5.
    const int cursor = std::min(all.first().anchor, all.first().caret);
    const auto& hooks = support->serverHooks;
    if (!hooks.supportsSignatureHelp || !hooks.supportsSignatureHelp() || !hooks.signatureHelp)
        return;
    // The new number makes replies to earlier requests stale, and dropping the timer stops their
    // pending retry. Both come only after the checks above, so a request that cannot be made
    // leaves the current one running.
    const int generation = ++m_generation;
    m_retry.reset();
    const QString text = support->text();
    // Sent before the question, so that the server resolves the position against the same text it
    // is computed from.
    if (hooks.syncNow)
        hooks.syncNow(text, {});
    // The clamp covers a selection that lies beyond the text just read.
    const LSPPosition position = TextPositions(text).position(std::clamp<qsizetype>(cursor, 0, text.size()));
    attempt(generation, position, cursor, 1);
}

// Asks once and, on an empty or unreadable answer, tries again up to the third attempt, waiting
// firstRetryMs after the first and secondRetryMs after the second. The position is reused as it
// is, which holds because a newer request() or hide() changes the generation and ends this chain.
void SignatureHelpController::attempt(int generation, LSPPosition position, int offset, int number)
{
    EditorLanguageSupport* support = m_support;
    if (!support || !support->serverHooks.signatureHelp)
        return;
    QPointer<SignatureHelpController> self(this);
    support->serverHooks.signatureHelp(position, [self, generation, position, offset, number](std::optional<JSONValue> value) {
        // The reply may come after the controller is gone or the question is outdated; either way
        // it is dropped without touching the bubble.
        if (!self || self->m_generation != generation)
            return;
        const auto answer = value ? SignatureHelpAnswer::decode(*value) : std::nullopt;
        if (answer && !answer->signatures.isEmpty()) {
            self->show(*answer, offset);
            return;
        }
        if (number >= 3) {
            self->hide();
            return;
        }
        self->m_retry = Clock::shared().startSingleShot(number == 1 ? firstRetryMs : secondRetryMs, [self, generation, position, offset, number] {
            // Checked again when the timer fires, since the generation can change during the wait.
            if (self && self->m_generation == generation)
                self->attempt(generation, position, offset, number + 1);
        });
    });
}

// Closes the bubble and also cancels the work behind it: without the new generation, a reply still
// under way would bring the bubble back. Calling it with nothing shown is harmless, and the
// destructor relies on that.
void SignatureHelpController::hide()
{
    ++m_generation;
    m_retry.reset();
    if (QWidget* panel = m_panel) {
        panel->hide();
        panel->deleteLater();
    }
    m_panel = nullptr;
    m_bubble = nullptr;
}

// Puts the answer on screen; the caller must have checked that it holds at least one signature.
// The panel is created on first use and kept until hide(), while the bubble inside is replaced
// each time. Without a visible view or a rectangle for the offset it returns and leaves what is
// shown as it was.
void SignatureHelpController::show(const SignatureHelpAnswer& answer, int offset)
{
    EditorLanguageSupport* support = m_support;
    SourceEditorView* view = support ? support->controller() : nullptr;
    if (!view || !view->isVisible())
        return;
    const std::optional<QRect> cursor = EditorGeometry::characterRect(*view, offset);
    if (!cursor)
        return;
    const int count = int(answer.signatures.size());
    // With three signatures, an activeSignature of 7 becomes 2 and a missing one 0. An empty list
    // would give clamp an upper bound of -1, below its lower one.
    const int index = std::clamp(answer.activeSignature.value_or(0), 0, count - 1);
    const SignatureInfo& signature = answer.signatures[index];
    // The signature's own index outranks the answer's, and the first parameter is the default. It
    // is not clamped: an index out of range simply emphasises nothing.
    const int active = signature.activeParameter.value_or(answer.activeParameter.value_or(0));
    if (!m_panel) {
        auto* panel = new QWidget(view, Qt::ToolTip | Qt::FramelessWindowHint);
        // The editor has to keep the keyboard while the user types the arguments, so the panel
        // neither takes activation nor, with the next attribute, catches the mouse.
        panel->setAttribute(Qt::WA_ShowWithoutActivating);
        panel->setAttribute(Qt::WA_TransparentForMouseEvents);
        panel->setAttribute(Qt::WA_TranslucentBackground);
        panel->setObjectName(QStringLiteral("editor.signature"));
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        m_panel = panel;
    }
    if (QWidget* old = m_bubble)
        old->deleteLater();
    auto* bubble = new SignatureBubble(signature, active, count, index, m_panel);
    m_panel->layout()->addWidget(bubble);
    m_bubble = bubble;
    // The viewport in screen coordinates, the system PanelPlacement works in, so the comparison
    // with the cursor's rectangle holds.
    const QRect visible(view->viewport()->mapToGlobal(QPoint(0, 0)), view->viewport()->size());
    m_panel->setGeometry(PanelPlacement::signature(*cursor, bubble->size(), visible, EditorGeometry::screenArea(cursor->center())));
    m_panel->show();
}

} // namespace wexly
