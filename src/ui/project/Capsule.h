// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

namespace wexly {

// A row of controls on one glass capsule of radius 16, 2 points of horizontal padding.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent = nullptr);
    void add(QWidget* control);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QList<QWidget*> m_controls;
};

} // namespace wexly
