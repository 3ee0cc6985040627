// SPDX-License-Identifier: GPL-3.0-or-later
// Abbreviation bytes and a syntax into the Emmet library's host: an answer or none within the
// budget, every field inside the text, the cursor inside it too; and the same text as a line
// for the extraction, whose range stays inside the line.
#include "services/editor/EmmetScriptHost.h"

#include <QtCore/QCoreApplication>

#include <cstdlib>
#include <vector>

namespace emmet_fuzz {

using namespace wexly;

// The script engine holds the strings it makes from its own mapped heap, which the leak check
// does not scan, so every run would look like a leak: this target checks for leaks only at exit.
int initialize(int* argc, char*** argv)
{
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char noLeaksPerRun[] = "-detect_leaks=0";
    arguments.push_back(noLeaksPerRun);
    arguments.push_back(nullptr);
    *argc = int(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "emmet_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static EmmetEngine engine = [] {
        EmmetEngine e;
        // The application's budget: huge repeats are interrupted mid-run, as when typed.
        e.setScript(std::make_shared<EmmetScriptHost>());
        return e;
    }();
    if (size < 1)
        return 0;
    static const char* const syntaxes[][2] = {{"markup", "html"}, {"markup", "jsx"}, {"stylesheet", "css"},
                                              {"stylesheet", "scss"}, {"stylesheet", "less"}};
    const auto& pick = syntaxes[data[0] % 5];
    const EmmetEngine::Syntax syntax{QString::fromLatin1(pick[0]), QString::fromLatin1(pick[1])};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (const auto expansion = engine.expand(text, syntax, QStringLiteral("\t"), QStringLiteral("  "))) {
        if (expansion->cursor < 0 || expansion->cursor > expansion->text.size())
            std::abort();
        qsizetype last = 0;
        for (const EmmetEngine::Range& field : expansion->fields) {
            if (field.location < last || field.length < 0 || field.end() > expansion->text.size())
                std::abort();
            last = field.location;
        }
    }
    if (const auto found = engine.extract(text, text.size(), syntax))
        if (found->range.location < 0 || found->range.end() > text.size() || found->abbreviation.isEmpty())
            std::abort();
    return 0;
}

} // namespace emmet_fuzz
