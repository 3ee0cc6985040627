// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BoardJSONGenerator.h"

#include "json/JSONValue.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>

namespace wexly::bench {

namespace {

QString uuid(QRandomGenerator& random)
{
    QUuid id(random.generate(), quint16(random.generate()), quint16(random.generate()), uchar(random.generate()),
             uchar(random.generate()), uchar(random.generate()), uchar(random.generate()), uchar(random.generate()),
             uchar(random.generate()), uchar(random.generate()), uchar(random.generate()));
    return id.toString(QUuid::WithoutBraces).toUpper();
}

JSONValue author(QRandomGenerator& random)
{
    if (random.bounded(3) == 0)
        return JSONObject{{"agent", JSONObject{{"name", "Claude"}, {"sessionID", uuid(random)}}}};
    return JSONObject{{"human", JSONObject{{"name", "佐藤 花子"}}}};
}

const char* const words[] = {"設計", "レビュー", "API", "テスト", "database", "移行計画", "UI", "frame",
                             "締め切り", "note", "確認する", "Sprint 12", "リリース", "顧客の声"};

QString sentence(QRandomGenerator& random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += random.bounded(2) ? QStringLiteral(" ") : QStringLiteral("、");
        text += QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
    }
    return text;
}

JSONValue props(QRandomGenerator& random, const QString& kind)
{
    JSONObject props{{"text", sentence(random, 3 + random.bounded(12))}};
    if (random.bounded(2))
        props.insert("style", JSONObject{{"fill", "#FFE8A3"}, {"fontSize", 14 + random.bounded(8)},
                                         {"stroke", JSONObject{{"color", "var(--accent)"}, {"width", 1.5}}}});
    if (kind == u"table") {
        JSONArray rows;
        for (int r = 0; r < 6; ++r) {
            JSONArray row;
            for (int c = 0; c < 4; ++c)
                row.append(random.bounded(3) ? JSONValue(sentence(random, 1)) : JSONValue(random.bounded(1000) / 7.0));
            rows.append(row);
        }
        props.insert("cells", rows);
        props.insert("widths", JSONArray{120, 90, 90, 140});
    }
    return props;
}

} // namespace

QByteArray generateBoardJSON(qsizetype targetBytes, unsigned seed)
{
    QRandomGenerator random(seed);
    const QString kinds[] = {"note", "text", "shape", "table", "frame"};
    JSONArray nodes, edges;
    QStringList ids;
    qsizetype estimate = 0;
    while (estimate < targetBytes) {
        const QString id = uuid(random);
        const QString kind = kinds[random.bounded(int(std::size(kinds)))];
        JSONObject node{{"id", id},
                        {"kind", kind},
                        {"frame", JSONArray{JSONArray{random.bounded(20000) - 10000.5, random.bounded(20000) * 0.25},
                                            JSONArray{180, 96.5}}},
                        {"props", props(random, kind)},
                        {"author", author(random)},
                        {"createdAt", "2026-03-14T09:26:53Z"},
                        {"updatedAt", "2026-11-02T17:45:00Z"}};
        if (!ids.isEmpty() && random.bounded(4) == 0)
            node.insert("parent", ids[random.bounded(int(ids.size()))]);
        ids.append(id);
        estimate += JSONValue(node).encodedString(true).toUtf8().size() + 8;
        nodes.append(node);
        if (ids.size() > 1 && random.bounded(2)) {
            const JSONObject edge{{"id", uuid(random)},
                                  {"from", ids[random.bounded(int(ids.size()))]},
                                  {"to", id},
                                  {"kind", "flow"},
                                  {"author", author(random)},
                                  {"label", sentence(random, 1)}};
            estimate += JSONValue(edge).encodedString(true).toUtf8().size() + 8;
            edges.append(edge);
        }
    }
    const JSONObject board{{"id", uuid(random)},
                           {"name", "ベンチマーク用ボード"},
                           {"kind", "free"},
                           {"nodes", nodes},
                           {"edges", edges},
                           {"version", 412},
                           {"viewport", JSONObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}},
                           {"createdAt", "2026-01-05T08:00:00Z"}};
    return *JSONValue(board).encoded(true);
}

} // namespace wexly::bench
