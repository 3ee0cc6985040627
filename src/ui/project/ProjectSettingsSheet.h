// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The project's settings for AI agents: the instruction file "AGENTS.md" (open, create, or
// move the instructions kept in the manifest into it) and the operations agents may do here
// without asking. Shown while the model's projectSettingsOpen is set.

#include "domain/session/PermissionCategory.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QCheckBox;
class QPushButton;

namespace wexly {

class ProjectModel;
class SettingsRow;

class ProjectSettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit ProjectSettingsSheet(ProjectModel& model, QWidget* parent = nullptr);

    bool hasAgentsFile() const { return m_hasAgentsFile; }
    // The "開く" / "作成" button.
    void openOrCreate();
    // The "AGENTS.md に移す" button.
    void migrate();
    // "完了": ends the sheet.
    void dismiss();

    QPushButton* doneButton() const { return m_done; }
    QPushButton* agentsButton() const { return m_agents; }
    SettingsRow* agentsRow() const { return m_agentsRow; }
    SettingsRow* legacyRow() const { return m_legacyRow; }
    QPushButton* migrateButton() const { return m_migrate; }
    QCheckBox* toggle(PermissionCategory category) const { return m_toggles.value(category); }

    // The categories in the order the sheet lists them, with their labels.
    static const QList<std::pair<PermissionCategory, QString>>& categories();

signals:
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProjectModel& m_model;
    bool m_hasAgentsFile = false;
    QPushButton* m_done;
    QPushButton* m_agents;
    QPushButton* m_migrate;
    SettingsRow* m_agentsRow;
    SettingsRow* m_legacyRow;
    QHash<PermissionCategory, QCheckBox*> m_toggles;
};

} // namespace wexly
