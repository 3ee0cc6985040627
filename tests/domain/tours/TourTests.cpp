// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/Tour.h"

#include "domain/json/JSONCoding.h"
#include "support/BuildPaths.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace tour_tests {

using namespace wexly;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(wexly::build::testData("/fixtures/tours/saved/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QUuid id(const char* text) { return QUuid::fromString(QString::fromLatin1(text)); }

} // namespace

TEST(TourStopTest, Sentences)
{
    const struct {
        const char* body;
        QStringList sentences;
    } cases[] = {
        {"最初の文です。次の文です！", {"最初の文です。", "次の文です！"}},
        {"a?b", {"a?", "b"}},
        {"一行目\n\n  二行目  ", {"一行目", "二行目"}},
        {" \n \n", {}},
        {"", {}},
        {"終わりのない文", {"終わりのない文"}},
        {"Cafe\u0301 is open! Really?  Yes", {"Cafe\u0301 is open!", "Really?", "Yes"}},
        // A terminator carrying a combining mark is another character.
        {"え？\u0301 はい。", {"え？\u0301 はい。"}},
        {"👍🏽です？🇯🇵！", {"👍🏽です？", "🇯🇵！"}},
        {"一\r\n二", {"一\r\n二"}}, // only a lone line feed ends a sentence
        {"。。", {"。", "。"}},
    };
    for (const auto& c : cases) {
        TourStop stop;
        stop.body = QString::fromUtf8(c.body);
        EXPECT_EQ(stop.sentences(), c.sentences) << c.body;
    }
}

TEST(TourStopTest, BeatsOfOneSentence)
{
    TourStop stop;
    stop.beats = {{0, QStringLiteral("a"), TourBeat::Gesture::point, {}, {}, 0},
                  {1, QStringLiteral("b"), TourBeat::Gesture::count, {}, {}, 0},
                  {1, QStringLiteral("c"), TourBeat::Gesture::sweep, {}, {}, 0.5}};
    EXPECT_EQ(stop.beatsOf(1), stop.beats.mid(1));
    EXPECT_TRUE(stop.beatsOf(2).isEmpty());
}

TEST(TourJSONTest, FullTourReadsAndWritesBackByteForByte)
{
    const QByteArray text = fixture("full.json");
    const auto tour = decodeJSONText<Tour>(text);
    ASSERT_TRUE(tour.hasValue()) << tour.error().detail().toStdString();
    EXPECT_EQ(tour->kind, Tour::Kind::explain);
    ASSERT_EQ(tour->stops.size(), 2);
    EXPECT_EQ(tour->stops[0].beats[0].edge, id("EE000001-0000-4000-8000-000000000000"));
    EXPECT_EQ(tour->stops[0].column, QStringLiteral("user_id"));
    EXPECT_EQ(tour->stops[1].kind, TourStop::Kind::summary);
    EXPECT_EQ(encodeJSONText(*tour, true), text.trimmed());
}

TEST(TourJSONTest, LenientReadingAndTheWrittenForm)
{
    const auto tour = decodeJSONText<Tour>(fixture("lenient.json"));
    ASSERT_TRUE(tour.hasValue()) << tour.error().detail().toStdString();
    EXPECT_EQ(tour->id, id("5D1F6C2E-8B3A-4F0E-9C7D-2A1B3C4D5E6F"));
    EXPECT_EQ(tour->boardVersion, -3);
    const TourStop& first = tour->stops[0];
    EXPECT_EQ(first.targets, QList<QUuid>{id("1A2B3C4D-0000-4000-8000-000000000000")});
    EXPECT_FALSE(first.point);
    EXPECT_TRUE(first.files.isEmpty() && first.points.isEmpty() && first.beats.isEmpty());
    EXPECT_TRUE(tour->stops[1].files.isEmpty());
    EXPECT_EQ(tour->stops[1].beats[0].gesture, TourBeat::Gesture::point); // "wave"

    // Ids upper-case; optional keys only when present; lists always.
    const JSONValue written = encodeJSON(first);
    EXPECT_EQ(written.encodedString(),
              QStringLiteral(R"({"beats":[],"body":"","files":[],"id":"0F0E0D0C-0B0A-4909-8807-060504030201",)"
                             R"("kind":"narration","points":[],"targets":["1A2B3C4D-0000-4000-8000-000000000000"],)"
                             R"("title":"前置き"})"));
    EXPECT_EQ(decodeJSON<Tour>(encodeJSON(*tour)).value(), *tour);
}

TEST(TourJSONTest, RefusedValues)
{
    const QString stop = QStringLiteral(R"("id":"0F0E0D0C-0B0A-4909-8807-060504030201","targets":[],"title":"t","body":"b")");
    const struct {
        QString json;
        const char* failingKey;
    } cases[] = {
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"tour\"}"), "kind"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"Place\"}"), "kind"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":3}"), "kind"},
        {QStringLiteral("{") + stop + QStringLiteral("}"), "kind"},
        {QStringLiteral(R"({"id":"{0F0E0D0C-0B0A-4909-8807-060504030201}","kind":"place","targets":[],"title":"t","body":"b"})"), "id"},
        {QStringLiteral(R"({"id":"0F0E0D0C0B0A49098807060504030201","kind":"place","targets":[],"title":"t","body":"b"})"), "id"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"place\",\"point\":\"x\"}"), "point"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"place\",\"beats\":[{\"sentence\":0,\"phrase\":\"p\",\"gesture\":1,\"targets\":[],\"at\":0}]}"), "gesture"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"place\",\"beats\":[{\"sentence\":0.5,\"phrase\":\"p\",\"gesture\":\"point\",\"targets\":[],\"at\":0}]}"), "sentence"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"place\",\"beats\":[{\"sentence\":0,\"phrase\":\"p\",\"targets\":[],\"at\":0}]}"), "gesture"},
        {QStringLiteral("{") + stop + QStringLiteral(",\"kind\":\"place\",\"files\":[1]}"), "files"},
    };
    for (const auto& c : cases) {
        const auto read = decodeJSONText<TourStop>(c.json.toUtf8());
        ASSERT_FALSE(read.hasValue()) << c.json.toStdString();
        EXPECT_TRUE(read.error().codingPath.contains(QString::fromLatin1(c.failingKey)))
            << c.json.toStdString() << " -> " << read.error().detail().toStdString();
    }
    EXPECT_FALSE(decodeJSONText<Tour>(R"({"id":"5D1F6C2E-8B3A-4F0E-9C7D-2A1B3C4D5E6F","kind":"guide","subject":"","stops":[],"boardVersion":1})").hasValue());
    EXPECT_FALSE(decodeJSONText<Tour>(R"({"id":"5D1F6C2E-8B3A-4F0E-9C7D-2A1B3C4D5E6F","kind":"tour","subject":"","stops":[]})").hasValue());
}

} // namespace tour_tests
