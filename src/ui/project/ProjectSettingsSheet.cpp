// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ProjectSettingsSheet.h"

#include "models/project/EditorTabs.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/SessionRecords.h"
#include "models/project/WindowLayout.h"
#include "services/localization/UIText.h"
#include "services/project/AgentsFile.h"
#include "services/project/ProjectInstructionFiles.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace wexly {

namespace {
// Builds the settings sheet and keeps it in step with the project. The permission toggles write to
// the session records and the instruction buttons work on AGENTS.md and the manifest, while
// refresh() copies the current state back into the controls. It runs on change signals from the
// boards and the records, on each show and after a migration. Whether AGENTS.md exists is kept in
// a flag that refresh() only reads, so whoever learns of a change must set the flag first.
// Instructions live in the manifest until they have been written to the file, and only then are
// they cleared.
QString projectName(const ProjectModel& model) { return QFileInfo(model.project().rootURL).fileName(); }
} // namespace

// The list is built on the first call and kept, so it holds the source labels rather than
// translated ones.
const QList<std::pair<PermissionCategory, QString>>& ProjectSettingsSheet::categories()
{
    static const QList<std::pair<PermissionCategory, QString>> list{
        {PermissionCategory::changeOthers, QStringLiteral("既存の要素を変更")},
        {PermissionCategory::deleteOthers, QStringLiteral("既存の要素を削除")},
        {PermissionCategory::writeFile, QStringLiteral("ファイルを書き込み")},
        {PermissionCategory::runCommand, QStringLiteral("コマンドを実行")},
        {PermissionCategory::otherTool, QStringLiteral("その他のツールを使用")},
    };
    return list;
}

ProjectSettingsSheet::ProjectSettingsSheet(ProjectModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = new QLabel(UIText::l(QStringLiteral("プロジェクト設定")), this);
    title->setFont(Theme::font(17, QFont::DemiBold));
    // A reader meets the sheet as a dialog named by its title.
    AccessibleTraits::setRole(this, QAccessible::Dialog);
    setAccessibleName(title->text());
    auto* name = new QLabel(projectName(model), this);
    // A label guesses the format by default, so a folder name that looks like markup would
    // otherwise be rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::font(12));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(Theme::text2(), this));
    name->setPalette(palette);
    titles->addWidget(title);
    titles->addWidget(name);
    header->addLayout(titles);
    header->addStretch();
    m_done = new QPushButton(UIText::l(QStringLiteral("完了")), this);
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &ProjectSettingsSheet::dismiss);
    header->addWidget(m_done, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* instructions = new SettingsSection(UIText::l(QStringLiteral("AI への指示")), nullptr,
                                             UIText::l(QStringLiteral("Wexly AI・Claude Code・Codex・Cursor が同じファイルを読みます。")), this);
    m_agents = new QPushButton(this);
    m_agents->setObjectName(QStringLiteral("projectSettings.agents"));
    connect(m_agents, &QPushButton::clicked, this, &ProjectSettingsSheet::openOrCreate);
    m_agentsRow = new SettingsRow(QStringLiteral("AGENTS.md"), std::nullopt, std::nullopt, m_agents);
    instructions->addRow(m_agentsRow);
    m_migrate = new QPushButton(UIText::l(QStringLiteral("AGENTS.md に移す")), this);
    connect(m_migrate, &QPushButton::clicked, this, &ProjectSettingsSheet::migrate);
    m_legacyRow = new SettingsRow(UIText::l(QStringLiteral("以前の指示")), UIText::l(QStringLiteral("このアプリの中だけに保存されている指示があります")),
                                  std::nullopt, m_migrate);
    instructions->addRow(m_legacyRow);
    column->addWidget(instructions);

    auto* allowed = new SettingsSection(
        UIText::l(QStringLiteral("常に許可する操作")), nullptr,
        UIText::l(QStringLiteral("オンにした操作は、このプロジェクトでは確認せずに実行します。プッシュなど元に戻せない操作は常に確認します。")), this);
    for (const auto& [category, label] : categories()) {
        auto* toggle = new QCheckBox(this);
        toggle->setAccessibleName(UIText::l(label));
        // A plain copy for the lambda, since structured bindings cannot be captured portably
        // before C++20.
        const PermissionCategory c = category;
        // Listens to clicked, not toggled: setChecked() in refresh() does not emit clicked, so
        // showing a stored value never writes it back to the records.
        connect(toggle, &QCheckBox::clicked, this,
                [this, c](bool on) { m_model.sessionRecords().setAlwaysAllowed(c, on); });
        m_toggles.insert(category, toggle);
        allowed->addRow(new SettingsRow(label, std::nullopt, std::nullopt, toggle));
    }
    column->addWidget(allowed);

    // Changes made elsewhere to the manifest or the permissions reach an open sheet through these
    // two signals.
    connect(&model.boards(), &ProjectBoards::manifestChanged, this, &ProjectSettingsSheet::refresh);
    connect(&model.sessionRecords(), &SessionRecords::alwaysAllowedChanged, this, &ProjectSettingsSheet::refresh);
    m_hasAgentsFile = ProjectInstructionFiles::exists(model.project().rootURL);
    refresh();
}

void ProjectSettingsSheet::refresh()
{
    m_agents->setText(UIText::l(m_hasAgentsFile ? QStringLiteral("開く") : QStringLiteral("作成")));
    // With the file present the detail is removed; without it the row says that the project has
    // none yet.
    m_agentsRow->setDetail(m_hasAgentsFile ? std::nullopt
                                           : std::optional<QString>(UIText::l(QStringLiteral("プロジェクトにまだありません"))));
    // The row for the older instructions is there only while the manifest still holds some, so it
    // goes away after a successful migration.
    m_legacyRow->setVisible(!m_model.boards().manifest().instructions.isEmpty());
    for (auto it = m_toggles.cbegin(); it != m_toggles.cend(); ++it) {
        const bool on = m_model.sessionRecords().alwaysAllowed().contains(it.key());
        if (it.value()->isChecked() != on)
            it.value()->setChecked(on);
    }
}

void ProjectSettingsSheet::showEvent(QShowEvent* event)
{
    // The file may have appeared or vanished while the sheet was hidden, and refresh() does not
    // look at the disk itself.
    m_hasAgentsFile = ProjectInstructionFiles::exists(m_model.project().rootURL);
    refresh();
    QWidget::showEvent(event);
}

void ProjectSettingsSheet::keyPressEvent(QKeyEvent* event)
{
    // Default buttons are triggered by QDialog, and this is a plain widget, so Return and the
    // keypad's Enter are passed to the done button by hand.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProjectSettingsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::resolve(Theme::panel(), this));
}

void ProjectSettingsSheet::dismiss()
{
    // The layout's flag is cleared before the signal goes out, so listeners to dismissed() run
    // after the layout has been told.
    m_model.layout().setProjectSettingsOpen(false);
    emit dismissed();
}

void ProjectSettingsSheet::openOrCreate()
{
    const QString root = m_model.project().rootURL;
    // A link out of the project or a non-file under the name is neither written nor opened.
    const std::optional<AgentsFile::Target> target = AgentsFile::resolve(root);
    // An existing file is opened as it is and the manifest is left alone; moving text into it is
    // the task of migrate(). A new file starts out with the manifest's instructions, which are
    // cleared only once create() reports success, so a failed write does not lose them.
    if (target && !target->exists) {
        const QString instructions = m_model.boards().manifest().instructions;
        if (AgentsFile::create(*target, AgentsFile::createdText(projectName(m_model), instructions))
            && !instructions.trimmed().isEmpty())
            m_model.boards().updateInstructions(QString());
    }
    // The sheet ends in every case, even when no target could be resolved; then no tab is opened.
    dismiss();
    if (target)
        m_model.tabs().openFile(QStringLiteral("AGENTS.md"));
}

void ProjectSettingsSheet::migrate()
{
    const QString instructions = m_model.boards().manifest().instructions;
    // Text of nothing but whitespace counts as nothing to move, and neither the file nor the
    // manifest is touched.
    if (instructions.trimmed().isEmpty())
        return;
    const std::optional<AgentsFile::Target> target = AgentsFile::resolve(m_model.project().rootURL);
    // The file is extended before the manifest is cleared. On failure the text stays in the
    // manifest and the user can try again.
    if (!target || !AgentsFile::extend(*target, projectName(m_model), instructions))
        return;
    m_model.boards().updateInstructions(QString());
    // The file now exists, whether or not it did before. The flag has to be set before refresh()
    // reads it, so that the button changes to "開く".
    m_hasAgentsFile = true;
    refresh();
}

} // namespace wexly
