// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/asks/AskViews.h"

#include "domain/asks/AskTexts.h"
#include "domain/board/Board.h"
#include "domain/core/CanonicalText.h"
#include "domain/core/TextTrimming.h"
#include "domain/json/JSONValue.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelAsks.h"
#include "models/board/BoardModelPlacement.h"
#include "models/board/NodeState.h"
#include "services/localization/UIText.h"
#include "ui/asks/AskLook.h"
#include "ui/design/KeptText.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

using Role = AskPart::Role;

// Measured in the fonts the parts are drawn in.
double textWidth(const QString& text, double size, QFont::Weight weight)
{
    // Rounding up keeps a box built from this width from being a fraction narrower than its text.
    // An empty text is measured as one space.
    return std::ceil(QFontMetricsF(Theme::font(size, weight)).horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text));
}

// The height of the text wrapped by words in a column of the given width. The column is at least 1
// wide, so a negative or zero width still gives a result, and an empty text counts as one space
// and so keeps the height of a line.
double textHeight(const QString& text, double size, QFont::Weight weight, double width)
{
    const QFontMetricsF metrics(Theme::font(size, weight));
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap | Qt::AlignLeft,
                                               text.isEmpty() ? QStringLiteral(" ") : text);
    return std::ceil(bounds.height());
}

QString stringProp(const JSONObject& props, QStringView key)
{
    // A missing key and a value of another type both give the empty string, so callers need just
    // one test for "nothing there".
    const JSONValue* value = props.find(key);
    return value && value->isString() ? value->string() : QString();
}

// Builds a part whose role stays plain and so takes no press. Callers that want it pressed, such
// as the take-back link, set the role on the returned part.
AskPart plainText(Rect rect, QString text, double size, QFont::Weight weight, ThemeColor color, bool wrap)
{
    AskPart part;
    part.rect = rect;
    part.text = std::move(text);
    part.size = size;
    part.weight = weight;
    part.color = std::move(color);
    part.wrap = wrap;
    return part;
}

// The round send button of an answer field.
void sendCircle(AskPart& field, bool enabled)
{
    const Rect& r = field.rect;
    // Reads the field's rect, which must be set before the call. The circle is 20 across, 8 in
    // from the right edge and centred in height: a field at x 34, y 60, 200 by 30, gets its circle
    // at x 206, y 65.
    field.sendCircle = Rect(r.maxX() - 8 - 20, r.midY() - 10, 20, 20);
    // The field itself must stay enabled even when there is nothing to send, or takesPress() would
    // refuse the press that puts the keyboard in it. The circle's state therefore travels in
    // `picked`.
    field.enabled = true;
    field.picked = enabled; // the circle's own state
}

// The answer field, open or idle, `width` wide at `origin`, with the send button of an open one.
void addWriteField(AskViewLayout& out, const QString& placeholder, bool open, const QString& draft, Point origin,
                   double width)
{
    AskPart field;
    field.rect = Rect(origin, Size{width, 30});
    field.size = 12;
    field.fill = AskLook::optionSurface();
    field.radius = 6;
    field.inset = 8;
    if (open) {
        field.role = Role::writeOpen;
        field.placeholder = draft.isEmpty();
        field.text = draft.isEmpty() ? UIText::l(placeholder) : draft;
        field.color = draft.isEmpty() ? Theme::text3() : Theme::text();
        field.outline = Theme::ai().withOpacity(0.6);
        // A draft of nothing but spaces and tabs leaves the circle off, though it is still shown
        // as the draft and not replaced by the placeholder.
        sendCircle(field, !trimmedSpacesAndTabs(draft).isEmpty());
    } else {
        field.role = Role::writeIdle;
        field.placeholder = true;
        field.text = UIText::l(placeholder);
        field.color = Theme::text3();
        field.outline = AskLook::optionLine();
        field.hoverName = UIText::l(QStringLiteral("書いて答える"));
        sendCircle(field, false);
    }
    out.parts.append(field);
    // Appended after the field because at() searches from the end, so a press on the circle finds
    // the send part first. While that part is disabled, at() passes over it and the press reaches
    // the open field beneath.
    if (open) {
        AskPart send;
        send.role = Role::sendAnswer;
        send.rect = *field.sendCircle;
        send.enabled = field.picked;
        out.parts.append(send);
    }
}

// Shortens a text to `length` UTF-16 units and adds the ellipsis on top, so the result can be one
// unit longer than `length`: 201 units cut at 200 give 200 and the ellipsis. If the 200th unit is
// the first half of a pair, 199 are kept.
QString cut(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = length;
    // Never split a surrogate pair.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end) + QStringLiteral("…");
}

// Longer texts are cut for showing: a node's frame shows far less, and measuring a
// megabyte of text at every drawing would stall the canvas.
constexpr qsizetype maxShownText = 10000;

} // namespace

// ---- the layout

const AskPart* AskViewLayout::at(Point point) const
{
    // Walks backwards because later parts are painted over earlier ones. The returned pointer
    // points into `parts` and holds no longer than that list stays alive and unchanged.
    for (qsizetype i = parts.size() - 1; i >= 0; --i) {
        const AskPart& part = parts.at(i);
        if (part.takesPress() && part.rect.contains(point))
            return &part;
    }
    return nullptr;
}

// Takes the first part in the order of appending, whether enabled or not, and gives null when no
// part has the role.
const AskPart* AskViewLayout::find(AskPart::Role role) const
{
    for (const AskPart& part : parts)
        if (part.role == role)
            return &part;
    return nullptr;
}

QList<const AskPart*> AskViewLayout::all(AskPart::Role role) const
{
    // These are pointers into `parts`, not copies, so they must not be kept past a change to the
    // list.
    QList<const AskPart*> out;
    for (const AskPart& part : parts)
        if (part.role == role)
            out.append(&part);
    return out;
}

QStringList AskViewLayout::texts() const
{
    // Placeholders count as texts here too; parts that are a symbol alone are left out.
    QStringList out;
    for (const AskPart& part : parts)
        if (!part.text.isEmpty())
            out.append(part.text);
    return out;
}

AskViewFlags AskViewFlags::of(const NodeState& state, bool inPopover)
{
    // The values fill the struct by position, so their order must match the order in which
    // AskViewFlags declares its fields. All are bool, and the compiler would not notice a swap.
    return {state.isSelected(), state.isHovered(), state.isEditing(), state.isLive(), inPopover};
}

// ---- the shared pieces

void AskStatusRow::add(AskViewLayout& layout, Point origin, double width) const
{
    double x = origin.x;
    const QString label = UIText::l(QStringLiteral("取り消す"));
    const double linkWidth = textWidth(label, 10.5, QFont::Normal);
    if (line) {
        // A long line is cut at its end; the take-back link stays whole.
        const double room = retractable ? width - linkWidth - 8 : width;
        // In a width of 200 with a link 44 wide, the line gets at most 148; the link then starts
        // at 156 and ends at 200. The inner maximum keeps the upper bound of the clamp from
        // falling below zero in a row narrower than the link.
        const double w = std::clamp(textWidth(*line, 10.5, QFont::Normal), 0.0, std::max(room, 0.0));
        layout.parts.append(plainText(Rect(x, origin.y, w, height), *line, 10.5, QFont::Normal, Theme::text3(), false));
        x += w + 8;
    }
    if (retractable) {
        // Without a line, x is still the row's origin, so the link stands at the start of the row.
        AskPart link = plainText(Rect(x, origin.y, linkWidth, height), label, 10.5,
                                 QFont::Normal, Theme::text2(), false);
        link.role = Role::retract;
        link.underline = true;
        link.hoverName = retractHover();
        layout.parts.append(link);
    }
}

QString AskStatusRow::retractHover() { return UIText::l(QStringLiteral("答え・頼みを取り消す（相手に届く前なら引っ込める）")); }

void AskNotice::add(AskViewLayout& layout, double ownerHeight, double ownerWidth) const
{
    // One line when it fits under the owner; past the owner's edge its picture ends, and the
    // notice was cut there.
    const double width = std::min(textWidth(text, 10.5, QFont::Normal) + 16, std::max(ownerWidth, 40.0));
    const bool oneLine = width >= textWidth(text, 10.5, QFont::Normal) + 16;
    // The 12 added to a wrapped text is the 6 above and 6 below that paintAskLayout leaves around
    // wrapped parts with an inset.
    const double height = oneLine ? 20 : textHeight(text, 10.5, QFont::Normal, width - 16) + 12;
    AskPart part = plainText(Rect(0, ownerHeight - 20 + 24, width, height), text, 10.5, QFont::Normal, Theme::text2(), !oneLine);
    part.role = Role::notice;
    part.fill = Theme::card();
    part.outline = Theme::line();
    part.radius = 10;
    part.inset = 8;
    layout.parts.append(part);
}

void AskDismissButton::add(AskViewLayout& layout, double ownerWidth) const
{
    AskPart part;
    part.role = Role::dismiss;
    // The circle's centre 14 points from both edges; the circle is what a press hits.
    part.rect = Rect(ownerWidth - 14 - 8, 14 - 8, 16, 16);
    // The text stays empty, which makes paintAskLayout give the symbol the whole rect instead of a
    // slot at the left.
    part.symbol = QStringLiteral("xmark");
    part.size = 8;
    part.symbolWeight = QFont::Bold;
    part.color = Theme::text2();
    part.fill = Theme::ink().withOpacity(0.1);
    part.radius = 8;
    part.hoverName = hoverName(what);
    layout.parts.append(part);
}

QString AskDismissButton::hoverName(const QString& what)
{
    return UIText::l(QStringLiteral("この%@を片づける（消す。取り消せる）"), {what});
}

// ---- the question

QStringList AskQuestionView::shownChoices(const JSONObject& props)
{
    QStringList choices = Asks::choices(props);
    if (choices.size() > maxOptions)
        choices.resize(maxOptions);
    return choices;
}

QString AskQuestionView::pickedAnswer(const QStringList& choices, const QStringList& picked)
{
    QList<std::pair<qsizetype, QString>> ordered;
    // indexOf gives -1 for a text that is no longer a choice, and the maximum lifts it to 0, level
    // with the first choice. The stable sort then keeps the order of ticking between equals: with
    // choices A, B, C and ticks C, X, A the result is X, A, C.
    for (const QString& text : picked)
        ordered.append({std::max<qsizetype>(choices.indexOf(text), 0), text});
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList texts;
    for (const auto& entry : ordered)
        texts.append(entry.second);
    return texts.join(u'、');
}

// Lays the view out from top to bottom with `y` as the cursor: header, question, then the ways to
// answer or the given answer. Each block must move `y` past itself before the next is placed. The
// result keeps the size it was given, so content may reach past it. The close button and the
// notice come last, which puts them on top for painting and for presses.
AskViewLayout AskQuestionView::layout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state,
                                      Size size, const Date& now)
{
    const JSONObject& props = node.props;
    const Asks::Status status = Asks::status(props);
    const bool waiting = status == Asks::Status::waiting;
    const Asks::Form form = Asks::form(props);
    const QString asker = node.author.displayName();
    const ThemeColor accent = waiting ? Theme::text2() : Theme::text3();
    const double width = std::max(size.width, 0.0);

    AskViewLayout out;
    out.size = size;
    out.background = waiting ? AskLook::surface() : AskLook::surfaceDone();
    // paintAskLayout fills the frame from `background2` and does not read `background`, so without
    // this line the question would have no surface.
    out.background2 = out.background;
    if (!flags.inPopover)
        out.outline = flags.selected ? Theme::ink().withOpacity(0.35) : Theme::cardLine();

    // The header.
    double y = 12;
    const double left = 12;
    const double right = width - 12;
    AskPart icon;
    icon.rect = Rect(left, y, 12, 16);
    icon.symbol = waiting ? QStringLiteral("text.bubble") : QStringLiteral("checkmark.bubble");
    icon.size = 10;
    icon.color = accent;
    out.parts.append(icon);
    double x = left + 12 + 4;
    const QString title = UIText::l(waiting ? QStringLiteral("%@ からの問い") : QStringLiteral("%@ の問い"), {asker});
    // Stays 0 once the question is no longer waiting, which hands the label's room to the title.
    double formWidth = 0;
    QString formLabel;
    if (waiting) {
        formLabel = label(form);
        formWidth = textWidth(formLabel, 10, QFont::Normal);
    }
    // The title yields to the form's label: at width 300, x is 28 and the right edge 288, so a
    // label 40 wide leaves the title at most 214. The inner maximum keeps the clamp's bounds in
    // order when the view is narrower than that.
    const double titleWidth = std::clamp(textWidth(title, 10.5, QFont::Medium), 0.0, std::max(right - formWidth - 6 - x, 0.0));
    out.parts.append(plainText(Rect(x, y, titleWidth, 16), title, 10.5, QFont::Medium, accent, false));
    x += titleWidth + 6;
    if (waiting && Asks::isStale(node.createdAt, now)) {
        const QString age = Asks::relative(node.createdAt, now);
        const double w = textWidth(age, 10, QFont::Normal);
        // Where the row has no room the age gives way to the form's label.
        if (x + w <= right - formWidth - 6)
            out.parts.append(plainText(Rect(x, y, w, 16), age, 10, QFont::Normal, Theme::text3(), false));
    }
    if (waiting)
        out.parts.append(plainText(Rect(right - formWidth, y, formWidth, 16), formLabel, 10, QFont::Normal, Theme::text3(), false));
    y += 16 + 8;

    // The question.
    const double indent = left + 22;
    // At width 300 the indent is 34 and the column 254. The floor of 1 keeps it positive in a view
    // too narrow for both margins.
    const double column = std::max(right - indent, 1.0);
    const QString text = node.text();
    // The field shows just while the node has no text of its own; until commitQuestion stores one,
    // the typed words live in the draft.
    if (flags.editing && text.isEmpty()) {
        AskPart field = plainText(Rect(indent, y, column, 0), state.draft, 13, QFont::Normal, Theme::text(), true);
        field.role = Role::questionField;
        if (state.draft.isEmpty()) {
            field.text = UIText::l(QStringLiteral("問いを書く"));
            field.placeholder = true;
            field.color = Theme::text3();
        }
        // Measured last because the placeholder may have taken the draft's place, and the height
        // must fit whichever text is shown.
        field.rect.size.height = textHeight(field.text, 13, QFont::Normal, column);
        out.parts.append(field);
        y += field.rect.height();
    } else {
        // The same shortened string is measured and painted, so the height fits what is drawn.
        const QString shown = text.isEmpty() ? UIText::l(QStringLiteral("問い")) : cut(text, maxShownText);
        const double h = textHeight(shown, 13, QFont::Medium, column);
        out.parts.append(plainText(Rect(indent, y, column, h), shown, 13, QFont::Medium,
                                   text.isEmpty() ? Theme::text3() : Theme::text(), true));
        y += h;
    }
    y += 8;

    if (waiting) {
        // Appends one option at the current `y` and returns its rect without moving `y`; the
        // caller does that, since yes/no options share a row and the others stack.
        const auto option = [&](const QString& choice, bool wide, double at) {
            AskPart part;
            part.role = Role::option;
            // Ticks and answers go by the whole choice, while the label may be cut, so two long
            // choices with the same beginning stay distinct.
            part.choice = choice;
            part.text = cut(choice, maxOptionLength);
            part.size = 12;
            part.weight = QFont::Medium;
            part.color = Theme::text();
            part.wrap = true;
            part.radius = 6;
            part.inset = 10;
            const bool multi = form == Asks::Form::multi;
            part.picked = multi && state.picked.contains(choice);
            if (multi) {
                part.symbol = part.picked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
                part.symbolColor = part.picked ? Theme::ai() : Theme::text3();
            }
            // The 20 matches the slot paintAskLayout gives a symbol of size 12: 12 and 2, then a
            // gap of 6. In a column of 254 a multi option wraps its label in 254 - 20 - 20 = 214,
            // the width it is painted in.
            const double symbolRoom = multi ? 12 + 8 : 0;
            const double labelWidth = wide ? column - 20 - symbolRoom : textWidth(part.text, 12, QFont::Medium);
            const double h = std::max(textHeight(part.text, 12, QFont::Medium, labelWidth) + 12, 28.0);
            part.rect = Rect(at, y, wide ? column : labelWidth + symbolRoom + 20, h);
            part.fill = part.picked ? Theme::ai().withOpacity(0.18) : AskLook::optionSurface();
            part.outline = part.picked ? Theme::ai().withOpacity(0.6) : AskLook::optionLine();
            // The number of options appended so far is this option's place, counted from 0, so
            // this must run before the part is appended.
            part.keyed = state.keyOption && *state.keyOption == out.all(Role::option).size();
            if (part.keyed)
                part.outline = Theme::ai();
            if (multi)
                part.hoverName = UIText::l(part.picked ? QStringLiteral("外す") : QStringLiteral("選ぶ"));
            else
                part.hoverName = UIText::l(QStringLiteral("これを答える（%@ に届く）"), {asker});
            out.parts.append(part);
            return part.rect;
        };
        switch (form) {
        case Asks::Form::write:
            addWriteField(out, QStringLiteral("答えを書く"), flags.live, state.draft, Point{indent, y}, column);
            y += 30;
            break;
        case Asks::Form::yesno: {
            double at = indent;
            double h = 0;
            for (const QString& choice : Asks::choices(props)) {
                const Rect r = option(choice, false, at);
                at = r.maxX() + 6;
                // The row is as high as its tallest option, and the next block starts below that
                // one.
                h = std::max(h, r.height());
            }
            y += h;
            break;
        }
        case Asks::Form::choose:
        case Asks::Form::multi: {
            bool first = true;
            // Puts 6 points between pieces but none before the first, so the list still starts at
            // `y` when there are no choices to show.
            const auto gap = [&] {
                if (!first)
                    y += 6;
                first = false;
            };
            for (const QString& choice : shownChoices(props)) {
                gap();
                y = option(choice, true, indent).maxY();
            }
            if (form == Asks::Form::multi) {
                gap();
                // Counts the ticks kept in the view's state, not the options on show. At 0 the
                // button is laid out but disabled, so it takes no press.
                const qsizetype n = state.picked.size();
                AskPart send;
                send.role = Role::sendPicked;
                send.text = n > 0 ? UIText::l(QStringLiteral("%lld 件を送る"), {qint64(n)}) : UIText::l(QStringLiteral("選んで送る"));
                send.size = 12;
                send.weight = QFont::DemiBold;
                send.color = n > 0 ? ThemeColor::fixed(Qt::black) : Theme::text3();
                send.fill = n > 0 ? Theme::ai() : AskLook::optionSurface();
                send.radius = 6;
                send.inset = 12;
                send.enabled = n > 0;
                send.rect = Rect(indent, y, textWidth(send.text, 12, QFont::DemiBold) + 24, 28);
                out.parts.append(send);
                y += 28;
            }
            gap();
            // The link and the field stand for the same thing: pressing the link runs
            // beginWriting, which sets the live flag, and the next layout has the open field here.
            if (flags.live) {
                addWriteField(out, QStringLiteral("ほかの答えを書く"), true, state.draft, Point{indent, y}, column);
                y += 30;
            } else {
                const QString label = UIText::l(QStringLiteral("ほかの答えを書く"));
                AskPart link = plainText(Rect(indent, y, textWidth(label, 11, QFont::Normal), 20), label, 11, QFont::Normal,
                                         Theme::text3(), false);
                link.role = Role::otherAnswer;
                link.underline = true;
                out.parts.append(link);
                y += 20;
            }
            break;
        }
        }
    } else {
        const QString answer = cut(stringProp(props, u"answer"), maxShownText);
        // The tick takes its size and 8 points before the text (as the parts are drawn).
        constexpr double tick = 10 + 2 + 6;
        // The box hugs a short answer and stops at the column: in 254 the text gets at most 254 -
        // 20 - 18 = 216, and the two insets and the tick bring the box back to 254. The sum 10 + 2
        // + 6 must follow the symbol slot in paintAskLayout.
        const double w = std::min(textWidth(answer, 12.5, QFont::Medium), column - 20 - tick);
        const double h = textHeight(answer, 12.5, QFont::Medium, std::max(w, 1.0)) + 10;
        AskPart shown = plainText(Rect(indent, y, w + 20 + tick, h), answer, 12.5, QFont::Medium, Theme::text(), true);
        shown.symbol = QStringLiteral("checkmark");
        shown.symbolSize = 10;
        shown.symbolWeight = QFont::Bold;
        shown.symbolColor = Theme::ai();
        shown.fill = Theme::ai().withOpacity(0.12);
        shown.radius = 6;
        shown.inset = 10;
        out.parts.append(shown);
        y += h + 4;
        // The take-back link comes with the answered status alone; other statuses past waiting
        // show just their line.
        AskStatusRow{Asks::statusLine(props, now), status == Asks::Status::answered}.add(out, Point{indent, y}, column);
    }

    if (!flags.inPopover && waiting && node.author.isAgent() && (flags.hovered || flags.selected))
        AskDismissButton{UIText::l(QStringLiteral("問い"))}.add(out, width);
    if (state.notice)
        AskNotice{*state.notice}.add(out, size.height, size.width);
    return out;
}

// ---- the action

QString AskActionView::prompt(const BoardNode& node)
{
    // An action without a prompt, or with one that is not a string, asks for the text on its
    // button.
    const QString prompt = stringProp(node.props, u"prompt");
    return prompt.isEmpty() ? node.text() : prompt;
}

// Places the button, then the request if it differs from the label, then the status row, moving
// `y` down between them. `background2` is left unset, so paintAskLayout fills no surface behind
// the parts.
AskViewLayout AskActionView::layout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state,
                                    Size size, const Date& now)
{
    const Asks::Status status = Asks::status(node.props);
    const bool waiting = status == Asks::Status::waiting;
    const QString request = prompt(node);
    const QString target = node.author.isAgent() ? node.author.displayName() : QStringLiteral("AI");
    const double width = std::max(size.width, 0.0);
    const double column = std::max(width - 24, 1.0);

    AskViewLayout out;
    out.size = size;
    out.background = Theme::panel();
    out.outline = flags.selected ? Theme::ink().withOpacity(0.35) : ThemeColor::fixed(Qt::transparent);

    double y = 12;
    AskPart button;
    button.role = Role::button;
    button.text = node.text().isEmpty() ? UIText::l(QStringLiteral("ボタン")) : cut(node.text(), maxShownText);
    button.size = 12.5;
    button.weight = QFont::DemiBold;
    button.color = Theme::text();
    button.wrap = true;
    button.symbol = waiting ? QStringLiteral("sparkles")
                            : status == Asks::Status::answered ? QStringLiteral("paperplane.fill") : QStringLiteral("checkmark");
    button.symbolSize = 12;
    button.symbolWeight = QFont::DemiBold;
    button.symbolColor = Theme::ai();
    button.trailingArrow = waiting;
    button.fill = Theme::panel();
    button.outline = Theme::line();
    button.radius = 8;
    button.inset = 12;
    // Takes off both insets, the symbol's slot of 20 and, while waiting, the arrow's 19. At width
    // 300 the column is 276 and the label gets 213, or 232 without the arrow. These are the
    // amounts paintAskLayout uses, and if they drift apart the measured height no longer fits the
    // wrapped label.
    const double labelWidth = column - 24 - 12 - 8 - (waiting ? 11 + 8 : 0);
    button.rect = Rect(12, y, column, std::max(textHeight(button.text, 12.5, QFont::DemiBold, labelWidth) + 12, 28.0));
    button.hoverName = waiting ? UIText::l(QStringLiteral("押すと %@ に頼む：%@"), {target, request})
                               : UIText::l(QStringLiteral("もう一度頼む：%@"), {request});
    out.parts.append(button);
    y = button.rect.maxY();

    // When prompt() fell back to the node's text, the request would just repeat the button's
    // label, so it is left out.
    if (!canonicallyEqual(request, node.text())) {
        y += 6;
        const QString shown = cut(request, maxShownText);
        const double h = textHeight(shown, 11, QFont::Normal, column);
        out.parts.append(plainText(Rect(12, y, column, h), shown, 11, QFont::Normal, Theme::text2(), true));
        y += h;
    }
    if (!waiting) {
        y += 6;
        AskStatusRow{Asks::statusLine(node.props, now), status == Asks::Status::answered}.add(out, Point{12, y}, column);
    }
    if (waiting && node.author.isAgent() && (flags.hovered || flags.selected))
        AskDismissButton{UIText::l(QStringLiteral("提案"))}.add(out, width);
    if (state.notice)
        AskNotice{*state.notice}.add(out, size.height, size.width);
    return out;
}

AskViewLayout askLayout(const BoardNode& node, const AskViewFlags& flags, const AskViewState& state, Size size,
                        const Date& now)
{
    if (node.kind == NodeKind::question)
        return AskQuestionView::layout(node, flags, state, size, now);
    if (node.kind == NodeKind::action)
        return AskActionView::layout(node, flags, state, size, now);
    // With no parts, no `background2` and no outline, painting this layout leaves nothing on the
    // canvas.
    AskViewLayout empty;
    empty.size = size;
    return empty;
}

// ---- drawing

void paintAskLayout(QPainter& painter, const AskViewLayout& layout, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, layout.size.width, layout.size.height);
    // Options past the frame's foot are neither drawn nor pressed (the press is found inside the frame).
    painter.setClipRect(whole, Qt::IntersectClip);
    if (layout.background2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(layout.background2->resolved(dark));
        painter.drawRoundedRect(whole, 8, 8);
    }
    for (const AskPart& part : layout.parts) {
        const QRectF r(part.rect.origin.x, part.rect.origin.y, part.rect.width(), part.rect.height());
        // A radius past half the height is brought down to it, which gives a capsule: a part 20
        // high with a radius of 12 is drawn with 10.
        const double radius = std::min(part.radius, r.height() / 2);
        if (part.fill || part.outline) {
            painter.setBrush(part.fill ? QBrush(part.fill->resolved(dark)) : QBrush(Qt::NoBrush));
            painter.setPen(part.outline ? QPen(part.outline->resolved(dark), part.keyed ? 2 : 1) : QPen(Qt::NoPen));
            // Half a point inwards on each side keeps a pen of width 1, which is centred on its
            // path, inside the part's rect.
            painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        }
        const QColor ink = part.color.resolved(dark);
        double x = r.left() + part.inset;
        const double symbolSize = part.symbolSize > 0 ? part.symbolSize : part.size;
        if (!part.symbol.isEmpty()) {
            const QColor symbolInk = (part.symbolColor ? *part.symbolColor : part.color).resolved(dark);
            if (part.text.isEmpty()) {
                SymbolIcon::paint(painter, r, part.symbol, symbolInk, symbolSize, part.symbolWeight);
                // A symbol without text is finished here; what follows deals with text, the arrow
                // and the send circle.
                continue;
            }
            SymbolIcon::paint(painter, QRectF(x, r.top(), symbolSize + 2, r.height()), part.symbol, symbolInk, symbolSize,
                              part.symbolWeight);
            // The layouts reserve this same room, size plus 2 plus 6, when they measure text
            // beside a symbol. A change here needs the same change in the option, the answer and
            // the action's button.
            x += symbolSize + 2 + 6;
        }
        QFont font = Theme::font(part.size, part.weight);
        font.setUnderline(part.underline);
        painter.setFont(font);
        painter.setPen(ink);
        double end = r.right() - part.inset;
        // The text ends 6 points before the circle, so a long draft does not run under it.
        if (part.sendCircle)
            end = part.sendCircle->minX() - 6;
        if (part.trailingArrow) {
            SymbolIcon::paint(painter, QRectF(end - 11, r.top(), 11, r.height()), QStringLiteral("arrow.right"),
                              Theme::text2().resolved(dark), 11, QFont::DemiBold);
            end -= 11 + 8;
        }
        // Wrapped text with an inset gets 6 points above and below, the 12 that options and the
        // action's button add to their measured height. Wrapped text without an inset, such as the
        // question, fills its rect.
        const QRectF box(x, r.top() + (part.inset > 0 && part.wrap ? 6 : 0), std::max(end - x, 1.0),
                         r.height() - (part.inset > 0 && part.wrap ? 12 : 0));
        const int flags = part.wrap ? int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap)
                                    : int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
        if (part.wrap) {
            // The extra save and restore limit the clip to this part; otherwise it would go on
            // cutting the parts painted after it.
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            KeptText::draw(painter, box, flags, part.text);
            painter.restore();
        } else {
            KeptText::drawElided(painter, box, flags, part.text, font);
        }
        if (part.sendCircle) {
            const QRectF c(part.sendCircle->origin.x, part.sendCircle->origin.y, 20, 20);
            // For a field with a send circle, `picked` says whether there is something to send, as
            // set by sendCircle().
            const bool on = part.picked;
            painter.setPen(Qt::NoPen);
            painter.setBrush((on ? Theme::aiFill() : Theme::ink().withOpacity(0.08)).resolved(dark));
            painter.drawEllipse(c);
            SymbolIcon::paint(painter, c, QStringLiteral("arrow.up"), (on ? Theme::onAI() : Theme::text3()).resolved(dark), 10,
                              QFont::Bold);
        }
    }
    if (layout.outline) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(layout.outline->resolved(dark), 1));
        painter.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    painter.restore();
}

// ---- pressing

void AskPress::run(const AskPart& part) const
{
    switch (part.role) {
    case Role::plain:
    case Role::notice:
    case Role::questionField:
        return;
    case Role::dismiss:
        dismissAsk(board, id);
        return;
    case Role::retract:
        retract();
        return;
    case Role::option: {
        const BoardNode* node = board.board().node(id);
        if (node && Asks::form(node->props) == Asks::Form::multi) {
            // removeOne reports whether the text was ticked, so one press either takes the tick
            // away or adds it at the end. Ticks are kept by text, so two options with the same
            // text are ticked together.
            if (!view.picked.removeOne(part.choice))
                view.picked.append(part.choice);
            return;
        }
        answer(part.choice);
        return;
    }
    case Role::sendPicked: {
        const BoardNode* node = board.board().node(id);
        if (!node || view.picked.isEmpty())
            return;
        // Orders the ticks by the full list of choices, not the shortened one that is shown.
        answer(AskQuestionView::pickedAnswer(Asks::choices(node->props), view.picked));
        return;
    }
    case Role::writeIdle:
    case Role::otherAnswer:
        beginWriting();
        return;
    case Role::writeOpen:
        // Calling an empty std::function throws, so the callback is tested first here and in the
        // other places that use one.
        if (focusField)
            focusField();
        return;
    case Role::sendAnswer:
        answer(view.draft);
        return;
    case Role::button:
        pressAction(board, id);
        return;
    }
}

bool AskPress::answer(const QString& text) const
{
    // Trimming serves the test for blankness alone; the board gets the text as it was typed.
    if (trimmedWhitespace(text).isEmpty())
        return false;
    // When the board refuses the answer, the draft, the ticks and the open field stay as they
    // were, so nothing typed is lost.
    if (!answerQuestion(board, id, text))
        return false;
    // For a typed answer `text` is a reference to this very draft, so it must not be read after
    // the clear; the board has to be called before.
    view.draft.clear();
    view.picked.clear();
    if (NodeState* s = board.state(id))
        s->setIsLive(false);
    return true;
}

void AskPress::beginWriting() const
{
    // Comes before the selection and the live flag, so a board that accepts no press is left
    // unchanged.
    if (!acceptsPress(board))
        return;
    board.select(QList<QUuid>{id});
    if (NodeState* s = board.state(id))
        s->setIsLive(true);
    // Asked for after the live flag is set, since the layout has an open field only under that
    // flag.
    if (focusField)
        focusField();
}

void AskPress::retract() const
{
    // The namespace is spelled out because the bare name would find this member function, which
    // takes no arguments, and not the free one.
    const std::optional<Asks::Retraction> done = wexly::retract(board, id);
    if (done && showNotice)
        showNotice(done->text());
}

void AskPress::commitQuestion() const
{
    const BoardNode* node = board.board().node(id);
    const QString text = trimmedWhitespace(view.draft);
    // A text equal to the stored one is not written again: leaving a new question blank compares
    // empty with empty and sets nothing. If the node is gone, the draft is dropped without being
    // stored.
    if (node && text != node->text())
        setText(board, id, text);
    view.draft.clear();
}

} // namespace wexly
