// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/chart/ChartData.h"

#include "domain/core/EnumNames.h"
#include "domain/core/NumberText.h"
#include "domain/core/TextTrimming.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace wexly {

namespace ChartData {

namespace {

// Turns the cells of a table node into chart data and formats numbers for display. split() yields
// column names and data rows; defaults() proposes columns from them, and compute() groups rows by
// label and aggregates the chosen columns. Both read cells through number(), and one Split can
// serve both. Results carry plain doubles, which format() turns into text as a separate step.
// Nothing is kept between calls. The label tables are indexed by enum value, so their order must
// match the enums.
const char* const kindNames[] = {"bar", "line", "pie", "number"};
const char* const kindLabels[] = {"棒", "折れ線", "円", "数値"};
const char* const aggregateNames[] = {"sum", "avg", "count", "min", "max"};
const char* const aggregateLabels[] = {"合計", "平均", "個数", "最小", "最大"};

QString columnName(qint64 oneBased) { return localizedText("列%1").arg(oneBased); }

// Full-width forms to their half-width counterparts. Only the compatibility forms that can
// become part of a number matter here (ASCII variants, the ideographic space and the
// full-width currency signs); whatever else is left makes the text no number either way.
QString halfWidth(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // The full-width block lies exactly 0xFEE0 above ASCII: U+FF11 becomes U+0031, the digit
        // 1.
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
        else if (u == 0xFFE0)
            c = QChar(0x00A2);
        else if (u == 0xFFE1)
            c = QChar(0x00A3);
        else if (u == 0xFFE5)
            c = QChar(0x00A5);
        else if (u == 0xFFE6)
            c = QChar(0x20A9);
    }
    return result;
}

// QChar::isDigit would also accept digits of other scripts, which are not part of a decimal
// literal here.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Optional sign, digits with an optional fraction (either side may be empty, not both),
// optional exponent: the decimal literals and nothing else (no hexadecimal, no inf or nan).
bool isDecimalLiteral(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Leftover text, such as the second point in "1.2.3", makes it no literal.
    return i == n;
}

bool looksLikePeriod(const QString& text)
{
    if (text.contains(u'月') || text.contains(u'/') || text.contains(u'-') || text.startsWith(u'Q'))
        return true;
    // Four decimal digits of any script, as a regular expression's \d would match.
    int seen = 0;
    // Eight UTF-16 units hold four digits even if each takes a surrogate pair. Only leading digits
    // count, and counting stops at four: "2024年" and "12345" pass, "123年" does not.
    for (char32_t c : text.first(std::min<qsizetype>(text.size(), 8)).toUcs4()) {
        if (seen == 4 || !QChar::isDigit(c))
            break;
        ++seen;
    }
    return seen == 4;
}

QStringView cellAt(const QStringList& row, qint64 column)
{
    // Rows may be shorter than the table is wide, so a missing column reads as an empty cell. The
    // view points into the row, which must outlive it.
    return column >= 0 && column < row.size() ? QStringView(row[qsizetype(column)]) : QStringView();
}

// An empty cell is blank too, since all_of holds for an empty range.
bool isBlankCell(QStringView cell) { return std::all_of(cell.begin(), cell.end(), isBlank); }

// Labels group as names do: canonically equivalent spellings are one label.
QString labelKey(const QString& label) { return label.normalized(QString::NormalizationForm_C); }

// ASCII digits in the locale's digits.
QString localDigits(QStringView ascii, const QLocale& locale)
{
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    if (zero.size() != 1 || zero[0] == U'0')
        return ascii.toString();
    QString result;
    for (QChar c : ascii) {
        // The offset from '0' picks the digit, so the input must hold ASCII digits only, without
        // sign or point. UCS-4 is used because some scripts have their digits outside the 16-bit
        // range.
        const char32_t digit = zero[0] + char32_t(c.unicode() - u'0');
        result += QString::fromUcs4(&digit, 1);
    }
    return result;
}

// A whole number given by its ASCII digits, grouped as the locale groups.
QString groupedInteger(const std::string& digits, const QLocale& locale)
{
    // Any 18 digits fit in a signed 64-bit integer, whose largest value has 19.
    if (digits.size() <= 18)
        return locale.toString(qlonglong(std::stoll(digits)));
    // Too long for the locale's integer formatting: take its group sizes from a sample.
    const QStringList parts = locale.toString(qlonglong(123456789012345678)).split(locale.groupSeparator());
    // A sample ending in "45,678" gives 3 for the last group and 2 for the higher ones. Code
    // points are counted because a digit may take two UTF-16 units. A sample without separators
    // leaves 0, and the digits then stay ungrouped.
    const qsizetype first = parts.size() > 1 ? parts.last().toUcs4().size() : 0;
    const qsizetype higher = parts.size() > 2 ? parts[parts.size() - 2].toUcs4().size() : first;
    if (first <= 0 || higher <= 0)
        return localDigits(QString::fromLatin1(digits), locale);
    QString result;
    qsizetype end = qsizetype(digits.size());
    qsizetype size = first;
    while (end > 0) {
        const qsizetype start = std::max<qsizetype>(0, end - size);
        const QString group = localDigits(QString::fromLatin1(digits.data() + start, end - start), locale);
        result = start > 0 ? locale.groupSeparator() + group + result : group + result;
        end = start;
        size = higher;
    }
    return result;
}

// Adds one unit in the last place of an ASCII decimal digit string.
void increment(std::string& digits)
{
    // Nines become zeros and carry to the left: "1299" becomes "1300". If all are nines, a 1 goes
    // in front and the string grows by one, "999" to "1000".
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString toString(Kind value) { return enumName(value, kindNames); }
bool fromString(QStringView text, Kind& out) { return enumFromName(text, out, kindNames); }
QString label(Kind value) { return localizedText(kindLabels[std::size_t(value)]); }
QString toString(Aggregate value) { return enumName(value, aggregateNames); }
bool fromString(QStringView text, Aggregate& out) { return enumFromName(text, out, aggregateNames); }
QString label(Aggregate value) { return localizedText(aggregateLabels[std::size_t(value)]); }

double apply(Aggregate aggregate, const QList<double>& values)
{
    if (aggregate == Aggregate::count)
        return double(values.size());
    // Past this check the list has a value, which the division for avg and the dereferenced min
    // and max iterators need.
    if (values.isEmpty())
        return 0;
    switch (aggregate) {
    case Aggregate::sum:
    case Aggregate::avg: {
        double sum = 0;
        for (double v : values)
            sum += v;
        return aggregate == Aggregate::sum ? sum : sum / double(values.size());
    }
    case Aggregate::min:
        return *std::min_element(values.begin(), values.end());
    case Aggregate::max:
        return *std::max_element(values.begin(), values.end());
    case Aggregate::count:
        break;
    }
    return 0;
}

// The separator keeps apart pairs that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
QString Point::id() const { return label + QChar(0x0001) + series; }

Split split(const JSONObject& tableProps)
{
    const Rows cells = TableMetrics::cells(tableProps);
    qsizetype width = 0;
    for (const QStringList& row : cells)
        width = std::max(width, row.size());

    const TableMetrics::Header header = TableMetrics::header(tableProps);
    Split result;
    // The header row's own length sets the number of columns here. Cells of longer data rows
    // beyond it get no name, and compute() drops their columns. An empty header cell gets a
    // generated name, with numbering from 1.
    if ((header == TableMetrics::Header::row || header == TableMetrics::Header::both) && !cells.isEmpty()) {
        const QStringList& first = cells.first();
        for (qsizetype c = 0; c < first.size(); ++c)
            result.names.append(first[c].isEmpty() ? columnName(c + 1) : first[c]);
        result.rows = cells.sliced(1);
    } else {
        for (qsizetype c = 0; c < width; ++c)
            result.names.append(columnName(c + 1));
        result.rows = cells;
    }
    return result;
}

namespace {

// Plain ASCII numbers ("1234", "-5.5"), what most cells hold, read without a copy; anything
// else, or a text the fast reader declines, takes the full path.
std::optional<double> plainNumber(QStringView text)
{
    const qsizetype n = text.size();
    char ascii[64];
    if (n == 0 || n > qsizetype(sizeof ascii))
        return std::nullopt;
    qsizetype digits = 0;
    bool point = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else if (!(c == u'-' && i == 0))
            return std::nullopt;
        ascii[i] = char(c);
    }
    // A lone "-" or "." gets through the loop above.
    if (digits == 0)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + n, value);
    // Declining here is no verdict on the text: number() goes on to the full reading.
    if (error != std::errc() || end != ascii + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whether a character can be part of a number's text in any form the full reading accepts:
// digits, signs, separators, units and currencies, their full-width forms and white space.
// A text holding any other character is no number, which spares labels the full reading.
bool mayBeInNumber(char16_t c)
{
    // This filter must stay at least as wide as what number() can read: a unit removed there but
    // missing here would have its text turned away first. Passing is no promise, as "e-" passes
    // and later fails as a literal.
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E' || c == u','
               || c == u'(' || c == u')' || c == u'$' || c == u'%' || c == u' ' || (c >= 0x09 && c <= 0x0D);
    if ((c >= 0xFF01 && c <= 0xFF5E) || (c >= 0xFFE0 && c <= 0xFFE6) || c == 0x3000)
        return true;
    switch (c) {
    case u'△': case u'▲': case u'¥': case u'€': case u'£': case u'円': case u'件': case u'人': case u'個': case u'回':
        return true;
    default:
        return QChar::isSpace(c);
    }
}

} // namespace

std::optional<double> number(QStringView text)
{
    if (const std::optional<double> plain = plainNumber(text))
        return plain;
    for (QChar c : text)
        if (!mayBeInNumber(c.unicode()))
            return std::nullopt;
    QString s = trimmedWhitespace(text);
    if (s.isEmpty())
        return std::nullopt;
    // Converting before the checks below lets full-width parentheses mark a negative as well.
    s = halfWidth(s);
    bool negative = false;
    if (s.startsWith(u'△') || s.startsWith(u'▲')) {
        s.remove(0, 1);
        negative = true;
    }
    if (s.size() >= 2 && s.startsWith(u'(') && s.endsWith(u')')) {
        s = s.sliced(1, s.size() - 2);
        negative = true;
    }
    // These are dropped wherever they stand and never scale the value: "1,234円" reads as 1234 and
    // "12%" as 12.
    for (const char16_t* removed : {u",", u"¥", u"$", u"€", u"£", u"円", u"%", u"％", u" ", u"件", u"人", u"個", u"回"})
        s.remove(QString::fromUtf16(removed));
    if (!isDecimalLiteral(s))
        return std::nullopt;
    const std::optional<double> value = doubleFromText(s);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Taking the absolute value first keeps a doubly marked number negative: "(-5)" gives -5, not
    // 5.
    return negative ? -std::fabs(*value) : *value;
}

bool isNumeric(const Rows& rows, qint64 column)
{
    qint64 filled = 0, numbers = 0;
    qint64 left = rows.size();
    for (const QStringList& row : rows) {
        --left;
        // A missing cell is treated like a blank one and does not count as filled.
        if (column < 0 || column >= row.size())
            continue;
        const QStringView cell = row[qsizetype(column)];
        if (isBlankCell(cell))
            continue;
        ++filled;
        numbers += number(cell).has_value();
        // Decided once the rows left cannot change the outcome either way.
        if (numbers * 5 >= (filled + left) * 3)
            return true;
        // The check above assumes that the rows left hold no numbers, this one that they all do.
        // Of 10 filled rows, six leading numbers pass at the sixth, 6 * 5 = 30 against 10 * 3 =
        // 30. Five leading texts fail at the fifth, as (0 + 5) * 5 = 25 is below 30.
        if ((numbers + left) * 5 < (filled + left) * 3)
            return false;
    }
    // 60 % without floating point.
    return filled > 0 && numbers * 5 >= filled * 3;
}

Defaults defaults(const JSONObject& tableProps) { return defaults(split(tableProps)); }

Defaults defaults(const Split& table)
{
    QList<qint64> numeric;
    for (qsizetype c = 0; c < table.names.size(); ++c) {
        if (isNumeric(table.rows, c))
            numeric.append(c);
    }
    Defaults result;
    for (qsizetype c = 0; c < table.names.size(); ++c) {
        // The first column that is not numeric becomes the label. If all are numeric, label stays
        // 0 and the next loop must leave that column out: five numeric columns give label 0 and
        // values 1, 2 and 3.
        if (!numeric.contains(c)) {
            result.label = c;
            break;
        }
    }
    for (qint64 c : numeric) {
        if (c != result.label && result.values.size() < 3)
            result.values.append(c);
    }
    // A line needs at least one row that reaches the label column, and a period in each such row.
    // A table without rows gets bars, and so does one with an empty label cell.
    bool anyLabel = false, allPeriods = true;
    for (const QStringList& row : table.rows) {
        if (result.label >= row.size())
            continue;
        anyLabel = true;
        allPeriods = allPeriods && looksLikePeriod(row[qsizetype(result.label)]);
    }
    result.kind = anyLabel && allPeriods ? Kind::line : Kind::bar;
    return result;
}

Result compute(const JSONObject& tableProps, Kind kind, qint64 label, const QList<qint64>& values,
               Aggregate aggregate)
{
    return compute(split(tableProps), kind, label, values, aggregate);
}

Result compute(const Split& table, Kind kind, qint64 label, const QList<qint64>& values, Aggregate aggregate)
{
    QList<qint64> columns;
    for (qint64 c : values) {
        // Later lookups in table.names rely on this range check. The label column is not checked:
        // outside the table it reads as empty, which puts all non-blank rows into one group.
        if (c >= 0 && c < table.names.size() && !columns.contains(c))
            columns.append(c);
    }

    Result result;
    // Per label, one list of numbers per entry of columns.
    QList<QList<QList<double>>> groups;
    // Maps a normalized label to its index in groups, which is also its index in result.labels.
    // The two lists must grow together. The spelling seen first is the one shown.
    QHash<QString, qsizetype> groupOfLabel;
    for (const QStringList& row : table.rows) {
        QString text = trimmedBlanks(cellAt(row, label));
        if (text.isEmpty()) {
            // A row without a label but with other content is kept under a placeholder; a wholly
            // blank row adds nothing.
            const bool blankRow = std::all_of(row.begin(), row.end(), [](const QString& cell) { return isBlankCell(cell); });
            if (blankRow)
                continue;
            text = localizedText("（空）");
        }
        const QString key = labelKey(text);
        auto found = groupOfLabel.constFind(key);
        if (found == groupOfLabel.cend()) {
            found = groupOfLabel.insert(key, groups.size());
            result.labels.append(text);
            groups.append(QList<QList<double>>(columns.size()));
        }
        QList<QList<double>>& group = groups[*found];
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString cell = trimmedBlanks(cellAt(row, columns[i]));
            if (cell.isEmpty())
                continue;
            // Counting takes text cells too, so it skips nothing. For the cells "10" and "abc",
            // count gives 2, while sum gives 10 and raises skipped by one.
            if (aggregate == Aggregate::count) {
                group[i].append(1);
            } else if (const std::optional<double> value = number(cell)) {
                group[i].append(*value);
            } else {
                ++result.skipped;
            }
        }
    }

    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // A label without usable values in a column gets no point rather than a zero, though
            // it stays in labels.
            if (!groups[g][i].isEmpty())
                result.points.append({result.labels[g], table.names[columns[i]], apply(aggregate, groups[g][i])});
        }
    }
    for (qint64 c : columns)
        result.series.append(table.names[c]);

    // The total comes from the cells again because group results do not always combine. An average
    // of 10 over one cell and of 20 over three make 17.5 overall, not 15. Only the first value
    // column counts, and the points stay as they are.
    if (kind == Kind::number && !columns.isEmpty()) {
        const qint64 c = columns.first();
        qint64 filled = 0;
        QList<double> numbers;
        for (const QStringList& row : table.rows) {
            const QString cell = trimmedBlanks(cellAt(row, c));
            if (cell.isEmpty())
                continue;
            ++filled;
            if (const std::optional<double> value = number(cell))
                numbers.append(*value);
        }
        // With no numbers in the column the total is 0, not unset.
        result.total = aggregate == Aggregate::count ? double(filled) : apply(aggregate, numbers);
        // The two-argument arg() fills both places in one pass, so a "%2" inside a column name
        // stays as it is. The parameter label hides the function of that name, hence the qualified
        // call.
        result.caption = localizedText("%1 の%2").arg(table.names[c], ChartData::label(aggregate));
    }
    return result;
}

QString format(double value)
{
    // NaN and infinities must leave first, since the integer cast and the digit handling below
    // need a finite value.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    const QLocale locale;
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return locale.toString(qlonglong(value));

    // The shortest digits that read back as the value, rounded half to even at two places,
    // the way the platform's number formatter rounds.
    char buffer[512];
    // The sign is left out so that the steps below meet only digits and a point; it is put back at
    // the end. The buffer is ample: the largest double has 309 digits, and the smallest takes 326
    // characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    const std::string text(buffer, written.ptr);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    if (fraction.size() > 2) {
        const char next = fraction[2];
        // A digit after the 5 puts the value above the halfway mark: 2.6651 gives 2.67. An exact
        // half goes to the even digit, so 2.675 gives 2.68 and 2.665 gives 2.66.
        const bool beyond = fraction.find_first_not_of('0', 3) != std::string::npos;
        const bool odd = (fraction[1] - '0') % 2 == 1;
        fraction.resize(2);
        if (next > '5' || (next == '5' && (beyond || odd))) {
            // Joining both parts lets a carry cross the point: 9.996 becomes "999", then "1000",
            // and splits into "10" and "00". The zeros are then dropped, leaving 10.
            std::string digits = whole + fraction;
            increment(digits);
            whole = digits.substr(0, digits.size() - 2);
            fraction = digits.substr(digits.size() - 2);
        }
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    QString result = groupedInteger(whole, locale);
    if (!fraction.empty())
        result += locale.decimalPoint() + localDigits(QString::fromLatin1(fraction), locale);
    if (value < 0)
        result.prepend(locale.negativeSign());
    return result;
}

} // namespace ChartData

// The specializations stand outside ChartData because they must be in a namespace that encloses
// the primary template, which belongs to wexly.
template <>
QList<ChartData::Kind> allCases<ChartData::Kind>()
{
    return enumCases<ChartData::Kind>(ChartData::kindNames);
}

template <>
QList<ChartData::Aggregate> allCases<ChartData::Aggregate>()
{
    return enumCases<ChartData::Aggregate>(ChartData::aggregateNames);
}

} // namespace wexly
