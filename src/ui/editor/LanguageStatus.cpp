// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/LanguageStatus.h"

#include "models/lsp/LanguageAddonStore.h"
#include "models/lsp/LanguageServers.h"
#include "services/localization/UIText.h"
#include "services/lsp/DocumentLanguage.h"
#include "services/lsp/LanguageServerSpec.h"
#include "ui/design/Spinner.h"
#include "ui/design/Theme.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace wexly {

namespace {

// Decides what the chip says about a document's language and rebuilds its row of widgets when that
// decision changes. `look` reads the servers and the add-on store for one path and keeps nothing.
// `refresh` calls it when either of them signals a change or a new path is set, compares the
// result with the look last drawn, and lays the row out from it. What the chip shows must
// therefore be a field of `Look`: a change that leaves the look equal draws nothing.
QFont chipFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

QColor dotColor(LanguageStatus::Look::Dot dot, const QWidget* widget)
{
    switch (dot) {
    case LanguageStatus::Look::Dot::running: return Theme::resolve(Theme::running(), widget);
    case LanguageStatus::Look::Dot::waiting: return Theme::resolve(Theme::waiting(), widget);
    // `none` shares this colour with `text3`.
    default: return Theme::resolve(Theme::text3(), widget);
    }
}

// A 6 by 6 filled circle.
class Dot : public QWidget {
public:
    Dot(QColor color, QWidget* parent) : QWidget(parent), m_color(color) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// The text can be a progress title or failure from a server. Plain format is set because a QLabel
// otherwise guesses, and would render text that looks like HTML as rich text.
QLabel* plainLabel(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(chipFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

LanguageStatus::Look noServer(const QString& tooltip)
{
    LanguageStatus::Look look;
    look.visible = true;
    look.dot = LanguageStatus::Look::Dot::waiting;
    look.text = UIText::l(QStringLiteral("言語サーバーなし"));
    look.tooltip = tooltip;
    return look;
}

} // namespace

// The add-on's download is looked at first and the server's state after it. A default `Look` is
// the answer when neither has anything to tell, and it hides the chip.
LanguageStatus::Look LanguageStatus::look(const QString& path, const LanguageServers& servers, const LanguageAddonStore& store)
{
    using Kind = LanguageServers::State::Kind;
    const DocumentLanguage language = DocumentLanguage::detect(path);
    const std::optional<LanguageAddon> addon = store.addon(language.id);
    const std::optional<LanguageServers::State> state = servers.state(language);
    // The add-on decides when no bundled server covers the language and either no server state
    // exists or the add-on is being fetched right now. So a fetch shows its download line even
    // while a server state is known.
    if (addon && !LanguageSupportRegistry::bundledServer(language) && (!state || store.fetching().contains(addon->id))) {
        const LanguageAddonStore::Status status = store.status(*addon);
        if (status.kind == LanguageAddonStore::Status::Kind::downloading) {
            Look look;
            look.visible = true;
            look.spinner = true;
            look.text = UIText::l(QStringLiteral("%@ の言語サポートをダウンロードしています…"), {addon->name});
            look.tooltip = UIText::l(QStringLiteral("補完とエラー表示のために npm からダウンロードしています。このまま編集できます"));
            return look;
        }
        if (status.kind == LanguageAddonStore::Status::Kind::failed)
            return noServer(status.text);
        // An add-on that is neither downloading nor failed hides the chip. The returns in this
        // branch also skip the counts below.
        return {};
    }
    if (!state)
        return {};
    Look look;
    switch (state->kind) {
    case Kind::ready: {
        const std::optional<QString> failure = servers.lastError(language);
        const std::optional<QString> progress = servers.progressTitle(language);
        look.visible = true;
        // A failed request does not change the server's state: it stays ready and keeps its text,
        // while the dot and the tooltip tell of the failure.
        look.dot = failure ? Look::Dot::waiting : Look::Dot::running;
        look.text = progress ? *progress : state->text;
        look.tooltip = failure ? UIText::l(QStringLiteral("言語サーバー（%@）の最後の失敗：%@"), {state->text, *failure})
                               : UIText::l(QStringLiteral("言語サーバー：補完・診断・定義へ移動（F12）"));
        break;
    }
    case Kind::unavailable:
    // This replaces the whole look, which is why the counts are filled in after the switch: set
    // earlier, they would be lost here.
    case Kind::failed: look = noServer(state->text); break;
    case Kind::idle:
    case Kind::starting:
        look.visible = true;
        look.dot = Look::Dot::text3;
        look.text = UIText::l(QStringLiteral("起動中"));
        break;
    }
    // Each state kind arrives here, so errors already reported stay on the chip while a server is
    // starting or has failed.
    const auto [errors, warnings] = servers.counts(path);
    look.errors = errors;
    look.warnings = warnings;
    return look;
}

LanguageStatus::LanguageStatus(LanguageServers& servers, LanguageAddonStore& store, QWidget* parent)
    : QWidget(parent), m_servers(&servers), m_store(&store)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 14, 0);
    m_row->setSpacing(10);
    connect(&servers, &LanguageServers::statesChanged, this, &LanguageStatus::refresh);
    connect(&servers, &LanguageServers::diagnosticsChanged, this, &LanguageStatus::refresh);
    connect(&store, &LanguageAddonStore::fetchingChanged, this, &LanguageStatus::refresh);
    connect(&store, &LanguageAddonStore::failuresChanged, this, &LanguageStatus::refresh);
    connect(&store, &LanguageAddonStore::versionChanged, this, &LanguageStatus::refresh);
    // With no path set yet this first run hides the chip and leaves a stretch in the row.
    refresh();
}

void LanguageStatus::setPath(const std::optional<QString>& path)
{
    m_path = path;
    refresh();
}

void LanguageStatus::refresh()
{
    // No path, or a server or store object already destroyed, gives the default look, which is
    // hidden.
    const Look next = m_path && m_servers && m_store ? look(*m_path, *m_servers, *m_store) : Look{};
    // The count lets the first run through: `m_look` starts equal to the hidden look while the row
    // is still empty. Later runs find at least one item, so an equal look costs no rebuild.
    if (next == m_look && m_row->count() > 0)
        return;
    m_look = next;
    // `takeAt` hands over the layout item but leaves its widget with the parent, so both are
    // deleted. Deleting a box takes its icon and number along; for a stretch the widget is null
    // and that delete does nothing.
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    setToolTip(m_look.tooltip);
    setVisible(m_look.visible);
    if (!m_look.visible) {
        // The stretch keeps the row from being empty, so the next hidden look stops at the
        // comparison above.
        m_row->addStretch();
        return;
    }
    const QColor text3 = Theme::resolve(Theme::text3(), this);
    const auto countLabel = [this](int count, const char* symbol, const char* name, const QColor& color) {
        auto* box = new QWidget(this);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
        auto* icon = new QLabel(box);
        icon->setPixmap(SymbolIcon::icon(QString::fromLatin1(symbol), color, 11).pixmap(11, 11));
        layout->addWidget(icon);
        QLabel* number = plainLabel(QString::number(count), color, box);
        number->setObjectName(QString::fromLatin1(name));
        layout->addWidget(number);
        box->setObjectName(QString::fromLatin1(symbol));
        m_row->addWidget(box);
    };
    // A zero count gets no box: 2 errors and 0 warnings give one box followed by the state.
    if (m_look.errors > 0)
        countLabel(m_look.errors, "xmark.circle.fill", "languageStatusErrors", Theme::resolve(Theme::error(), this));
    if (m_look.warnings > 0)
        countLabel(m_look.warnings, "exclamationmark.triangle.fill", "languageStatusWarnings", Theme::resolve(Theme::waiting(), this));
    auto* state = new QWidget(this);
    auto* stateRow = new QHBoxLayout(state);
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateRow->setSpacing(5);
    // The spinner takes the dot's place, so the look's dot is ignored during a download.
    if (m_look.spinner) {
        auto* spinner = new Spinner(Spinner::mini, state);
        spinner->setObjectName(QStringLiteral("languageStatusSpinner"));
        stateRow->addWidget(spinner);
    } else {
        stateRow->addWidget(new Dot(dotColor(m_look.dot, this), state));
    }
    QLabel* label = plainLabel(m_look.text, text3, state);
    label->setObjectName(QStringLiteral("languageStatusText"));
    stateRow->addWidget(label);
    m_row->addWidget(state);
}

} // namespace wexly
