// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One live editor's view: the source editor over its document's support, configured from the
// settings, the support's indentation and the appearance, with its find bar. The support
// outlives it and keeps what it shows.
#include "models/project/EditorHandle.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLineEdit;
class QsciScintilla;

namespace wexly {

class AppSettings;
class EditorLanguageSupport;
class SourceEditorView;

// A cursor placement asked of a pane by a navigation; equal fields are the same request.
struct CursorRequest {
    int id = 0;
    int line = 1;
    int column = 1;
    int length = 0;
    EditorPosition position() const { return {line, column, length > 0 ? length : 0}; }
    friend bool operator==(const CursorRequest&, const CursorRequest&) = default;
};

class SourceEditorPane : public QWidget {
    Q_OBJECT
public:
    SourceEditorPane(const AppSettings& settings, EditorLanguageSupport& support, QWidget* parent = nullptr);
    ~SourceEditorPane() override;

    SourceEditorView& view() const { return *m_view; }
    // The minimap: a second, read-only view of the same document, shown by the setting.
    QsciScintilla* minimap() const { return m_minimap; }
    EditorLanguageSupport& support() const { return m_support; }
    // Builds the configuration afresh (settings, indentation, appearance) and hands it over.
    void reconfigure();
    void showFind(bool replace);
    // Documents larger than this many bytes never wrap.
    static constexpr long wrapLimit = 1L << 20;
    void hideFind();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void findNext(bool backwards);
    void replaceOne();
    void replaceAll();
    void showMinimap(bool shown);

    const AppSettings& m_settings;
    EditorLanguageSupport& m_support;
    SourceEditorView* m_view = nullptr;
    QsciScintilla* m_minimap = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QWidget* m_replaceRow = nullptr;
};

} // namespace wexly
