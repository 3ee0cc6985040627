// SPDX-License-Identifier: GPL-3.0-or-later
// A file edit proposal as a model might write it: a tool name (the first line) and JSON bytes
// (the rest) go into the proposal on a temporary project holding plain, CRLF and non-UTF-8
// files, a hidden file, a link out and a FIFO. Each call ends in a refusal or a change of a
// normalised path, and nothing in the project is ever written.
#include "FuzzSupport.h"
#include "services/tools/FileEditTools.h"

#include "../tests/services/tools/FakeToolHost.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace file_edit_fuzz {

using namespace wexly;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Names, kinds and contents of everything under the folder.
QByteArray snapshot(const QString& root)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names.append(it.next());
    names.sort();
    for (const QString& name : names) {
        hash.addData(name.toUtf8());
        const QFileInfo info(name);
        if (info.isFile() && !info.isSymLink()) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
        }
    }
    return hash.result();
}

} // namespace

int initialize(int* argc, char*** argv)
{
    wexly::fuzz::startOffscreenWithFixedMetrics(argc, argv);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir outside;
    static QTemporaryDir project;
    static const QByteArray before = [] {
        const QString root = project.path();
        write(root + "/a.txt", "one\ntwo\ntwo\n");
        write(root + "/crlf.txt", "one\r\ntwo\r\n");
        write(root + "/latin.txt", "caf\xe9\n");
        write(root + "/.env", "KEY=1\n");
        write(root + "/src/app.js", "let a = 1;\n");
        write(outside.path() + "/secret.txt", "outside\n");
        (void)::symlink(QFile::encodeName(outside.path() + "/secret.txt").constData(),
                        QFile::encodeName(root + "/out.txt").constData());
        (void)::mkfifo(QFile::encodeName(root + "/pipe").constData(), 0600);
        return snapshot(root);
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype line = bytes.indexOf('\n');
    const QString name = QString::fromUtf8(line < 0 ? bytes.left(64) : bytes.left(std::min<qsizetype>(line, 64)));
    const QByteArray rest = line < 0 ? QByteArray() : bytes.mid(line + 1);
    const JSONValue input = JSONValue::parse(QByteArrayView(rest)).value_or(JSONValue(QString::fromUtf8(rest)));

    test::FakeToolHost host;
    host.root = project.path();
    host.patterns = {QStringLiteral("private/**")};
    host.unsaved.insert(QStringLiteral("src/app.js"), QStringLiteral("let a = 2;\n"));
    const QSet<QString> reads{QStringLiteral("a.txt"), QStringLiteral("src/app.js"), QStringLiteral("crlf.txt")};
    const auto proposal = FileEditTools::propose(name, input, host, reads);
    if (proposal) {
        if (FileEditTools::normalized(proposal->path) != proposal->path || proposal->before == proposal->after)
            abort();
    } else if (proposal.error().text.isEmpty()) {
        abort();
    }
    if (snapshot(project.path()) != before || snapshot(outside.path()).isEmpty())
        abort();
    return 0;
}

} // namespace file_edit_fuzz
