// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/SettingsCatalog.h"
#include "models/settings/SettingsPage.h"

#include <gtest/gtest.h>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace settings_catalog_tests {

using namespace wexly;

namespace {

// The positions (1-based) of the hits in the catalogue.
QList<int> positions(const QList<SettingsEntry>& hits)
{
    QList<int> out;
    for (const SettingsEntry& hit : hits)
        out.append(int(SettingsCatalog::entries().indexOf(hit)) + 1);
    return out;
}

QList<int> find(const QString& query) { return positions(SettingsCatalog::search(query, false)); }

TEST(SettingsPageTest, NamesTitlesAndSymbolsInOrder)
{
    const struct {
        SettingsPage page;
        const char* name;
        const char* title;
        const char* symbol;
    } rows[] = {
        {SettingsPage::account, "account", "アカウント", "person.crop.circle"},
        {SettingsPage::general, "general", "一般", "gearshape"},
        {SettingsPage::ai, "ai", "Wexly AI", "sparkles"},
        {SettingsPage::integrations, "integrations", "連携", "puzzlepiece.extension"},
        {SettingsPage::editor, "editor", "エディタ", "chevron.left.forwardslash.chevron.right"},
        {SettingsPage::keys, "keys", "キーボードショートカット", "keyboard"},
        {SettingsPage::about, "about", "情報", "info.circle"},
    };
    ASSERT_EQ(allSettingsPages().size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(allSettingsPages().at(qsizetype(i)), r.page);
        EXPECT_EQ(toString(r.page), QString::fromUtf8(r.name));
        EXPECT_EQ(title(r.page), QString::fromUtf8(r.title));
        EXPECT_EQ(symbol(r.page), QString::fromUtf8(r.symbol));
        EXPECT_EQ(settingsPageFromString(QString::fromUtf8(r.name)), r.page);
    }
    for (const char* other : {"General", "", " general", "settings", "ai/"})
        EXPECT_FALSE(settingsPageFromString(QString::fromUtf8(other))) << other;
    EXPECT_EQ(listedSettingsPages(), (QList<SettingsPage>{SettingsPage::general, SettingsPage::ai,
                                                          SettingsPage::integrations, SettingsPage::editor,
                                                          SettingsPage::keys}));
}

TEST(SettingsCatalogTest, TheEntriesWithTheirExactTexts)
{
    using P = SettingsPage;
    const struct {
        P page;
        const char* key;
        QStringList synonyms;
    } rows[] = {
        {P::account, "表示名", {"name", "名前", "作者", "author"}},
        {P::general, "言語", {"language", "言葉", "English", "日本語"}},
        {P::general, "見た目", {"appearance", "theme", "dark", "light", "ダーク", "ライト", "明るい", "暗い", "テーマ"}},
        {P::general, "透け方", {"liquid glass", "glass", "transparency", "透明", "ガラス", "リキッドグラス", "透過",
                               "パネル", "ベタ塗り", "solid", "opaque", "不透明"}},
        {P::general, "通知", {"notification", "知らせ", "終わった", "許可"}},
        {P::general, "クラッシュ報告", {"crash", "report", "落ちた", "不具合", "診断"}},
        {P::account, "アカウントを削除", {"delete", "account", "退会", "削除"}},
        {P::general, "アップデート", {"update", "apt", "version", "download", "更新", "新しい版", "バージョン",
                                      "ダウンロード", "再起動"}},
        {P::ai, "デフォルトのモデル", {"model", "Claude", "Opus", "Sonnet", "Haiku"}},
        {P::ai, "確認してから実行", {"permission", "Ask", "Accept edits", "Auto", "確認", "許可"}},
        {P::ai, "ツールの実行内容をすべて表示", {"log", "記録", "tool"}},
        {P::ai, "コミットメッセージを提案", {"git", "commit", "message", "AI"}},
        {P::ai, "カスタム指示", {"instructions", "rules", "好み", "口調", "指示"}},
        {P::ai, "API キー", {"key", "鍵", "Keychain", "provider", "Anthropic"}},
        {P::integrations, "アプリのターミナルで起動したら自動で接続",
         {"Claude Code", "Codex", "CLI", "shell", "MCP", "terminal", "ターミナル"}},
        {P::integrations, "外部ターミナルからの接続を許可",
         {"external", "iTerm", "Cursor", "claude mcp add", "token", "トークン", "MCP"}},
        {P::editor, "フォントサイズ", {"font", "size", "文字の大きさ", "zoom"}},
        {P::editor, "インデント", {"indent", "tab", "タブ", "スペース", "space", "字下げ"}},
        {P::editor, "インデントの幅", {"tab width", "indent width"}},
        {P::editor, "ファイルに合わせる", {"detect indentation"}},
        {P::editor, "保存時にフォーマット", {"format on save", "整形", "format"}},
        {P::editor, "折り返し", {"wrap", "word wrap"}},
        {P::editor, "ミニマップ", {"minimap"}},
        {P::editor, "言語サポートを自動でダウンロード",
         {"extension", "plugin", "拡張", "言語サーバー", "LSP", "language server", "npm"}},
        {P::editor, "言語サポート", {"Astro", "Svelte", "YAML", "Go", "Rust", "PHP", "Prisma", "Bash", "Dockerfile", "TOML"}},
        {P::editor, "ユーザースニペット", {"snippet", "スニペット", ".vscode", "code-snippets"}},
        {P::editor, "変更の一覧", {"git", "stage", "ステージ", "チェック", "checkbox", "ソース管理"}},
        {P::editor, "プッシュ前に確認", {"git", "push", "sync", "同期", "ソース管理"}},
        {P::keys, "キーボードショートカット", {"shortcut", "keyboard", "近道", "キー"}},
        {P::about, "バージョン", {"version", "版", "build"}},
        {P::about, "ライセンス", {"license", "licenses", "open source", "オープンソース", "著作権", "copyright"}},
    };
    const QList<SettingsEntry>& entries = SettingsCatalog::entries();
    ASSERT_EQ(entries.size(), 31);
    for (int i = 0; i < 31; ++i) {
        const SettingsEntry& e = entries.at(i);
        EXPECT_EQ(e.page, rows[i].page) << i + 1;
        EXPECT_EQ(e.key, QString::fromUtf8(rows[i].key)) << i + 1;
        EXPECT_EQ(e.synonyms, rows[i].synonyms) << i + 1;
        EXPECT_FALSE(e.projectScoped) << i + 1;
    }
    EXPECT_EQ(entries.at(16).id(), QStringLiteral("editor/フォントサイズ"));
    EXPECT_EQ(entries.at(16).title(), QStringLiteral("フォントサイズ"));
    // Made once: the same list every time.
    EXPECT_EQ(&SettingsCatalog::entries(), &entries);
}

TEST(SettingsCatalogTest, EntriesCompareOverAllFourFields)
{
    SettingsEntry a = SettingsCatalog::entries().at(0);
    SettingsEntry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.projectScoped = true;
    EXPECT_NE(a, b);
    b = a;
    b.synonyms.append(QStringLiteral("x"));
    EXPECT_NE(a, b);
    b = a;
    b.page = SettingsPage::general;
    EXPECT_NE(a, b);
}

TEST(SettingsCatalogTest, NormalizeFoldsCaseWidthAndMarks)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"FONT", "font"},
        {"ＦＯＮＴ", "font"},      // full-width letters
        {"ｶﾀｶﾅ", "カタカナ"},      // half-width katakana
        {"ｶﾞｷﾞ", "カキ"},         // and their voicing marks
        {"が", "か"},
        {"パネル", "ハネル"},
        {"Café", "cafe"},
        {"ΣΊΣΥΦΟΣ", "σισυφοσ"},
        {"１２３", "123"},
        {"　", " "},              // the ideographic space
        {"😀", "😀"},             // outside the basic plane, kept whole
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsCatalog::normalize(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}

TEST(SettingsCatalogTest, Searches)
{
    const struct {
        const char* query;
        QList<int> hits;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"　 \t", {}},
        {"font", {17}},
        {"FONT", {17}},
        {"ｆｏｎｔ", {17}},
        {"  font  ", {17}},
        {"git", {12, 27, 28}},
        {"git push", {28}},
        {"push git", {28}},
        {"git　push", {28}}, // the ideographic space separates too
        {"許可", {5, 10, 16}},
        {"Wexly", {9, 10, 11, 12, 13, 14}},
        {"エディタ", {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}},
        {"ｴﾃﾞｨﾀ", {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28}},
        {"apt", {8}},
        {"claude mcp", {15, 16}},
        {"mcp add", {16}},
        {"表示名name", {}},              // the end of one item and the start of the next
        {"nameの", {}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.query)), c.hits) << c.query;
    // "が" and "か" meet: every entry holding either is found by both.
    EXPECT_EQ(find(QStringLiteral("か")), find(QStringLiteral("が")));
    EXPECT_EQ(find(QStringLiteral("ガ")), find(QStringLiteral("カ")));
    EXPECT_FALSE(find(QStringLiteral("ガラス")).isEmpty());
    EXPECT_EQ(find(QStringLiteral("ｶﾞﾗｽ")), (QList<int>{4}));
}

TEST(SettingsCatalogTest, ProjectScopedEntriesNeedAProject)
{
    QList<SettingsEntry> list = SettingsCatalog::entries().mid(0, 3);
    SettingsEntry scoped;
    scoped.page = SettingsPage::editor;
    scoped.key = QStringLiteral("このプロジェクトの言語");
    scoped.synonyms = {QStringLiteral("language")};
    scoped.projectScoped = true;
    list.append(scoped);
    EXPECT_EQ(SettingsCatalog::search(list, QStringLiteral("language"), false).size(), 1);
    const QList<SettingsEntry> withProject = SettingsCatalog::search(list, QStringLiteral("language"), true);
    ASSERT_EQ(withProject.size(), 2);
    EXPECT_EQ(withProject.last(), scoped);
    // The real catalogue has no such entry: a project changes no result.
    for (const char* q : {"git", "font", "Wexly", "許可"})
        EXPECT_EQ(SettingsCatalog::search(QString::fromUtf8(q), true), SettingsCatalog::search(QString::fromUtf8(q), false));
}

TEST(SettingsCatalogTest, HostileQueriesEndAndFindNothingOdd)
{
    const QString big(100 * 1024, QChar(u'a'));
    QString marks;
    for (int i = 0; i < 50 * 1024; ++i)
        marks += QChar(0x0301);
    QString controls;
    for (int i = 0; i < 20000; ++i)
        controls += QChar(char16_t(i % 32));
    QString emoji;
    for (int i = 0; i < 20000; ++i)
        emoji += QString::fromUtf8("👩‍💻");
    const QString spaces(100 * 1024, QChar(0x3000));
    QString words;
    for (int i = 0; i < 20000; ++i)
        words += QStringLiteral("git ");
    EXPECT_TRUE(find(big).isEmpty());
    EXPECT_TRUE(find(marks).isEmpty()); // only marks: no word once they are dropped
    EXPECT_TRUE(find(controls).isEmpty());
    EXPECT_TRUE(find(emoji).isEmpty());
    EXPECT_TRUE(find(spaces).isEmpty());
    EXPECT_EQ(find(words), (QList<int>{12, 27, 28}));
    // A word made only of the items' separator splits into nothing.
    EXPECT_TRUE(find(QString(QChar(0x1F))).isEmpty());
    EXPECT_EQ(find(QStringLiteral("font") + QChar(0x1F) + QStringLiteral("size")), (QList<int>{17}));
}

} // namespace

} // namespace settings_catalog_tests
