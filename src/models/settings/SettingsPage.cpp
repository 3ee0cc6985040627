// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/settings/SettingsPage.h"

#include "services/localization/UIText.h"

namespace wexly {

namespace {

// Answers lookups of a settings page's name, title and symbol from one constant table. A page's
// enum value is its row index, so the rows must stand in the enum's order, while the lookup by
// name scans the rows instead. The two page lists are written out apart from the table and have to
// be kept in step with it by hand.
struct PageInfo {
    SettingsPage page;
    const char16_t* name;
    const char* title;
    const char16_t* symbol;
};

// A null title makes title() give its fixed text instead of asking UIText for a translation.
const PageInfo pages[] = {
    {SettingsPage::account, u"account", "アカウント", u"person.crop.circle"},
    {SettingsPage::general, u"general", "一般", u"gearshape"},
    {SettingsPage::ai, u"ai", nullptr, u"sparkles"},
    {SettingsPage::integrations, u"integrations", "連携", u"puzzlepiece.extension"},
    {SettingsPage::editor, u"editor", "エディタ", u"chevron.left.forwardslash.chevron.right"},
    {SettingsPage::keys, u"keys", "キーボードショートカット", u"keyboard"},
    {SettingsPage::about, u"about", "情報", u"info.circle"},
};

// `page` must be one of the enumerators, since its value is the index: editor is 4 and takes the
// fifth row.
const PageInfo& info(SettingsPage page) { return pages[int(page)]; }

} // namespace

QString toString(SettingsPage page) { return QString::fromUtf16(info(page).name); }

std::optional<SettingsPage> settingsPageFromString(QStringView text)
{
    for (const PageInfo& p : pages)
        if (text == QStringView(p.name))
            return p.page;
    return std::nullopt;
}

const QList<SettingsPage>& allSettingsPages()
{
    static const QList<SettingsPage> all{SettingsPage::account, SettingsPage::general, SettingsPage::ai,
                                         SettingsPage::integrations, SettingsPage::editor, SettingsPage::keys,
                                         SettingsPage::about};
    return all;
}

const QList<SettingsPage>& listedSettingsPages()
{
    // account and about are left out here, though their stored names still resolve through
    // settingsPageFromString().
    static const QList<SettingsPage> listed{SettingsPage::general, SettingsPage::ai, SettingsPage::integrations,
                                            SettingsPage::editor, SettingsPage::keys};
    return listed;
}

QString title(SettingsPage page)
{
    const PageInfo& p = info(page);
    // The product's AI name stays as it is in every language.
    return p.title ? UIText::l(QString::fromUtf8(p.title)) : QStringLiteral("Wexly AI");
}

QString symbol(SettingsPage page) { return QString::fromUtf16(info(page).symbol); }

} // namespace wexly
