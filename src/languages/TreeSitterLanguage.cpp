// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/TreeSitterLanguage.h"

#include <cstring>

namespace wexly {

namespace {

// Converts between the language enumerators and their text names through one table, indexed by the
// enumerator's value. Both directions read it, so its entries must stand in the enum's declaration
// order: cSharp has the value 4 and finds "c_sharp" at index 4. A new language needs its
// enumerator, its entry here and a larger count together, because a shorter list would leave null
// pointers at the end that the searches would read.
constexpr std::array<const char*, TreeSitterLanguages::count> rawValues = {
    "agda", "bash", "c",
    "cpp", "c_sharp", "css",
    "dart", "dockerfile", "elixir",
    "go", "gomod", "haskell",
    "html", "java", "javascript",
    "jsdoc", "json", "jsx",
    "julia", "kotlin", "lua",
    "markdown", "markdown_inline", "objc",
    "ocaml", "ocaml_interface", "perl",
    "php", "python", "regex",
    "ruby", "rust", "scala",
    "sql", "swift", "toml",
    "tsx", "typescript", "verilog",
    "yaml", "zig", "plaintext",
};

} // namespace

const std::array<TreeSitterLanguage, TreeSitterLanguages::count>& TreeSitterLanguages::allCases()
{
    static const auto cases = [] {
        std::array<TreeSitterLanguage, count> all{};
        for (std::size_t i = 0; i < count; ++i)
            all[i] = static_cast<TreeSitterLanguage>(i);
        return all;
    }();
    return cases;
}

QString TreeSitterLanguages::rawValue(TreeSitterLanguage language)
{
    return QString::fromLatin1(rawValues[static_cast<std::size_t>(language)]);
}

std::optional<TreeSitterLanguage> TreeSitterLanguages::fromRawValue(QStringView rawValue)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (rawValue == QLatin1StringView(rawValues[i]))
            return static_cast<TreeSitterLanguage>(i);
    }
    return std::nullopt;
}

std::optional<TreeSitterLanguage> TreeSitterLanguages::fromRawValue(const char* utf8, std::size_t length)
{
    for (std::size_t i = 0; i < count; ++i) {
        // The length is compared first, so memcmp stays inside both strings and utf8 needs no
        // terminating zero.
        if (std::strlen(rawValues[i]) == length && std::memcmp(rawValues[i], utf8, length) == 0)
            return static_cast<TreeSitterLanguage>(i);
    }
    return std::nullopt;
}

} // namespace wexly
