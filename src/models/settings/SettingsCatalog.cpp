// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/SettingsCatalog.h"

#include "services/localization/UIText.h"

#include <algorithm>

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
    // Plain ASCII decomposes to itself and folds as lower case: most synonyms take this path.
    if (QtPrivate::isAscii(QStringView(text)))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    // Marks dropped and case folded in one pass, written straight into the result.
    QString out(decomposed.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* from = decomposed.constData();
    const QChar* const end = from + decomposed.size();
    while (from < end) {
        const QChar c = *from++;
        if (c.unicode() < 0x80) {
            *to++ = c.toLower();
        } else if (c.isHighSurrogate() && from < end && from->isLowSurrogate()) {
            // A mark is told by its whole code point, so a surrogate pair is read as one.
            const char32_t code = QChar::surrogateToUcs4(c, *from++);
            if (QChar::category(code) != QChar::Mark_NonSpacing) {
                const char32_t folded = QChar::toCaseFolded(code);
                *to++ = QChar(QChar::highSurrogate(folded));
                *to++ = QChar(QChar::lowSurrogate(folded));
            }
        } else if (c.category() != QChar::Mark_NonSpacing) {
            *to++ = c.toCaseFolded();
        }
    }
    out.truncate(to - out.constData());
    return out;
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

    // No word holds a separator, so a word is in the items joined by separators exactly when
    // it is in one of the items: each item is folded and searched on its own.
    QList<SettingsEntry> hits;
    QStringList items;
    for (const SettingsEntry& e : list) {
        if (e.projectScoped && !hasProject)
            continue;
        items.clear();
        items.append(normalize(e.key));
        // The title is the key itself in Japanese: the same text once is enough.
        if (const QString shown = e.title(); shown != e.key)
            items.append(normalize(shown));
        items.append(normalize(title(e.page)));
        for (const QString& synonym : e.synonyms)
            items.append(normalize(synonym));
        const bool all = std::all_of(parts.cbegin(), parts.cend(), [&items](const QString& word) {
            return std::any_of(items.cbegin(), items.cend(), [&word](const QString& item) { return item.contains(word); });
        });
        if (all)
            hits.append(e);
    }
    return hits;
}

QList<SettingsEntry> search(const QString& query, bool hasProject) { return search(entries(), query, hasProject); }

} // namespace SettingsCatalog

} // namespace wexly
