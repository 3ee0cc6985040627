// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/board/SlideElementSource.h"

namespace wexly {

namespace {

// Adapts one board model to the slide element interface. A call goes straight to the matching free
// function, with the model put in front of the caller's arguments. It keeps no slide data of its
// own, so a read gives whatever the model answers at that moment. change, move and resize pass the
// caller's done callback along untouched, while remove has none to report through.
class BoardSlideElements final : public SlideElementSource {
public:
    explicit BoardSlideElements(BoardModel& model) : m_model(model) {}

    std::optional<SlideBlock> block(Point at, const QUuid& slide) const override
    {
        return slideBlock(m_model, at, slide);
    }
    std::optional<SlideBlock> block(const QList<int>& path, const QUuid& slide) const override
    {
        return slideBlock(m_model, path, slide);
    }
    QList<SlideBlock> siblings(const SlideBlock& of, const QUuid& slide) const override
    {
        return slideSiblings(m_model, of, slide);
    }
    void change(const QUuid& slide, const QString& script, const QString& summary, const SlidePathResult& done) override
    {
        changeSlideElement(m_model, slide, script, summary, done);
    }
    void move(const QUuid& slide, const QList<int>& path, const std::optional<QList<int>>& before,
              const SlidePathResult& done) override
    {
        moveSlideElement(m_model, slide, path, before, done);
    }
    void resize(const QUuid& slide, const QList<int>& path, double width, const SlidePathResult& done) override
    {
        resizeSlideElement(m_model, slide, path, width, done);
    }
    void remove(const QUuid& slide, const QList<int>& path) override { deleteSlideElement(m_model, slide, path); }

private:
    // Held by reference and not owned, so the model must outlive this source.
    BoardModel& m_model;
};

} // namespace

SlideElementSource::~SlideElementSource() = default;

std::unique_ptr<SlideElementSource> SlideElementSource::of(BoardModel& model)
{
    return std::make_unique<BoardSlideElements>(model);
}

} // namespace wexly
