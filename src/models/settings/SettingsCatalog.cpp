// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/SettingsCatalog.h"

#include "services/localization/UIText.h"

namespace wexly {

QString SettingsEntry::id() const { return toString(page) + u'/' + key; }

QString SettingsEntry::title() const { return UIText::l(key); }

size_t qHash(const SettingsEntry& entry, size_t seed)
{
    return qHashMulti(seed, int(entry.page), entry.key, entry.synonyms, entry.projectScoped);
}

namespace SettingsCatalog {

namespace {

SettingsEntry entry(SettingsPage page, const char* key, std::initializer_list<const char*> synonyms)
{
    SettingsEntry e;
    e.page = page;
    e.key = QString::fromUtf8(key);
    for (const char* s : synonyms)
        e.synonyms.append(QString::fromUtf8(s));
    return e;
}

QList<SettingsEntry> makeEntries()
{
    using P = SettingsPage;
    return {
        entry(P::account, "表示名", {"name", "名前", "作者", "author"}),
        entry(P::general, "言語", {"language", "言葉", "English", "日本語"}),
        entry(P::general, "見た目",
              {"appearance", "theme", "dark", "light", "ダーク", "ライト", "明るい", "暗い", "テーマ"}),
        entry(P::general, "透け方",
              {"liquid glass", "glass", "transparency", "透明", "ガラス", "リキッドグラス", "透過", "パネル",
               "ベタ塗り", "solid", "opaque", "不透明"}),
        entry(P::general, "通知", {"notification", "知らせ", "終わった", "許可"}),
        entry(P::general, "クラッシュ報告", {"crash", "report", "落ちた", "不具合", "診断"}),
        entry(P::account, "アカウントを削除", {"delete", "account", "退会", "削除"}),
        // Updates come through the system's package manager here.
        entry(P::general, "アップデート",
              {"update", "apt", "version", "download", "更新", "新しい版", "バージョン", "ダウンロード", "再起動"}),
        entry(P::ai, "デフォルトのモデル", {"model", "Claude", "Opus", "Sonnet", "Haiku"}),
        entry(P::ai, "確認してから実行", {"permission", "Ask", "Accept edits", "Auto", "確認", "許可"}),
        entry(P::ai, "ツールの実行内容をすべて表示", {"log", "記録", "tool"}),
        entry(P::ai, "コミットメッセージを提案", {"git", "commit", "message", "AI"}),
        entry(P::ai, "カスタム指示", {"instructions", "rules", "好み", "口調", "指示"}),
        entry(P::ai, "API キー", {"key", "鍵", "Keychain", "provider", "Anthropic"}),
        entry(P::integrations, "アプリのターミナルで起動したら自動で接続",
              {"Claude Code", "Codex", "CLI", "shell", "MCP", "terminal", "ターミナル"}),
        entry(P::integrations, "外部ターミナルからの接続を許可",
              {"external", "iTerm", "Cursor", "claude mcp add", "token", "トークン", "MCP"}),
        entry(P::editor, "フォントサイズ", {"font", "size", "文字の大きさ", "zoom"}),
        entry(P::editor, "インデント", {"indent", "tab", "タブ", "スペース", "space", "字下げ"}),
        entry(P::editor, "インデントの幅", {"tab width", "indent width"}),
        entry(P::editor, "ファイルに合わせる", {"detect indentation"}),
        entry(P::editor, "保存時にフォーマット", {"format on save", "整形", "format"}),
        entry(P::editor, "折り返し", {"wrap", "word wrap"}),
        entry(P::editor, "ミニマップ", {"minimap"}),
        entry(P::editor, "言語サポートを自動でダウンロード",
              {"extension", "plugin", "拡張", "言語サーバー", "LSP", "language server", "npm"}),
        entry(P::editor, "言語サポート",
              {"Astro", "Svelte", "YAML", "Go", "Rust", "PHP", "Prisma", "Bash", "Dockerfile", "TOML"}),
        entry(P::editor, "ユーザースニペット", {"snippet", "スニペット", ".vscode", "code-snippets"}),
        entry(P::editor, "変更の一覧", {"git", "stage", "ステージ", "チェック", "checkbox", "ソース管理"}),
        entry(P::editor, "プッシュ前に確認", {"git", "push", "sync", "同期", "ソース管理"}),
        entry(P::keys, "キーボードショートカット", {"shortcut", "keyboard", "近道", "キー"}),
        entry(P::about, "バージョン", {"version", "版", "build"}),
        entry(P::about, "ライセンス",
              {"license", "licenses", "open source", "オープンソース", "著作権", "copyright"}),
    };
}

// Items of an entry's search text are kept apart by this, so no word matches across two.
constexpr char16_t unitSeparator = 0x001F;

} // namespace

const QList<SettingsEntry>& entries()
{
    static const QList<SettingsEntry> all = makeEntries();
    return all;
}

QString normalize(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        // A mark is told by its whole code point, so a surrogate pair is read as one.
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            if (QChar::category(QChar::surrogateToUcs4(c, decomposed.at(i + 1))) != QChar::Mark_NonSpacing) {
                out.append(c);
                out.append(decomposed.at(i + 1));
            }
            ++i;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            out.append(c);
        }
    }
    return out.toCaseFolded();
}

QList<SettingsEntry> search(const QList<SettingsEntry>& list, const QString& query, bool hasProject)
{
    // Split at every white-space character (the ideographic space included).
    QStringList parts;
    const QString folded = normalize(query);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool blank = i == folded.size() || folded.at(i).isSpace() || folded.at(i) == unitSeparator;
        if (blank) {
            if (start >= 0)
                parts.append(folded.mid(start, i - start));
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (parts.isEmpty())
        return {};

    QList<SettingsEntry> hits;
    for (const SettingsEntry& e : list) {
        if (e.projectScoped && !hasProject)
            continue;
        QString text = normalize(e.key);
        text += unitSeparator;
        text += normalize(e.title());
        text += unitSeparator;
        text += normalize(title(e.page));
        for (const QString& synonym : e.synonyms) {
            text += unitSeparator;
            text += normalize(synonym);
        }
        bool all = true;
        for (const QString& word : std::as_const(parts)) {
            if (!text.contains(word)) {
                all = false;
                break;
            }
        }
        if (all)
            hits.append(e);
    }
    return hits;
}

QList<SettingsEntry> search(const QString& query, bool hasProject) { return search(entries(), query, hasProject); }

} // namespace SettingsCatalog

} // namespace wexly
