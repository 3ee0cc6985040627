// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "languages/CodeLanguage.h"

#include <QtCore/QString>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

struct TSQuery;

namespace wexly {

// The compiled highlight queries, one per language, made from the query files of the
// application's own "Queries" folder. Compiled queries and languages without one are kept for
// the life of the model and never retried. Safe to call from any thread.
class TreeSitterModel {
public:
    // root holds one folder per language; none gives every language no query.
    explicit TreeSitterModel(std::optional<QString> root);
    ~TreeSitterModel();
    TreeSitterModel(const TreeSitterModel&) = delete;
    TreeSitterModel& operator=(const TreeSitterModel&) = delete;

    // The one the application uses, over defaultRoot().
    static TreeSitterModel& shared();
    // "Queries" beside the executable; none before the application object exists. Only the
    // application's own folder: queries never come from a project.
    static std::optional<QString> defaultRoot();

    // The language's compiled query, or null. The same object every time.
    const TSQuery* query(TreeSitterLanguage language);
    // The same query with only its injection patterns enabled (the patterns and captures keep
    // query()'s numbers), so that finding injections walks past the highlight patterns; null
    // when the language injects nothing.
    const TSQuery* injectionQuery(TreeSitterLanguage language);
    // The language's query files joined by one line feed; none when none could be read.
    std::optional<QString> source(const CodeLanguage& language) const;

    // The number of the query's capture of that name, if it has one.
    static std::optional<uint32_t> captureNamed(const TSQuery* query, const char* name);

private:
    TSQuery* compile(TreeSitterLanguage language) const;

    std::mutex lock_;
    std::unordered_map<TreeSitterLanguage, TSQuery*> cache_;
    std::unordered_map<TreeSitterLanguage, TSQuery*> injectionCache_;
    std::unordered_set<TreeSitterLanguage> missing_;
    std::optional<QString> root_;
};

} // namespace wexly
