// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor commands share about files named by servers: reading them as UTF-8, the
// path of a file URI, the live editor of a tab path and a caret as a protocol position.
#include "services/lsp/LanguageServerSymbols.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace wexly {

class EditorHandle;
class ProjectModel;

namespace EditorCommandText {

// A regular file's text when it is valid UTF-8; nothing for a missing, unreadable or
// non-UTF-8 file, a folder or a device (never opened blocking).
std::optional<QString> readUTF8(const QString& path);
// Whether something exists at the path (a dangling link counts).
bool exists(const QString& path);
// The path of a "file:" URI, percent-decoded (it may be relative: "file:../x"); nothing for
// any other scheme or a text that is no URI.
std::optional<QString> fileURIPath(const QString& uri);
// The live editor of a tab path, or none.
std::shared_ptr<EditorHandle> liveEditor(ProjectModel& model, const QString& tabPath);
// The main selection's start as a 0-based line and UTF-16 character; none without one.
std::optional<LSPPosition> cursorPosition(const EditorHandle& editor);
// A notice built from a server's or git's text: one line, at most 300 characters.
QString plainNotice(const QString& text);

} // namespace EditorCommandText

} // namespace wexly
