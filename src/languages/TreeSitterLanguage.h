// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace wexly {

// The identifiers of the highlighting languages, in their fixed order. The raw values name the
// query folders and are the names injection queries use for other languages.
enum class TreeSitterLanguage : std::uint8_t {
    agda, bash, c,
    cpp, cSharp, css,
    dart, dockerfile, elixir,
    go, goMod, haskell,
    html, java, javascript,
    jsdoc, json, jsx,
    julia, kotlin, lua,
    markdown, markdownInline, objc,
    ocaml, ocamlInterface, perl,
    php, python, regex,
    ruby, rust, scala,
    sql, swift, toml,
    tsx, typescript, verilog,
    yaml, zig, plainText,
};

struct TreeSitterLanguages {
    static constexpr std::size_t count = 42;
    // Every case, in declaration order.
    static const std::array<TreeSitterLanguage, count>& allCases();
    static QString rawValue(TreeSitterLanguage language);
    // Exact and case-sensitive; a text that is no raw value gives none.
    static std::optional<TreeSitterLanguage> fromRawValue(QStringView rawValue);
    static std::optional<TreeSitterLanguage> fromRawValue(const char* utf8, std::size_t length);
};

} // namespace wexly
