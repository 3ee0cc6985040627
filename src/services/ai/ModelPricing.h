// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

namespace wexly {

// The token counts of one model call.
struct TokenUsage {
    qint64 input = 0;      // billed at the normal input price
    qint64 output = 0;     // written by the model
    qint64 cacheWrite = 0; // written to the prompt cache
    qint64 cacheRead = 0;  // read from the prompt cache

    friend bool operator==(const TokenUsage&, const TokenUsage&) = default;
};

// The fixed price table, in US dollars per million tokens.
namespace ModelPricing {

struct Price {
    double input = 0;
    double cacheWrite = 0;
    double cacheRead = 0;
    double output = 0;
    friend bool operator==(const Price&, const Price&) = default;
};

const QHash<QString, Price>& table();
// The exact entry, else the longest key the id begins with, else the dearest output price, so
// that no call goes unpriced or priced low.
Price price(const QString& model);
// The cost of a call in US dollars.
double cost(const QString& model, const TokenUsage& usage);

} // namespace ModelPricing

} // namespace wexly
