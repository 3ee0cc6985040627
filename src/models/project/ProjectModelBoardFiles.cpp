// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/project/ProjectModelBoardFiles.h"
#include "services/localization/UIText.h"

#include "domain/board/Board.h"
#include "domain/core/EnumNames.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/board/BoardModelClipboard.h"
#include "models/navigator/FileTreeModel.h"
#include "models/navigator/TreeFiles.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "models/project/WindowLayout.h"
#include "services/project/ProjectPaths.h"
#include "services/project/SafeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QImage>

#include <algorithm>
#include <memory>

namespace wexly {

namespace {

// Writes a plan of board items into a project folder, one item at a time. Its state sits in one
// shared Writing. step takes the next item: copies and ready bytes go straight to a worker thread,
// while PDFs and PNGs are first drawn from the shown board by the model's renderers. Every result
// ends in record, which notes it and calls step again, so a failed item does not hold up the rest.
// When the items run out, finish reports to the file tree and calls done. If the project model
// goes away, the chain stops and done is not called.
constexpr double pdfPixelsPerPoint = 3;
constexpr double pngPixelsPerPoint = 2;
constexpr double pngMargin = 12;
// Names taken between the look and the write give the next number, this many times.
constexpr int nameAttempts = 100;

// What one item left on disk: the file written, or the names that failed.
struct Outcome {
    // A folder copy can fill both fields: the folder was written, but some of its entries were
    // skipped.
    std::optional<QString> written;
    QStringList failures;
};

// Kept alive by whichever callback is pending. Workers get copies of the folder, root and name and
// never read these fields themselves.
struct Writing {
    QPointer<ProjectModel> model;
    BoardFiles::Plan plan;
    QString folder;
    QString root;
    // Raised by step before the item's work starts, so record can call step again without touching
    // it.
    qsizetype next = 0;
    QStringList failures;
    QStringList written;
    bool drawing = false;
    std::function<void()> done;
};

// Disk work runs on a thread of its own; the answer comes back on the main thread while the
// project model is there.
void offMain(const QPointer<ProjectModel>& model, std::function<Outcome()> work, std::function<void(Outcome)> then)
{
    QThread* thread = QThread::create([model, work = std::move(work), then = std::move(then)]() mutable {
        Outcome outcome = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, outcome = std::move(outcome), then = std::move(then)]() mutable {
                // Tested here and not in the worker, where the model could still go away between
                // the test and the call. With the model gone the outcome is dropped, but a file
                // already written stays.
                if (model)
                    then(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
    // The thread has no parent and frees itself. The queued call owns its outcome, so it may run
    // after the thread is gone.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

// The folder below the root, opened without following links, so a folder swapped for a link
// meanwhile is never written into.
std::optional<SafeFile::Descriptor> openInside(const QString& folder, const QString& root)
{
    if (!ProjectPaths::isInside(folder, root))
        return std::nullopt;
    // With the root /p, the folder /p/a/b gives "a/b". The root itself gives ".", which becomes an
    // empty path before it is split.
    const QString relative = QDir(root).relativeFilePath(folder);
    const std::optional<QStringList> parts = SafeFile::components(relative == u"." ? QString() : relative);
    if (!parts)
        return std::nullopt;
    Expected<SafeFile::Descriptor, SafeFile::FolderError> opened = SafeFile::openFolder(root, *parts);
    if (!opened)
        return std::nullopt;
    return std::move(*opened);
}

// Only a look at the disk: the name can be taken before the write happens, so callers ask again on
// every attempt.
QString destinationFor(const QString& name, const QString& folder)
{
    const QString plain = folder + u'/' + name;
    return TreeFiles::exists(plain) ? FileTreeModel::uniqueDestination(name, folder) : plain;
}

Outcome writeData(const QByteArray& bytes, const QString& name, const QString& folder, const QString& root)
{
    std::optional<SafeFile::Descriptor> opened = openInside(folder, root);
    if (!opened || !SafeFile::isPlainName(name))
        return {std::nullopt, {name}};
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString destination = destinationFor(name, folder);
        // Gets the bare file name, placed relative to the open folder, so every attempt lands in
        // the folder opened above whatever happens to its path.
        const SafeFile::Placed placed = SafeFile::placeAt(opened->get(), QFileInfo(destination).fileName(), [&bytes](int fd) {
            return SafeFile::writeAll(fd, bytes.constData(), bytes.size());
        });
        if (placed == SafeFile::Placed::placed)
            return {destination, {}};
        // Any result other than these two leads to another attempt with a freshly chosen name.
        if (placed == SafeFile::Placed::failed)
            break;
    }
    return {std::nullopt, {name}};
}

Outcome writeCopy(const QString& source, const QString& name, const QString& folder, const QString& root)
{
    // Resolved paths serve the check for a folder copied into itself, such as /p/a into /p/a/b;
    // the root checks take the paths as given.
    const std::optional<QString> from = ProjectPaths::resolved(source);
    const std::optional<QString> into = ProjectPaths::resolved(folder);
    if (!from || !into || !ProjectPaths::isInside(source, root) || !ProjectPaths::isInside(folder, root) ||
        !SafeFile::isPlainName(name))
        return {std::nullopt, {name}};
    // A folder copied into itself would never end.
    if (QFileInfo(*from).isDir() && SafeFile::liesIn(*into, *from))
        return {std::nullopt, {UIText::l(QStringLiteral("フォルダを自分の中へはコピーできません"))}};
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        const QString destination = destinationFor(name, folder);
        // New for each attempt, so entries skipped by a failed attempt are not reported beside a
        // later success.
        TreeFiles::CopyReport report;
        const Expected<void, QString> copied = TreeFiles::copyItem(source, destination, report);
        QStringList failures = report.skipped;
        if (copied)
            return {destination, failures};
        // A failure with nothing at the destination is final. If something is there, the name
        // counts as taken meanwhile and the next attempt looks for another.
        if (!TreeFiles::exists(destination))
            return {std::nullopt, failures << name};
    }
    return {std::nullopt, {name}};
}

std::optional<QByteArray> pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// Declared early because record and step call each other.
void step(const std::shared_ptr<Writing>& w);

void record(const std::shared_ptr<Writing>& w, const Outcome& outcome)
{
    if (outcome.written)
        w->written.append(*outcome.written);
    w->failures.append(outcome.failures);
    step(w);
}

// Moves on within the same call, so several failing items in a row nest their step calls instead
// of going through the event loop.
void failed(const std::shared_ptr<Writing>& w, const QString& name) { record(w, Outcome{std::nullopt, {name}}); }

void writeDrawn(const std::shared_ptr<Writing>& w, const QByteArray& bytes, const QString& name)
{
    offMain(
        w->model, [bytes, name, folder = w->folder, root = w->root] { return writeData(bytes, name, folder, root); },
        [w](Outcome outcome) { record(w, outcome); });
}

void finish(const std::shared_ptr<Writing>& w)
{
    // Dereferenced without a check because step, the only caller, has just made sure the model is
    // there.
    ProjectModel& model = *w->model;
    model.fileTree().didWrite(w->written, w->folder);
    // A run without failures also clears a message left by an earlier one.
    if (w->failures.isEmpty())
        model.fileTree().setErrorMessage(std::nullopt);
    else
        model.fileTree().setErrorMessage(UIText::l(QStringLiteral("保存できなかった物があります: %@"),
                                                   {w->failures.join(localizedText("list.separator", "、"))}));
    // Lowered only by a run that raised it in writeBoardFiles, so a run of plain copies does not
    // end the flag of one that is drawing.
    if (w->drawing)
        model.fileTree().setWritingBoardFiles(false);
    if (w->done)
        w->done();
}

void step(const std::shared_ptr<Writing>& w)
{
    if (!w->model)
        return;
    ProjectModel& model = *w->model;
    if (w->next >= w->plan.items.size())
        return finish(w);
    // Taken by value with the index raised at once: a plan of three items uses 0, 1 and 2, and the
    // fourth call finds next at 3 and finishes.
    const BoardFiles::Item item = w->plan.items[w->next++];
    const QString name = BoardFiles::name(item);
    if (const auto* copy = std::get_if<BoardFiles::Copy>(&item))
        return offMain(
            w->model,
            [source = copy->source, name, folder = w->folder, root = w->root] { return writeCopy(source, name, folder, root); },
            [w](Outcome outcome) { record(w, outcome); });
    if (const auto* data = std::get_if<BoardFiles::Data>(&item))
        return writeDrawn(w, data->bytes, name);

    // Drawings come from the board shown now, which may have been switched meanwhile.
    const BoardModel* shown = model.boards().boardModel();
    if (!shown)
        return failed(w, name);
    const Board& board = shown->board();
    if (const auto* pdf = std::get_if<BoardFiles::PDF>(&item)) {
        // Slides no longer on the board are left out and the rest keep the planned order; the item
        // fails only when none remain.
        QList<BoardNode> slides;
        for (const QUuid& id : pdf->slides)
            if (const BoardNode* node = board.node(id))
                slides.append(*node);
        const BoardNode* deck = pdf->deck ? board.node(*pdf->deck) : nullptr;
        const DeckStyle style = deck ? DeckStyle{deckTheme(*deck), deckAccent(*deck)} : DeckStyle{};
        if (!model.slidesPDF() || slides.isEmpty())
            return failed(w, name);
        return model.slidesPDF()(slides, style, pdfPixelsPerPoint, [w, name](Expected<QByteArray, QString> bytes) {
            if (!w->model)
                return;
            if (!bytes)
                return failed(w, name);
            writeDrawn(w, *bytes, name);
        });
    }
    const auto& png = std::get<BoardFiles::PNG>(item);
    const BoardNode* node = board.node(png.node);
    if (!node || !model.boardCapture())
        return failed(w, name);
    model.boardCapture()(node->frame.standardized(), pngPixelsPerPoint, pngMargin, [w, name](RenderResult image) {
        if (!w->model)
            return;
        const std::optional<QByteArray> bytes = image ? pngOf(*image) : std::nullopt;
        if (!bytes)
            return failed(w, name);
        writeDrawn(w, *bytes, name);
    });
}

BoardFiles::Sources sourcesIn(const QString& root)
{
    // Holds its own copy of the root, since the returned function outlives this call. A path that
    // leads out of the root or to nothing gives none.
    return [root](const QString& relative) -> std::optional<QString> {
        const std::optional<QString> path = ProjectPaths::contained(relative, root);
        if (!path || !TreeFiles::exists(*path))
            return std::nullopt;
        return path;
    };
}

} // namespace

std::optional<QString> treeFolder(const ProjectModel& model, Point windowPoint)
{
    const WindowLayout& layout = model.layout();
    if (layout.navigatorMode() != NavigatorMode::tree)
        return std::nullopt;
    if (!layout.leftOpen() && layout.peeking() != PanelSide::left)
        return std::nullopt;
    return model.fileTree().folder(windowPoint);
}

void saveBoardItems(ProjectModel& model, const QList<QUuid>& ids, const QString& folder)
{
    const BoardModel* shown = model.boards().boardModel();
    if (!shown)
        return;
    // A copy, so the plan and its lookup work on one state of the board.
    const Board board = shown->board();
    const BoardFiles::Plan plan = BoardFiles::plan(ids, board, sourcesIn(model.project().rootURL),
                                                   [&board](const QUuid& id) { return board.node(id) != nullptr; });
    writeBoardFiles(model, plan, folder);
}

bool saveBoardClip(ProjectModel& model, const Clip& clip, const QString& folder)
{
    if (clip.nodes.isEmpty())
        return false;
    const BoardModel* shown = model.boards().boardModel();
    // Never shown nor saved: it only gives the copied items a board to be planned on.
    Board scratch;
    scratch.id = QUuid::createUuid();
    scratch.name = shown ? shown->board().name : QString();
    scratch.kind = BoardKind::free;
    scratch.nodes = clip.nodes;
    scratch.edges = clip.edges;
    scratch.databases = clip.databases.value_or(QList<BoardDatabase>());
    scratch.createdAt = Date::now();
    QList<QUuid> ids;
    ids.reserve(clip.nodes.size());
    for (const BoardNode& node : clip.nodes)
        ids.append(node.id);
    // Drawings are taken from the live canvas, so only items on the shown board can be drawn.
    const BoardFiles::Plan plan =
        BoardFiles::plan(ids, scratch, sourcesIn(model.project().rootURL), [shown](const QUuid& id) {
            // With no board shown this is false for every item.
            return shown && shown->board().node(id) != nullptr;
        });
    writeBoardFiles(model, plan, folder);
    // Says that the clip was taken up, not that files were written: a plan without items ends in a
    // message on the tree and still gives true.
    return true;
}

void writeBoardFiles(ProjectModel& model, const BoardFiles::Plan& plan, const QString& folder, std::function<void()> done)
{
    FileTreeModel& tree = model.fileTree();
    // Here done runs before this function returns, whereas a drawn or copied item makes it run
    // later from the event loop.
    if (plan.items.isEmpty()) {
        tree.setErrorMessage(plan.missing.isEmpty()
                                 ? UIText::l(QStringLiteral("ファイルにできる物がありません"))
                                 : UIText::l(QStringLiteral("元のファイルが見つかりません: %@"),
                                             {plan.missing.join(localizedText("list.separator", "、"))}));
        if (done)
            done();
        return;
    }
    auto w = std::make_shared<Writing>();
    w->model = &model;
    w->plan = plan;
    // destinationFor adds its own slash, so a trailing one is removed: /p/a/ becomes /p/a.
    w->folder = QDir::cleanPath(folder);
    w->root = model.project().rootURL;
    // Files missing at planning count as failures from the start: with two items written and one
    // missing, finish still names the missing one.
    w->failures = plan.missing;
    w->done = std::move(done);
    w->drawing = std::any_of(plan.items.cbegin(), plan.items.cend(), &BoardFiles::needsDrawing);
    if (w->drawing)
        tree.setWritingBoardFiles(true);
    step(w);
}

} // namespace wexly
