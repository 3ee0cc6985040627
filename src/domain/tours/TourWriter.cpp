// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/tours/TourWriter.h"

#include "domain/core/Uuid.h"

#include <QtCore/QStringList>

namespace wexly::TourWriter {

// Supplies the two halves of a tour request. One is a constant text, built once and shared by
// reference, that sets the reply format; the other is assembled per call from the theme and the
// board. The constant tells the model it may name elements by the first eight characters of an id,
// so the assembled half has to show ids in a form that contains them.
const QString& system()
{
    static const QString text = QStringLiteral(
        "あなたはボード型エディター「Wexly」の中で、人があるテーマについて「キャッチアップ」するのを手伝います。\n"
        "やることは、ボードに書かれていることを材料にして、そのテーマを筋道立てて解説することです。ボードの構造や配置を実況することではありません。\n"
        "- 悪い例：「このフレームには付箋が 3 枚あります」「左に表があります」（場所の説明）\n"
        "- よい例：「認証は合言葉で守られているが、期限が無いので漏れると作り直すまで使える」（テーマについて分かること）\n"
        "話の流れが先、場所は後：導入（何の話で、なぜ大事か）→ 要点を一つずつ → 注意点・決まっていないこと → まとめ。各要点で、根拠になるボードの場所を見せる。\n"
        "\n"
        "返すのは JSON の配列だけ（前後に文を書かない）。止まり所を一つずつ、話す順に。各要素：\n"
        "{\"kind\": \"place\" | \"narration\" | \"summary\", \"targets\": [\"根拠の要素の id（先頭 8 文字でよい）\"], \"point\": \"指す一点の要素 id（任意）\", \"column\": \"ER の列名（任意）\", \"title\": \"その止まり所で分かることの言い切り（28 字まで）\", \"body\": \"解説（3〜5 文。何が・なぜ・どうなっているか・それが何を意味するか。声に出して読める文）\", \"points\": [\"具体的なこと（任意。2〜4 個、各 30 字まで。名前・数・決まっていること／いないこと）\"], \"files\": [\"関係するファイルの道筋（任意）\"], \"beats\": [{\"sentence\": 0, \"phrase\": \"本文にそのまま含まれる語\", \"gesture\": \"point\" | \"trace\" | \"count\" | \"sweep\", \"targets\": [\"要素の id\"], \"via\": \"trace でたどる線の id（任意）\"}]}\n"
        "- place：根拠がボードにある要点。targets にその根拠（いちばん近い要素。大きすぎるフレームより中の物）。\n"
        "- narration：根拠がボードに無い要点（全体の傾向・ボードに無いこと・これからの話）。targets は空でよい。無理に要素へ結びつけない。\n"
        "- summary：最後に一つ。テーマのまとめ。points には「次にやること」を、動詞で終わる短い文で 2〜5 個（見る人がそのままボードに残せる）。\n"
        "- beats（place だけ。任意、最大 4）：解説を読み上げるとき、話している物をカーソルで指す。sentence は body の何文目か（0 始まり）、phrase はその文にそのまま含まれる短い語（要素の名前など）。gesture は意味で選ぶ：point＝名前を挙げる・ここが要点、trace＝A から B へのつながり（via に線の id、無ければ targets に二つ）、count＝いくつかを順に数える（targets に二つ以上）、sweep＝表や並び全体をなでる。指す物は、その文が実際に話している要素だけ。\n"
        "- 止まり所は 4〜9。最初の一つは導入：このテーマは何で、ボードのどこに材料があるか。すぐに書く（見る人は最初の一つが届いた時から見始める）。\n"
        "- 根拠の場所が近い物を続けて、視点が大きく飛ばない順にする。\n"
        "- 書いてあることだけを根拠にする。推測は「〜と思われます」と書く。ボードに無いことは「ボードには書かれていません」と言い切る。\n"
        "- テーマ（頼み）と同じ言葉で書く。テーマが無ければ、ボードに書いてある言葉で。具体的に。要素の名前は引用符で引く（日本語なら「」）。挨拶や前置きは書かない。");
    return text;
}

namespace {

// Limits the names written out in the scope line; ids past the sixth are left out there, while the
// digest still gets the full scope.
constexpr qsizetype scopeNames = 6;
constexpr qsizetype digestLimit = 260;

} // namespace

QString prompt(const QString& subject, Tour::Kind, const Board& board, const TourPlan::Scope& scope,
               const std::optional<QString>& context)
{
    QStringList parts;
    // An empty subject gets a default theme about the board's main points, so the theme line is
    // never blank.
    const QString theme = subject.isEmpty()
                              ? QStringLiteral("このボードが扱っているテーマの要点（何が分かっていて、何が決まっていないか）")
                              : subject;
    parts.append(QStringLiteral("テーマ：") + theme +
                 QStringLiteral("\nこのテーマについて、ボードに書かれていることを材料に解説してください。"));
    // Absent and empty context are treated alike: appending an empty string would leave a run of
    // extra blank lines after the join.
    if (context && !context->isEmpty())
        parts.append(*context);
    // A whole-board scope gets no range line.
    if (const auto* nodes = std::get_if<TourPlan::Scope::Nodes>(&scope.value)) {
        QStringList names;
        // Eight characters match the short form the system text asks for in targets, and exceed
        // the six that TourPlan::resolve needs for a prefix.
        for (const QUuid& id : nodes->ids.mid(0, scopeNames))
            names.append(QStringLiteral("「") + board.displayName(id) + QStringLiteral("」（") + uuidString(id).left(8) +
                         QStringLiteral("）"));
        parts.append(QStringLiteral("範囲：") + names.join(QStringLiteral("、")) +
                     QStringLiteral("。この中を中心に巡る（外は関係するときだけ）。"));
    }
    parts.append(TourPlan::digest(board, scope, digestLimit));
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace wexly::TourWriter
