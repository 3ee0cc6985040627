// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The agent's two file-writing tools: their definitions and the proposal a call makes, a
// change to write or the refusal told to the model. Nothing here writes. Main thread.

#include "domain/core/Expected.h"
#include "domain/json/JSONValue.h"
#include "domain/session/FileChange.h"
#include "domain/session/ModelRequest.h"

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace wexly {

class BoardToolHost;

namespace FileEditTools {

struct ProposalError {
    QString text;
    friend bool operator==(const ProposalError&, const ProposalError&) = default;
};

// edit_file, then write_file.
QList<ToolDefinition> definitions();
const QSet<QString>& names();
// The project-relative path, or nothing for an empty, absolute or "."/".." path.
std::optional<QString> normalized(const QString& path);
// The editor's unsaved text, else the file's; nothing when the file is absent or the path
// is no usable project path; empty when the file exists but does not read as UTF-8.
std::optional<QString> currentText(const QString& path, const BoardToolHost& host);
Expected<FileChange, ProposalError> propose(const QString& name, const JSONValue& input, const BoardToolHost& host,
                                            const QSet<QString>& reads);
// What the model is told after the change was written.
QString resultText(const FileChange& change);

} // namespace FileEditTools
} // namespace wexly
