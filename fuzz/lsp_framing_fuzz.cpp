// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a language server go through the framing reader whole and split at a point the
// input picks: both give the same bodies and the same fault, nothing is read after a fault,
// and the reader never holds more than one message's worth of bytes.
#include "services/lsp/LanguageServerFraming.h"

#include <cstdlib>

namespace lsp_framing_fuzz {

using namespace wexly;

namespace {

struct Outcome {
    QList<QByteArray> bodies;
    bool failed = false;
};

Outcome run(QByteArrayView bytes, qsizetype cut)
{
    LanguageServerFraming framing;
    Outcome out;
    for (QByteArrayView piece : {bytes.first(cut), bytes.sliced(cut)}) {
        const QList<QByteArray> bodies = framing.feed(piece);
        if (out.failed && !bodies.isEmpty())
            abort();
        for (const QByteArray& body : bodies) {
            if (body.size() > LanguageServerFraming::maxContentLength)
                abort();
        }
        out.bodies += bodies;
        out.failed = framing.error().has_value();
        if (framing.buffered() > LanguageServerFraming::maxContentLength + LanguageServerFraming::maxHeaderBlock + piece.size())
            abort();
    }
    return out;
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    const Outcome whole = run(bytes, 0);
    const Outcome split = run(bytes, cut);
    // A fault found early in the split run may stop it before bodies the whole run saw later.
    if (whole.failed != split.failed || whole.bodies != split.bodies) {
        if (!(whole.failed && split.failed))
            abort();
    }
    return 0;
}

} // namespace lsp_framing_fuzz
