// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The work an AI answer asked for, as one clickable card: handing it to an agent session, or
// showing the session that took it.

#include "domain/comments/BoardComment.h"

#include <QtWidgets/QAbstractButton>

namespace wexly {

class ProjectSeams;

class CommentWorkCard final : public QAbstractButton {
    Q_OBJECT
public:
    CommentWorkCard(ProjectSeams& seams, const BoardComment& thread, const QString& work, QWidget* parent);

    bool handed() const { return m_handed; }
    QString header() const;
    QString action() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_work;
    bool m_handed;
    bool m_hovering = false;
};

} // namespace wexly
