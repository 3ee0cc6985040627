// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/session/CommandRisk.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Gives each command risk a name, a card sentence and an icon name, from tables that run parallel
// to the enum.
const char* const riskNames[] = {"sendsOut", "runsDownloaded", "deletes", "secrets", "history", "admin", "system"};
const char* const riskLabels[] = {
    "外部と通信します。データが送信される可能性があります",
    "ダウンロードしたものをそのまま実行します",
    "ファイルやデータを削除します",
    "パスワードや鍵などの秘密の情報に触れる可能性があります",
    "Gitの履歴を変更します",
    "管理者の権限で実行します",
    "Macの設定やほかのアプリに影響します",
};
const char* const riskSymbols[] = {"network", "arrow.down.circle", "trash", "key", "clock.arrow.circlepath",
                                   "lock.open", "gearshape"};
} // namespace

QString toString(CommandRisk risk)
{
    return enumName(risk, riskNames);
}

bool fromString(QStringView text, CommandRisk& out)
{
    return enumFromName(text, out, riskNames);
}

const QList<CommandRisk>& allCommandRisks()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const QList<CommandRisk> risks = enumCases<CommandRisk>(riskNames);
    return risks;
}

QString label(CommandRisk risk)
{
    // The enum value is the index: deletes is 2 and takes the third sentence. A case added without
    // a sentence would read past the table.
    return localizedText(riskLabels[int(risk)]);
}

QString symbol(CommandRisk risk)
{
    return enumName(risk, riskSymbols);
}

} // namespace wexly
