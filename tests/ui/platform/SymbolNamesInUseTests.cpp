// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/icons/IconLibrary.h"
#include "models/settings/SettingsPage.h"
#include "ui/platform/SymbolIcon.h"

#include "support/BuildPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

// The file's own namespace keeps its names apart in unity batches (see tests/CMakeLists.txt).
namespace symbol_names_in_use_tests {

using namespace wexly;

namespace {

// Symbol names the interface's sources hand to the symbol drawing, each with where it is
// written: literals on lines that name a symbol ("setSymbol(QStringLiteral("plus"))",
// "symbol == u"cube""), literals returned whole from functions whose name says symbol, and
// literals in statements that call a function taking a symbol.
QHash<QString, QStringList> symbolNamesIn(const QString& folder)
{
    static const QRegularExpression function(QStringLiteral(R"re(^[A-Za-z][^;]*?(\w+)\()re"));
    static const QRegularExpression notFunction(QStringLiteral(R"re(^(namespace|using|class|struct|enum|template)\b)re"));
    static const QRegularExpression literal(QStringLiteral(R"re(QStringLiteral\("([a-z0-9]+(?:\.[a-z0-9]+)*)"\))re"));
    static const QRegularExpression compared(QStringLiteral(R"re(==\s*u"([a-z0-9]+(?:\.[a-z0-9]+)*)")re"));
    static const QRegularExpression returned(QStringLiteral(
        R"re(return\s+(?:[^;?]*\?\s*)?QStringLiteral\("([a-z0-9.]+)"\)(?:\s*:\s*QStringLiteral\("([a-z0-9.]+)"\))?;)re"));
    static const QRegularExpression takesSymbol(QStringLiteral(
        R"re(\b(setSymbol|symbol|SymbolLabel|SymbolButton|SymbolView|symbolFace|menuFace|toggle|chip|mentionChip|hoverButton|barButton|StartButton|paint|icon)\()re"));
    QHash<QString, QStringList> names;
    QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The table itself.
        if (path.endsWith(QStringLiteral("/SymbolIcon.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        qsizetype start = 0;
        qsizetype line = 1;
        while (start < text.size()) {
            qsizetype end = text.indexOf(u';', start);
            if (end < 0)
                end = text.size();
            const QString statement = text.mid(start, end - start);
            if (statement.contains(QStringLiteral("QStringLiteral(\"")) && takesSymbol.match(statement).hasMatch() &&
                !statement.contains(QStringLiteral("setObjectName"))) {
                const QString where = path.mid(folder.size() + 1) + u':' + QString::number(line);
                QRegularExpressionMatchIterator found = literal.globalMatch(statement);
                while (found.hasNext())
                    names[found.next().captured(1)].append(where);
            }
            line += QStringView(text).mid(start, end + 1 - start).count(u'\n');
            start = end + 1;
        }
        const QStringList lines = text.split(u'\n');
        QString current;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            const QString where = path.mid(folder.size() + 1) + u':' + QString::number(i + 1);
            if (line.isEmpty() || !line.front().isLetter())
                ;
            else if (const QRegularExpressionMatch m = function.match(line); m.hasMatch() && !notFunction.match(line).hasMatch())
                current = m.captured(1);
            if (current.contains(QStringLiteral("ymbol"))) {
                if (const QRegularExpressionMatch m = returned.match(line); m.hasMatch())
                    for (int group = 1; group <= 2; ++group)
                        if (!m.captured(group).isEmpty())
                            names[m.captured(group)].append(where);
            }
            if (!line.contains(QStringLiteral("ymbol")) || line.contains(QStringLiteral("setObjectName")) ||
                line.contains(QStringLiteral("LOGGING_CATEGORY")))
                continue;
            for (const QRegularExpression* pattern : {&literal, &compared}) {
                QRegularExpressionMatchIterator found = pattern->globalMatch(line);
                while (found.hasNext())
                    names[found.next().captured(1)].append(where);
            }
        }
    }
    return names;
}

TEST(SymbolNamesInUse, EverySymbolTheInterfaceNamesDrawsAnIconOfTheSet)
{
    const QString folder = build::testData("/../src/ui");
    const QHash<QString, QStringList> names = symbolNamesIn(folder);
    // The scan finds the interface's symbols at all (buttons, rows, menus, tabs).
    ASSERT_GT(names.size(), 60);
    for (const char* known : {"arrow.down", "plus.square", "pencil", "selection.pin.in.out", "questionmark.circle"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << "not found: " << known;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        SCOPED_TRACE((it.key() + QStringLiteral(" at ") + it.value().join(QStringLiteral(", "))).toStdString());
        const std::optional<QString> icon = SymbolIcon::iconName(it.key());
        ASSERT_TRUE(icon.has_value()) << "no icon for the symbol: it would draw the fallback glyph";
        EXPECT_TRUE(IconLibrary::exists(*icon)) << icon->toStdString();
    }
}

// The settings sidebar takes its symbols from the page table, which the scan of the interface
// does not read.
TEST(SymbolNamesInUse, EverySettingsPageHasAnIconOfTheSet)
{
    for (SettingsPage page : allSettingsPages()) {
        SCOPED_TRACE(toString(page).toStdString());
        const std::optional<QString> icon = SymbolIcon::iconName(symbol(page));
        ASSERT_TRUE(icon.has_value()) << symbol(page).toStdString();
        EXPECT_TRUE(IconLibrary::exists(*icon)) << icon->toStdString();
    }
}

} // namespace

} // namespace symbol_names_in_use_tests
