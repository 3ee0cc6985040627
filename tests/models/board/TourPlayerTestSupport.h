// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board of notes in a row with its model and tour player, on a fake clock, in-memory
// preferences and a scripted synthesizer.

#include "models/board/BoardModelTestSupport.h"
#include "models/board/TourPlayer.h"
#include "services/platform/Preferences.h"
#include "services/platform/TraceLog.h"
#include "services/speech/FakeSpeechSynth.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

namespace wexly::model_test {

class TourFixture : public ::testing::Test {
protected:
    FakeClock clock;
    SharedClockScope clockScope{clock};
    MemoryPreferences preferences;
    FakeSpeechSynth* synth = nullptr;
    // The script of the synthesizer a tour voice makes.
    FakeSpeechSynth::Behaviour behaviour = FakeSpeechSynth::Behaviour::speaks;
    std::optional<int> speakMs;
    int msPerCharacter = 100;
    bool accepts = true;
    // Every synthesizer made, the last one in `synth`.
    QList<QPointer<FakeSpeechSynth>> made;
    std::unique_ptr<BoardModel> model;

    // Notes 1 … n, 200 apart in a row, 120 × 96 each.
    void SetUp() override { make(6); }
    void TearDown() override
    {
        model.reset();
        SpeechSynth::setFactory(nullptr);
        Preferences::setStandard(nullptr);
    }

    void make(int notes, bool voiceOn = false)
    {
        model.reset();
        Preferences::setStandard(&preferences);
        preferences.setBool(QStringLiteral("tour.voice"), voiceOn);
        SpeechSynth::setFactory([this] {
            auto made = std::make_unique<FakeSpeechSynth>();
            made->behaviour = behaviour;
            made->speakMs = speakMs;
            made->msPerCharacter = msPerCharacter;
            made->accepts = accepts;
            synth = made.get();
            this->made.append(synth);
            return made;
        });
        QList<BoardNode> nodes;
        for (int i = 1; i <= notes; ++i)
            nodes.append(node(unsigned(i), NodeKind::note, {}, {200.0 * (i - 1), 0, 120, 96}));
        model = makeModel(board(nodes));
        model->setCanvasSize({1200, 800});
    }

    TourPlayer& player() { return model->tour(); }

    static TourStop place(QList<unsigned> targets, const QString& body = QStringLiteral("短い文。"))
    {
        TourStop stop;
        stop.id = QUuid::createUuid();
        stop.kind = TourStop::Kind::place;
        for (unsigned t : targets)
            stop.targets.append(id(t));
        stop.title = QStringLiteral("見どころ");
        stop.body = body;
        return stop;
    }
    static Tour tourOf(QList<TourStop> stops)
    {
        Tour tour;
        tour.id = QUuid::createUuid();
        tour.subject = QStringLiteral("テーマ");
        tour.stops = std::move(stops);
        return tour;
    }
    // Three place stops over notes 1, 3 and 5.
    static Tour threeStops() { return tourOf({place({1}), place({3}), place({5})}); }

    void advance(double seconds) { clock.advance(qint64(std::llround(seconds * 1000))); }

    // Trace lines written since the test began.
    QString traceSince(qsizetype from) const
    {
        const std::optional<QString> path = TraceLog::logPath();
        if (!path)
            return {};
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll().mid(from));
    }
    static qsizetype traceSize()
    {
        const std::optional<QString> path = TraceLog::logPath();
        return path ? QFile(*path).size() : 0;
    }
};

} // namespace wexly::model_test
