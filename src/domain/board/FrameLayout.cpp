// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/FrameLayout.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Gives the frame enums their names and the layouts their Japanese labels, from arrays kept in the
// order of the enumerators. Names pass through the shared helpers for writing, reading and
// listing. Labels are looked up by the enumerator's number, except for one layout that takes its
// text by a key; alignment and sizing have no labels.
const char* const frameLayoutNames[] = {"free", "grid", "column", "row", "flow", "tree", "timeline", "lanes", "graph", "columns"};
// The null at index 4 holds the place of `flow`, so that the later labels keep their positions:
// tree is 5 and finds its own text.
const char* const frameLayoutLabels[] = {"自由配置", "グリッド", "縦方向", "横方向", nullptr, "ツリーレイアウト", "タイムライン", "スイムレーン", "フローチャート", "段組み"};
} // namespace

QString toString(FrameLayout value) { return enumName(value, frameLayoutNames); }
bool fromString(QStringView text, FrameLayout& out) { return enumFromName(text, out, frameLayoutNames); }
template <>
QList<FrameLayout> allCases<FrameLayout>() { return enumCases<FrameLayout>(frameLayoutNames); }

QString label(FrameLayout value)
{
    // Must come before the array lookup, since the entry for flow is null.
    if (value == FrameLayout::flow)
        return localizedText("layout.flow", "折り返し");
    return localizedText(frameLayoutLabels[int(value)]);
}

namespace {
const char* const layoutAlignNames[] = {"start", "center", "stretch"};
} // namespace

QString toString(LayoutAlign value) { return enumName(value, layoutAlignNames); }
bool fromString(QStringView text, LayoutAlign& out) { return enumFromName(text, out, layoutAlignNames); }
template <>
QList<LayoutAlign> allCases<LayoutAlign>() { return enumCases<LayoutAlign>(layoutAlignNames); }

namespace {
const char* const frameSizingNames[] = {"fit", "hug", "fixed", "fill"};
} // namespace

QString toString(FrameSizing value) { return enumName(value, frameSizingNames); }
bool fromString(QStringView text, FrameSizing& out) { return enumFromName(text, out, frameSizingNames); }
template <>
QList<FrameSizing> allCases<FrameSizing>() { return enumCases<FrameSizing>(frameSizingNames); }

} // namespace wexly
