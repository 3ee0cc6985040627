// SPDX-License-Identifier: GPL-3.0-or-later
#include "domain/board/TextSettings.h"

#include "domain/core/EnumNames.h"

namespace wexly {

namespace {
// Gives three text enums the same conversions: to a stored name, back from a name, and to a label
// for display. Each enum has a name table and a label table in parallel order. The label functions
// index theirs by the enum value, so an entry must stand at its enumerator's place.
const char* const textAlignNames[] = {"left", "center", "right"};
const char* const textAlignLabels[] = {"左に揃える", "中央に揃える", "右に揃える"};
} // namespace

QString toString(TextAlign value) { return enumName(value, textAlignNames); }
bool fromString(QStringView text, TextAlign& out) { return enumFromName(text, out, textAlignNames); }
template <>
QList<TextAlign> allCases<TextAlign>() { return enumCases<TextAlign>(textAlignNames); }
QString label(TextAlign value) { return localizedText(textAlignLabels[int(value)]); }

namespace {
// The first name is "auto" while its enumerator is auto_, because auto is a C++ keyword.
const char* const textSizingNames[] = {"auto", "fixed", "box"};
const char* const textSizingLabels[] = {"幅の自動調整", "高さの自動調整", "固定サイズ"};
} // namespace

QString toString(TextSizing value) { return enumName(value, textSizingNames); }
bool fromString(QStringView text, TextSizing& out) { return enumFromName(text, out, textSizingNames); }
template <>
QList<TextSizing> allCases<TextSizing>() { return enumCases<TextSizing>(textSizingNames); }
QString label(TextSizing value) { return localizedText(textSizingLabels[int(value)]); }

namespace {
// No allCases specialization follows for this enum, so calling it for TextEmphasis would compile
// but fail to link.
const char* const textEmphasisNames[] = {"strong", "muted"};
const char* const textEmphasisLabels[] = {"太く", "薄く"};
} // namespace

QString toString(TextEmphasis value) { return enumName(value, textEmphasisNames); }
bool fromString(QStringView text, TextEmphasis& out) { return enumFromName(text, out, textEmphasisNames); }
QString label(TextEmphasis value) { return localizedText(textEmphasisLabels[int(value)]); }

} // namespace wexly
