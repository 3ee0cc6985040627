// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/DiagnosticUnderlineLayer.h"

#include "models/settings/AppSettings.h"
#include "services/platform/Preferences.h"
#include "ui/editor/EditorLanguageSupport.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <gtest/gtest.h>

namespace wexly::DiagnosticUnderlineLayerTests {

using Mark = DiagnosticUnderlineLayer::Mark;
using Severity = DiagnosticUnderlineLayer::Severity;

// Checks diagnostic underlines in three stages: the zigzag path for a rectangle, the turning of
// line and character ranges into offsets in the text, and the indicators set in a live editor. The
// first two are static functions compared with fixed values. The last goes through
// EditorLanguageSupport, which takes its list from the diagnostics hook and marks the attached
// view.
QList<QPointF> points(const QPainterPath& path)
{
    QList<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.append(QPointF(path.elementAt(i)));
    return out;
}

TEST(DiagnosticUnderlineLayer, TheZigzagGoesUpFirstInStepsOfTwoAndAHalf)
{
    // The line starts 2.5 above the bottom (20 - 2.5 = 17.5) and swings 1.5 up and down, to 16 and
    // 19. The last step is cut at the right edge, x = 16 instead of 17.5, but still reaches its
    // full height.
    EXPECT_EQ(points(DiagnosticUnderlineLayer::zigzag(QRectF(10, 0, 6, 20))),
              (QList<QPointF>{{10, 17.5}, {12.5, 16}, {15, 19}, {16, 16}}));
    EXPECT_EQ(points(DiagnosticUnderlineLayer::zigzag(QRectF(0, 0, 0, 10))), (QList<QPointF>{{0, 7.5}}));
}

LSPDiagnostic diagnostic(qint64 line, qint64 from, qint64 toLine, qint64 to, std::optional<int> severity = 1)
{
    LSPDiagnostic d;
    d.range = LSPRange{{line, from}, {toLine, to}};
    d.severity = severity;
    return d;
}

TEST(DiagnosticUnderlineLayer, DiagnosticsBecomeMarksOverTheText)
{
    // Line breaks count as one unit, so "gamma" starts at 11 and "delta" at 17. The reversed range
    // 1:4 to 1:1 thus becomes 12 to 15, and 0:6 to 2:2 becomes 6 to 19, 13 units with both breaks.
    const QString text = QStringLiteral("alpha beta\ngamma\ndelta");
    struct Row {
        const char* what;
        LSPDiagnostic diagnostic;
        QList<Mark> marks;
    };
    const Row rows[] = {
        {"a word", diagnostic(0, 6, 0, 10), {{{6, 4}, Severity::error}}},
        {"an empty range mid-word covers one unit", diagnostic(0, 2, 0, 2, 2), {{{2, 1}, Severity::warning}}},
        {"an empty range at the end is left out", diagnostic(2, 5, 2, 5), {}},
        {"a reversed range", diagnostic(1, 4, 1, 1, 3), {{{12, 3}, Severity::other}}},
        {"three lines", diagnostic(0, 6, 2, 2, std::nullopt), {{{6, 13}, Severity::other}}},
        {"past the end of the text", diagnostic(40, 0, 50, 9, 4), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DiagnosticUnderlineLayer::marks({row.diagnostic}, text), row.marks);
    }
}

TEST(DiagnosticUnderlineLayer, UnderlinesStayOnTheirTextWhileTyping)
{
    MemoryPreferences preferences;
    AppSettings settings(preferences);
    EditorLanguageSupport support(QStringLiteral("/p/a.c"), DocumentLanguage::detect(QStringLiteral("/p/a.c")),
                                  QStringLiteral("int x = y;\n"), settings);
    support.diagnostics = [] { return QList<LSPDiagnostic>{diagnostic(0, 8, 0, 9)}; };
    SourceEditorView view;
    support.attach(&view);
    // Scintilla counts positions in bytes and diagnostics in UTF-16 units, hence the conversion
    // before asking.
    const auto on = [&](int utf16) {
        return view.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                  static_cast<unsigned long>(DiagnosticUnderlineLayer::errorIndicator),
                                  long(EditorOffsets::toBytes(view, utf16))) != 0;
    };
    EXPECT_TRUE(on(8));
    EXPECT_FALSE(on(7));
    // Five bytes put in at the start move "y" from 8 to 13. The hook still answers column 8, so
    // the mark has to move with the text and not be set again from the old range.
    view.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "long ");
    EXPECT_TRUE(on(13));
    EXPECT_FALSE(on(8));
    support.diagnostics = {};
    support.refreshUnderlines();
    EXPECT_FALSE(on(13));
}

} // namespace wexly::DiagnosticUnderlineLayerTests
