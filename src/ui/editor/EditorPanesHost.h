// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live editors of the editor area: one support and pane for each live tab, all stacked,
// only the active one shown. Switching tabs shows and hides; a new generation or revision
// of a tab replaces its editor. Keeps the project's registry of live editors. The language
// servers hear of the documents through the three hooks. A file is read and judged (text or
// not, too large) on a thread of the blocking pool; editors are made in the order their files
// were asked for, and keys typed at the area while its active file is read reach that file's
// editor once it is there. Main thread only.
#include "models/project/WindowState.h"
#include "services/lsp/DocumentLanguage.h"
#include "models/lsp/LanguageServers.h"
#include "ui/editor/SourceEditorPane.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace wexly {

class AppSettings;
class EditorHandle;
class EditorLanguageSupport;
class EditorTabs;
struct Project;

class EditorPanesHost : public QWidget {
    Q_OBJECT
public:
    using Registry = std::map<QString, std::weak_ptr<EditorHandle>>;
    EditorPanesHost(EditorTabs& tabs, const AppSettings& settings, Registry& editors, const Project& project,
                    QWidget* parent = nullptr);
    ~EditorPanesHost() override;

    // A document opened with its text, a document closed, and its text 0.15 s after the last
    // change of a burst: the window's parts send them to its language servers.
    std::function<void(const QString& url, const QString& text, const DocumentLanguage& language)> didOpen;
    std::function<void(const QString& url, const DocumentLanguage& language)> didClose;
    std::function<void(const QString& url, const QString& text, const DocumentLanguage& language,
                       const std::optional<TextChangeSpan>& span)>
        didChange;
    // What the editors' language features ask (auto-insert, hover, signatures, highlights,
    // linked ranges); none in a bare editor.
    QPointer<LanguageServers> languageServers;
    // The server's definitions at a position of a document, for the jump gesture.
    std::function<void(const QString& url, const DocumentLanguage& language, LSPPosition position,
                       std::function<void(QList<LSPLocation>)> done)>
        definitions;
    // A document's diagnostics for its underlines; none until it is set.
    std::function<QList<LSPDiagnostic>(const QString& url)> diagnosticsOf;
    // The servers' diagnostics changed: every live editor's underlines are drawn again.
    void refreshUnderlines();
    // A tab path's text at HEAD for the git marks; none until it is set.
    std::function<void(const QString& path, std::function<void(std::optional<QString>)> done)> headText;
    // The project's git state changed: every live editor's marks are drawn again.
    void refreshGitMarks();
    // Joins a new live editor to the document's server and the project's snippets; without it
    // (a bare editor), completion offers local candidates only.
    std::function<void(EditorLanguageSupport& support)> prepareCompletion;

    void apply(const QList<LivePane>& panes, const std::optional<QString>& activePath, bool editorShown,
               const std::optional<QString>& diffTarget, int indentVersion);
    // Forwards a changed focus request to the active editor; the first one seen is only noted.
    // False when a changed request found no editor, nor a file being read, to take the keys.
    bool distribute(int focusRequest);

    // The live editors' keys, in no order.
    QStringList keys() const;
    EditorLanguageSupport* support(const QString& key) const;
    SourceEditorPane* pane(const QString& key) const;
    EditorLanguageSupport* activeSupport() const;
    SourceEditorPane* activePane() const;
    // Why the active tab's file is not shown or cannot be edited, for as long as it is shown.
    std::optional<QString> activeReason() const;
    // How many times a pane's configuration was rebuilt by an indentation change (tests).
    int reconfigurations() const { return m_reconfigurations; }
    // Whether a file asked for is still being read.
    bool opening() const { return !m_opening.empty(); }

    static std::optional<CursorRequest> cursorRequest(const EditorTab& tab);
    static bool isActive(const EditorTab& tab, const std::optional<QString>& activePath, bool editorShown,
                         const std::optional<QString>& diffTarget);
    static constexpr const char* unreadableNotice = "UTF-8 のテキストとして読めないため、編集できません";
    // Whether a file is text is told from this many first bytes: a NUL among them says it is not.
    static constexpr qint64 textProbeBytes = 65536;
    static constexpr const char* notTextNotice = "テキストのファイルではないため、表示も編集もできません";
    // Files past this size are not read into an editor at all.
    static constexpr qint64 largestFile = qint64(64) << 20;
    static constexpr const char* tooLargeNotice = "64 MB より大きいファイルのため、開いていません";
    // Lines longer than this many UTF-16 units are shown cut, and the document read-only.
    static constexpr qsizetype longLineLimit = 65536;
    static constexpr const char* longLinesNotice = "とても長い行を途中までしか表示していないため、編集できません";

    // What was read of a file (the cpp says what it holds).
    struct DiskRead;

signals:
    void activeReasonChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct Live {
        std::shared_ptr<EditorLanguageSupport> support;
        SourceEditorPane* pane = nullptr;
        std::optional<CursorRequest> request;
        bool active = false;
        std::optional<QString> reason;
    };
    struct Inputs {
        QList<LivePane> panes;
        std::optional<QString> activePath;
        bool editorShown = false;
        std::optional<QString> diffTarget;
        int indentVersion = 0;
    };
    // A file asked for whose editor waits for its read; keys typed for it meanwhile.
    struct Opening {
        QString key;
        quint64 ticket = 0;
        std::shared_ptr<const DiskRead> read;
        QList<std::shared_ptr<QEvent>> typed;
    };
    void applyNow(const QList<LivePane>& panes, const std::optional<QString>& activePath, bool editorShown,
                  const std::optional<QString>& diffTarget, int indentVersion);
    Live makeLive(const EditorTab& tab, const std::optional<CursorRequest>& request, bool active, const DiskRead& disk);
    void startReading(const QString& key, const QString& url);
    void finishReading(quint64 ticket, std::shared_ptr<const DiskRead> read);
    // The opening whose editor will be the active one, if the active tab is still read.
    Opening* activeOpening();
    bool holdsKeys();
    void tearDown(const QString& key);

    EditorTabs& m_tabs;
    // The model may go before the area.
    QPointer<EditorTabs> m_tabsAlive;
    const AppSettings& m_settings;
    Registry& m_editors;
    const Project& m_project;
    std::map<QString, Live> m_live;
    int m_lastFocus = -1;
    int m_lastIndent = -1;
    int m_reconfigurations = 0;
    bool m_applying = false;
    std::optional<Inputs> m_pending;
    // The inputs last applied, applied again as a read comes in.
    std::optional<Inputs> m_latest;
    std::optional<QString> m_shownReason;
    // In the order they were asked for.
    std::deque<Opening> m_opening;
    quint64 m_lastTicket = 0;
    std::optional<QString> m_activeKey;
    // The focus was asked for while the active file was still read.
    bool m_focusOnOpen = false;
};

} // namespace wexly
