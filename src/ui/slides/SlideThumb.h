// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One slide of a running show as a small picture: the web renderer's picture of its HTML,
// else its capture as shown in this show, else the cached picture of the file or page it
// shows, else a plain placeholder with its title. It renders and loads nothing itself.

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace wexly {

class BoardModel;
class Presentation;
struct BoardNode;

class SlideThumb final : public QWidget {
    Q_OBJECT
public:
    enum class Source { none, rendered, snapshot, page };

    SlideThumb(Presentation& presentation, BoardModel& board, QWidget* parent = nullptr);

    // The slide to draw (none: it no longer exists), its number in the show and the form.
    void setSlide(const std::optional<QUuid>& slide, int number, bool compact);
    const std::optional<QUuid>& slide() const { return m_slide; }

    // The best picture there is now, and where it came from.
    static QImage picture(const Presentation& presentation, const BoardModel& board, const BoardNode* node,
                          Source* source = nullptr);
    // Width over height; a zero height counts as 1, and no slide as 16:9.
    static double aspect(const BoardNode* node);
    // "3：" then the title ("フレーム" when empty), or nothing after the colon without a slide.
    static QString label(int number, const BoardNode* node);

    // The picture of a slide that shows a project image or PDF page, from the image cache
    // only: null without one, for a path outside the project and when nothing is cached.
    static QImage cachedPageImage(const BoardNode& node, const BoardModel& board);
    // The same, decoded now when needed.
    static QImage pageImage(const BoardNode& node, const BoardModel& board);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Presentation& m_presentation;
    QPointer<BoardModel> m_board;
    std::optional<QUuid> m_slide;
    int m_number = 0;
    bool m_compact = false;
};

} // namespace wexly
