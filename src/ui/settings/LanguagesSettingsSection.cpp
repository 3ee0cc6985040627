// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/LanguagesSettingsSection.h"

#include "models/lsp/LanguageAddonStore.h"
#include "models/settings/AppSettings.h"
#include "services/localization/UIText.h"
#include "services/lsp/LanguageAddonFiles.h"
#include "services/platform/BlockingWork.h"
#include "ui/platform/SymbolIcon.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingAnchor.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/StatusDot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {

// Shows language add-ons as rows whose control follows the add-on's status in the store. Clicks go
// to the store; its signals come back and rebuild() makes the whole section anew through
// isActive(), detail() and control(). Installed sizes take a separate path: measure() works them
// out in the background and returns them to the application's thread, where they are kept in
// m_sizes and the rows are rebuilt. View state such as m_showsAll lives in the object rather than
// in the rows, so it survives a rebuild.
QLabel* coloured(const QString& text, const QFont& font, const ThemeColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    // The colour is resolved once against the parent and fixed in the palette; the label gets a
    // new one when its row is made again.
    palette.setColor(QPalette::WindowText, Theme::resolve(colour, parent));
    label->setPalette(palette);
    return label;
}

QPushButton* button(const char* key, QWidget* parent)
{
    // The key is the UTF-8 source text itself, which UIText::l looks up.
    return new QPushButton(UIText::l(QString::fromUtf8(key)), parent);
}

} // namespace

// A null store means the shared one. The rows are built before measuring starts, so the section
// can be shown at once and its sizes filled in later.
LanguagesSettingsSection::LanguagesSettingsSection(AppSettings& settings, LanguageAddonStore* store, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_store(store ? store : &LanguageAddonStore::shared())
{
    setObjectName(QStringLiteral("settings.languages"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Progress and failures change only what the rows show. A version change also measures again,
    // since the set of installed add-ons may differ.
    connect(m_store, &LanguageAddonStore::fetchingChanged, this, &LanguagesSettingsSection::rebuild);
    connect(m_store, &LanguageAddonStore::failuresChanged, this, &LanguagesSettingsSection::rebuild);
    connect(m_store, &LanguageAddonStore::versionChanged, this, [this] {
        rebuild();
        measure();
    });
    rebuild();
    measure();
}

LanguagesSettingsSection::~LanguagesSettingsSection() = default;

// Tells which add-ons stay listed while the section is collapsed. A failed or running download
// counts as active, so its retry or cancel button stays in reach; notInstalled and needsTool
// don't.
bool LanguagesSettingsSection::isActive(const LanguageAddonStore& store, const LanguageAddon& addon)
{
    using Kind = LanguageAddonStore::Status::Kind;
    const Kind kind = store.status(addon).kind;
    return kind == Kind::installed || kind == Kind::downloading || kind == Kind::failed;
}

// A failure's text wins over the note that an add-on isn't downloaded automatically, so a failed
// non-automatic add-on shows the failure alone. An automatic one without a failure has no detail.
std::optional<QString> LanguagesSettingsSection::detail(const LanguageAddonStore& store, const LanguageAddon& addon)
{
    const LanguageAddonStore::Status status = store.status(addon);
    if (status.kind == LanguageAddonStore::Status::Kind::failed)
        return status.text;
    if (!addon.isAutomatic())
        return UIText::l(QStringLiteral("自動ではダウンロードしません"));
    return std::nullopt;
}

void LanguagesSettingsSection::rebuild()
{
    if (!m_store)
        return;
    // The old rows may hold the button being clicked: they go once its signal has returned.
    if (m_section) {
        // Deletion waits for the event loop, so the old section is hidden now; otherwise it would
        // stand beside the new one until then.
        m_section->hide();
        m_section->deleteLater();
    }
    m_section = new SettingsSection(
        QStringLiteral("言語サポート"), nullptr,
        QStringLiteral("補完・エラー表示・定義へ移動のための言語サーバーを、その言語のファイルを初めて開いたときに npm "
                       "からダウンロードします。アイコンと色分けはダウンロードしなくても表示されます"),
        this);
    m_column->addWidget(m_section);

    QCheckBox* automatic = makeSwitch(QStringLiteral("settings.languages.automatic"), m_settings.languagesFetchAutomatically(),
                                      [settings = &m_settings](bool on) { settings->setLanguagesFetchAutomatically(on); });
    // The switch is the receiver, so the connection goes away with it. With the page as receiver,
    // each rebuild would leave one more connection holding a pointer to a deleted switch.
    connect(&m_settings, &AppSettings::languagesFetchAutomaticallyChanged, automatic,
            [automatic, settings = &m_settings] { showSwitch(automatic, settings->languagesFetchAutomatically()); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("言語サポートを自動でダウンロード"), std::nullopt, automatic));

    // Inactive add-ons are counted even when they are shown, so the row for collapsing the list
    // stays. With 10 add-ons of which 3 are active, the count is 7: collapsed, 3 rows and a "7
    // more" row; expanded, 10 rows and the one that collapses them.
    int inactive = 0;
    for (const LanguageAddon& addon : m_store->catalog()) {
        const bool active = isActive(*m_store, addon);
        inactive += active ? 0 : 1;
        if (!active && !m_showsAll)
            continue;
        auto* row = new SettingsRow(addon.name, detail(*m_store, addon), std::nullopt, control(addon));
        row->setObjectName(QStringLiteral("languages.row.") + addon.id);
        SettingAnchor::attach(row, QStringLiteral("言語サポート"));
        m_section->addRow(row);
    }
    if (inactive > 0) {
        QPushButton* toggle = button(m_showsAll ? "折りたたむ" : "すべて表示", nullptr);
        toggle->setObjectName(QStringLiteral("settings.languages.expand"));
        connect(toggle, &QPushButton::clicked, this, [this] {
            m_showsAll = !m_showsAll;
            rebuild();
        });
        const QString title = m_showsAll ? UIText::l(QStringLiteral("インストール済みだけ表示"))
                                         : UIText::l(QStringLiteral("ほか %lld 件"), {qint64(inactive)});
        m_section->addRow(new SettingsRow(title, std::nullopt, std::nullopt, toggle));
    }
    m_section->show();
}

// Makes the right-hand side of a row for the status at this moment. Nothing in it is updated
// later; a new status shows up through the next rebuild.
QWidget* LanguagesSettingsSection::control(const LanguageAddon& addon)
{
    using Kind = LanguageAddonStore::Status::Kind;
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignVCenter);
    const LanguageAddonStore::Status status = m_store->status(addon);
    // The handlers run long after this call, so they capture a guarded pointer that turns null if
    // the store is destroyed, and copies of the add-on or its id rather than the reference.
    const QPointer<LanguageAddonStore> store = m_store;
    switch (status.kind) {
    case Kind::failed: {
        auto* icon = new QLabel(box);
        icon->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), Theme::resolve(Theme::waiting(), this), 13)
                            .pixmap(13, 13));
        icon->setToolTip(status.text);
        row->addWidget(icon);
        QPushButton* retry = button("再試行", box);
        connect(retry, &QPushButton::clicked, this, [store, addon] {
            if (store)
                store->fetch(addon);
        });
        row->addWidget(retry);
        break;
    }
    case Kind::needsTool: {
        // Here the status text is something to be copied: it can be selected with the mouse, and
        // the button holds its own copy for the clipboard.
        QLabel* install = coloured(status.text, Theme::font(11.5, QFont::Normal, Theme::FontDesign::monospaced), Theme::text2(), box);
        install->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(install);
        QPushButton* copy = button("コピー", box);
        connect(copy, &QPushButton::clicked, this, [text = status.text] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(text);
        });
        row->addWidget(copy);
        break;
    }
    case Kind::downloading: {
        row->addWidget(new Spinner(Spinner::small, box));
        QLabel* downloading = coloured(UIText::l(QStringLiteral("ダウンロード中…")), Theme::font(12), Theme::text2(), box);
        downloading->setObjectName(QStringLiteral("settings.languages.downloading.") + addon.id);
        row->addWidget(downloading);
        QPushButton* cancel = button("キャンセル", box);
        connect(cancel, &QPushButton::clicked, this, [store, id = addon.id] {
            if (store)
                store->cancel(id);
        });
        row->addWidget(cancel);
        break;
    }
    case Kind::notInstalled: {
        QPushButton* fetch = button("ダウンロード", box);
        fetch->setObjectName(QStringLiteral("settings.languages.download.") + addon.id);
        // Goes through download() instead of straight to the store, so that a non-automatic add-on
        // asks for consent first.
        connect(fetch, &QPushButton::clicked, this, [this, addon] { download(addon); });
        row->addWidget(fetch);
        break;
    }
    case Kind::installed:
        // An add-on that needs no download has neither a size nor anything to remove, so a status
        // dot takes their place.
        if (!addon.needsDownload()) {
            row->addWidget(new StatusDot(Theme::running(), QStringLiteral("使用可能"), box));
            break;
        }
        // Until measure() has reported, the size reads as 0. SI units count in thousands with one
        // decimal, so 1,500,000 bytes come out as 1.5 MB, written in the locale's way.
        row->addWidget(coloured(QLocale().formattedDataSize(m_sizes.value(addon.id, 0), 1, QLocale::DataSizeSIFormat),
                                Theme::font(11.5), Theme::text3(), box));
        QPushButton* remove = button("削除", box);
        remove->setObjectName(QStringLiteral("settings.languages.remove.") + addon.id);
        connect(remove, &QPushButton::clicked, this, [store, addon] {
            if (store)
                store->remove(addon);
        });
        row->addWidget(remove);
        break;
    }
    return box;
}

// Fetches an automatic add-on at once; for another it shows its licence and terms and fetches only
// after the person agrees.
void LanguagesSettingsSection::download(const LanguageAddon& addon)
{
    if (addon.isAutomatic()) {
        m_store->fetch(addon);
        return;
    }
    // An earlier question is closed first, so that two don't stand open together.
    if (m_alert)
        m_alert->close();
    auto* alert = new QMessageBox(this);
    // The box deletes itself when closed, whichever button was used.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName(QStringLiteral("settings.languages.consent"));
    alert->setTextFormat(Qt::PlainText);
    alert->setText(UIText::l(QStringLiteral("%@ をダウンロードしますか？"), {addon.name}));
    // A licence or homepage the add-on doesn't give is shown as a dash.
    alert->setInformativeText(UIText::l(QStringLiteral("オープンソースではありません（%@）。利用規約：%@"),
                                        {addon.license.value_or(QStringLiteral("-")), addon.homepage.value_or(QStringLiteral("-"))}));
    QPushButton* agree = alert->addButton(UIText::l(QStringLiteral("同意してダウンロード")), QMessageBox::AcceptRole);
    agree->setObjectName(QStringLiteral("settings.languages.agree"));
    alert->addButton(UIText::l(QStringLiteral("キャンセル")), QMessageBox::RejectRole);
    // Only this button leads to a fetch; cancelling or closing the box leaves the store untouched.
    connect(agree, &QPushButton::clicked, this, [store = m_store, addon] {
        if (store)
            store->fetch(addon);
    });
    m_alert = alert;
    // open() returns at once instead of waiting for an answer, which is why the fetch sits in the
    // button's handler.
    alert->open();
}

// Installed add-ons one after another off the main thread; a newer run replaces this one.
void LanguagesSettingsSection::measure()
{
    if (!m_store)
        return;
    QStringList ids;
    // The ids are collected before the background work starts, so the worker gets a plain list and
    // doesn't touch the store object or this widget.
    for (const LanguageAddon& addon : m_store->catalog())
        if (addon.needsDownload() && LanguageAddonFiles::isInstalled(addon))
            ids.append(addon.id);
    // Numbers the runs so that a late result can be told from the current one. If run 1 is still
    // measuring when a version change starts run 2, the result of run 1 finds 1 against 2 and is
    // dropped.
    const int run = ++m_measureRun;
    const QPointer<LanguagesSettingsSection> self(this);
    BlockingWork::start([self, run, ids] {
        QHash<QString, qint64> sizes;
        for (const QString& id : ids)
            sizes.insert(id, LanguageAddonStore::size(id));
        // Queued to the application object, the result is handled on that object's thread. The
        // guarded pointer is looked into only there, so the widget isn't used from the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, sizes] {
                // Drops the result if the widget is gone, a newer run has started or the sizes are
                // the same; the last case spares a needless rebuild of the rows.
                if (!self || run != self->m_measureRun || sizes == self->m_sizes)
                    return;
                // The table is replaced as a whole, so a removed add-on's size doesn't linger.
                // Only rebuild() follows, not measure(), or each changed result would start
                // another run.
                self->m_sizes = sizes;
                self->rebuild();
            },
            Qt::QueuedConnection);
    });
}

} // namespace wexly
