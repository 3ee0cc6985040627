// SPDX-License-Identifier: GPL-3.0-or-later
// Runs of a table cell loaded into the rich cell editor and read back, offscreen: whatever
// the faces and texts, the editor reports the runs it was given (normalised, and with the
// cell's line breaks as "\n"), and a face laid over any range keeps the text.
#include "domain/content/TextFace.h"
#include "domain/json/JSONValue.h"
#include "models/board/NodeState.h"
#include "ui/nodes/RichCellEditor.h"

#include <QtCore/QByteArray>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace rich_cell_fuzz {

using namespace wexly;

namespace {

NodeState* state = nullptr;

// The text as the editor holds it: every paragraph break is a line break.
QString lines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar breaking : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator),
                                 QChar(0xFDD0), QChar(0xFDD1)})
        text.replace(breaking, QLatin1Char('\n'));
    return text;
}

double number(const JSONValue* value, double fallback)
{
    return value && value->isNumber() && std::isfinite(value->number()) ? value->number() : fallback;
}

} // namespace

int initialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    BoardNode table;
    table.id = QUuid::createUuid();
    table.kind = NodeKind::table;
    state = new NodeState(table);
    return 0;
}

int testOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    const std::optional<JSONValue> input = JSONValue::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!input || !input->isObject())
        return 0;
    RichCellEditor::Content content;
    content.base = TextFace(input->find(u"base"));
    content.baseSize = std::clamp(number(input->find(u"baseSize"), 13), 6.0, 400.0);
    content.baseColor = Qt::black;
    QList<TextRun> expected;
    if (const JSONValue* runs = input->find(u"runs"); runs && runs->isArray()) {
        for (const JSONValue& item : runs->array()) {
            if (const std::optional<TextRun> run = TextRun::fromJSON(item)) {
                content.runs.append(*run);
                // What a run sets beyond the base is what comes back.
                expected.append(TextRun{lines(run->text), RichCellEditor::difference(content.base.overlaid(run->face),
                                                                                    content.base, content.baseSize)});
            }
        }
    }
    if (content.runs.size() > 200)
        return 0;
    expected = TextRun::normalized(expected);

    RichCellEditor editor(*state);
    editor.update(content, {number(input->find(u"zoom"), 1), false});
    const QList<TextRun> back = editor.runs();
    QString text;
    for (const TextRun& run : expected)
        text += run.text;
    if (back != expected || editor.text() != text)
        std::abort();

    // Any face over any range keeps the text; the runs still spell it.
    if (const JSONValue* apply = input->find(u"apply"); apply && apply->isObject()) {
        const int length = int(text.size());
        const int from = int(std::clamp(number(apply->find(u"from"), 0), 0.0, double(length)));
        const int to = int(std::clamp(number(apply->find(u"to"), length), 0.0, double(length)));
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        const bool applied = editor.apply(TextFace(apply->find(u"face")));
        if (applied != (from != to) || editor.text() != text)
            std::abort();
        QString spelled;
        for (const TextRun& run : editor.runs())
            spelled += run.text;
        if (spelled != text)
            std::abort();
    }
    return 0;
}

} // namespace rich_cell_fuzz
