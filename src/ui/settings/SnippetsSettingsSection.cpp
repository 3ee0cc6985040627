// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SnippetsSettingsSection.h"

#include "services/completion/SnippetStore.h"
#include "services/localization/UIText.h"
#include "services/platform/FileReveal.h"
#include "services/project/SafeFile.h"
#include "ui/settings/SettingsRow.h"
#include "ui/settings/SettingsSection.h"

#include <QtCore/QDir>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <sys/stat.h>

namespace wexly {

// Builds the settings section for user snippets and opens their folder in the file manager. The
// constructor lays out one section with one row, whose button calls the static revealUserFolder.
// That function seeds a folder that does not exist yet with the bytes of exampleFile, then hands
// the path to the function held by reveal(). None of this uses instance state, so the folder can
// be shown without a widget.
SnippetsSettingsSection::SnippetsSettingsSection(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_section = new SettingsSection(QStringLiteral("スニペット"), nullptr,
                                    QStringLiteral("VS Code と同じ形式（<言語>.json・*.code-snippets）。プロジェクトの .vscode "
                                                   "のスニペットも使えます"),
                                    this);
    column->addWidget(m_section);
    m_open = new QPushButton(UIText::l(QStringLiteral("フォルダを開く")));
    connect(m_open, &QPushButton::clicked, this, [] { revealUserFolder(); });
    m_section->addRow(anchoredSettingsRow(QStringLiteral("ユーザースニペット"), std::nullopt, m_open));
}

const QByteArray& SnippetsSettingsSection::exampleFile()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QByteArray bytes = QStringLiteral(
                                        "{\n"
                                        "  // 例：Markdown で「todo」と打つと、チェックの行が入ります。$1 は最初に打つ所、$0 は最後のカーソル\n"
                                        "  \"To-do\": {\n"
                                        "    \"prefix\": \"todo\",\n"
                                        "    \"body\": [\"- [ ] $1\", \"$0\"],\n"
                                        "    \"description\": \"チェックの行\",\n"
                                        "    \"scope\": \"markdown\"\n"
                                        "  }\n"
                                        "}")
                                        .toUtf8();
    return bytes;
}

// Returns a changeable reference to one shared function: assigning to it redirects the calls of
// revealUserFolder that follow.
std::function<void(const QString& path)>& SnippetsSettingsSection::reveal()
{
    static std::function<void(const QString&)> show = [](const QString& path) { FileReveal::reveal(path); };
    return show;
}

void SnippetsSettingsSection::revealUserFolder()
{
    const QString folder = SnippetStore::userFolder();
    struct stat info {};
    // lstat does not follow links, so even a link whose target is gone counts as present and
    // nothing is created over it.
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        if (QDir().mkpath(folder))
            (void)SafeFile::writeAtomically(folder + QStringLiteral("/example.code-snippets"), exampleFile());
    }
    // An empty function may have been assigned, and calling one would throw.
    if (reveal())
        reveal()(folder);
}

} // namespace wexly
