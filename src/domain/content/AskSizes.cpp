// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/content/AskSizes.h"

#include "domain/asks/Asks.h"
#include "domain/content/BoardText.h"
#include "domain/json/JSONValue.h"

#include <algorithm>
#include <cmath>

namespace wexly::Asks {

namespace {

// Works out how high questions and actions are at a given width, by adding measured text heights
// to fixed allowances. The properties decide which parts count, through isComment, status and
// form, and texts are read with stringOf and wrapped by measure. Measured sums are rounded up to
// whole units.
QString stringOf(const JSONObject& props, QStringView key)
{
    // A missing value or one that is not a string reads as empty, which measure still counts as
    // one line.
    const JSONValue* value = props.find(key);
    return value && value->isString() ? value->string() : QString();
}

// The height of a text wrapped at a width; an empty text is one line high.
double measure(const QString& text, double pointSize, QFont::Weight weight, double width)
{
    return BoardText::measuredHeight(text.isEmpty() ? QStringLiteral(" ") : text, pointSize, weight, width,
                                     BoardFont::sans);
}

} // namespace

double questionHeight(const JSONObject& props, double width)
{
    if (isComment(props))
        return 32;
    const double base = measure(stringOf(props, u"text"), 13, QFont::Normal, width - 46) + 42;
    // Once the question is no longer waiting, the answer's height takes the place of the form's,
    // so the form is not looked at.
    if (status(props) != Status::waiting) {
        const double answer = measure(stringOf(props, u"answer"), 12.5, QFont::Medium, width - 44);
        return std::ceil(base + answer + 38);
    }
    switch (const Form f = form(props)) {
    case Form::write:
        return std::ceil(base + 42);
    case Form::yesno:
        return std::ceil(base + 40);
    case Form::choose:
    case Form::multi: {
        double height = base;
        // A choice is at least 28 high, plus 6: a text of 15 gives 27, raised to 28, so 34 in all;
        // a text of 30 gives 48.
        for (const QString& choice : choices(props))
            height += std::max(measure(choice, 12, QFont::Medium, width - 44) + 12, 28.0) + 6;
        if (f == Form::multi)
            height += 34;
        return std::ceil(height + 32);
    }
    }
    return std::ceil(base + 42);
}

double actionHeight(const JSONObject& props, double width)
{
    const QString text = stringOf(props, u"text");
    double height = std::max(measure(text, 12.5, QFont::DemiBold, width - 58) + 12, 28.0) + 12;
    // The prompt adds height only when it is present and differs from the text already measured.
    if (const QString prompt = stringOf(props, u"prompt"); !prompt.isEmpty() && !canonicallyEqual(prompt, text))
        height += measure(prompt, 11, QFont::Normal, width - 24) + 6;
    if (status(props) != Status::waiting)
        height += 22;
    return std::ceil(height + 12);
}

Size fittedQuestionSize(const JSONObject& props, double width)
{
    if (isComment(props))
        return {32, 32};
    // A width that is no number counts as the narrowest.
    const double w = std::isnan(width) ? 220 : std::clamp(width, 220.0, 420.0);
    // The height is measured at the clamped width, so the two belong together: a width of 500 is
    // measured and returned as 420.
    return {w, questionHeight(props, w)};
}

} // namespace wexly::Asks
