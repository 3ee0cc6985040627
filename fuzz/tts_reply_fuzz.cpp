// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a reply of the speech service: audio comes only from a JSON object whose
// "audio" is Base64, and then it is not empty and encodes back to what decodes to it.
#include "services/speech/PremiumAudio.h"

#include <QtCore/QByteArray>

#include <cstdio>
#include <cstdlib>

namespace tts_reply_fuzz {

using namespace wexly;

namespace {

void requireAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "requirement failed at line %d\n", line);
        abort();
    }
}
#define require(condition) requireAt((condition), __LINE__)

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> audio = PremiumAudioSource::decodeReply(body);
    if (!audio)
        return 0;
    require(!audio->isEmpty());
    const QByteArray wrapped = "{\"audio\":\"" + audio->toBase64() + "\"}";
    require(PremiumAudioSource::decodeReply(wrapped) == audio);
    return 0;
}

} // namespace tts_reply_fuzz
// The targets share compiles: the next file may use the name.
#undef require
