// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sheet that writes the shown board, the selection on it or one slide deck to a file the
// person picks: PNG and PDF pictures of the live canvas, Markdown, CSV and JSON texts, and a
// deck as a PDF with one page per slide. The last format and scale carry over to the next
// sheet; everything else lives as long as the sheet.

#include "domain/export/BoardExport.h"
#include "models/project/WindowLayout.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wexly {

class BoardModel;
class ProjectModel;
class SegmentedPicker;
struct BoardNode;

class ExportSheet : public QWidget {
    Q_OBJECT
public:
    // Asks where a file goes: the suggested name and the one extension it may take; nothing
    // when the person cancels.
    using SavePanel = std::function<std::optional<QString>(QWidget* parent, const QString& name, const QString& extension)>;

    static constexpr double deckPixelsPerPoint = 3;
    static constexpr double margin = 32;

    ExportSheet(ProjectModel& model, const WindowLayout::ExportRequest& request, QWidget* parent = nullptr);

    // Qt's own save dialog unless a test puts another in place.
    void setSavePanel(SavePanel panel) { m_savePanel = std::move(panel); }
    // Where Qt's dialog starts: the project's folder, else the documents folder, else home;
    // never the process's working folder.
    static QString saveFolder(const QString& projectRoot);
    // Runs one export as the sheet is set.
    void exportNow();

    // The explanation under the pickers, as a lookup key.
    static QString explanation(BoardExport::Format format);
    static QString deckExplanation();
    // The mark beside "書き出しました", `side` points square.
    static QPixmap doneMark(const QColor& colour, int side, double ratio);
    // The picker's label and the file extension of a format.
    static QString label(BoardExport::Format format);
    static QString fileExtension(BoardExport::Format format);

    // The state as the person sees it.
    BoardExport::Format format() const;
    int scale() const;
    bool selectionOnly() const { return m_selectionOnly; }
    std::optional<double> progress() const { return m_progress; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& saved() const { return m_saved; }
    bool deckMode() const;

signals:
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BoardModel* board() const;
    const BoardNode* deck() const;
    void exportDeck(const BoardNode& deck);
    void writeBytes(const QString& path, const QByteArray& bytes);
    void fail(const QString& message);
    void setProgress(std::optional<double> value);
    void dismiss();
    void refresh();
    std::optional<QString> askWhere(const QString& name, const QString& extension);

    ProjectModel& m_model;
    WindowLayout::ExportRequest m_request;
    SavePanel m_savePanel;
    bool m_selectionOnly = false;
    std::optional<double> m_progress;
    std::optional<QString> m_error;
    std::optional<QString> m_saved;

    QLabel* m_deckLine = nullptr;
    QWidget* m_options = nullptr;
    QWidget* m_scopeRow = nullptr;
    QWidget* m_formatRow = nullptr;
    QWidget* m_scaleRow = nullptr;
    SegmentedPicker* m_scope = nullptr;
    SegmentedPicker* m_formats = nullptr;
    SegmentedPicker* m_scales = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_errorLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_drawing = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_run = nullptr;
    QWidget* m_done = nullptr;
    QLabel* m_fileName = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace wexly
