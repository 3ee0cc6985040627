// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "domain/core/Expected.h"
#include "domain/session/ModelRequest.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

// A scripted agent for runs without a model: a JSON array with one array per model call, each
// holding the reply's pieces in order: {"text": "..."} streamed text, {"tool": NAME, "id": ID,
// "input": {...}} a finished tool call. Every call ends with the turn made of its pieces,
// stopping for the tools when it calls any.
namespace wexly::AgentScript {

Expected<QList<QList<ModelEvent>>, QString> read(QByteArrayView json);

} // namespace wexly::AgentScript
