// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as a server's WorkspaceEdit (JSON; "$R" stands for the project's root URI and "$O"
// for a folder outside it), flattened and applied to a temporary project holding a UTF-8
// file, a file that is no UTF-8, links in and out of the project and a folder. Nothing is
// written anywhere, every tab opened is a path inside the project, and the counts agree.
#include "domain/json/JSONValue.h"
#include "models/lsp/LanguageServers.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "models/project/ProjectModelReplace.h"
#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "services/project/ProjectLocalStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <cstdlib>
#include <memory>

namespace workspace_edit_fuzz {

using namespace wexly;

namespace {

struct World {
    QTemporaryDir project;
    QTemporaryDir outside;
    QTemporaryDir store;
    MemoryPreferences preferences;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<ProjectModel> model;
};
World* world = nullptr;

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Every entry below the folders with its bytes, links not followed.
QStringList snapshot()
{
    QStringList out;
    for (const QString& folder : {world->project.path(), world->outside.path()}) {
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            const QByteArray bytes = !it.fileInfo().isSymLink() && file.open(QIODevice::ReadOnly) ? file.readAll() : "";
            out.append(path + u'=' + QString::fromLatin1(bytes.toBase64()));
        }
    }
    out.sort();
    return out;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    world = new World;
    // The scratch folders go with the process; the world itself is never destroyed.
    std::atexit([] {
        for (const QTemporaryDir* folder : {&world->project, &world->outside, &world->store})
            QDir(folder->path()).removeRecursively();
    });
    const QString root = QDir(world->project.path()).canonicalPath();
    const QString out = QDir(world->outside.path()).canonicalPath();
    QDir().mkpath(root + QStringLiteral("/src/folder"));
    write(root + QStringLiteral("/src/a.c"), "int size;\nsize = 1;\n");
    write(root + QStringLiteral("/sjis.c"), QByteArray("\x83\x54\x83\x43\x83\x59\n"));
    write(out + QStringLiteral("/o.c"), "outside\n");
    QFile::link(out + QStringLiteral("/o.c"), root + QStringLiteral("/out.c"));
    QFile::link(out, root + QStringLiteral("/outdir"));
    QFile::link(root + QStringLiteral("/src/a.c"), root + QStringLiteral("/alias.c"));
    Preferences::setStandard(&world->preferences);
    ProjectLocalStore::setRootOverride(world->store.path());
    world->settings = std::make_unique<AppSettings>(world->preferences);
    Project project;
    project.rootURL = root;
    world->model = std::make_unique<ProjectModel>(project, *world->settings);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 1 << 16)));
    text.replace(QStringLiteral("$R"), QUrl::fromLocalFile(world->model->project().rootURL).toString());
    text.replace(QStringLiteral("$O"), QUrl::fromLocalFile(world->outside.path()).toString());
    const std::optional<JSONValue> edit = JSONValue::parse(text);
    if (!edit)
        return 0;
    const QStringList before = snapshot();
    const LanguageServers::WorkspaceEdits changes = LanguageServers::flatten(*edit);
    const WorkspaceEditResult result = applyWorkspaceEdits(*world->model, changes);
    qsizetype nonEmpty = 0;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        nonEmpty += !it.value().isEmpty();
    if (result.files < 0 || result.skipped < 0 || result.files + result.skipped > nonEmpty || result.places < result.files)
        std::abort();
    EditorTabs& tabs = world->model->tabs();
    for (const EditorTab& tab : tabs.list())
        if (tab.path.startsWith(u'/') || tab.path.split(u'/').contains(QStringLiteral("..")) ||
            !tab.url.startsWith(world->model->project().rootURL + u'/'))
            std::abort();
    if (snapshot() != before)
        std::abort();
    // The next input starts without tabs.
    const QList<EditorTab> open = tabs.list();
    for (const EditorTab& tab : open)
        tabs.closeTab(tab.path);
    return 0;
}

} // namespace workspace_edit_fuzz
