// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/slides/SlideLiveEditor.h"

#include "domain/slides/BoardSlides.h"
#include "domain/slides/SlideRenderOutputs.h"
#include "domain/slides/SlideWebDocument.h"
#include "models/board/AgentPresence.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelSlides.h"
#include "services/localization/UIText.h"
#include "services/platform/Clock.h"
#include "services/platform/TraceLog.h"
#include "services/slides/SlideDocumentServer.h"
#include "services/slides/SlidePageText.h"
#include "services/slides/SlideWebProfile.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/canvas/BoardCanvasView.h"
#include "ui/design/Appearance.h"
#include "ui/design/Theme.h"
#include "ui/slides/SlideLiveEditorSlot.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>

#include <algorithm>
#include <cmath>

namespace wexly {

namespace {

// Exactly Ctrl: Shift, Alt or Meta held as well do not match.
bool ctrlAlone(const QKeyEvent& key)
{
    // The keypad flag is masked out so that Ctrl with the keypad's Enter matches too.
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

SlideLiveEditor::SlideLiveEditor(BoardModel& board, Edit edit, QWidget* parent)
    : QWebEngineView(parent), m_board(&board), m_edit(std::move(edit))
{
    // Read before the page is set up, since that is what can cost the window its active state.
    const bool wasActive = isActiveWindow();
    setObjectName(QStringLiteral("slide.liveEditor"));
    setAccessibleName(UIText::l(QStringLiteral("スライドを直している")));
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    const SlideWebProfile made = makeSlideWebProfile(this);
    m_server = made.server;
    m_page = new SlidePage(made.profile, this);
    m_page->setBackgroundColor(Qt::transparent);
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Only a failure of the first load closes the editor. Later reports pass to started(),
        // which ignores them once m_loaded is set.
        if (!ok && !m_loaded) {
            close();
            return;
        }
        started();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // With the page's process gone there is no text to read back, so this closes without a
        // commit. Setting m_finishing first makes a later finish() or readLater() do nothing.
        if (!m_finishing) {
            m_finishing = true;
            close();
        }
    });
    if (CanvasInteraction* interaction = board.interaction())
        interaction->setLiveSlideEditor(this);
    // The lock and the registration above are taken before load(), which may already call close();
    // close() gives both back.
    board.presence().setSlideEditingLock(m_edit.slideID);
    load();
    // The first web view in a window has Qt build the window's native window anew for its
    // textures, and the new one is not active: the input method would stay off for the page
    // until a click activated it again.
    if (wasActive && !isActiveWindow())
        window()->activateWindow();
}

SlideLiveEditor::~SlideLiveEditor()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    if (!m_closed && m_board) {
        // Gone without finishing: nothing to commit any more, but the lock and the edit go.
        m_finishing = true;
        close();
    }
    // The page goes before its profile, which the engine requires.
    delete m_page;
    m_page = nullptr;
}

// Serves the slide's HTML as a page of its own under a fresh address and starts loading it. A
// slide that is gone or has no HTML ends the edit at once, with nothing committed.
void SlideLiveEditor::load()
{
    const BoardNode* node = m_board ? m_board->board().node(m_edit.slideID) : nullptr;
    const std::optional<QString> html = node ? slideHTML(*node) : std::nullopt;
    if (!html) {
        m_finishing = true;
        close();
        return;
    }
    m_original = *html;
    // Beyond what the page can zoom to, the canvas first zooms about the slide to the limit.
    if (node->frame.width() > 0) {
        // The page's zoom is the slide's screen width over its 960 design units. A slide 1920 wide
        // at scale 4 gives 8, over the limit of 5, so the canvas is asked for 5 * 960 / 1920 =
        // 2.5. The isfinite() test keeps a broken scale from reaching the viewport.
        const double factor = node->frame.width() / 960.0 * m_board->viewport().scale;
        const double limit = std::clamp(factor, double(minZoom), double(maxZoom));
        if (std::isfinite(factor) && limit != factor) {
            CanvasViewport view = m_board->viewport();
            view.zoomTo(limit * 960.0 / node->frame.width(), view.toScreen(node->frame.center()));
            m_board->setViewport(view);
        }
    }
    const Size design = SlideWebDocument::designSize(node->frame.size);
    // The counter is shared by all editors in the process, so no two edits load the same address.
    static quint64 documents = 0;
    const QUrl url(QStringLiteral("%1://slides/edit/%2").arg(QLatin1String(SlideDocumentServer::scheme)).arg(++documents));
    m_server->serve(url, SlidePageText::document(*html, int(design.width), int(design.height),
                                                 deckStyle(m_board->board(), m_edit.slideID)));
    // Set before load(), as it names the one address this page is to open; started() clears it
    // again.
    m_page->allowed = url;
    place();
    m_page->load(url);
}

// Runs once, after the first load: it closes the page to navigation, starts editing at the clicked
// point and takes the focus. A load that completes after finish() is ignored, so no caret appears
// in an editor on its way out.
void SlideLiveEditor::started()
{
    if (m_loaded || m_finishing)
        return;
    m_loaded = true;
    // No navigation after the document: a followed link never leaves the slide.
    m_page->allowed = QUrl();
    run(SlidePageText::measureScript());
    const QPointer<SlideLiveEditor> self(this);
    m_page->runJavaScript(SlideWebDocument::beginEditingScript(m_edit.point), QWebEngineScript::ApplicationWorld,
                          [self](const QVariant&) {
                              // The script answers later, when the editor may already be deleted;
                              // the same guard stands in the other page callbacks.
                              if (!self)
                                  return;
                              self->watchFocusProxy();
                              self->setFocus(Qt::OtherFocusReason);
                              TraceLog::trace(u"slides", [] { return QStringLiteral("live editor: caret placed"); });
                              emit self->editingStarted();
                          });
    watchFocusProxy();
    setFocus(Qt::OtherFocusReason);
}

// Key, mouse and input method events go to the web view's focus proxy, an inner widget, so the
// filter has to sit there. The engine may create or replace that widget, so this is called again
// once the editing script has run, and the filter moves to the new one.
void SlideLiveEditor::watchFocusProxy()
{
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == m_watched)
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = proxy;
    proxy->setAcceptDrops(false);
    proxy->installEventFilter(this);
}

// Runs in the application's script world, which shares the document with the page but not its
// scripts' variables. It returns at once, and the result is dropped.
void SlideLiveEditor::run(const QString& script) { m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld); }

// The page takes keys on its own time: its text is read a moment after the last one, again
// after each, so that a commit that cannot wait has what was typed.
void SlideLiveEditor::readLater()
{
    if (!m_loaded || m_finishing)
        return;
    // One timer is made on first use and restarted after that: keys at 0, 80 and 150 ms lead to a
    // single read at about 270 ms.
    if (!m_readWait)
        m_readWait = Clock::shared().makeTimer(readDelayMs, Clock::TimerKind::singleShot, [this] { read(); });
    m_readWait->start();
}

void SlideLiveEditor::read()
{
    if (!m_loaded || m_closed)
        return;
    const QPointer<SlideLiveEditor> self(this);
    m_page->runJavaScript(SlideWebDocument::readingScript(), QWebEngineScript::ApplicationWorld, [self](const QVariant& result) {
        if (!self)
            return;
        // Any result but a string clears the text of an earlier read, so commitNow() then has
        // nothing to write.
        if (result.typeId() == QMetaType::QString)
            self->m_latest = result.toString();
        else
            self->m_latest.reset();
        TraceLog::trace(u"slides", [] { return QStringLiteral("live editor: text read"); });
    });
}

// Commits without asking the page, which could only answer later, so it writes the text of the
// last completed read(). Nothing happens before the first such read. The editor stays open and can
// commit again.
void SlideLiveEditor::commitNow()
{
    if (!m_loaded || m_closed || !m_board || !m_original || !m_latest)
        return;
    if (commitSlideHTML(*m_board, m_edit.slideID, *m_original, *m_latest))
        TraceLog::trace(u"slides", [] { return QStringLiteral("live editor: committed the text read"); });
    // The slide holds it now: the commit at the end compares with it.
    m_original = *m_latest;
}

void SlideLiveEditor::pastePlain(const QString& text)
{
    if (text.isEmpty())
        return;
    // The text reaches the page as a JSON literal, never spliced.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    run(QStringLiteral("document.execCommand('insertText', false, ") + literal + QStringLiteral("[0])"));
    readLater();
}

// Returns true for keys dealt with here, which the event filter then keeps from the page; all
// others go on to it as typing.
bool SlideLiveEditor::handleKey(QKeyEvent& key)
{
    // During a composition Enter and Escape belong to the input method: they accept or drop its
    // candidate and must not end the edit.
    if (m_composing)
        return false;
    const int k = key.key();
    if (k == Qt::Key_Escape || ((k == Qt::Key_Return || k == Qt::Key_Enter) && ctrlAlone(key))) {
        finish();
        return true;
    }
    if (ctrlAlone(key) && (k == Qt::Key_B || k == Qt::Key_I || k == Qt::Key_U)) {
        const char* command = k == Qt::Key_B ? "bold" : (k == Qt::Key_I ? "italic" : "underline");
        run(QStringLiteral("document.execCommand('%1')").arg(QLatin1String(command)));
        readLater();
        return true;
    }
    // Ctrl+V and Shift+Insert are both taken over, so that the page never pastes formatted content
    // itself.
    const bool paste = (ctrlAlone(key) && k == Qt::Key_V) ||
                       (k == Qt::Key_Insert && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (paste) {
        pastePlain(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        return true;
    }
    return false;
}

bool SlideLiveEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched)
        return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::InputMethod:
        // A non-empty preedit string means a composition is under way; the event that commits or
        // cancels it carries an empty one, which gives handleKey() its keys back.
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        readLater();
        return false;
    case QEvent::InputMethodQuery:
        // The page reports its editable text a moment after it has the focus; keys typed
        // before that reach it without the input method.
        if (!m_inputMethodMet && m_loaded && m_watched->testAttribute(Qt::WA_InputMethodEnabled)) {
            m_inputMethodMet = true;
            TraceLog::trace(u"slides", [] { return QStringLiteral("live editor: the input method meets the text"); });
        }
        return false;
    case QEvent::ShortcutOverride:
        // Every key goes to the slide before the menus' shortcuts.
        event->accept();
        return false;
    case QEvent::KeyPress: {
        auto& key = *static_cast<QKeyEvent*>(event);
        TraceLog::trace(u"slides", [&] { return QStringLiteral("live editor: key ") + key.text(); });
        readLater();
        return handleKey(key);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection clipboard as plain text, on release. Press and
        // release are both swallowed, so the page does not act on the click as well.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            if (event->type() == QEvent::MouseButtonRelease)
                pastePlain(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        event->ignore();
        return true;
    default: return false;
    }
}

// Ends in steps that each wait for an answer: the closing script returns the text, the text is
// committed, waitForRender() holds the editor over the slide, and close() removes it. The editor
// therefore outlives this call, and its owner may let go of it right away.
void SlideLiveEditor::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    // Before the page has loaded nothing can have been typed, so there is nothing to read or
    // commit.
    if (!m_loaded) {
        close();
        return;
    }
    const QPointer<SlideLiveEditor> self(this);
    m_page->runJavaScript(SlideWebDocument::endEditingScript(), QWebEngineScript::ApplicationWorld,
                          [self](const QVariant& result) {
                              if (!self)
                                  return;
                              // Without a string from the page, or with the board gone, the edit
                              // closes and the slide stays as it is.
                              if (result.typeId() != QMetaType::QString || !self->m_original || !self->m_board) {
                                  self->close();
                                  return;
                              }
                              const QString updated = result.toString();
                              (void)commitSlideHTML(*self->m_board, self->m_edit.slideID, *self->m_original, updated);
                              self->waitForRender(updated);
                          });
}

// Stays over the slide until its new picture is drawn, at most a moment.
void SlideLiveEditor::waitForRender(const QString& html)
{
    SlideWebRenderer* renderer = m_board ? m_board->slideRenderer() : nullptr;
    const BoardNode* node = m_board ? m_board->board().node(m_edit.slideID) : nullptr;
    if (!renderer || !node) {
        close();
        return;
    }
    // The timer and the renderer both call close(), and whichever comes second finds m_closed set.
    // Both hold the editor weakly, since the render may answer after it has been deleted.
    const QPointer<SlideLiveEditor> self(this);
    m_renderWait = Clock::shared().makeTimer(renderWaitMs, Clock::TimerKind::singleShot, [self] {
        if (self)
            self->close();
    });
    m_renderWait->start();
    // Device pixels per board unit: a screen ratio of 2 at canvas scale 1.5 asks for a picture at
    // 3.
    const double pixelScale = devicePixelRatioF() * m_board->viewport().scale;
    renderer->render(slideRenderKey(html, node->frame.size, deckStyle(m_board->board(), m_edit.slideID), pixelScale),
                     [self](std::optional<SlideWebOutput>) {
                         if (self)
                             self->close();
                     });
}

// The one way out, reached from failures, finish() and the destructor. It commits nothing.
// m_closed is set first because the calls below send signals that may lead back here.
void SlideLiveEditor::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Stopped but not destroyed, because close() may be running inside this timer's own callback.
    if (m_renderWait)
        m_renderWait->stop();
    m_readWait.reset();
    if (m_board) {
        // A new edit may have started while this one was finishing, so the lock, the registration
        // and the edit are each cleared only if they still match this editor.
        if (m_board->presence().slideEditingLock() == m_edit.slideID)
            m_board->presence().setSlideEditingLock(std::nullopt);
        if (CanvasInteraction* interaction = m_board->interaction()) {
            if (interaction->liveSlideEditor() == this)
                interaction->setLiveSlideEditor(nullptr);
            if (interaction->editingSlideText() == m_edit)
                interaction->setEditingSlideText(std::nullopt);
        }
    }
    hide();
    TraceLog::trace(u"slides", [] { return QStringLiteral("live editor: closed"); });
    emit closed();
    // Deletion waits for the event loop, as callers further up the stack are still using this
    // object.
    deleteLater();
}

// Called from load() and then from the layer's sync() after each move of the canvas. Geometry is
// rounded to whole pixels, while the zoom is worked out from the exact frame.
void SlideLiveEditor::place()
{
    const BoardNode* node = m_board ? m_board->board().node(m_edit.slideID) : nullptr;
    if (!node || !m_board->interaction())
        return;
    const Rect r = m_board->interaction()->screenRect(node->frame);
    setGeometry(QRect(int(std::lround(r.minX())), int(std::lround(r.minY())), int(std::lround(r.width())),
                      int(std::lround(r.height()))));
    const double factor = node->frame.width() / 960.0 * m_board->viewport().scale;
    // Zooming the canvas past what the page can show ends the edit.
    const double slack = 1e-6;
    if (m_loaded && std::isfinite(factor) && (factor < minZoom - slack || factor > maxZoom + slack)) {
        finish();
        return;
    }
    const double target = std::clamp(factor, double(minZoom), double(maxZoom));
    // Differences up to 0.001 are skipped, so merely panning the canvas does not set the page's
    // zoom again.
    if (std::isfinite(target) && std::abs(zoomFactor() - target) > 0.001)
        setZoomFactor(target);
}

// ---- the layer

SlideLiveEditorLayer::SlideLiveEditorLayer(const CanvasContext& context) : CanvasLayer(context)
{
    BoardModel& board = context.board;
    for (auto signal : {&BoardModel::viewportChanged, &BoardModel::boardChanged})
        connect(&board, signal, this, [this] {
            changed();
            syncLater();
        });
    if (CanvasInteraction* interaction = board.interaction())
        connect(interaction, &CanvasInteraction::editingSlideTextChanged, this, [this] {
            changed();
            syncLater();
        });
    sync();
}

SlideLiveEditorLayer::~SlideLiveEditorLayer()
{
    // The editor is a child of the view, so it can finish its commit after this layer is gone.
    if (m_editor)
        m_editor->finish();
}

// Matches the editor to the interaction's edit: finishes one whose edit has ended or changed,
// opens one where it is missing, and moves the one that stays.
void SlideLiveEditorLayer::sync()
{
    syncDone();
    const std::optional<CanvasInteraction::SlideTextEdit>& edit = m_context.board.interaction()->editingSlideText();
    if (m_editor && (!edit || m_editor->edit() != *edit)) {
        m_editor->finish();
        // Letting go at once frees the slot for the next edit; the old editor closes on its own,
        // so the two may overlap briefly.
        m_editor = nullptr;
    }
    if (!edit || !m_context.board.board().node(edit->slideID))
        return;
    if (!m_editor) {
        // A window's first web view has Qt build its native window anew. A button held then
        // (the double-click's second press) is released on a window that is gone, and the
        // platform layer keeps the old one as the pressed window: closing the window later
        // reads it. The editor opens once the button is up.
        if (QGuiApplication::mouseButtons() != Qt::NoButton) {
            // Repeated syncs while the button is held must not install the filter again. It sits
            // on the application, since the release may be delivered to any widget.
            if (!m_waitingForRelease) {
                m_waitingForRelease = true;
                qApp->installEventFilter(this);
            }
            return;
        }
        m_editor = new SlideLiveEditor(m_context.board, *edit, &m_context.view);
        if (!m_editor)
            return;
        m_editor->show();
        m_editor->raise();
    }
    m_editor->place();
}

bool SlideLiveEditorLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse event tells the buttons' state, in case the release itself went elsewhere.
    const QEvent::Type type = event->type();
    if (m_waitingForRelease &&
        (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove || type == QEvent::HoverMove) &&
        QGuiApplication::mouseButtons() == Qt::NoButton) {
        m_waitingForRelease = false;
        qApp->removeEventFilter(this);
        // After the release has been delivered.
        syncLater();
    }
    return CanvasLayer::eventFilter(watched, event);
}

// Drawn from the edit itself, not the editor, so the outline already shows while the editor waits
// for the mouse button to come up.
void SlideLiveEditorLayer::paint(QPainter& painter)
{
    const std::optional<CanvasInteraction::SlideTextEdit>& edit = m_context.board.interaction()->editingSlideText();
    const BoardNode* node = edit ? m_context.board.board().node(edit->slideID) : nullptr;
    if (!node)
        return;
    const Rect r = m_context.board.interaction()->screenRect(node->frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::resolve(Theme::ai(), Appearance::isDark(&m_context.view)), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(r.minX(), r.minY(), r.width(), r.height()));
    painter.restore();
}

// Hands the slot a factory, which builds a separate layer for each canvas context it is given.
void SlideLiveEditorLayer::install()
{
    SlideLiveEditorSlot::setMake(
        [](const CanvasContext& context) { return std::make_unique<SlideLiveEditorLayer>(context); });
}

} // namespace wexly
