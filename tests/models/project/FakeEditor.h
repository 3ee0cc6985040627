// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A live editor for the editor commands' tests: a text with one selection, edits made as
// the search's replacement makes them, and the rename field and fix menu it was asked to show.
#include "models/lsp/LanguageServersSupport.h"
#include "models/project/EditorHandle.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/project/ProjectModelSupport.h"
#include "services/lsp/TextPositions.h"

#include <QtCore/QFile>

#include <functional>
#include <vector>

namespace wexly::project_test {

class FakeEditor : public EditorHandle {
public:
    explicit FakeEditor(QString text = {}, int caret = 0) : content(std::move(text)), selection{caret, caret} {}

    QString text() const override { return content; }
    QList<EditorSelection> selections() const override { return {selection}; }
    int applyEdits(const QList<EditorTextEdit>& edits) override
    {
        int applied = 0;
        content = textWithEdits(content, edits, &applied);
        appliedEdits.append(edits);
        if (onTextChange)
            onTextChange(content);
        return applied;
    }
    void moveCursor(const EditorPosition& position) override { moves.append(position); }
    std::optional<QString> identifierAtCursor() const override { return identifier; }
    IndentStyle indentStyle() const override { return indent; }
    bool showRenameField(const QString& initial, std::function<void(const QString&)> onSubmit) override
    {
        renameInitial = initial;
        submitRename = std::move(onSubmit);
        return true;
    }
    bool showFixMenu(const QList<LanguageServers::FixAction>& actions, int offset,
                     std::function<void(const LanguageServers::FixAction&)> onPick) override
    {
        menuActions = actions;
        menuOffset = offset;
        pickFix = std::move(onPick);
        return true;
    }
    // Puts the caret at a 0-based line and UTF-16 character.
    void placeCaret(int line, int character)
    {
        const int at = int(TextPositions(content).offset(LSPPosition{line, character}));
        selection = {at, at};
    }

    QString content;
    EditorSelection selection;
    std::optional<QString> identifier;
    IndentStyle indent;
    std::function<void(const QString&)> onTextChange;
    QList<QList<EditorTextEdit>> appliedEdits;
    QList<EditorPosition> moves;
    std::optional<QString> renameInitial;
    std::function<void(const QString&)> submitRename;
    QList<LanguageServers::FixAction> menuActions;
    int menuOffset = -1;
    std::function<void(const LanguageServers::FixAction&)> pickFix;
};

// A project whose tests open files in live fake editors and run the commands to their end.
class EditorCommandFixture : public ProjectFixture {
protected:
    void write(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(root + u'/' + relative).path());
        QFile file(root + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray disk(const QString& relative) const
    {
        QFile file(root + u'/' + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // The file written with `text`, open in the active tab with a live editor whose changes
    // reach the tab as the editor views' do.
    std::shared_ptr<FakeEditor> open(ProjectModel& model, const QString& path, const QString& text)
    {
        write(path, text.toUtf8());
        model.tabs().openFile(path);
        const QString url = root + u'/' + path;
        model.tabs().recordEditorContent(url, text);
        auto editor = std::make_shared<FakeEditor>(text);
        EditorTabs* tabs = &model.tabs();
        editor->onTextChange = [tabs, path, url](const QString& changed) { tabs->editorTextChanged(path, url, changed); };
        model.editors()[path] = editor;
        // The model holds editors weakly; the views would hold them.
        live.push_back(editor);
        return editor;
    }
    // Runs a command that reports its end and waits for it.
    static void run(const std::function<void(std::function<void()>)>& command)
    {
        bool done = false;
        command([&done] { done = true; });
        ASSERT_TRUE(test::spinUntil([&] { return done; }));
    }
    // Waits until the language's server is running and has answered whether it offers `feature`.
    void awaitServer(ProjectModel& model, LanguageServers::Feature feature, const QString& file)
    {
        bool ready = false;
        model.languageServers().awaitSupport(feature, DocumentLanguage::detect(root + u'/' + file), [&](bool) { ready = true; });
        ASSERT_TRUE(test::spinUntil([&] { return ready; }));
    }

    std::vector<std::shared_ptr<FakeEditor>> live;
};

} // namespace wexly::project_test
