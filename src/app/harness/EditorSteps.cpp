// SPDX-License-Identifier: GPL-3.0-or-later
// The script steps that drive the code editor as a person at the keyboard and mouse would, and
// write what came of it to the trace log.
#include "app/harness/DebugSnapshot.h"

#include "app/harness/DebugTabFrames.h"
#include "app/harness/HarnessTasks.h"

#include "domain/core/NumberText.h"
#include "models/project/EditorTabs.h"
#include "models/project/ProjectModel.h"
#include "ui/editor/EditorOffsets.h"
#include "ui/editor/SourceEditorView.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wexly::DebugSnapshot {

// Finds the window by its title, which has to equal the last component of the project's root path.
// cleanPath drops a trailing slash first, since fileName() of "/work/demo/" would be empty where
// "/work/demo" gives "demo". With several matches the first visible one wins; with none the result
// is null.
QWidget* projectWindow(const ProjectModel& model)
{
    const QString title = QFileInfo(QDir::cleanPath(model.project().rootURL)).fileName();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == title)
            return top;
    return nullptr;
}

namespace {

// Accepts a null window, so callers can hand over projectWindow's result unchecked and test only
// the view. Hidden editors are passed over.
SourceEditorView* codeTextView(QWidget* window)
{
    if (!window)
        return nullptr;
    for (SourceEditorView* view : window->findChildren<SourceEditorView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

QString className(const QObject* object)
{
    if (!object)
        return QStringLiteral("-");
    // Only the part after the last "::" is kept, so a class in a namespace prints by its bare
    // name.
    const QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

QString unsavedText(const ProjectModel& model) { return printedEntries(model.tabs().dirtyTabs().values()); }

// The first line on disk that is not empty; "-" without one.
QString firstLineOnDisk(const ProjectModel& model)
{
    const std::optional<EditorTab> tab = model.tabs().activeTab();
    if (!tab)
        return QStringLiteral("-");
    // Reads the file itself and not the editor's text, so the trace shows what has really been
    // saved.
    QFile file(tab->url);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    // Bytes that are not valid UTF-8 give "-", where the decoded text would hold replacement
    // characters.
    if (decoder.hasError())
        return QStringLiteral("-");
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("-") : lines.first();
}

// Types text at the caret through the input method's path, as typed text.
void typeAtCaret(SourceEditorView& view, const QString& text)
{
    // sendEvent returns only after the view has handled the event, so an event on the stack is
    // enough and the caller can look at the outcome straight away.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&view, &event);
}

// Offsets in these steps count UTF-16 units, while Scintilla counts bytes. In UTF-8 text that
// begins with "é", offset 1 is byte 2. Negative offsets are raised to 0 before the conversion.
void placeCaret(SourceEditorView& view, int utf16Offset)
{
    const int position = EditorOffsets::toBytes(view, std::max(0, utf16Offset));
    view.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
}

// The reverse of placeCaret's conversion, so a value read here can be passed back to placeCaret.
int caretOffset(const SourceEditorView& view)
{
    return EditorOffsets::toUtf16(view, int(view.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

} // namespace

// The result is in seconds, with spaces around the number allowed. A missing argument, text that
// is no number, "inf" and "nan" give 7, and a negative number gives 0. Callers multiply by 1000
// and cap the product before casting to int.
double stepDelay(const std::optional<QString>& argument)
{
    if (!argument)
        return 7;
    bool ok = false;
    const double value = argument->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 7;
    return std::max(0.0, value);
}

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

QString controlEscape(QChar c)
{
    return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

} // namespace

// Puts a whole text on one log line between quotes. Backslashes are escaped too, so a real newline
// (\n) can be told from a typed backslash followed by n (\\n). Characters outside ASCII stay as
// they are.
QString quotedText(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += isControl(c) ? controlEscape(c) : QString(c);
        }
    }
    return out + u'"';
}

QString lineText(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), isControl))
        return text;
    QString out;
    for (const QChar c : text)
        out += isControl(c) ? controlEscape(c) : QString(c);
    return out;
}

void typeCode(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    // The added newline makes the typed text a line of its own above the old first line, which is
    // the line firstLineOnDisk should then report.
    const QString line = argument.value_or(QStringLiteral("// typed")) + u'\n';
    HarnessTasks::after(1200, [guard, line] {
        if (!guard)
            return;
        QWidget* window = projectWindow(*guard);
        SourceEditorView* view = codeTextView(window);
        if (view)
            view->setFocus(Qt::OtherFocusReason);
        // The focus is asked back from the window and not taken for granted. If something other
        // than a code editor holds it, the step logs that widget's class and stops before typing.
        QWidget* responder = window ? window->focusWidget() : nullptr;
        auto* editor = qobject_cast<SourceEditorView*>(responder);
        if (!editor) {
            log(QStringLiteral("[typeCode] 本文にフォーカスがない: ") +
                (responder ? QStringLiteral("Optional(") + className(responder) + u')' : QStringLiteral("nil")) + u'\n');
            return;
        }
        placeCaret(*editor, 0);
        typeAtCaret(*editor, line);
        log(QStringLiteral("[typeCode] 入れた。未保存=") + unsavedText(*guard) + u'\n');
        HarnessTasks::after(1500, [guard] {
            if (!guard)
                return;
            log(QStringLiteral("[typeCode] 1.5 秒後のディスクの先頭行=") + firstLineOnDisk(*guard) +
                QStringLiteral(" 未保存=") + unsavedText(*guard) + u'\n');
            QWidget* window = projectWindow(*guard);
            // A QPointer turns null when its widget is destroyed, which looks the same as having
            // had no focus at all. hadOne keeps the two apart.
            QPointer<QWidget> first = window ? window->focusWidget() : nullptr;
            const bool hadOne = first;
            HarnessTasks::after(3000, [guard, first, hadOne] {
                if (!guard)
                    return;
                QWidget* window = projectWindow(*guard);
                QWidget* second = window ? window->focusWidget() : nullptr;
                // With a widget before, the same one must still be alive and focused; with none
                // before, there must still be none. A widget destroyed meanwhile gives false even
                // when nothing has the focus now.
                const bool same = hadOne ? first && first.data() == second : !second;
                const std::optional<EditorTab> tab = guard->tabs().activeTab();
                log(QStringLiteral("[typeCode] 3 秒後のフォーカス=") + className(second) + QStringLiteral(" 同じ本文=") +
                    (same ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" revision=") +
                    QString::number(tab ? tab->revision : -1) + u'\n');
            });
        });
    });
}

void pressTab(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(1500, [guard, argument] {
        if (!guard)
            return;
        SourceEditorView* view = codeTextView(projectWindow(*guard));
        if (!view) {
            log(QStringLiteral("[tab] 本文がない\n"));
            return;
        }
        view->setFocus(Qt::OtherFocusReason);
        if (argument) {
            // Only a given argument moves the caret to the end and types there; without one, Tab
            // is pressed wherever the caret already is.
            placeCaret(*view, EditorOffsets::utf16Length(*view));
            typeAtCaret(*view, *argument);
        }
        QPointer<SourceEditorView> target(view);
        // The pause lets the event loop run between typing and the key, so that work the typed
        // text has queued can happen before Tab arrives.
        HarnessTasks::after(300, [guard, target] {
            if (!guard)
                return;
            if (target) {
                // The event carries "\t" as its text as well as the key code, as one from a
                // keyboard does, so handlers that look at either will see a Tab.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                QCoreApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                QCoreApplication::sendEvent(target, &release);
            }
            // Runs even when the editor has gone and no key was sent, so the trace still gets its
            // entry.
            HarnessTasks::after(1500, [guard] {
                if (!guard)
                    return;
                // The dash remains when there is no active tab, when the file does not open and
                // when it is not valid UTF-8.
                QString text = QStringLiteral("-");
                if (const std::optional<EditorTab> tab = guard->tabs().activeTab()) {
                    QFile file(tab->url);
                    QStringDecoder decoder(QStringDecoder::Utf8);
                    if (file.open(QIODevice::ReadOnly)) {
                        const QString read = decoder.decode(file.readAll());
                        if (!decoder.hasError())
                            text = read;
                    }
                }
                log(QStringLiteral("[tab] 保存後の本文:\n") + text + u'\n');
            });
        });
    });
}

// Line and column, both counted from 1. "12-5" gives {12, 5}. Pieces that are not numbers are
// dropped, so "12-x-5" gives the same, while "12" alone gives nothing and the caller does not
// hover. The default applies only when there is no argument at all. The dash is the separator, so
// a negative number cannot be written.
std::optional<std::pair<int, int>> hoverPosition(const std::optional<QString>& argument)
{
    if (!argument)
        return std::pair{6, 16};
    QList<int> numbers;
    for (const QString& piece : argument->split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        if (ok)
            numbers.append(value);
    }
    if (numbers.size() != 2)
        return std::nullopt;
    return std::pair{numbers[0], numbers[1]};
}

void hoverAt(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(4000, [guard, argument] {
        SourceEditorView* view = guard ? codeTextView(projectWindow(*guard)) : nullptr;
        const auto position = hoverPosition(argument);
        if (!view || !position)
            return;
        // Scintilla counts lines from 0. A line outside the text is turned down here, before its
        // number is used in any query.
        const int line = position->first - 1;
        if (line < 0 || line >= view->lines())
            return;
        const int lineStart = EditorOffsets::toUtf16(
            *view, int(view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
        // The line start is converted to UTF-16 first, so the column can be added in the same
        // unit. For {6, 16} this is the start of line index 5 plus 15. Only the end of the whole
        // text limits the result, so a column beyond its line lands in a later one.
        const int offset = lineStart + position->second - 1;
        if (offset < 0 || offset >= EditorOffsets::utf16Length(*view))
            return;
        const long bytes = EditorOffsets::toBytes(*view, offset);
        const QPoint point(int(view->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, bytes)) + 2,
                           int(view->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, bytes)) +
                               int(view->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) / 2);
        QWidget* viewport = view->viewport();
        const QPointF global = viewport->mapToGlobal(QPointF(point));
        // On the heap because postEvent takes ownership and the event loop deletes the event after
        // delivery. No button is pressed, which makes it a plain move. It goes to the viewport,
        // whose coordinates the point is in.
        auto* move = new QMouseEvent(QEvent::MouseMove, QPointF(point), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::postEvent(viewport, move);
    });
}

void typeKeys(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    const QString text = argument.value_or(QStringLiteral("<hea"));
    HarnessTasks::after(1500, [guard, text] {
        SourceEditorView* view = guard ? codeTextView(projectWindow(*guard)) : nullptr;
        if (!view)
            return;
        view->setFocus(Qt::OtherFocusReason);
        placeCaret(*view, EditorOffsets::utf16Length(*view));
        auto characters = std::make_shared<QStringList>();
        // Splits by grapheme, so a letter with a combining mark or an emoji made of several units
        // is typed in one piece. "<hea" has boundaries at 1, 2, 3 and 4 and gives four pieces;
        // toNextBoundary then returns -1, which ends the loop.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype from = 0;
        for (qsizetype to = finder.toNextBoundary(); to >= 0; to = finder.toNextBoundary()) {
            characters->append(text.mid(from, to - from));
            from = to;
        }
        // The timers outlive this callback, so they hold the view weakly and share ownership of
        // the pieces.
        QPointer<SourceEditorView> target(view);
        const int count = int(characters->size());
        // Each character, then 0.12 s; the caret is read afresh before each one.
        HarnessTasks::repeat(count, 0, 120, [target, characters](int i) {
            if (!target)
                return;
            // The offset does not change, but SCI_GOTOPOS also drops any selection and scrolls the
            // caret into view, so the next piece is inserted and replaces nothing.
            placeCaret(*target, caretOffset(*target));
            typeAtCaret(*target, characters->at(i));
        });
        // Starts half a second after the typing's time is up: four pieces take 480 ms, so the
        // first reading is due at 980 ms. The readings depend on neither the editor nor the
        // project, and a popup opened as a top-level window appears among the entries.
        HarnessTasks::repeat(4, count * 120 + 500, 500, [](int) {
            QStringList entries;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                const QRect frame = top->frameGeometry();
                entries.append(className(top) + u':' + QString::number(frame.x()) + u',' + QString::number(frame.y()) +
                               u' ' + QString::number(frame.width()) + u'x' + QString::number(frame.height()));
            }
            log(QStringLiteral("[windows-after-typing] ") + printedEntries(entries) + u'\n');
        });
    });
}

void pressReturnAt(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    const std::optional<qint64> given = argument ? integerFromText(*argument) : std::nullopt;
    // A missing argument or one that gives no integer becomes 8, a negative one 0, and a huge one
    // the largest int. The clamp works in 64 bits so that the cast cannot overflow.
    const int offset = int(std::clamp<qint64>(given.value_or(8), 0, std::numeric_limits<int>::max()));
    HarnessTasks::after(1500, [guard, offset] {
        SourceEditorView* view = guard ? codeTextView(projectWindow(*guard)) : nullptr;
        if (!view)
            return;
        view->setFocus(Qt::OtherFocusReason);
        placeCaret(*view, offset);
        // Posted and not sent, so the key is handled on a later pass of the event loop, after this
        // callback has returned; Qt then deletes it. The check below waits 600 ms for that reason.
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        QPointer<SourceEditorView> target(view);
        HarnessTasks::after(600, [target] {
            if (!target)
                return;
            // Without any selection there is no caret to report, and -1 is logged.
            const bool any = target->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONS) > 0;
            log(QStringLiteral("[return] 本文=") + quotedText(QString::fromUtf8(target->utf8Text())) +
                QStringLiteral(" カーソル=") + QString::number(any ? caretOffset(*target) : -1) + u'\n');
        });
    });
}

namespace {

// Handles one tab and then calls itself with the next index, so clicks never overlap. It stops
// when the list is used up or when the model or its window has gone. The list is shared between
// the steps and is not changed by them.
void clickTab(QPointer<ProjectModel> guard, std::shared_ptr<QList<EditorTab>> tabs, int index)
{
    if (!guard || index >= tabs->size())
        return;
    QWidget* window = projectWindow(*guard);
    if (!window)
        return;
    const EditorTab tab = tabs->at(index);
    const auto found = DebugTabFrames::frames().find(tab.path);
    // No frame has been recorded under this path, which is so for every tab when recording is off.
    // The tab is logged and the next one follows without a pause.
    if (found == DebugTabFrames::frames().end()) {
        log(QStringLiteral("[tabs] ") + tab.path + QStringLiteral(" 枠なし\n"));
        clickTab(guard, tabs, index + 1);
        return;
    }
    // A copy, because the hash may change while the click is handled and the later check still
    // needs these numbers.
    const Rect frame = *found;
    // Twenty units left of the middle: a tab from x 100 that is 120 wide has its middle at 160 and
    // is clicked at 140.
    const QPoint point(int(frame.midX() - 20), int(frame.midY()));
    if (QWidget* target = window->childAt(point)) {
        // childAt finds the innermost child at the point, and a mouse event's position has to be
        // in its receiver's own coordinates, hence the mapping from the window.
        const QPointF local = target->mapFrom(window, QPointF(point));
        const QPointF global = window->mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Handling the press may rebuild or delete the widget, so the receiver is looked up again
        // before the release is sent.
        if (QWidget* again = window->childAt(point))
            QCoreApplication::sendEvent(again, &release);
    }
    HarnessTasks::after(300, [guard, tabs, index, point, frame, path = tab.path] {
        if (!guard)
            return;
        QWidget* window = projectWindow(*guard);
        QWidget* hit = window ? window->childAt(point) : nullptr;
        const std::optional<QString>& active = guard->tabs().activeTabPath();
        const auto lastOf = [](const QString& p) { return p.section(u'/', -1); };
        // The verdict compares full paths, though only the last components are printed. Two files
        // called main.cpp in different folders can therefore show the same name on both sides and
        // still give NG.
        log(QStringLiteral("[tabs] ") + lastOf(path) + QStringLiteral(" x=") + QString::number(int(frame.midX())) +
            QStringLiteral(" → active=") + (active ? lastOf(*active) : QStringLiteral("-")) + u' ' +
            (active && *active == path ? QStringLiteral("OK") : QStringLiteral("NG")) + QStringLiteral(" hit=") +
            (hit ? className(hit) : QStringLiteral("-")) + u'\n');
        clickTab(guard, tabs, index + 1);
    });
}

} // namespace

void clickTabs(ProjectModel& model)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(2000, [guard] {
        if (!guard || !projectWindow(*guard))
            return;
        // Works on a copy of the tab list, so the run keeps its order and length even if tabs
        // change along the way.
        clickTab(guard, std::make_shared<QList<EditorTab>>(guard->tabs().list()), 0);
    });
}

void saveLater(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(int(std::min(stepDelay(argument) * 1000, 1e9)), [guard] {
        if (!guard)
            return;
        // The file is read in the same callback, right after the call, so the log shows the disk
        // as it stands when saveActiveFile returns.
        guard->tabs().saveActiveFile();
        log(QStringLiteral("[save] ⌘S 後のディスクの先頭行=") + firstLineOnDisk(*guard) + QStringLiteral(" 未保存=") +
            unsavedText(*guard) + u'\n');
    });
}

void closeActiveLater(ProjectModel& model, const std::optional<QString>& argument)
{
    QPointer<ProjectModel> guard(&model);
    HarnessTasks::after(int(std::min(stepDelay(argument) * 1000, 1e9)), [guard] {
        if (!guard)
            return;
        // The path is copied before the request, since closing the tab can change which one is
        // active.
        if (const std::optional<QString> path = guard->tabs().activeTabPath())
            guard->tabs().requestCloseTab(*path);
    });
}

} // namespace wexly::DebugSnapshot
