// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QByteArray>

namespace benchmark {
class State;
}

namespace wexly::bench {

// Counts the document's bytes per iteration and reports its size in MB.
void setBytes(benchmark::State& state, const QByteArray& document);

// simdjson's raw DOM parse of the document, once per iteration: the floor any reader
// built on it can reach.
void runSimdjsonDOMParse(benchmark::State& state, const QByteArray& document);

} // namespace wexly::bench
