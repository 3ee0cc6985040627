// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a board file's board the way an open board is held: read from the file, given to a
// board model, and edited once while the project model keeps every board it is given. Prints
// the resident memory after each step and the peak, in kB, one "name value" per line.
#include "domain/board/BoardCommand.h"
#include "domain/board/BoardFile.h"
#include "models/board/BoardModel.h"
#include "services/platform/HeapSettings.h"

#include <QtCore/QFile>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
}

void print(const char* name)
{
    ::malloc_trim(0);
    std::printf("%s %ld\n", name, statusKB("VmRSS:"));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace wexly;
    if (argc < 2)
        return 2;
    keepLargeBlocksInHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // text measuring needs fonts
    print("start");
    std::optional<Board> board;
    {
        QFile file(QString::fromLocal8Bit(argv[1]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        auto read = readBoard(file.readAll());
        if (!read)
            return 1;
        board = std::move(*read);
    }
    print("board");
    const Author person = Author::human(QStringLiteral("佐藤"));
    BoardModel model(std::move(*board), person, QStringLiteral("/tmp/bench"), {});
    board.reset();
    print("model");
    Board kept;
    model.setOnChange([&kept](const Board& changed) { kept = changed; });
    const BoardNode target = model.board().nodes.value(model.board().nodes.size() / 2);
    for (int round = 1; round <= 2; ++round)
        model.act({BoardCommand::update(target.id, std::nullopt, target.frame.offsetBy(8.0 * round, 0))},
                  QStringLiteral("動かす"));
    print("edited");
    std::printf("peak %ld\n", statusKB("VmHWM:"));
    return 0;
}
