// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/project/ExportSheet.h"

#include "domain/board/Board.h"
#include "domain/content/FrameLabel.h"
#include "domain/slides/BoardSlides.h"
#include "models/board/BoardModel.h"
#include "models/project/ProjectBoards.h"
#include "models/project/ProjectModel.h"
#include "services/localization/UIText.h"
#include "services/platform/FileReveal.h"
#include "services/platform/Preferences.h"
#include "services/tools/SlideWebRenderer.h"
#include "ui/design/AccessibleTraits.h"
#include "ui/design/Theme.h"
#include "ui/settings/SettingsControls.h"
#include "ui/slides/DeckPDF.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtGui/QKeyEvent>
#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wexly {

namespace {

// Lets the user pick what part of a board to write, in which format and at what scale, or writes
// one deck as a PDF, then shows where the file went. Three optional values drive the sheet:
// m_progress while drawing, m_error after a failure and m_saved after success; refresh() turns
// them into what is shown, so it has to follow each change of them. The format and scale live in
// the preferences and are read back from there. An export asks for a path first, then either
// writes bytes at once or waits for a reply that may come after the sheet is gone.
const QString formatKey = QStringLiteral("export.format");
const QString scaleKey = QStringLiteral("export.scale");
constexpr int scaleChoices[] = {1, 2, 3};

// Plain text keeps a board's or deck's own name literal: a title such as "<b>A</b>" shows its
// brackets instead of turning bold. The colour is resolved once, against the parent, when the
// label is made.
QLabel* textLabel(const QString& text, double size, const ThemeColor& colour, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(Theme::font(size));
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, Theme::resolve(colour, parent));
    shown->setPalette(palette);
    return shown;
}

// A row of the options: its name 44 points wide, then the picker at its natural size.
QWidget* optionRow(const QString& name, SegmentedPicker* picker, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(14);
    QLabel* title = textLabel(UIText::l(name), 13, Theme::text2(), row);
    title->setFixedWidth(44);
    line->addWidget(title);
    // The picker is made without a parent by the caller; from here the row owns it and deletes it.
    picker->setParent(row);
    // The visible name is a separate label, so a screen reader needs it on the picker too.
    picker->setAccessibleName(title->text());
    line->addWidget(picker);
    line->addStretch();
    return row;
}

// Qt's own dialog, so that it looks alike on every desktop.
std::optional<QString> dialogPanel(QWidget* parent, const QString& name, const QString& extension, const QString& folder)
{
    QFileDialog dialog(parent, UIText::l(QStringLiteral("書き出す")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extension);
    dialog.setNameFilter(QStringLiteral("*.") + extension);
    dialog.setDirectory(folder);
    dialog.selectFile(QDir(folder).filePath(name));
    // exec() runs a nested event loop, so boards, nodes and the sheet itself can change or go
    // before it returns. Callers must look such things up again afterwards.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

// A one-page PDF holding the picture over a page of `points`.
QByteArray pdfOf(const QImage& image, QSizeF points)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // An empty array is the only sign of failure here, and the caller tests for it.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, so the rectangle drawn below fills
        // the page exactly, however many pixels the image has: 600 by 300 pixels still fit a page
        // of 200 by 100 points.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Wexly"));
        writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), points), image);
        // Ending the painter finishes the PDF; the bytes are complete only after this.
        painter.end();
    }
    return bytes;
}

// Encodes in memory, so that a failed encoding never touches the target file. Like pdfOf, it
// answers a null image or a failed save with an empty array.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// The rectangle grown by the margin and rounded out to whole points.
QSizeF pageSize(const Rect& bounds, double margin)
{
    // Each edge is rounded outwards by itself. With margin 20, a minX of 10.4 gives floor(-9.6) =
    // -10 and a maxX of 110.2 gives ceil(130.2) = 131, so the page is 141 wide.
    const double left = std::floor(bounds.minX() - margin), top = std::floor(bounds.minY() - margin);
    const double right = std::ceil(bounds.maxX() + margin), bottom = std::ceil(bounds.maxY() + margin);
    return {right - left, bottom - top};
}

} // namespace

// Returns the untranslated key; the constructor, which measures it, and refresh(), which shows it,
// both pass it through UIText::l. The two must use the same text or the reserved height is wrong.
QString ExportSheet::explanation(BoardExport::Format format)
{
    switch (format) {
    case BoardExport::Format::png: return QStringLiteral("画像として共有・資料に貼るとき。選択の枠や道具は写りません。");
    case BoardExport::Format::pdf: return QStringLiteral("一枚の頁の PDF。印刷や、PDF で渡すとき。");
    case BoardExport::Format::markdown:
        return QStringLiteral("読む形。フレームは見出し、付箋やカードは箇条書き、線は「A → B」になります。AI に渡すときにも。");
    case BoardExport::Format::csv: return QStringLiteral("付箋・カード・表の文字を一覧に。表計算のアプリで開けます。");
    case BoardExport::Format::json:
        return QStringLiteral("ボードそのもの。別の Wexly のプロジェクトの .tessary/boards に置くと開けます。");
    }
    return {};
}

QPixmap ExportSheet::doneMark(const QColor& colour, int side, double ratio)
{
    // A filled disc with the tick cut out of it in white, as the saved state is marked.
    QPixmap pixmap(QSize(side, side) * ratio);
    // Set before painting starts, so the coordinates below are in units of `side` while the pixmap
    // holds more pixels: side 16 at ratio 2 is 32 by 32 pixels drawn as 16 by 16.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The half unit of inset keeps the antialiased rim inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    QPen tick(Qt::white, side * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    // The points are shares of the side, so the tick scales with the disc: at 16 it runs from
    // (4.48, 8.32) through (7.04, 10.88) to (11.68, 5.6).
    path.moveTo(side * 0.28, side * 0.52);
    path.lineTo(side * 0.44, side * 0.68);
    path.lineTo(side * 0.73, side * 0.35);
    painter.drawPath(path);
    return pixmap;
}

QString ExportSheet::deckExplanation()
{
    return QStringLiteral("スライド一枚が一頁の PDF。文字は文字のまま書き出します。頁の大きさはスライドの大きさ（A4 のスライドは "
                          "A4 の紙）で、資料の並びの順です。");
}

QString ExportSheet::label(BoardExport::Format format)
{
    switch (format) {
    case BoardExport::Format::png: return QStringLiteral("PNG");
    case BoardExport::Format::pdf: return QStringLiteral("PDF");
    case BoardExport::Format::markdown: return QStringLiteral("Markdown");
    case BoardExport::Format::csv: return QStringLiteral("CSV");
    case BoardExport::Format::json: return QStringLiteral("JSON");
    }
    return {};
}

QString ExportSheet::fileExtension(BoardExport::Format format)
{
    // toString() is also the text stored in the preferences, so changing it alters both the
    // extensions and what format() can read back. Markdown is the one format whose extension
    // differs from it.
    return format == BoardExport::Format::markdown ? QStringLiteral("md") : toString(format);
}

// Builds both pages at once, the options and the result, and leaves it to refresh() to show one of
// them. A deck gets no scope, format or scale pickers, so those members are set only for a board.
// The save panel is held as a function with the project root copied into it; the folder is worked
// out on each call, so one that has vanished since is noticed.
ExportSheet::ExportSheet(ProjectModel& model, const WindowLayout::ExportRequest& request, QWidget* parent)
    : QWidget(parent), m_model(model), m_request(request),
      m_savePanel([root = model.project().rootURL](QWidget* parent, const QString& name, const QString& extension) {
          return dialogPanel(parent, name, extension, saveFolder(root));
      })
{
    setObjectName(QStringLiteral("exportSheet"));
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    // Used only while the sheet is being built; later code asks deck() again, since the node can
    // go away.
    const BoardNode* deckNode = deck();
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto* title = new QLabel(UIText::l(deckNode ? QStringLiteral("資料を書き出す") : QStringLiteral("書き出す")), this);
    title->setFont(Theme::font(17, QFont::DemiBold));
    titles->addWidget(title);
    // A reader meets the sheet as a dialog named by its title.
    AccessibleTraits::setRole(this, QAccessible::Dialog);
    setAccessibleName(title->text());
    if (deckNode) {
        const qsizetype count = board() ? slides(board()->board(), deckNode->id).size() : 0;
        m_deckLine = textLabel(FrameLabel::title(*deckNode) + QStringLiteral("（") + QString::number(count) + QStringLiteral("）"),
                           12.5, Theme::text2(), this);
        m_deckLine->setObjectName(QStringLiteral("export.deck"));
        titles->addWidget(m_deckLine);
    }
    column->addLayout(titles);

    m_options = new QWidget(this);
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(12);
    if (!deckNode) {
        const qsizetype selected = board() ? board()->selection().size() : 0;
        m_scope = new SegmentedPicker({UIText::l(QStringLiteral("ボード全体")),
                                       UIText::l(QStringLiteral("選んだ物（%lld）"), {qint64(selected)})});
        m_scope->setObjectName(QStringLiteral("export.scope"));
        // A request for the selection is honoured only when something is selected; otherwise the
        // whole board is preset and the picker is disabled. Segment 0 is the whole board and
        // segment 1 the selection.
        m_selectionOnly = request.selectionOnly && selected > 0;
        m_scope->setSelected(m_selectionOnly ? 1 : 0);
        m_scope->setEnabled(selected > 0);
        connect(m_scope, &SegmentedPicker::chosen, this, [this](int index) { m_selectionOnly = index == 1; });
        m_scopeRow = optionRow(QStringLiteral("範囲"), m_scope, m_options);
        options->addWidget(m_scopeRow);

        QStringList labels;
        for (const BoardExport::Format f : BoardExport::allFormats)
            labels.append(label(f));
        m_formats = new SegmentedPicker(labels);
        m_formats->setObjectName(QStringLiteral("export.format"));
        // The choice goes to the preferences first and refresh() reads it back through format(),
        // so the order matters: refreshing first would show the old explanation and scale row.
        connect(m_formats, &SegmentedPicker::chosen, this, [this](int index) {
            if (index >= 0 && index < int(std::size(BoardExport::allFormats)))
                Preferences::standard().setObject(formatKey, JSONValue(toString(BoardExport::allFormats[index])));
            refresh();
        });
        m_formatRow = optionRow(QStringLiteral("形式"), m_formats, m_options);
        options->addWidget(m_formatRow);

        m_scales = new SegmentedPicker({QStringLiteral("1×"), QStringLiteral("2×"), QStringLiteral("3×")});
        m_scales->setObjectName(QStringLiteral("export.scale"));
        // No refresh is needed, as nothing else on the sheet depends on the scale; exportNow()
        // reads it when it starts.
        connect(m_scales, &SegmentedPicker::chosen, this, [](int index) {
            if (index >= 0 && index < int(std::size(scaleChoices)))
                Preferences::standard().setObject(scaleKey, JSONValue(double(scaleChoices[index])));
        });
        m_scaleRow = optionRow(QStringLiteral("倍率"), m_scales, m_options);
        // Its place stays for the formats without it: the buttons below keep theirs.
        QSizePolicy keeps = m_scaleRow->sizePolicy();
        keeps.setRetainSizeWhenHidden(true);
        m_scaleRow->setSizePolicy(keeps);
        options->addWidget(m_scaleRow);
    }
    m_explanation = textLabel(QString(), 11.5, Theme::text3(), m_options);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As tall as the longest explanation at the sheet's width, whichever is shown.
    if (!deckNode) {
        // The sheet's fixed width less both side margins, 416. It has to follow any change to
        // those two numbers above, or the texts are measured with the wrong line breaks.
        const int width = 460 - 2 * 22;
        int tallest = 0;
        for (const BoardExport::Format f : BoardExport::allFormats)
            tallest = std::max(tallest, m_explanation->fontMetrics()
                                            .boundingRect(QRect(0, 0, width, 10000), int(Qt::TextWordWrap), UIText::l(explanation(f)))
                                            .height());
        m_explanation->setMinimumHeight(tallest);
    }
    options->addWidget(m_explanation);
    m_errorLabel = textLabel(QString(), 11.5, Theme::waiting(), m_options);
    m_errorLabel->setObjectName(QStringLiteral("export.error"));
    m_errorLabel->setWordWrap(true);
    options->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout;
    m_progressBar = new QProgressBar(m_options);
    // Progress is a share from 0 to 1, shown in thousandths: refresh() turns 0.256 into 256.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(160);
    buttons->addWidget(m_progressBar);
    m_drawing = textLabel(UIText::l(QStringLiteral("描いています…")), 11.5, Theme::text3(), m_options);
    buttons->addWidget(m_drawing);
    buttons->addStretch();
    m_cancel = new QPushButton(UIText::l(QStringLiteral("キャンセル")), m_options);
    m_cancel->setObjectName(QStringLiteral("export.cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ExportSheet::dismiss);
    buttons->addWidget(m_cancel);
    m_run = new QPushButton(UIText::l(QStringLiteral("書き出す…")), m_options);
    m_run->setObjectName(QStringLiteral("export.run"));
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, &ExportSheet::exportNow);
    buttons->addWidget(m_run);
    options->addLayout(buttons);
    column->addWidget(m_options);

    m_done = new QWidget(this);
    auto* done = new QVBoxLayout(m_done);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(10);
    auto* doneLine = new QHBoxLayout;
    doneLine->setSpacing(6);
    auto* mark = new QLabel(m_done);
    mark->setObjectName(QStringLiteral("export.savedMark"));
    mark->setPixmap(doneMark(Theme::resolve(Theme::done(), this), 16, devicePixelRatioF()));
    doneLine->addWidget(mark);
    QLabel* written = textLabel(UIText::l(QStringLiteral("書き出しました")), 13, Theme::done(), m_done);
    written->setObjectName(QStringLiteral("export.saved"));
    doneLine->addWidget(written);
    doneLine->addStretch();
    done->addLayout(doneLine);
    m_fileName = textLabel(QString(), 12, Theme::text2(), m_done);
    m_fileName->setObjectName(QStringLiteral("export.file"));
    done->addWidget(m_fileName);
    auto* doneButtons = new QHBoxLayout;
    doneButtons->addStretch();
    auto* reveal = new QPushButton(UIText::l(QStringLiteral("ファイルマネージャで表示")), m_done);
    reveal->setObjectName(QStringLiteral("export.reveal"));
    connect(reveal, &QPushButton::clicked, this, [this] {
        // This page shows only once m_saved is set, but the optional is still tested before it is
        // read.
        if (m_saved)
            FileReveal::reveal(*m_saved);
    });
    doneButtons->addWidget(reveal);
    m_close = new QPushButton(UIText::l(QStringLiteral("閉じる")), m_done);
    m_close->setObjectName(QStringLiteral("export.close"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &ExportSheet::dismiss);
    doneButtons->addWidget(m_close);
    done->addLayout(doneButtons);
    column->addWidget(m_done);

    // Must come after every child is made, because it uses the widgets of both pages without
    // testing most of them.
    refresh();
    // At the sheet's size: a push button takes the desktop's larger default.
    for (QPushButton* button : {m_cancel, m_run, reveal, m_close})
        button->setFont(Theme::font(13));
}

// Asked afresh each time and null when no board is open, so callers test it and do not keep it
// across the save panel.
BoardModel* ExportSheet::board() const { return m_model.boards().boardModel(); }

// Null when no board is open, the request names no deck, or the node is no longer on the board.
// The pointer leads into the board's own data, so copy the node before anything that runs an event
// loop.
const BoardNode* ExportSheet::deck() const
{
    BoardModel* shown = board();
    return shown && m_request.deckID ? shown->board().node(*m_request.deckID) : nullptr;
}

bool ExportSheet::deckMode() const { return deck() != nullptr; }

BoardExport::Format ExportSheet::format() const
{
    BoardExport::Format out = BoardExport::Format::png;
    const std::optional<QString> stored = Preferences::standard().stringValue(formatKey);
    // A missing preference and a text that names no known format both end as PNG.
    if (!stored || !fromString(*stored, out))
        return BoardExport::Format::png;
    return out;
}

int ExportSheet::scale() const
{
    const std::optional<JSONValue> stored = Preferences::standard().object(scaleKey);
    // Anything unset or not a number counts as 2.
    if (!stored || !stored->isNumber())
        return 2;
    const double value = stored->number();
    // Passed on as stored; only what is no whole number of pixels falls back.
    return std::isfinite(value) && value >= 1 && value <= 64 ? int(value) : 2;
}

// Sets every changing part of the sheet from the present state and may be called at any time after
// construction. It changes no export state itself.
void ExportSheet::refresh()
{
    const bool inDeck = deckMode();
    // A progress of 0 already counts as working; only an unset value means idle.
    const bool working = m_progress.has_value();
    const BoardExport::Format f = format();
    // Tests the picker rather than inDeck: if the deck has gone since the sheet was built, inDeck
    // is false but the pickers were never made.
    if (m_formats) {
        for (int i = 0; i < int(std::size(BoardExport::allFormats)); ++i)
            if (BoardExport::allFormats[i] == f)
                m_formats->setSelected(i);
        // A stored scale outside the choices, such as 5, matches no segment, so the selection is
        // left alone although the export still uses 5.
        for (int i = 0; i < int(std::size(scaleChoices)); ++i)
            if (scaleChoices[i] == scale())
                m_scales->setSelected(i);
        m_scaleRow->setVisible(BoardExport::isImage(f));
    }
    m_explanation->setText(UIText::l(inDeck ? deckExplanation() : explanation(f)));
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_progressBar->setVisible(working);
    // Clamped first, so a share slightly outside 0 to 1 cannot leave the bar's range.
    m_progressBar->setValue(int(std::lround(std::clamp(m_progress.value_or(0), 0.0, 1.0) * 1000)));
    m_drawing->setVisible(working);
    m_cancel->setEnabled(!working);
    const BoardModel* shown = board();
    // An empty board, or none, leaves nothing to write, so the button is off.
    m_run->setEnabled(!working && shown && !shown->board().nodes.isEmpty());
    m_options->setVisible(!m_saved);
    m_done->setVisible(m_saved.has_value());
    if (m_saved)
        m_fileName->setText(QFileInfo(*m_saved).fileName());
    // The two pages and the error line differ in height, so the sheet is fitted again each time.
    adjustSize();
}

// Takes the first folder that exists: the project's root, then the documents folder, then home.
// The home path is returned without a test, as the last resort.
QString ExportSheet::saveFolder(const QString& projectRoot)
{
    if (!projectRoot.isEmpty() && QFileInfo(projectRoot).isDir())
        return projectRoot;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

// An empty result means either that the user cancelled or that the sheet was deleted while the
// panel was open. In the second case `this` is gone, so callers must return at once without
// touching a member.
std::optional<QString> ExportSheet::askWhere(const QString& name, const QString& extension)
{
    QPointer<ExportSheet> alive(this);
    const std::optional<QString> path = m_savePanel ? m_savePanel(window(), name, extension) : std::nullopt;
    // The sheet may have gone while the panel ran its own loop.
    if (!alive)
        return std::nullopt;
    return path;
}

void ExportSheet::exportNow()
{
    // One export at a time, and none after a success: nothing here clears m_saved.
    if (m_progress || m_saved)
        return;
    // Clears the last failure before the panel opens, so an old message does not stand beside a
    // new attempt.
    m_error.reset();
    refresh();
    BoardModel* shown = board();
    if (!shown)
        return;
    if (const BoardNode* deckNode = deck()) {
        // Copied because exportDeck() opens the save panel and uses the node after it, when the
        // board's own node may have been changed or removed.
        const BoardNode copy = *deckNode;
        exportDeck(copy);
        return;
    }
    // Taken once, before the panel: the name, the type and the bytes follow one format.
    const BoardExport::Format f = format();
    const double pixelsPerPoint = scale();
    // Left unset for the whole board, which is not the same as a set with no members.
    std::optional<IdSet> selection;
    if (m_selectionOnly) {
        selection = IdSet();
        for (const QUuid& id : shown->selection())
            selection->insert(id);
    }
    // A copy made before the panel opens, so the text formats write the board as it was when the
    // button was pressed.
    const Board scoped = BoardExport::scope(shown->board(), selection);
    QString name = shown->board().name;
    if (m_selectionOnly)
        name += UIText::l(QStringLiteral("（選んだ物）"));
    name += QStringLiteral(".") + fileExtension(f);
    const std::optional<QString> path = askWhere(name, fileExtension(f));
    if (!path)
        return;
    switch (f) {
    case BoardExport::Format::markdown: return writeBytes(*path, BoardExport::markdown(scoped).toUtf8());
    // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding; without it some read Japanese text as garbage.
    case BoardExport::Format::csv: return writeBytes(*path, QByteArray("\xEF\xBB\xBF") + BoardExport::csv(scoped).toUtf8());
    case BoardExport::Format::json: {
        const Expected<QByteArray, BoardExport::EncodingError> json = BoardExport::json(scoped);
        if (!json)
            return fail(json.error().message());
        return writeBytes(*path, *json);
    }
    case BoardExport::Format::png:
    case BoardExport::Format::pdf: break;
    }
    // Only the picture formats need an area. The text formats have returned by now, so they are
    // written even when there are no bounds.
    const std::optional<Rect> bounds = scoped.contentBounds();
    if (!bounds)
        return fail(message(BoardExportError::empty));
    // Set before the request, so that the buttons are already off and dismiss() refuses while the
    // picture is on its way.
    setProgress(0);
    QPointer<ExportSheet> alive(this);
    const QString target = *path;
    const Rect area = *bounds;
    // The reply captures copies and the guarded pointer, never `this`, since the sheet may be
    // deleted before it comes.
    m_model.renderBoardImage(area, pixelsPerPoint, [alive, f, target, area](RenderResult result) {
        if (!alive)
            return;
        // Ends the working state first: writeBytes() does not clear the progress, and a sheet left
        // with it could not be dismissed.
        alive->setProgress(std::nullopt);
        if (!result)
            return alive->fail(result.error());
        // The PDF page is sized in points from the area, so the pixel scale changes the picture's
        // sharpness but not the paper.
        const QByteArray bytes =
            f == BoardExport::Format::pdf ? pdfOf(*result, pageSize(area, margin)) : pngOf(*result);
        // Empty bytes stand for every failure to encode, and all of them are reported as too
        // large.
        if (bytes.isEmpty())
            return alive->fail(message(BoardExportError::tooLarge));
        alive->writeBytes(target, bytes);
    });
}

// Needs a node that outlives the save panel, which is why it is handed a copy. Unlike a picture
// export, the target is written by DeckPDF itself.
void ExportSheet::exportDeck(const BoardNode& deckNode)
{
    const std::optional<QString> path = askWhere(FrameLabel::title(deckNode) + QStringLiteral(".pdf"), QStringLiteral("pdf"));
    if (!path)
        return;
    // Looked up again, as the open board may have changed while the panel ran.
    BoardModel* shown = board();
    if (!shown)
        return;
    setProgress(0);
    QPointer<ExportSheet> alive(this);
    const QString target = *path;
    // The capture is asked for when a page needs it: the window may have gone by then.
    const auto capture = [model = QPointer<ProjectModel>(&m_model)](const Rect& frame, double scale, RenderReply reply) {
        if (!model || !model->boardCapture())
            return reply(unexpected(message(BoardExportError::noWindow)));
        model->boardCapture()(frame, scale, 0, std::move(reply));
    };
    const auto progress = [alive](double share) {
        if (alive)
            alive->setProgress(share);
    };
    DeckPDF::write(*shown, deckNode.id, target, deckPixelsPerPoint, capture, progress,
                   [alive, target](Expected<int, QString> written) {
                       if (!alive)
                           return;
                       alive->setProgress(std::nullopt);
                       if (!written)
                           return alive->fail(written.error());
                       // The file is already written, so success only records the path; going
                       // through writeBytes() would replace the PDF.
                       alive->m_saved = target;
                       alive->refresh();
                   });
}

void ExportSheet::writeBytes(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(). A short write or a
    // failed commit therefore leaves an earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(UIText::l(QStringLiteral("「%@」を保存できませんでした"), {QFileInfo(path).fileName()}));
    // Moves the sheet to its result page.
    m_saved = path;
    refresh();
}

// Ends the working state as well, so it can be called at any step. The message stays until the
// next exportNow() and the options remain, ready for another try.
void ExportSheet::fail(const QString& message)
{
    m_progress.reset();
    m_error = message;
    refresh();
}

// An empty value means idle, and any number, 0 included, means working.
void ExportSheet::setProgress(std::optional<double> value)
{
    m_progress = value;
    refresh();
}

void ExportSheet::dismiss()
{
    // The cancel button is disabled while drawing, but a caller can still reach this, so the test
    // is repeated here.
    if (m_progress)
        return;
    // The request is cleared from the layout before the signal, so listeners already find the
    // sheet closed there.
    m_model.layout().setExportSheet(std::nullopt);
    emit dismissed();
}

void ExportSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return presses the main button of the page on show. It is consumed even when that button
        // is disabled, so it does not reach the window behind.
        QPushButton* button = m_saved ? m_close : m_run;
        if (button->isEnabled())
            button->click();
        return;
    }
    // While a picture is drawn the sheet stays; Escape goes no further.
    if (event->key() == Qt::Key_Escape && m_progress) {
        event->accept();
        return;
    }
    // Escape on an idle sheet comes here; the base class ignores it, which passes it on to the
    // parent.
    QWidget::keyPressEvent(event);
}

void ExportSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved on each paint, so the background follows a theme change at the next repaint.
    painter.fillRect(rect(), Theme::resolve(Theme::panel(), this));
}

} // namespace wexly
