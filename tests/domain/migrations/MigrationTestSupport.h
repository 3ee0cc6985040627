// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small card preset standing in for the preset catalogue in repair tests: the card's
// frame style, a size from its filled parts, and parts stacked from the cursor. Installed
// for a scope; the previous repairs come back at its end.

#include "board/BoardMigrations.h"

#include <QtCore/QStringList>

namespace wexly::test {

// Swaps the global preset repairs for test doubles while a scope lasts, either with none at all or
// with a small fixed card. Both guards save the current repairs on construction and put them back
// on destruction, so nested guards have to end in reverse order. The card's size estimate and its
// expansion both read the same list of filled parts, which keeps their part counts equal. Each
// expansion is also recorded as a PartCall, so a test can check what the repair code asked for.
struct PartCall {
    QString preset;
    JSONObject values;
    QUuid parent;
    Point cursor;
    double width = 0;
    bool vertical = false;
};

// No preset catalogue at all: what the repairs do when nothing is installed.
class ScopedWithoutPresets {
public:
    // The previous repairs are saved in the initialiser, before the body replaces them; the other
    // way round, the empty set would be saved.
    ScopedWithoutPresets() : m_previous(presetRepairs()) { setPresetRepairs({}); }
    ~ScopedWithoutPresets() { setPresetRepairs(m_previous); }
    // A copy would put the repairs back a second time, possibly after another guard had installed
    // its own.
    ScopedWithoutPresets(const ScopedWithoutPresets&) = delete;
    ScopedWithoutPresets& operator=(const ScopedWithoutPresets&) = delete;

private:
    PresetRepairs m_previous;
};

class ScopedCardPreset {
public:
    // Shared by the estimate and the expansion, and public so that tests can compute expected
    // sizes from it.
    static constexpr double partHeight = 20;

    ScopedCardPreset() : m_previous(presetRepairs())
    {
        PresetRepairs repairs;
        // Only "card" and "heading" are known; another name gives no style, which lets tests cover
        // an unknown preset.
        repairs.frameStyle = [](const QString& name) -> std::optional<PresetRepairs::FrameStyle> {
            if (name == u"card")
                return PresetRepairs::FrameStyle{FrameLayout::column, 6, 14, LayoutAlign::stretch, true};
            if (name == u"heading")
                return PresetRepairs::FrameStyle{FrameLayout::column, 4, 0, LayoutAlign::stretch, false};
            return std::nullopt;
        };
        // Margins of 14 above and below, 20 for each part and 6 between parts: a title alone gives
        // 28 + 20 = 48, a title with two items 28 + 60 + 12 = 100. The title is always counted, so
        // the number of gaps never goes below zero. The width is 240 unless one is given.
        repairs.estimatedSize = [](const QString&, const JSONObject& values, std::optional<double> width) {
            const double parts = double(filledParts(values).size());
            return Size{width.value_or(240), 2 * 14 + parts * partHeight + (parts - 1) * 6};
        };
        // The lambda holds this object's address, so it may run only while the guard lives; the
        // destructor takes it out of use.
        repairs.expandParts = [this](const QString& preset, const JSONObject& values, const QUuid& parent,
                                     Point& cursor, double width, bool vertical, const Author& author) {
            // Recorded before the loop moves the cursor, so the entry keeps the position where the
            // parts started.
            calls.append({preset, values, parent, cursor, width, vertical});
            QList<BoardNode> nodes;
            for (const auto& [role, text] : filledParts(values)) {
                BoardNode part;
                part.id = QUuid::createUuid();
                part.kind = NodeKind::text;
                part.frame = Rect(cursor, {width, partHeight});
                part.parent = parent;
                part.props = JSONObject{{"role", role}, {"text", text}};
                part.author = author;
                nodes.append(part);
                // The cursor belongs to the caller and ends below the last part: three parts from
                // y 0 sit at 0, 22 and 44 and leave it at 66.
                cursor.y += partHeight + 2;
            }
            return nodes;
        };
        repairs.styleCommands = [](const BoardNode& frame, const Board&) {
            QList<BoardCommand> commands;
            const bool gap = frame.numberProp(u"gap") != 6.0;
            const bool padding = frame.numberProp(u"padding") != 14.0;
            // One wrong value is enough to send both, in a single update; a frame that already has
            // both gets an empty list.
            if (gap || padding)
                commands.append(BoardCommand::update(frame.id, JSONObject{{"gap", 6}, {"padding", 14}}));
            return commands;
        };
        setPresetRepairs(std::move(repairs));
    }
    ~ScopedCardPreset() { setPresetRepairs(m_previous); }
    ScopedCardPreset(const ScopedCardPreset&) = delete;
    ScopedCardPreset& operator=(const ScopedCardPreset&) = delete;

    QList<PartCall> calls;

private:
    // Role and text of each part the values fill: the title always, then the others.
    static QList<std::pair<QString, QString>> filledParts(const JSONObject& values)
    {
        QList<std::pair<QString, QString>> parts;
        const JSONValue* title = values.find(u"title");
        // A missing title still yields a part with empty text, so the list is never empty.
        parts.append({QStringLiteral("title"), title ? title->stringValue().value_or(QString()) : QString()});
        if (const JSONValue* subtitle = values.find(u"subtitle"); subtitle && subtitle->stringValue())
            parts.append({QStringLiteral("body"), *subtitle->stringValue()});
        if (const JSONValue* items = values.find(u"items"); items && items->isArray()) {
            // An item that is not a string becomes a part with empty text instead of being
            // dropped, so the count matches the array. A subtitle or path that is not a string
            // adds no part.
            for (const JSONValue& item : items->array())
                parts.append({QStringLiteral("item"), item.stringValue().value_or(QString())});
        }
        if (const JSONValue* path = values.find(u"path"); path && path->stringValue())
            parts.append({QStringLiteral("path"), *path->stringValue()});
        return parts;
    }

    PresetRepairs m_previous;
};

} // namespace wexly::test
