// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/navigator/SearchView.h"

#include "models/navigator/ProjectSearchModel.h"
#include "models/project/EditorTabs.h"
#include "models/project/WindowLayout.h"
#include "ui/design/Theme.h"
#include "ui/navigator/SearchResultsView.h"
#include "ui/platform/SymbolIcon.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace wexly {

namespace {

// A rounded pill behind a field row, outlined more strongly while its field has the focus.
class FieldPill final : public QWidget {
public:
    explicit FieldPill(QWidget* parent) : QWidget(parent) { setFixedHeight(30); }
    QLineEdit* field = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, Theme::resolve(Theme::pill(), this));
        QColor outline = field && field->hasFocus() ? Theme::resolve(Theme::ink(), this) : Theme::resolve(Theme::pillLine(), this);
        if (field && field->hasFocus())
            outline.setAlphaF(0.22);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(shape);
    }
};

QToolButton* plainButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

QLineEdit* plainField(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setFont(Theme::font(12.5));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    return field;
}

} // namespace

std::optional<QString> SearchView::statusText(const ProjectSearchModel& search, bool boardHitsEmpty)
{
    if (search.isSearching())
        return std::nullopt;
    if (search.query().isEmpty())
        return QString();
    if (search.total() != 0)
        return QStringLiteral("%1 件 / %2 ファイル%3")
            .arg(search.total())
            .arg(search.results().size())
            .arg(search.truncated() ? QStringLiteral("+") : QString());
    if (!boardHitsEmpty)
        return QStringLiteral("ファイルの中はなし");
    return QStringLiteral("なし");
}

SearchView::SearchView(ProjectSearchModel& search, EditorTabs& tabs, WindowLayout& layout, QWidget* parent)
    : QWidget(parent), m_search(search), m_tabs(tabs), m_layout(layout)
{
    setObjectName(QStringLiteral("navigator.search"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* input = new QWidget(this);
    auto* rows = new QVBoxLayout(input);
    rows->setContentsMargins(10, 4, 10, 8);
    rows->setSpacing(6);
    column->addWidget(input);

    // The search row.
    auto* searchPill = new FieldPill(input);
    auto* searchRow = new QHBoxLayout(searchPill);
    searchRow->setContentsMargins(8, 0, 8, 0);
    searchRow->setSpacing(6);
    m_replaceToggle = plainButton(QStringLiteral("navigator.search.replaceToggle"), searchPill);
    m_replaceToggle->setFixedSize(10, 20);
    m_replaceToggle->setToolTip(QStringLiteral("置換（Ctrl+Shift+H）"));
    searchRow->addWidget(m_replaceToggle);
    auto* glass = new QLabel(searchPill);
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), Theme::resolve(Theme::text3(), this), 11).pixmap(14, 14));
    searchRow->addWidget(glass);
    m_field = plainField(QStringLiteral("navigator.search.field"), QStringLiteral("プロジェクトを検索"), searchPill);
    searchPill->field = m_field;
    searchRow->addWidget(m_field, 1);
    m_clear = plainButton(QStringLiteral("navigator.search.clear"), searchPill);
    m_clear->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill"), Theme::resolve(Theme::text3(), this), 11));
    m_clear->setFixedSize(16, 16);
    searchRow->addWidget(m_clear);
    rows->addWidget(searchPill);

    // The replace row.
    auto* replacePill = new FieldPill(input);
    m_replaceRow = replacePill;
    replacePill->setObjectName(QStringLiteral("navigator.search.replaceRow"));
    auto* replaceRow = new QHBoxLayout(replacePill);
    replaceRow->setContentsMargins(8, 0, 8, 0);
    replaceRow->setSpacing(6);
    replaceRow->addSpacing(10);
    auto* arrows = new QLabel(replacePill);
    arrows->setPixmap(
        SymbolIcon::icon(QStringLiteral("arrow.left.arrow.right"), Theme::resolve(Theme::text3(), this), 10).pixmap(14, 14));
    replaceRow->addWidget(arrows);
    m_replaceField = plainField(QStringLiteral("navigator.search.replaceField"), QStringLiteral("置換後"), replacePill);
    replacePill->field = m_replaceField;
    replaceRow->addWidget(m_replaceField, 1);
    m_replaceAll = plainButton(QStringLiteral("navigator.search.replaceAll"), replacePill);
    m_replaceAll->setFixedSize(22, 22);
    replaceRow->addWidget(m_replaceAll);
    rows->addWidget(replacePill);

    // The options and the status.
    auto* optionRow = new QHBoxLayout();
    optionRow->setContentsMargins(2, 0, 2, 0);
    optionRow->setSpacing(4);
    const struct {
        const char* name;
        const char* label;
        const char* help;
    } toggles[] = {{"navigator.search.caseSensitive", "Aa", "大文字と小文字を区別"},
                   {"navigator.search.wholeWord", "ab", "単語で一致"},
                   {"navigator.search.regex", ".*", "正規表現"}};
    for (int i = 0; i < 3; ++i) {
        QToolButton* button = plainButton(QString::fromLatin1(toggles[i].name), input);
        button->setText(QString::fromUtf8(toggles[i].label));
        button->setToolTip(QString::fromUtf8(toggles[i].help));
        button->setCheckable(true);
        button->setFixedSize(26, 20);
        button->setFont(Theme::font(10.5, QFont::Medium, Theme::FontDesign::monospaced));
        m_optionButtons[i] = button;
        optionRow->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, i] {
            ProjectSearch::Options options = m_search.options();
            bool* flags[] = {&options.caseSensitive, &options.wholeWord, &options.regex};
            *flags[i] = !*flags[i];
            m_search.setOptions(options);
        });
    }
    optionRow->addStretch(1);
    m_busy = new QProgressBar(input);
    m_busy->setObjectName(QStringLiteral("navigator.search.busy"));
    m_busy->setRange(0, 0);
    m_busy->setFixedSize(16, 6);
    m_busy->setTextVisible(false);
    optionRow->addWidget(m_busy);
    m_status = new QLabel(input);
    m_status->setObjectName(QStringLiteral("navigator.search.status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Theme::font(11));
    optionRow->addWidget(m_status);
    rows->addLayout(optionRow);

    m_results = new SearchResultsView(search, this);
    m_results->onOpen = [this](const ProjectSearch::Match& match) {
        m_tabs.openFile(match.path, match.line, match.column, int(match.range.length));
    };
    m_results->onReplace = [this](const QList<ProjectSearch::Match>& matches) {
        if (replaceMatches)
            replaceMatches(matches);
    };
    column->addWidget(m_results, 1);

    m_field->setText(search.query());
    m_replaceField->setText(search.replacement());
    m_field->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_search.setQuery(text);
        m_search.schedule();
    });
    connect(m_field, &QLineEdit::returnPressed, &m_search, &ProjectSearchModel::schedule);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        if (!m_search.query().isEmpty()) {
            m_search.setQuery(QString());
            m_search.schedule();
        }
    });
    connect(m_replaceToggle, &QToolButton::clicked, this, [this] { m_search.setShowsReplace(!m_search.showsReplace()); });
    connect(m_replaceField, &QLineEdit::textEdited, &m_search, &ProjectSearchModel::setReplacement);
    connect(m_replaceField, &QLineEdit::returnPressed, this, &SearchView::replaceAll);
    connect(m_replaceAll, &QToolButton::clicked, this, &SearchView::replaceAll);
    // Every change of the options restarts the search with the current query.
    connect(&search, &ProjectSearchModel::optionsChanged, &m_search, &ProjectSearchModel::schedule);
    for (auto signal : {&ProjectSearchModel::queryChanged, &ProjectSearchModel::optionsChanged,
                        &ProjectSearchModel::showsReplaceChanged, &ProjectSearchModel::replacementChanged,
                        &ProjectSearchModel::resultsChanged, &ProjectSearchModel::totalChanged,
                        &ProjectSearchModel::truncatedChanged, &ProjectSearchModel::isSearchingChanged})
        connect(&search, signal, this, &SearchView::refresh);
    connect(qApp, &QApplication::focusChanged, searchPill, qOverload<>(&QWidget::update));
    connect(qApp, &QApplication::focusChanged, replacePill, qOverload<>(&QWidget::update));
    refresh();
}

void SearchView::replaceAll()
{
    if (!replaceMatches)
        return;
    QList<ProjectSearch::Match> all;
    for (const ProjectSearch::FileMatches& file : m_search.results())
        all += file.matches;
    replaceMatches(all);
}

void SearchView::refresh()
{
    if (m_field->text() != m_search.query())
        m_field->setText(m_search.query());
    if (m_replaceField->text() != m_search.replacement())
        m_replaceField->setText(m_search.replacement());
    const bool showsReplace = m_search.showsReplace();
    m_replaceRow->setVisible(showsReplace);
    QPixmap chevron = SymbolIcon::icon(QStringLiteral("chevron.right"), Theme::resolve(Theme::text3(), this), 8).pixmap(10, 10);
    if (showsReplace)
        chevron = chevron.transformed(QTransform().rotate(90));
    m_replaceToggle->setIcon(QIcon(chevron));
    m_clear->setVisible(!m_search.query().isEmpty());
    const ProjectSearch::Options& options = m_search.options();
    const bool on[] = {options.caseSensitive, options.wholeWord, options.regex};
    for (int i = 0; i < 3; ++i) {
        m_optionButtons[i]->setChecked(on[i]);
        QPalette palette = m_optionButtons[i]->palette();
        palette.setColor(QPalette::ButtonText, Theme::resolve(on[i] ? Theme::text() : Theme::text3(), this));
        m_optionButtons[i]->setPalette(palette);
    }
    const int total = m_search.total();
    m_replaceAll->setEnabled(total > 0);
    m_replaceAll->setIcon(SymbolIcon::icon(QStringLiteral("arrow.2.squarepath"),
                                           Theme::resolve(total > 0 ? Theme::text() : Theme::text3(), this), 11));
    m_replaceAll->setToolTip(QStringLiteral("すべて置換（%1 か所。未保存のまま変える）").arg(total));
    // Seam(board hits): the board section lists nothing until board hits come.
    const std::optional<QString> status = statusText(m_search, true);
    m_busy->setVisible(!status.has_value());
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value() && !status->isEmpty());
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text3(), this));
    m_status->setPalette(palette);
}

void SearchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

bool SearchView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field && watched != m_replaceField)
        return QWidget::eventFilter(watched, event);
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!isKey)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    const bool escape = key->key() == Qt::Key_Escape && plain;
    const bool down = key->key() == Qt::Key_Down && plain && watched == m_field;
    if (!escape && !down)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (escape) {
        // Back to the tree; the key goes no further either way.
        if (m_layout.navigatorMode() != NavigatorMode::tree)
            m_layout.setNavigatorMode(NavigatorMode::tree);
        return true;
    }
    m_results->enterFromField();
    return true;
}

} // namespace wexly
