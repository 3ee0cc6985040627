// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/csv/CSVImport.h"

#include "domain/content/ContentTestSupport.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace csv_import_tests {

using namespace wexly;
using CSVImport::Delimiter;
using CSVImport::Rows;

namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TEST(CSVImport, ParsesQuotesLineBreaksAndTrimming)
{
    struct Case {
        const char* text;
        Delimiter delimiter;
        Rows rows;
    };
    const Case cases[] = {
        {"a,\"b,c\",d", Delimiter::comma, {{"a", "b,c", "d"}}},
        {"\"say \"\"hi\"\"\",x", Delimiter::comma, {{"say \"hi\"", "x"}}},
        {"\"two\nlines\",z\n", Delimiter::comma, {{"two\nlines", "z"}}},
        {"\"crlf\r\ninside\",z\r\n", Delimiter::comma, {{"crlf\r\ninside", "z"}}},
        // A quote inside an unquoted cell is text; blanks before an opening quote are dropped;
        // text after a closing quote stays in the cell.
        {"5\" disk,x", Delimiter::comma, {{"5\" disk", "x"}}},
        {"  \"q\" ,r", Delimiter::comma, {{"q", "r"}}},
        {"\"ab\"cd,e", Delimiter::comma, {{"abcd", "e"}}},
        {"\"a\" \"b\",c", Delimiter::comma, {{"a \"b\"", "c"}}},
        {"\"\",\"\"\"\"", Delimiter::comma, {{"", "\""}}},
        // Trimmed of spaces and tabs, inside quotes too; inner blanks stay.
        {"  a  ,\t b c\t,\" d \"", Delimiter::comma, {{"a", "b c", "d"}}},
        {"\u3000全角\u3000,x", Delimiter::comma, {{"全角", "x"}}},
        // Every kind of line break ends a row; the last row needs none; blank rows go.
        {"a\nb\rc\r\nd", Delimiter::comma, {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"a,b\n,,\n\n \t\n\"\",\" \"\nc", Delimiter::comma, {{"a", "b"}, {"c"}}},
        {"\n\r\n", Delimiter::comma, {}},
        {"", Delimiter::comma, {}},
        // Rows keep their own lengths here.
        {"a,b,c\nd\n", Delimiter::comma, {{"a", "b", "c"}, {"d"}}},
        // Only the chosen delimiter separates.
        {"a;b,c", Delimiter::semicolon, {{"a", "b,c"}}},
        {"a\tb,c", Delimiter::tab, {{"a", "b,c"}}},
        {"a\tb,c", Delimiter::comma, {{"a\tb", "c"}}},
        // A comma or a quote carrying a combining mark is another character.
        {"a,\u0301b,c", Delimiter::comma, {{"a,\u0301b", "c"}}},
        {"\"\u0301x\",y", Delimiter::comma, {{"\"\u0301x\"", "y"}}},
        // A quote left open keeps the rest of the text, without the final line break.
        {"x,y\na,\"b\nc", Delimiter::comma, {{"x", "y"}, {"a", "b\nc"}}},
        {"a,\"b\r\n", Delimiter::comma, {{"a", "b"}}},
        {"\"", Delimiter::comma, {}},
    };
    for (const Case& c : cases) {
        Rows expected;
        for (const QStringList& row : c.rows) {
            QStringList decoded;
            for (const QString& cell : row)
                decoded.append(cell);
            expected.append(decoded);
        }
        EXPECT_EQ(CSVImport::rows(q(c.text), c.delimiter), expected) << c.text;
    }
}

TEST(CSVImport, ChoosesTheDelimiter)
{
    struct Case {
        const char* text;
        std::optional<QString> extension;
        Delimiter expected;
    };
    const Case cases[] = {
        {"a,b,c", QStringLiteral("TSV"), Delimiter::tab},
        {"a,b,c", QStringLiteral("csv"), Delimiter::comma},
        {"a\tb,c", std::nullopt, Delimiter::tab},
        {"a,b;c", std::nullopt, Delimiter::comma},
        {"a;b;c,d", std::nullopt, Delimiter::semicolon},
        {"a\tb,c,d", std::nullopt, Delimiter::comma},
        {"plain words", std::nullopt, Delimiter::comma},
        {"", std::nullopt, Delimiter::comma},
        // Only the first line counts, whatever ends it.
        {"a;b\nc,d,e,f", std::nullopt, Delimiter::semicolon},
        {"a;b\rc,d,e,f", std::nullopt, Delimiter::semicolon},
        {"a\tb\r\nc,d,e,f", std::nullopt, Delimiter::tab},
        {"\na,b", std::nullopt, Delimiter::comma},
        // Characters that the parser would not split at are not counted.
        {"a;b;\u0301c,d;", std::nullopt, Delimiter::semicolon},
        {"a;\u0301b;\u0301c,d", std::nullopt, Delimiter::comma},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVImport::delimiter(q(c.text), c.extension), c.expected) << c.text;
}

TEST(CSVImport, LooksTabular)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"a,b\nc,d", true},
        {"a,b\n\nc,d\n", true},
        {"a,b\nc", false},
        {"a,b,c", false},
        {"a\nb\nc", false},
        {"a,b\nc,d,e", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSVImport::looksTabular(q(c.text), Delimiter::comma), c.expected) << c.text;
}

TEST(CSVImport, ReadPadsAndCutsToTheLimits)
{
    // Ragged rows are padded to the widest.
    auto small = CSVImport::read(u"a,b,c\nd\n", Delimiter::comma);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->rows, (Rows{{"a", "b", "c"}, {"d", "", ""}}));
    EXPECT_EQ(small->droppedRows, 0);
    EXPECT_EQ(small->droppedColumns, 0);

    // 50 columns keep 40; a short row is padded to 40.
    QStringList wide;
    for (int i = 1; i <= 50; ++i)
        wide.append(QString::number(i));
    auto cut = CSVImport::read(wide.join(u',') + QStringLiteral("\nx\n"), Delimiter::comma);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->droppedColumns, 10);
    ASSERT_EQ(cut->rows.size(), 2);
    EXPECT_EQ(cut->rows[0], wide.first(40));
    EXPECT_EQ(cut->rows[1].size(), 40);
    EXPECT_EQ(cut->rows[1][0], u"x");

    // 305 non-empty rows (and blank ones between) keep 301; the widest row counts even when
    // it is cut away.
    QString tall;
    for (int i = 0; i < 305; ++i)
        tall += QString::number(i) + (i == 304 ? QStringLiteral(",x\n") : QStringLiteral("\n\n"));
    auto rows = CSVImport::read(tall, Delimiter::comma);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows.size(), 301);
    EXPECT_EQ(rows->droppedRows, 4);
    EXPECT_EQ(rows->droppedColumns, 0);
    EXPECT_EQ(rows->rows.last(), (QStringList{"300", ""}));

    for (const char* empty : {"", "\n\n", ",,\n\t,\n\"\"", " "})
        EXPECT_FALSE(CSVImport::read(q(empty), Delimiter::comma)) << empty;
}

TEST(CSVImport, TablePropsHoldTheCellsAndAHeaderRow)
{
    const CSVImport::Result result{{{"名前", "数"}, {"a", ""}}, 0, 0};
    EXPECT_EQ(JSONValue(CSVImport::tableProps(result)).encodedString(),
              q(R"({"cells":[["名前","数"],["a",""]],"header":"row"})"));
    EXPECT_EQ(JSONValue(CSVImport::tableProps(result, QStringLiteral("売上.csv"))).encodedString(),
              q(R"({"cells":[["名前","数"],["a",""]],"header":"row","source":"売上.csv"})"));
}

TEST(CSVImport, TableFilesAndDelimiterNames)
{
    for (const char* yes : {"csv", "CSV", "tsv", "Tsv"})
        EXPECT_TRUE(CSVImport::isTableFile(q(yes))) << yes;
    for (const char* no : {"", "txt", "csv.bak", ".csv", "tsvx"})
        EXPECT_FALSE(CSVImport::isTableFile(q(no))) << no;

    for (Delimiter d : {Delimiter::comma, Delimiter::tab, Delimiter::semicolon}) {
        Delimiter back = Delimiter::comma;
        EXPECT_TRUE(CSVImport::fromString(CSVImport::toString(d), back));
        EXPECT_EQ(back, d);
    }
    EXPECT_EQ(CSVImport::toString(Delimiter::tab), u"\t");
    Delimiter unused;
    EXPECT_FALSE(CSVImport::fromString(u"|", unused));
    EXPECT_FALSE(CSVImport::fromString(u",,", unused));
}

namespace {

QByteArray utf16(const QString& text, bool littleEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes += littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? lo : hi);
        bytes.append(littleEndian ? hi : lo);
    }
    return bytes;
}

} // namespace

TEST(CSVImport, DecodesUTF8ShiftJISAndUTF16)
{
    const QString japanese = q("名前,年齢\r\n山田,３０\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"utf-8", japanese.toUtf8(), japanese},
        {"utf-8 with a byte order mark", "\xEF\xBB\xBF" + japanese.toUtf8(), japanese},
        {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", QChar(0xFEFF) + u"a"_qs},
        // テスト,① in Shift JIS with the Windows extension (circled one).
        {"shift jis", QByteArray("\x83\x65\x83\x58\x83\x67,\x87\x40\r\n"), q("テスト,①\r\n")},
        {"utf-16le with mark", utf16(japanese, true, true), japanese},
        {"utf-16be with mark", utf16(japanese, false, true), japanese},
        {"utf-16le without mark", utf16(japanese, true, false), japanese},
        {"utf-16be without mark", utf16(japanese, false, false), japanese},
        {"ascii utf-16le without mark", utf16(u"a,b\n1,2\n"_qs, true, false), u"a,b\n1,2\n"_qs},
        {"surrogate pair", utf16(q("😀,x\n"), true, true), q("😀,x\n")},
        {"unpaired surrogate", utf16(u"a"_qs, true, true) + QByteArray("\x00\xD8", 2), std::nullopt},
        {"odd utf-16 after a mark", QByteArray("\xFF\xFE" "a"), std::nullopt},
        {"nothing reads it", QByteArray("\xFF"), std::nullopt},
        // Even-length text that is neither UTF-8 nor Shift JIS, with no zero bytes, is not UTF-16.
        {"utf-8 with one stray byte", japanese.toUtf8() + "\xFF" + (japanese.toUtf8().size() % 2 ? "" : "x"),
         std::nullopt},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        const auto text = CSVImport::decode(c.bytes);
        EXPECT_EQ(text.has_value(), c.text.has_value()) << c.name;
        if (text && c.text) {
            EXPECT_EQ(*text, *c.text) << c.name;
        }
    }
}

TEST(CSVImport, DroppedShiftJISFileBecomesATable)
{
    // 商品;価格 / りんご;１２０ in Shift JIS, separated by semicolons.
    const QByteArray bytes("\x8f\xa4\x95\x69;\x89\xbf\x8a\x69\r\n\x82\xe8\x82\xf1\x82\xb2;\x82\x50\x82\x51\x82\x4f\r\n");
    const auto text = CSVImport::decode(bytes);
    ASSERT_TRUE(text);
    const Delimiter delimiter = CSVImport::delimiter(*text, QStringLiteral("csv"));
    EXPECT_EQ(delimiter, Delimiter::semicolon);
    const auto result = CSVImport::read(*text, delimiter);
    ASSERT_TRUE(result);
    EXPECT_EQ(JSONValue(CSVImport::tableProps(*result, QStringLiteral("価格.csv"))).encodedString(),
              q(R"({"cells":[["商品","価格"],["りんご","１２０"]],"header":"row","source":"価格.csv"})"));
}

} // namespace csv_import_tests
