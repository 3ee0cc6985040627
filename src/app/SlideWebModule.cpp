// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SlideWebModule.h"

#include "app/LateSlideRenderer.h"
#include "models/board/BoardModel.h"
#include "models/board/CanvasInteraction.h"
#include "ui/slides/SlideLiveEditorSlot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QPointer>

#include <memory>

namespace wexly::SlideWebModule {

namespace {

// What the module gives: its renderer (owned by the returned object) after registering its
// document scheme and the live editor layer.
using Start = QObject* (*)(SlideWebRenderer** renderer);
constexpr const char* startName = "wexlyStartSlideWeb";

// The live editor slot's layer until the module has come: it paints and syncs through the real
// layer once there is one.
class LateEditorLayer final : public CanvasLayer {
public:
    LateEditorLayer(const CanvasContext& context, LateSlideRenderer& renderer)
        : CanvasLayer(context), m_renderer(&renderer)
    {
        if (renderer.attached()) {
            makeInner();
            return;
        }
        connect(&renderer, &LateSlideRenderer::rendererAttached, this, [this] { makeInner(); });
        // An edit cannot wait for the module.
        if (CanvasInteraction* interaction = context.board.interaction())
            connect(interaction, &CanvasInteraction::editingSlideTextChanged, this, [this] { editBegins(); });
        editBegins();
    }

    void paint(QPainter& painter) override
    {
        if (m_inner)
            m_inner->paint(painter);
    }
    void sync() override
    {
        syncDone();
        if (m_inner)
            m_inner->sync();
    }

private:
    void editBegins()
    {
        CanvasInteraction* interaction = m_context.board.interaction();
        if (!m_inner && m_renderer && interaction && interaction->editingSlideText())
            m_renderer->loadNow();
    }
    void makeInner()
    {
        if (m_inner)
            return;
        // The module has replaced this slot's maker with its own.
        m_inner = SlideLiveEditorSlot::make(m_context);
        changed();
    }

    QPointer<LateSlideRenderer> m_renderer;
    std::unique_ptr<CanvasLayer> m_inner;
};

} // namespace

QString path() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("wexly-slides.so")); }

void load(LateSlideRenderer& renderer, const QString& file)
{
    // Never unloaded: the renderer and the editor's classes live in it until the process ends.
    auto* library = new QLibrary(file, &renderer);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const auto start = library->load() ? reinterpret_cast<Start>(library->resolve(startName)) : nullptr;
    SlideWebRenderer* web = nullptr;
    QObject* owner = start ? start(&web) : nullptr;
    if (!owner || !web) {
        qWarning("The web renderer of slides did not load: %s", qPrintable(library->errorString()));
        delete owner;
        renderer.fail();
        return;
    }
    renderer.attach(std::unique_ptr<QObject>(owner), *web);
}

void installEditorSlot(LateSlideRenderer& renderer)
{
    SlideLiveEditorSlot::setMake([renderer = QPointer<LateSlideRenderer>(&renderer)](const CanvasContext& context)
                                     -> std::unique_ptr<CanvasLayer> {
        if (!renderer || renderer->failed())
            return nullptr;
        return std::make_unique<LateEditorLayer>(context, *renderer);
    });
}

} // namespace wexly::SlideWebModule
