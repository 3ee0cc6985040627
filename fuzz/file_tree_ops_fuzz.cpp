// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as a run of file tree operations in a temporary project: creates, renames, moves,
// duplicates, trashes, drops and pastes, with names made of the bytes. Nothing is written
// outside the project, and every file there at the start is still somewhere in it or in the
// trash.
#include "models/navigator/FileTreeModel.h"
#include "services/platform/BlockingWork.h"
#include "services/platform/Preferences.h"
#include "services/platform/Trash.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

#include <cstdlib>
#include <memory>

namespace file_tree_ops_fuzz {

using namespace wexly;

namespace {

std::unique_ptr<QTemporaryDir> place;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

QString nameFrom(Reader& in)
{
    static const QString alphabet = QString::fromUtf16(u"ab.. /:\n\t\u202E\u3000c");
    const int length = in.next() % 10;
    QString name;
    for (int i = 0; i < length; ++i)
        name.append(alphabet[in.next() % alphabet.size()]);
    return name;
}

// Everything below a folder, links not followed.
QStringList entriesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    out.sort();
    return out;
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void settle()
{
    for (int i = 0; i < 2000; ++i) {
        QCoreApplication::processEvents();
        // Drops and copies run on the blocking pool: work left there when the fuzzer exits
        // meets a torn-down application.
        if (QThreadPool::globalInstance()->activeThreadCount() == 0 && BlockingWork::pool().activeThreadCount() == 0)
            break;
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QByteArray contentsBelow(const QString& folder)
{
    QByteArray all;
    for (const QString& path : entriesBelow(folder)) {
        QFile file(path);
        if (!QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly))
            all += file.readAll() + '\n';
    }
    return all;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    // Kept to the end of the process: it holds on to the arguments.
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    place = std::make_unique<QTemporaryDir>();
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    const QString base = place->path() + QStringLiteral("/run");
    QDir(base).removeRecursively();
    const QString root = base + QStringLiteral("/proj");
    const QString outside = base + QStringLiteral("/outside");
    write(root + QStringLiteral("/a.txt"), "seed-a");
    write(root + QStringLiteral("/docs/b.md"), "seed-b");
    write(root + QStringLiteral("/docs/deep/c.md"), "seed-c");
    write(outside + QStringLiteral("/o.txt"), "seed-o");
    const QStringList outsideBefore = entriesBelow(outside);

    MemoryPreferences defaults;
    FakeTrash bin(base + QStringLiteral("/trash"));
    {
        FileTreeModel tree(root, defaults, bin);
        Reader in{data, size};
        for (int step = 0; step < 64 && in.more(); ++step) {
            // Items of the project as they are now, the root first.
            QStringList items{root};
            items += entriesBelow(root);
            const QString item = items[in.next() % items.size()];
            const QString folder = QFileInfo(item).isDir() ? item : QFileInfo(item).path();
            switch (in.next() % 9) {
            case 0:
                tree.beginCreating(FileTreeModel::Creation::file, folder);
                tree.commitCreate(nameFrom(in));
                break;
            case 1:
                tree.beginCreating(FileTreeModel::Creation::folder, folder);
                tree.commitCreate(nameFrom(in));
                break;
            case 2:
                tree.beginRenaming(item);
                tree.commitRename(item, nameFrom(in));
                break;
            case 3: tree.move(item, items[in.next() % items.size()]); break;
            case 4: tree.duplicate(item); break;
            case 5:
                tree.confirmTrash(item);
                tree.trash();
                break;
            case 6:
                tree.receiveDropped({DroppedItem::fromText(nameFrom(in)), DroppedItem::fromFile(outside + QStringLiteral("/o.txt"))},
                                    folder);
                tree.resolveIncoming(in.next() % 2 ? FileTreeModel::ConflictChoice::keepBoth
                                                   : FileTreeModel::ConflictChoice::replace);
                break;
            case 7: {
                QMimeData pasted;
                pasted.setUrls({QUrl::fromLocalFile(item), QUrl::fromLocalFile(outside + QStringLiteral("/o.txt"))});
                tree.setSelectedPath(items[in.next() % items.size()]);
                tree.pasteFiles(pasted);
                tree.resolveIncoming(FileTreeModel::ConflictChoice::keepBoth);
                break;
            }
            case 8:
                tree.receiveDropped({DroppedItem::fromFile(base), DroppedItem::fromFile(item)}, folder);
                tree.resolveIncoming(std::nullopt);
                break;
            }
            settle();
        }
        settle();
    }
    // No drop of this input is left running when the next starts or the fuzzer exits.
    BlockingWork::pool().waitForDone();
    settle();
    // Nothing outside the project changed, and nothing else appeared beside it.
    if (entriesBelow(outside) != outsideBefore)
        std::abort();
    for (const QString& entry : QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry != QStringLiteral("proj") && entry != QStringLiteral("outside") && entry != QStringLiteral("trash"))
            std::abort();
    }
    // Every first file is still in the project or in the trash.
    const QByteArray kept = contentsBelow(root) + contentsBelow(base + QStringLiteral("/trash"));
    for (const char* seed : {"seed-a", "seed-b", "seed-c"}) {
        if (!kept.contains(seed))
            std::abort();
    }
    return 0;
}

} // namespace file_tree_ops_fuzz
