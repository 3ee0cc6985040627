// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGui/QFont>
#include <QtWidgets/QLabel>

#include <memory>

class QTextLayout;

namespace wexly {

// A plain-text label that keeps the text it laid out for painting: QLabel shapes its text anew
// at every paint, and a window's first frame paints each label twice (into its store, then
// wherever it is drawn). Anything a plain label does not use (pictures, mnemonics, frames,
// tabs) is drawn by QLabel itself.
class TextLabel : public QLabel {
public:
    explicit TextLabel(QWidget* parent = nullptr);
    explicit TextLabel(const QString& text, QWidget* parent = nullptr);
    ~TextLabel() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drawsItself() const;

    struct Laid {
        QString text;
        QFont font;
        QRect rect;
        int flags = 0;
        std::unique_ptr<QTextLayout> layout;
        QRectF bounds;
    };
    Laid m_laid;
};

} // namespace wexly
