// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/git/SourceControlModel.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <optional>
#include <variant>

class QLineEdit;
class QListWidget;

namespace wexly {

// The popup under the branch label: a search field over the local branches and the remote
// ones without a local twin, with a row that creates the typed name. Return chooses the
// highlighted row, the arrows move it, Escape closes.
class BranchPicker final : public QFrame {
    Q_OBJECT
public:
    using Branch = GitRepository::Branch;
    struct Row {
        std::optional<QString> create; // the name to create, else `branch`
        Branch branch;
        QString id() const { return create ? QStringLiteral("create/") + *create : branch.id(); }
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum class Kind { create, local, remote };

    // Without a close action the picker closes itself.
    BranchPicker(SourceControlModel& sc, std::function<void()> close, QWidget* parent = nullptr);

    static QList<Row> rows(const QList<Branch>& branches, const QString& query);
    static Kind kind(const Row& row);
    static QString title(Kind kind);
    static QString rowText(const Row& row);

    QLineEdit* field() const { return m_field; }
    int highlighted() const { return m_highlighted; }
    const QList<Row>& currentRows() const { return m_rows; }
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void setHighlighted(int index);

    SourceControlModel& m_sc;
    std::function<void()> m_close;
    QLineEdit* m_field = nullptr;
    QListWidget* m_list = nullptr;
    QList<Row> m_rows;
    int m_highlighted = 0;
};

} // namespace wexly
