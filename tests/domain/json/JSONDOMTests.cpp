// SPDX-License-Identifier: GPL-3.0-or-later
// The texts made from a parsed document: decoded without checks and shared through a cache,
// they must be exactly what QString::fromUtf8 makes of the same bytes.
#include "domain/json/JSONDOM.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace jsondom_tests {

using namespace wexly;

namespace {

// Valid UTF-8 of random code points from every range: ASCII runs, two, three and four bytes,
// NUL, byte order marks and the ends of the planes.
QByteArray randomUtf8(QRandomGenerator& random)
{
    static const char32_t specials[] = {0, 0x7f, 0x80, 0x7ff, 0x800, 0xfeff, 0xd7ff, 0xe000, 0xfffd, 0xffff,
                                        0x10000, 0x1f600, 0x10ffff};
    QString text;
    const int count = int(random.bounded(40));
    for (int i = 0; i < count; ++i) {
        char32_t code = 0;
        switch (random.bounded(6)) {
        case 0:
        case 1:
            code = char32_t(0x20 + random.bounded(0x5f));
            break;
        case 2:
            code = char32_t(0x80 + random.bounded(0x780));
            break;
        case 3:
            code = char32_t(0x3000 + random.bounded(0x6000)); // kana and kanji
            break;
        case 4:
            code = char32_t(0x10000 + random.bounded(0x100000));
            break;
        default:
            code = specials[random.bounded(int(std::size(specials)))];
        }
        text += QString::fromUcs4(&code, 1);
    }
    return text.toUtf8();
}

void expectSameText(const QString& ours, const QString& qt, const QByteArray& utf8)
{
    EXPECT_EQ(ours.size(), qt.size()) << utf8.toHex().toStdString();
    EXPECT_TRUE(std::equal(ours.cbegin(), ours.cend(), qt.cbegin(), qt.cend())) << utf8.toHex().toStdString();
    EXPECT_EQ(ours.isNull(), qt.isNull());
}

} // namespace

TEST(JSONDOM, TextsDecodeAsQStringFromUtf8Does)
{
    QRandomGenerator random(26);
    QList<QByteArray> samples{QByteArray(), QByteArray("\xef\xbb\xbf"), QByteArray("\xef\xbb\xbf\xef\xbb\xbfx"),
                              QByteArray("x\xef\xbb\xbf"), QByteArray("a\0b", 3), QByteArray("12345678"),
                              QByteArray("1234567\xc3\xa9")};
    for (int i = 0; i < 2000; ++i)
        samples.append(randomUtf8(random));
    JSONTextCache cache(1 << 20);
    for (const QByteArray& utf8 : samples) {
        const std::string_view view(utf8.constData(), size_t(utf8.size()));
        const QString qt = QString::fromUtf8(utf8.constData(), utf8.size());
        expectSameText(textOf(view), qt, utf8);
        expectSameText(cache.text(view), qt, utf8);
        expectSameText(cache.text(view), qt, utf8); // now from the cache
    }
    // Common keys come from the fixed table and still read as themselves.
    for (const char* key : {"text", "color", "fontSize", "database_id", "yellow"})
        EXPECT_EQ(cache.text(key), QString::fromLatin1(key));
}

// Long texts are decoded in blocks of sixteen bytes. Each pattern is repeated past three
// blocks, shifted by a few ASCII bytes so its sequences straddle every block edge, and read at
// every length, so the last sequence is whole or cut short at each offset; each also behind
// a byte order mark.
TEST(JSONDOM, LongTextsDecodeAsQStringFromUtf8DoesAcrossBlockEdges)
{
    const struct {
        const char* name;
        QByteArray pattern;
    } patterns[] = {
        {"ASCII", "abcdefghijklmnopq"},
        {"two bytes", "\xc3\xa9"},
        {"three bytes", "\xe3\x81\x82"},
        {"Japanese among ASCII", "\xe8\xa8\xad\xe8\xa8\x88 API\xe3\x80\x81"},
        {"one, two and three bytes", "a\xc3\xa9\xe3\x81\x82"},
        {"four bytes", "\xf0\x9f\x98\x80"},
        {"four bytes among others", "ab\xf0\x9f\x98\x80\xe3\x81\x82" "c"},
        {"byte order marks inside", "\xef\xbb\xbfx"},
        {"NUL", QByteArray("\0a\0", 3)},
        {"ends of ranges", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
    };
    const QByteArray byteOrderMark("\xef\xbb\xbf");
    for (const auto& [name, pattern] : patterns) {
        for (int shift = 0; shift < 4; ++shift) {
            QByteArray text(shift, 'x');
            while (text.size() < 56)
                text += pattern;
            for (qsizetype length = 0; length <= text.size(); ++length) {
                for (const QByteArray& utf8 : {text.left(length), byteOrderMark + text.left(length)}) {
                    SCOPED_TRACE(std::string(name) + " shifted by " + std::to_string(shift));
                    const std::string_view view(utf8.constData(), size_t(utf8.size()));
                    expectSameText(textOf(view), QString::fromUtf8(utf8), utf8);
                }
            }
        }
    }
}

namespace {

// Containers around the limits of the shared ones: texts around the longest shared text (and
// the width their bytes are copied at), containers around the largest content and the most
// tape words, texts that spell the content's tags, and the extremes of each number kind.
QList<QByteArray> containersAtSharingLimits()
{
    QList<QByteArray> containers;
    for (int length = 28; length <= 36; ++length) {
        const QByteArray text(length, 'x');
        containers << "[\"" + text + "\"]" << "{\"" + text + "\":1}" << "[\"" + text.left(length - 1) + "y\"]";
    }
    for (int count = 8; count <= 14; ++count) {
        QByteArray texts = "[", numbers = "[", empties = "[";
        for (int i = 0; i < count; ++i) {
            texts += QByteArray(i ? "," : "") + "\"abcdefgh\"";
            numbers += QByteArray(i ? "," : "") + QByteArray::number(i) + ".5";
        }
        for (int i = 0; i < count * 5; ++i)
            empties += QByteArray(i ? "," : "") + "[]";
        containers << texts + "]" << numbers + "]" << empties + "]";
        containers << texts.left(texts.size() - 2) + "i\"]";
    }
    containers << R"(["s","n"])" << R"(["[","]"])" << R"(["{}"])" << R"([{}])" << R"(["t"])" << R"([true])"
               << R"([-9223372036854775808])" << R"([9223372036854775807])" << R"([9223372036854775808])"
               << R"([9223372036854775807.0])" << R"([1e0])" << R"([5e-324])" << R"([-5e-324])"
               << R"({"a":[true,false,null]})" << R"({"a":[false,true,null]})" << R"({"a":[null,true,false]})"
               << R"([{"a":1},{"a":1}])" << R"([{"a":1,"b":[]}])" << R"([{"a":1},{"b":[]}])";
    return containers;
}

} // namespace

// Small containers that repeat are built once and shared: each occurrence must still read as
// exactly its own content, next to others that differ in one kind, sign, key or nesting.
TEST(JSONDOM, RepeatedSmallContainersReadAsTheirOwnContent)
{
    QList<QByteArray> containers{
        R"({"a":1})",       R"({"a":1.0})",     R"({"a":-0.0})",        R"({"a":0})",          R"({"a":"1"})",
        R"({"a":[1]})",     R"({"a":true})",    R"({"a":false})",       R"({"a":null})",       R"({"ab":1})",
        R"({"a":1,"b":2})", R"({"b":2,"a":1})", R"({"a":1,"a":2})",     R"({"a":{"b":null}})", R"({"a":{}})",
        R"([1,2])",         R"([[1],2])",       R"([[1,2]])",           R"(["a","b"])",        R"(["ab"])",
        R"([])",            R"({})",            R"([null])",            R"(["é"])",            R"(["\u00e9"])",
        R"({"":""})",       R"([""])",          R"([1e300,-1e-300])",   R"([18446744073709551615])",
        R"(["0123456789012345678901234567890123456789"])",
        R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30])"};
    containers += containersAtSharingLimits();
    QByteArray all = "[";
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray& container : containers)
            all += container + ',';
    }
    all.back() = ']';
    const std::optional<JSONValue> parsed = JSONValue::parse(QByteArrayView(all));
    ASSERT_TRUE(parsed && parsed->isArray());
    ASSERT_EQ(parsed->array().size(), containers.size() * 3);
    for (qsizetype i = 0; i < parsed->array().size(); ++i) {
        const QByteArray& container = containers[i % containers.size()];
        const std::optional<JSONValue> alone = JSONValue::parse(QByteArrayView(container));
        ASSERT_TRUE(alone) << container.toStdString();
        EXPECT_EQ(parsed->array()[i].encoded(), alone->encoded()) << container.toStdString();
        EXPECT_EQ(parsed->array()[i], *alone) << container.toStdString();
    }
}

} // namespace jsondom_tests
