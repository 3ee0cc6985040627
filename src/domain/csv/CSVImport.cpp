// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/csv/CSVImport.h"

#include "domain/core/TextTrimming.h"
#include "domain/table/TableMetrics.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <type_traits>

namespace wexly::CSVImport {

namespace {

char16_t delimiterChar(Delimiter value)
{
    switch (value) {
    case Delimiter::comma:
        return u',';
    case Delimiter::tab:
        return u'\t';
    case Delimiter::semicolon:
        return u';';
    }
    return u',';
}

// Steps over the user-perceived characters of a text. A delimiter or a quote glued to a
// combining mark is one longer character and so no longer a delimiter or a quote.
class Characters {
public:
    enum class Kind { quote, delimiter, lineBreak, other };

    Characters(QStringView text, char16_t delimiter)
        : m_text(text), m_delimiter(delimiter), m_finder(QTextBoundaryFinder::Grapheme, text)
    {
        m_nextEnd = advance();
    }

    bool atEnd() const { return m_start >= m_text.size(); }
    // The current character.
    QStringView text() const { return m_text.sliced(m_start, m_end - m_start); }
    Kind kind() const { return kindOf(m_start, m_end); }
    // The kind of the character after the current one; `other` at the end.
    Kind nextKind() const { return m_end < m_text.size() ? kindOf(m_end, m_nextEnd) : Kind::other; }

    // Moves to the next character; the first call moves onto the first one.
    void next()
    {
        m_start = m_end;
        m_end = m_nextEnd;
        m_nextEnd = m_end < m_text.size() ? advance() : m_end;
    }

private:
    qsizetype advance()
    {
        const qsizetype boundary = m_finder.toNextBoundary();
        return boundary < 0 ? m_text.size() : boundary;
    }

    Kind kindOf(qsizetype start, qsizetype end) const
    {
        if (end - start == 1) {
            const char16_t c = m_text[start].unicode();
            if (c == u'"')
                return Kind::quote;
            if (c == m_delimiter)
                return Kind::delimiter;
            if (c == u'\n' || c == u'\r')
                return Kind::lineBreak;
        } else if (end - start == 2 && m_text[start] == u'\r' && m_text[start + 1] == u'\n') {
            return Kind::lineBreak;
        }
        return Kind::other;
    }

    QStringView m_text;
    char16_t m_delimiter;
    QTextBoundaryFinder m_finder;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    qsizetype m_nextEnd = 0;
};

bool isBlankText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isBlank);
}

// Hands every row with a non-empty cell to onRow, in order.
// Rows in order; a callback answering a bool ends the reading by answering false.
template <typename OnRow>
void parse(QStringView text, Delimiter delimiter, OnRow&& onRow)
{
    bool stopped = false;
    using Kind = Characters::Kind;
    Characters chars(text, delimiterChar(delimiter));
    bool inQuotes = false;
    QString cell;
    QStringList row;
    bool rowHasText = false;

    const auto endCell = [&] {
        QString trimmed = trimmedBlanks(cell);
        rowHasText = rowHasText || !trimmed.isEmpty();
        row.append(std::move(trimmed));
        cell.clear();
        inQuotes = false;
    };
    const auto endRow = [&] {
        endCell();
        if (rowHasText) {
            if constexpr (std::is_same_v<std::invoke_result_t<OnRow, QStringList&&>, bool>)
                stopped = !onRow(std::move(row));
            else
                onRow(std::move(row));
        }
        row = QStringList();
        rowHasText = false;
    };

    for (chars.next(); !chars.atEnd() && !stopped; chars.next()) {
        const Kind kind = chars.kind();
        if (inQuotes) {
            if (kind == Kind::quote) {
                if (chars.nextKind() == Kind::quote) {
                    cell.append(u'"');
                    chars.next();
                } else {
                    inQuotes = false;
                }
            } else {
                cell.append(chars.text());
            }
            continue;
        }
        switch (kind) {
        case Kind::quote:
            if (isBlankText(cell)) {
                cell.clear();
                inQuotes = true;
            } else {
                cell.append(u'"');
            }
            break;
        case Kind::delimiter:
            endCell();
            break;
        case Kind::lineBreak:
            endRow();
            break;
        case Kind::other:
            cell.append(chars.text());
            break;
        }
    }
    if (stopped)
        return;
    // A quote left open keeps the rest of the text in its cell rather than losing the row;
    // the line break that ends the file is not part of that cell.
    if (inQuotes) {
        if (cell.endsWith(u'\n'))
            cell.chop(1);
        if (cell.endsWith(u'\r'))
            cell.chop(1);
    }
    endRow();
}


// Strict UTF-16: an odd byte count or an unpaired surrogate fails.
std::optional<QString> decodedUTF16(QByteArrayView bytes, bool littleEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char lo = in[2 * i + (littleEndian ? 0 : 1)];
        const unsigned char hi = in[2 * i + (littleEndian ? 1 : 0)];
        out[i] = char16_t(hi << 8 | lo);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QChar::isHighSurrogate(out[i])) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(out[i + 1]))
                return std::nullopt;
            ++i;
        } else if (QChar::isLowSurrogate(out[i])) {
            return std::nullopt;
        }
    }
    return text;
}

struct ZeroBytes {
    qsizetype even = 0; // zero bytes at even offsets: high bytes of big-endian ASCII
    qsizetype odd = 0;  // at odd offsets: high bytes of little-endian ASCII
};

ZeroBytes zeroBytes(QByteArrayView bytes)
{
    ZeroBytes zeros;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            ++(i % 2 == 0 ? zeros.even : zeros.odd);
    }
    return zeros;
}

// Strict decoding through Qt's converters (Shift JIS comes from ICU); nothing on any error.
std::optional<QString> decodedWith(QStringDecoder decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> decode(QByteArrayView bytes)
{
    // A UTF-16 byte order mark cannot start UTF-8 or Shift JIS text: decide on it first,
    // so that Shift JIS does not read it as something else.
    if (bytes.startsWith("\xFF\xFE"))
        return decodedUTF16(bytes.sliced(2), true);
    if (bytes.startsWith("\xFE\xFF"))
        return decodedUTF16(bytes.sliced(2), false);
    // Without a mark, ASCII in UTF-16 (delimiters, digits, line breaks) leaves a zero byte in
    // every other place, which is also valid UTF-8: a quarter of the code units with a zero
    // in the same half is taken as UTF-16.
    const ZeroBytes zeros = zeroBytes(bytes);
    const qsizetype units = bytes.size() / 2;
    if (bytes.size() % 2 == 0 && units > 0 && std::max(zeros.even, zeros.odd) * 4 >= units &&
        zeros.even != zeros.odd) {
        if (auto text = decodedUTF16(bytes, zeros.odd > zeros.even))
            return text;
    }

    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    // A second mark after the first is text: keep it as a character.
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    if (auto text = decodedWith(QStringDecoder(QStringConverter::Utf8, flags), bytes))
        return text;
    if (auto text = decodedWith(QStringDecoder("Shift_JIS", flags), bytes))
        return text;
    // Unmarked UTF-16 was tried above where the zero bytes showed it; any even-length bytes
    // decode as UTF-16, so accepting them here would turn damaged UTF-8 into garbage.
    return std::nullopt;
}

QString toString(Delimiter value)
{
    return QString(QChar(delimiterChar(value)));
}

bool fromString(QStringView text, Delimiter& out)
{
    for (Delimiter d : {Delimiter::comma, Delimiter::tab, Delimiter::semicolon}) {
        if (text.size() == 1 && text[0] == QChar(delimiterChar(d))) {
            out = d;
            return true;
        }
    }
    return false;
}

bool isTableFile(QStringView fileExtension)
{
    return fileExtension.compare(u"csv", Qt::CaseInsensitive) == 0 ||
           fileExtension.compare(u"tsv", Qt::CaseInsensitive) == 0;
}

Delimiter delimiter(QStringView text, const std::optional<QString>& fileExtension)
{
    if (fileExtension && fileExtension->compare(u"tsv", Qt::CaseInsensitive) == 0)
        return Delimiter::tab;

    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
        ++lineEnd;
    const QStringView line = text.first(lineEnd);

    // Counted as whole characters, the way the parser will see them.
    qsizetype tabs = 0, commas = 0, semicolons = 0;
    Characters chars(line, u'\0');
    for (chars.next(); !chars.atEnd(); chars.next()) {
        const QStringView c = chars.text();
        if (c.size() != 1)
            continue;
        tabs += c[0] == u'\t';
        commas += c[0] == u',';
        semicolons += c[0] == u';';
    }
    if (tabs == 0 && commas == 0 && semicolons == 0)
        return Delimiter::comma;
    Delimiter best = Delimiter::tab;
    qsizetype bestCount = tabs;
    if (commas > bestCount) {
        best = Delimiter::comma;
        bestCount = commas;
    }
    if (semicolons > bestCount)
        best = Delimiter::semicolon;
    return best;
}

Rows rows(QStringView text, Delimiter delimiter)
{
    Rows result;
    parse(text, delimiter, [&](QStringList&& row) { result.append(std::move(row)); });
    return result;
}

bool looksTabular(QStringView text, Delimiter delimiter)
{
    // Read row by row and given up at the first row that breaks the rule, so that a long
    // text of plain lines costs its first line; a text without the delimiter has one cell a row.
    if (!text.contains(delimiterChar(delimiter)))
        return false;
    qsizetype count = 0, width = 0;
    bool even = true;
    parse(text, delimiter, [&](QStringList&& row) {
        if (count++ == 0)
            width = row.size();
        even = width >= 2 && row.size() == width;
        return even;
    });
    return even && count >= 2;
}

std::optional<Result> read(QStringView text, Delimiter delimiter)
{
    // Rows past the limit are only counted, so a huge file does not stay in memory whole.
    Result result;
    qint64 parsedRows = 0;
    qsizetype width = 0;
    parse(text, delimiter, [&](QStringList&& row) {
        ++parsedRows;
        width = std::max(width, row.size());
        if (result.rows.size() < maxRows) {
            if (row.size() > maxColumns)
                row.resize(maxColumns);
            result.rows.append(std::move(row));
        }
    });
    if (parsedRows == 0 || width == 0)
        return std::nullopt;
    const qsizetype keep = std::min(width, maxColumns);
    for (QStringList& row : result.rows) {
        while (row.size() < keep)
            row.append(QString());
    }
    result.droppedRows = parsedRows > maxRows ? parsedRows - maxRows : 0;
    result.droppedColumns = width - keep;
    return result;
}

JSONObject tableProps(const Result& result, const std::optional<QString>& source)
{
    JSONObject props;
    props.insert(QStringLiteral("cells"), TableMetrics::encode(result.rows));
    props.insert(QStringLiteral("header"), JSONValue(QStringLiteral("row")));
    props = TableMetrics::normalized(props);
    if (source)
        props.insert(QStringLiteral("source"), JSONValue(*source));
    return props;
}

} // namespace wexly::CSVImport
