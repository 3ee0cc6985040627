// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/speech/SpeechSynth.h"

#include "services/speech/QtSpeechSynth.h"

namespace wexly {

namespace {

// Kept as a function-local static, so it exists by the first use; while it holds no function,
// make() falls back to the system synthesizer.
SpeechSynth::Factory& factory()
{
    static SpeechSynth::Factory made;
    return made;
}

} // namespace

SpeechSynth::~SpeechSynth() = default;

std::unique_ptr<SpeechSynth> SpeechSynth::make()
{
    if (factory())
        return factory()();
    return std::make_unique<QtSpeechSynth>();
}

void SpeechSynth::setFactory(Factory value) { factory() = std::move(value); }

} // namespace wexly
