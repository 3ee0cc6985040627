// SPDX-License-Identifier: GPL-3.0-or-later
// The definitions of what EndToEndSupport.h declares and says.
#include "EndToEndSupport.h"

namespace e2e {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int logCount(const Work& work, const QString& text)
{
    int count = 0;
    for (const QByteArray& line : readAll(work.logPath()).split('\n'))
        count += QString::fromUtf8(line).contains(text) ? 1 : 0;
    return count;
}

bool boardFileHolds(const Work& work, const QStringList& texts, const QStringList& absent)
{
    QDirIterator files(work.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext()) {
        const QString text = QString::fromUtf8(readAll(files.next()));
        bool all = true;
        for (const QString& wanted : texts)
            all = all && text.contains(wanted);
        for (const QString& unwanted : absent)
            all = all && !text.contains(unwanted);
        if (all)
            return true;
    }
    return false;
}

bool wholePNG(const QString& path)
{
    const QByteArray bytes = readAll(path);
    return bytes.size() > 57 && bytes.startsWith("\x89PNG\r\n\x1a\n")
        && bytes.endsWith(QByteArray::fromHex("0000000049454e44ae426082"));
}

QSize pngSize(const QString& path)
{
    const QByteArray bytes = readAll(path);
    if (bytes.size() < 24)
        return {};
    const auto word = [&](int at) {
        return int((uchar(bytes[at]) << 24) | (uchar(bytes[at + 1]) << 16) | (uchar(bytes[at + 2]) << 8) | uchar(bytes[at + 3]));
    };
    return QSize(word(16), word(20));
}

QString lastLogLine(const Work& work, const QString& text)
{
    QString last;
    for (const QByteArray& line : readAll(work.logPath()).split('\n'))
        if (const QString decoded = QString::fromUtf8(line); decoded.contains(text))
            last = decoded;
    return last;
}

QString chromeMissing(const QString& path)
{
    const QImage image(path);
    if (image.isNull() || image.width() < 1400 || image.height() < 860)
        return QStringLiteral("no 1440×900 picture at shot.png");
    const int W = image.width(), H = image.height();
    // Above the tool bar, which fills the bottom 60 points of the canvas's middle.
    const QRgb canvas = image.pixel(W / 2, H - 120);
    int top = 0;
    while (top < 80 && image.pixel(W / 2, top) != canvas)
        ++top;
    if (top == 80)
        return QStringLiteral("no canvas below the menu bar");
    // Pixels of a rectangle that differ from `ground`.
    const auto marks = [&](QRect area, QRgb ground) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += image.pixel(x, y) != ground ? 1 : 0;
        return count;
    };
    if (image.pixel(140, H / 2) == canvas || image.pixel(W - 200, H / 2) == canvas)
        return QStringLiteral("a side card is missing");
    if (marks(QRect(86, top + 14, 28, 28), image.pixel(140, top + 28)) < 20)
        return QStringLiteral("no left panel toggle at (86, 14)");
    if (marks(QRect(W - 42, top + 14, 28, 28), image.pixel(W - 60, top + 28)) < 20)
        return QStringLiteral("no right panel toggle at (W − 42, 14)");
    if (marks(QRect(264, top + 8, W / 2 - 264, 40), canvas) < 200)
        return QStringLiteral("no location button in the centre band");
    return {};
}

QString unless(bool holds, const QString& message)
{
    return holds ? QString() : message;
}

bool runs(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool holdsWithin(qint64 ms, const std::function<bool()>& holds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!holds()) {
        if (elapsed.elapsed() > ms)
            return holds();
        QThread::msleep(50);
    }
    return true;
}

bool becomes(const std::function<bool()>& holds)
{
    return holdsWithin(widgetWaitMs, holds);
}

bool becomesWithin(int seconds, const std::function<bool()>& holds)
{
    return holdsWithin(std::max<qint64>(2000 * qint64(seconds), widgetWaitMs), holds);
}

QStringList visibleWindows(const QString& title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), '^' + title + '$'});
    if (!search.waitForFinished(10000) || search.exitCode() != 0)
        return {};
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QString lastAppWindow;

namespace {

// The X window of an id as xdotool prints it; none (0) for what is no id.
xcb_window_t xWindow(const QString& id)
{
    bool ok = false;
    const xcb_window_t window = id.trimmed().toUInt(&ok);
    return ok ? window : xcb_window_t(XCB_WINDOW_NONE);
}

// Pings to the window of an id as a window manager sends them, on a connection of their own,
// and the window's answers, which go to the root window for its substructure's listeners: the
// connection becomes one.
struct Pinger {
    const XConnection x;
    const xcb_window_t window;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t ping = XCB_ATOM_NONE;

    explicit Pinger(const QString& id) : window(xWindow(id))
    {
        if (!ok())
            return;
        protocols = x.atom("WM_PROTOCOLS");
        ping = x.atom("_NET_WM_PING");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.connection, root, XCB_CW_EVENT_MASK, &mask);
    }
    bool ok() const { return window != XCB_WINDOW_NONE && x.ok(); }
    void send(uint32_t stamp) const
    {
        x.sendProtocol(window, ping, stamp, window);
        xcb_flush(x.connection);
    }
    // The event is the answer to the ping of that stamp.
    bool answers(const xcb_generic_event_t* event, uint32_t stamp) const
    {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
        return reply->type == protocols && reply->data.data32[0] == ping && reply->data.data32[1] == stamp;
    }
};

} // namespace

bool caughtUp(const QString& id, int timeoutMs)
{
    const Pinger pinger(id);
    if (!pinger.ok())
        return false;
    xcb_connection_t* connection = pinger.x.connection;
    const xcb_window_t window = pinger.window;
    static uint32_t serial = 1;
    const uint32_t stamp = ++serial;
    pinger.send(stamp);
    QElapsedTimer elapsed;
    elapsed.start();
    bool answered = false;
    while (!answered && elapsed.elapsed() < timeoutMs && !xcb_connection_has_error(connection)) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            QThread::msleep(5);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        // A window that is gone (a key closed it) answers nothing: waiting for it would only
        // cost the whole timeout.
        bool gone = false;
        if (type == XCB_CLIENT_MESSAGE) {
            answered = pinger.answers(event, stamp);
        } else if (type == XCB_DESTROY_NOTIFY) {
            gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window;
        } else if (type == XCB_UNMAP_NOTIFY) {
            gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window;
        } else if (event->response_type == 0) {
            gone = reinterpret_cast<const xcb_generic_error_t*>(event)->error_code == XCB_WINDOW;
        }
        free(event);
        if (gone)
            return false;
    }
    return answered;
}

bool inputHandled(const QString& id)
{
    return caughtUp(id) && caughtUp(id);
}

bool inputHandledIn(const Work& w)
{
    return inputHandled(lastAppWindow.isEmpty() ? visibleWindows(QFileInfo(w.project).fileName()).value(0) : lastAppWindow);
}

void inputTaken(int pauseMs)
{
    if (lastAppWindow.isEmpty() || !inputHandled())
        QThread::msleep(pauseMs);
}

bool answersPing(const QString& id)
{
    const xcb_window_t window = xWindow(id);
    const XConnection x;
    if (window == XCB_WINDOW_NONE || !x.ok())
        return false;
    const xcb_atom_t ping = x.atom("_NET_WM_PING");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.connection, xcb_get_property(x.connection, 0, window, x.atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 32), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            found = found || atoms[i] == ping;
    }
    free(reply);
    return found;
}

Freeze freezeOf(const QString& id, double slowMs, int quietMs, int timeoutMs)
{
    Freeze freeze;
    const Pinger pinger(id);
    if (!pinger.ok())
        return freeze;
    xcb_connection_t* connection = pinger.x.connection;
    QElapsedTimer clock;
    clock.start();
    uint32_t stamp = 0x40000000;
    while (clock.elapsed() - qint64(freeze.frozenUntilMs) < quietMs) {
        const qint64 sent = clock.nsecsElapsed();
        pinger.send(++stamp);
        bool answered = false;
        while (!answered) {
            if (clock.elapsed() > timeoutMs || xcb_connection_has_error(connection)) {
                freeze.longestMs = std::max(freeze.longestMs, double(clock.nsecsElapsed() - sent) / 1e6);
                return freeze;
            }
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) {
                QThread::usleep(500);
                continue;
            }
            answered = pinger.answers(event, stamp);
            free(event);
        }
        ++freeze.answers;
        const double now = double(clock.nsecsElapsed()) / 1e6;
        const double waited = now - double(sent) / 1e6;
        freeze.longestMs = std::max(freeze.longestMs, waited);
        if (waited > slowMs)
            freeze.frozenUntilMs = now;
        QThread::msleep(2);
    }
    freeze.calmed = true;
    return freeze;
}

namespace {

// Real key presses into the window of this title, one after another, each handled (`handled`
// answers for the window) and `pauseMs` past before the next.
QString pressKeysHandled(const QString& name, const QStringList& keys, bool (*handled)(const QString&), int pauseMs)
{
    // A window written to disk is not yet a window on screen: under load it maps seconds later.
    QStringList windows;
    if (!becomesWithin(30, [&] { return !(windows = visibleWindows(name)).isEmpty(); }))
        return "xdotool finds no window titled " + name;
    const QString window = windows.first().trimmed();
    // No window manager runs under Xvfb: focus the window directly.
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
        return QStringLiteral("xdotool could not focus the window");
    // The window's activation must be handled before the first key: arriving between Alt's press
    // and release, it takes the menu bar out of keyboard mode.
    (void)handled(window);
    lastAppWindow = window;
    for (const QString& key : keys) {
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
            return "xdotool could not press " + key;
        // The menu it opened or the shortcut it took is done before the next key.
        (void)handled(window);
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
    }
    return {};
}

} // namespace

QString pressKeysIn(const QString& name, const QStringList& keys)
{
    return pressKeysHandled(name, keys, [](const QString& window) { return inputHandled(window); }, 0);
}

QString pressKeys(const Work& w, const QStringList& keys)
{
    return pressKeysIn(QFileInfo(w.project).fileName(), keys);
}

QString quitByKeys(const Work& w)
{
    return pressKeys(w, {QStringLiteral("ctrl+q")});
}

QStringList menuKeys(int menu, const QStringList& inMenu)
{
    QStringList keys{QStringLiteral("alt")};
    for (int i = 0; i < menu; ++i)
        keys.append(QStringLiteral("Right"));
    keys.append(QStringLiteral("Down"));
    return keys + inMenu + QStringList{QStringLiteral("Return")};
}

CommandFields commandFields(const Work& w)
{
    const QString line = lastLogLine(w, QStringLiteral("[commands] "));
    CommandFields fields;
    const qsizetype at = line.indexOf(QStringLiteral("[commands] "));
    if (at < 0)
        return fields;
    for (const QString& field : line.mid(at + 11).split(u' ', Qt::SkipEmptyParts))
        if (const qsizetype equals = field.indexOf(u'='); equals > 0)
            fields.insert(field.left(equals), field.mid(equals + 1));
    return fields;
}

QStringList menuItemKeys(const Work& w, int menu, const QString& title, const QString& item)
{
    const QString prefix = "[menu-state] " + title + ": ";
    const QString line = lastLogLine(w, prefix);
    const qsizetype at = line.indexOf(prefix);
    if (at < 0)
        return {};
    QStringList enabled;
    for (const QString& entry : line.mid(at + prefix.size()).split(u'|'))
        if (entry.startsWith(u'+'))
            enabled.append(entry.mid(1));
    const qsizetype index = enabled.indexOf(item);
    if (index < 0)
        return {};
    const qsizetype back = enabled.size() - index;
    return menuKeys(menu, index <= back ? QStringList(index, QStringLiteral("Down")) : QStringList(back, QStringLiteral("Up")));
}

QString pressKeysBriskly(const Work& w, const QStringList& keys)
{
    return pressKeysHandled(QFileInfo(w.project).fileName(), keys, [](const QString& window) { return caughtUp(window); }, 20);
}

std::optional<QRect> whereIs(const Work& w, const QString& name)
{
    const QString line = lastLogLine(w, "[where] " + name + ' ');
    const qsizetype at = line.indexOf("[where] " + name + ' ');
    if (at < 0)
        return std::nullopt;
    const QStringList fields = line.mid(at + 9 + name.size()).split(' ', Qt::SkipEmptyParts);
    if (fields.size() != 4)
        return std::nullopt;
    return QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
}

std::optional<QString> shownBy(const Work& w, const QString& name)
{
    const QString prefix = "[shows] " + name + ' ';
    const QString line = lastLogLine(w, prefix);
    const qsizetype at = line.indexOf(prefix);
    return at < 0 ? std::nullopt : std::optional(line.mid(at + prefix.size()));
}

std::optional<QRect> waitForPlace(const Work& w, const QString& name)
{
    std::optional<QRect> place;
    // A control still growing in has no size yet, and one whose neighbours are still being laid
    // out moves (a reply drawn above an undo button): a click at its centre would miss it.
    // The place counts once it holds still for a quarter of a second.
    std::optional<QRect> before;
    if (becomes([&] {
            before = place;
            QThread::msleep(before ? 250 : 0);
            place = whereIs(w, name);
            return place && !place->isEmpty() && before == place;
        }))
        return place;
    return whereIs(w, name);
}

bool clickAt(const QPoint& point)
{
    return runs(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                            QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

QColor screenPixel(const QPoint& point)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return screen->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

int boardFileCount(const Work& w)
{
    return int(QDir(w.project + QStringLiteral("/.tessary/boards")).entryList({QStringLiteral("*.json")}, QDir::Files).size());
}

bool emptyBoardOnDisk(const Work& w)
{
    return boardFileHolds(w, {QStringLiteral("はじめてのボード"), QStringLiteral("\"nodes\": []")});
}

bool noteOnDisk(const Work& w)
{
    return boardFileHolds(w, {QStringLiteral("はじめてのボード")}, {QStringLiteral("\"nodes\": []")});
}

QString agentNotesMissing(const Work& w)
{
    const char* const texts[] = {"決済の流れ", "返金の条件", "問い合わせ"};
    QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    QString problem = QStringLiteral("no board file holds the three notes");
    while (files.hasNext()) {
        const QJsonArray nodes = QJsonDocument::fromJson(readAll(files.next())).object().value("nodes").toArray();
        QStringList sessions;
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            for (const QJsonValue& value : nodes) {
                const QJsonObject node = value.toObject();
                if (node.value("props").toObject().value("text").toString() != QString::fromUtf8(texts[i]))
                    continue;
                const QJsonArray origin = node.value("frame").toArray().at(0).toArray();
                const QJsonObject agent = node.value("author").toObject().value("agent").toObject();
                if (node.value("kind").toString() != "note" || origin.at(0).toDouble() != 400 + 240 * i
                    || origin.at(1).toDouble() != 620)
                    problem = QStringLiteral("%1 is not a note at (%2, 620)").arg(QString::fromUtf8(texts[i])).arg(400 + 240 * i);
                else if (agent.value("name").toString() != "Claude Code")
                    problem = QString::fromUtf8(texts[i]) + " was not placed by Claude Code";
                else
                    ++found;
                sessions.append(agent.value("sessionID").toString());
            }
        }
        sessions.removeDuplicates();
        if (found == 3 && sessions.size() == 1 && nodes.size() == 3)
            return {};
        if (found == 3)
            problem = QStringLiteral("the notes are not one agent's change alone");
    }
    return problem;
}

QString perfLinesMissing(const Work& w)
{
    static const QStringList names{"選択を切り替える", "1 枚の文字を変える", "1 枚をドラッグ中（1 ステップ）",
                                   "移動を確定する", "パン", "ズーム"};
    QStringList lines;
    for (const QByteArray& line : readAll(w.logPath()).split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const qsizetype at = text.indexOf(QStringLiteral("[perf] ")); at >= 0)
            lines.append(text.mid(at));
    }
    if (lines.size() < 7)
        return QStringLiteral("%1 of the 7 [perf] lines").arg(lines.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QRegularExpression result("^\\[perf\\] " + QRegularExpression::escape(names[i])
                                        + ": nodeBodies/回=\\d+\\.\\d, 中央値 \\d+\\.\\d\\dms, 最悪 \\d+\\.\\d\\dms$");
        if (!result.match(lines[i]).hasMatch())
            return "line " + QString::number(i + 1) + " is not the result of " + names[i] + ": " + lines[i];
    }
    return unless(lines.size() == 7 && lines[6] == QStringLiteral("[perf] done count=100 visible≈100"),
                  "the last [perf] line is not the done line of 100 notes");
}

QString boardText(const Work& work)
{
    QString text;
    QDirIterator files(work.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext())
        text += QString::fromUtf8(readAll(files.next()));
    return text;
}

QStringList typing(const QString& word)
{
    QStringList keys;
    for (const QChar c : word)
        keys.append(c == u' ' ? QStringLiteral("space") : c == u'-' ? QStringLiteral("minus") : QString(c));
    return keys;
}

QString placeWithTool(const Work& w, const QString& tool, QPoint offset)
{
    const std::optional<QRect> canvas = waitForPlace(w, QStringLiteral("canvas"));
    if (!canvas)
        return QStringLiteral("no place of the canvas");
    // A press on the canvas below the empty board's start panel, clear of the tool bar,
    // dismisses the panel and gives the canvas the keys.
    if (!clickAt(QPoint(canvas->center().x() - 400, canvas->bottom() - 50)))
        return QStringLiteral("xdotool could not click beside the start panel");
    const QStringList windows = visibleWindows(QFileInfo(w.project).fileName());
    (void)inputHandled(windows.value(0));
    if (const QString failed = pressKeys(w, {tool}); !failed.isEmpty())
        return failed;
    (void)inputHandled();
    return unless(clickAt(canvas->center() + offset), "xdotool could not click the canvas");
}

const QString fixtureBoard = QStringLiteral("B0A4D000-1111-4222-8333-944445555666");

QString nodeID(int n)
{
    return QStringLiteral("%1-0000-4000-8000-000000000000").arg(n, 8, 16, QLatin1Char('0')).toUpper();
}

QString fixturePath(const Work& w)
{
    return w.project + QStringLiteral("/.tessary/boards/") + fixtureBoard + QStringLiteral(".json");
}

std::function<void(const Work&)> board(const QList<FixtureNode>& nodes)
{
    return [nodes](const Work& w) {
        QJsonArray array;
        for (const FixtureNode& node : nodes) {
            QJsonObject object{
                {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                {"createdAt", "2026-03-14T09:26:53Z"},
                {"updatedAt", "2026-03-14T09:26:53Z"},
                {"frame", QJsonArray{QJsonArray{node.frame.x(), node.frame.y()},
                                     QJsonArray{node.frame.width(), node.frame.height()}}},
                {"id", nodeID(node.n)},
                {"kind", node.kind},
                {"props", node.props},
            };
            if (node.parent)
                object.insert("parent", nodeID(node.parent));
            array.append(object);
        }
        const QJsonObject file{{"createdAt", "2026-03-14T09:26:53Z"}, {"edges", QJsonArray{}}, {"id", fixtureBoard},
                               {"kind", "free"}, {"name", "確認"}, {"nodes", array}, {"version", 1},
                               {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
        QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
        QFile out(fixturePath(w));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(file).toJson());
    };
}

void writeBoardWithEdges(const Work& w, const QString& id, const QString& name, const QString& createdAt, int count,
                         double scale)
{
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    QJsonArray nodes, edges;
    const QJsonObject author{{"human", QJsonObject{{"name", "佐藤"}}}};
    for (int i = 1; i <= count; ++i) {
        nodes.append(QJsonObject{{"author", author},
                                 {"createdAt", "2026-03-14T09:26:53Z"},
                                 {"updatedAt", "2026-03-14T09:26:53Z"},
                                 {"frame", QJsonArray{QJsonArray{double(next(20000)) - 10000, double(next(5000))},
                                                      QJsonArray{160, 96}}},
                                 {"id", nodeID(i)},
                                 {"kind", "note"},
                                 {"props", QJsonObject{{"text", QStringLiteral("メモ %1").arg(i)}}}});
        if (i > 1 && next(3) != 0) {
            QJsonObject edge{{"author", author}, {"from", nodeID(int(next(quint32(i - 1))) + 1)},
                             {"id", nodeID(0x10000000 + i)}, {"kind", "flow"}, {"to", nodeID(i)}};
            if (next(2))
                edge.insert("label", QStringLiteral("確認"));
            edges.append(edge);
        }
    }
    const QJsonObject file{{"createdAt", createdAt}, {"edges", edges}, {"id", id},
                           {"kind", "free"}, {"name", name}, {"nodes", nodes}, {"version", 1},
                           {"viewport", QJsonObject{{"offsetX", 600}, {"offsetY", 400 - 2500 * scale},
                                                    {"scale", scale}}}};
    QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
    QFile out(w.project + QStringLiteral("/.tessary/boards/") + id + QStringLiteral(".json"));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
}

std::function<void(const Work&)> boardWithEdges(int count, double scale)
{
    return [count, scale](const Work& w) {
        writeBoardWithEdges(w, fixtureBoard, QStringLiteral("確認"), QStringLiteral("2026-03-14T09:26:53Z"), count,
                            scale);
    };
}

QList<CanvasFrame> canvasFrames(const Work& w)
{
    QList<CanvasFrame> out;
    static const QRegularExpression line(QStringLiteral(R"(\[frame\] canvas (\d+\.\d+) scale=(\S+) render=(\S+))"));
    for (const QByteArray& text : readAll(w.logPath()).split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(text));
        if (match.hasMatch())
            out.append({match.captured(1).toDouble(), match.captured(2) != match.captured(3)});
    }
    return out;
}

double medianOf(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::function<void(const Work&)> boardWithFarThread(const QList<FixtureNode>& nodes, QPointF at, const QString& text)
{
    return [nodes, at, text](const Work& w) {
        board(nodes)(w);
        QFile file(fixturePath(w));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        const QJsonObject message{{"id", "C0000001-0000-4000-8000-000000000000"},
                                  {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                  {"text", text},
                                  {"at", "2026-03-14T09:30:00Z"}};
        object.insert("comments", QJsonArray{QJsonObject{{"id", "C0000000-0000-4000-8000-000000000000"},
                                                         {"anchor", QJsonArray{1, 0}},
                                                         {"point", QJsonArray{at.x(), at.y()}},
                                                         {"messages", QJsonArray{message}},
                                                         {"createdAt", "2026-03-14T09:30:00Z"}}});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    };
}

std::function<void(const Work&)> boardWithThreadsOnNotes(int count)
{
    return [count](const Work& w) {
        QList<FixtureNode> notes;
        for (int n = 1; n <= count; ++n)
            notes.append({n, {double((n * 7919) % 20000 - 10000), ((n * 104729) % 20000) * 0.25, 40.0 + (n * 31) % 400,
                              32 + ((n * 17) % 300) * 0.5},
                          {{"text", QStringLiteral("付箋 %1").arg(n)}}});
        board(notes)(w);
        QFile file(fixturePath(w));
        if (!file.open(QIODevice::ReadOnly))
            return;
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        QJsonArray comments;
        for (int n = 1; n <= count; ++n) {
            const QJsonObject message{{"id", QStringLiteral("D%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'))},
                                      {"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                      {"text", QStringLiteral("確認 %1").arg(n)},
                                      {"at", "2026-03-14T09:30:00Z"}};
            comments.append(QJsonObject{{"id", QStringLiteral("C%1-0000-4000-8000-000000000000").arg(n, 7, 10, QLatin1Char('0'))},
                                        {"target", nodeID(n)},
                                        {"anchor", QJsonArray{1, 0}},
                                        {"point", QJsonArray{120, -40}},
                                        {"messages", QJsonArray{message}},
                                        {"createdAt", "2026-03-14T09:30:00Z"}});
        }
        object.insert("comments", comments);
        object.insert("viewport", QJsonObject{{"offsetX", 704.5}, {"offsetY", 254}, {"scale", 0.0702}});
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson());
    };
}

QJsonObject boardOnDisk(const Work& w)
{
    return QJsonDocument::fromJson(readAll(fixturePath(w))).object();
}

std::optional<QJsonObject> nodeOnDisk(const Work& w, int n)
{
    for (const QJsonValue& node : boardOnDisk(w).value("nodes").toArray()) {
        if (node.toObject().value("id").toString() == nodeID(n))
            return node.toObject();
    }
    return std::nullopt;
}

std::optional<QRectF> frameOnDisk(const Work& w, int n)
{
    const std::optional<QJsonObject> node = nodeOnDisk(w, n);
    if (!node)
        return std::nullopt;
    return nodeFrame(*node);
}

qsizetype countOnDisk(const Work& w, const char* list)
{
    return boardOnDisk(w).value(QLatin1String(list)).toArray().size();
}

int occurrencesOnDisk(const Work& w, const QString& text)
{
    return int(QString::fromUtf8(readAll(fixturePath(w))).count(text));
}

QString text(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3 × %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::optional<View> viewport(const Work& w)
{
    static const QRegularExpression line(QStringLiteral(R"(\[viewport\] offset=\((-?\d+), (-?\d+)\) scale=(\d+\.\d+))"));
    const QRegularExpressionMatch match = line.match(lastLogLine(w, QStringLiteral("[viewport] ")));
    const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
    if (!match.hasMatch() || !canvas)
        return std::nullopt;
    return View{canvas->topLeft(), QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                match.captured(3).toDouble()};
}

std::function<void(const Work&)> smallAndLargeBoards(double scale)
{
    return [scale](const Work& w) {
        writeBoardWithEdges(w, fixtureBoard, QStringLiteral("小"), QStringLiteral("2026-03-14T09:00:00Z"), 1000, scale);
        writeBoardWithEdges(w, QStringLiteral("B0A4D000-1111-4222-8333-944445555777"), QStringLiteral("大"),
                            QStringLiteral("2026-03-14T10:00:00Z"), 10000, scale);
    };
}

const QStringList smallAndLargeArguments{"--project", "{project}", "--count", "--script",
                                         "where:canvas,watchViewport,where:navigator.board.大"};

QString smallAndLargeShown(const Work& w)
{
    return unless(viewport(w).has_value() && !canvasFrames(w).isEmpty() &&
                      whereIs(w, QStringLiteral("navigator.board.大")).has_value(),
                  "no [where] canvas, [viewport], [frame] or navigator board lines");
}

bool canvasQuiet(const Work& w)
{
    qsizetype seen = -1;
    return becomesWithin(60, [&] {
        const qsizetype now = canvasFrames(w).size();
        const bool still = now == seen;
        seen = now;
        QThread::msleep(still ? 0 : 1000);
        return still;
    });
}

const QStringList canvasArguments{"--project", "{project}", "--script", "closePanels,where:canvas,watchViewport"};

QString canvasShown(const Work& w)
{
    return unless(viewport(w).has_value(), "no [where] canvas and [viewport] lines");
}

bool xdotool(const QStringList& arguments)
{
    return runs(QStringLiteral("xdotool"), arguments);
}

QStringList point(const QPoint& p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

bool moveTo(const QPoint& p)
{
    const bool moved = xdotool(QStringList{QStringLiteral("mousemove")} + point(p));
    inputTaken(40);
    return moved;
}

bool pressAndCarry(const QPoint& from, const QPoint& to, const QStringList& held)
{
    if (!moveTo(from))
        return false;
    inputTaken(150);
    for (const QString& key : held)
        xdotool({QStringLiteral("keydown"), key});
    if (!xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    inputTaken(100);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        if (!moveTo(from + (to - from) * i / steps))
            return false;
    }
    inputTaken(300);
    return true;
}

bool releaseButton(const QStringList& held)
{
    const bool up = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    for (const QString& key : held)
        xdotool({QStringLiteral("keyup"), key});
    inputTaken(300);
    return up;
}

bool clickWith(const QPoint& p, const QStringList& held)
{
    static QElapsedTimer sinceLast;
    static QPoint lastPoint;
    const qint64 interval = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100;
    if (sinceLast.isValid() && lastPoint == p && sinceLast.elapsed() < interval)
        QThread::msleep(unsigned(interval - sinceLast.elapsed()));
    QStringList arguments{QStringLiteral("mousemove")};
    arguments += point(p);
    for (const QString& key : held)
        arguments += {QStringLiteral("keydown"), key};
    arguments += {QStringLiteral("click"), QStringLiteral("1")};
    for (const QString& key : held)
        arguments += {QStringLiteral("keyup"), key};
    const bool clicked = xdotool(arguments);
    sinceLast.start();
    lastPoint = p;
    inputTaken(300);
    return clicked;
}

void parkPointer(const View& v)
{
    moveTo(v.at(60, 780));
    QThread::msleep(300);
}

QImage grabScreen(const QRect& r)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage() : QImage();
}

int changedPixels(const QImage& before, const QImage& after)
{
    if (before.isNull() || before.size() != after.size())
        return 0;
    int count = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            count += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 48;
        }
    }
    return count;
}

QString ringMissing(const QRect& box)
{
    // The ring's line lies within `farthest` pixels of the box; `corner` pixels at each end of a
    // side are its rounded corners, not looked at.
    constexpr int farthest = 7, corner = 8, apart = 2;
    const QRect area = box.adjusted(-farthest - apart, -farthest - apart, farthest + apart, farthest + apart);
    const QImage picture = grabScreen(area);
    if (picture.size() != area.size())
        return QStringLiteral("no picture of the screen round %1").arg(text(QRectF(box)));
    const QList<QColor> ringColours{QColor::fromRgbF(0.106f, 0.11f, 0.098f), QColor(255, 255, 255)};
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    struct Side {
        const char* name;
        QPoint start, along, out;
        int length;
    };
    const QPoint origin = box.topLeft() - area.topLeft();
    const int w = box.width(), h = box.height();
    const QList<Side> sides{{"top", origin + QPoint(corner, -1), {1, 0}, {0, -1}, w - 2 * corner},
                            {"bottom", origin + QPoint(corner, h), {1, 0}, {0, 1}, w - 2 * corner},
                            {"left", origin + QPoint(-1, corner), {0, 1}, {-1, 0}, h - 2 * corner},
                            {"right", origin + QPoint(w, corner), {0, 1}, {1, 0}, h - 2 * corner}};
    // The share of a line at `depth` (1 is the first pixel outside the box, 0 its own edge)
    // that is near `colour`, or far from it.
    const auto share = [&](const Side& side, int depth, const QColor& colour, bool near) {
        int count = 0;
        for (int i = 0; i < side.length; ++i) {
            const QPoint p = side.start + side.along * i + side.out * (depth - 1);
            const int d = distance(picture.pixelColor(p), colour);
            count += near ? d < 60 : d >= 150;
        }
        return double(count) / std::max(1, side.length);
    };
    QStringList missing;
    for (const Side& side : sides) {
        bool shows = false;
        for (int depth = 1; depth <= farthest - apart && !shows; ++depth)
            for (const QColor& colour : ringColours)
                shows = shows || (share(side, depth, colour, true) >= 0.8 && share(side, depth - apart, colour, false) >= 0.7 &&
                                  share(side, depth + apart, colour, false) >= 0.7);
        if (!shows)
            missing << QString::fromLatin1(side.name);
    }
    return missing.isEmpty() ? QString()
                             : QStringLiteral("no ring line set off from its ground on the %1 of %2")
                                   .arg(missing.join(u", "), text(QRectF(box)));
}

QString originState(const Work& w)
{
    return lastLogLine(w, QStringLiteral("[origin] ")).section(QStringLiteral("[origin] "), 1);
}

bool originBecomes(const Work& w, const QString& state)
{
    return becomes([&] { return originState(w) == state; });
}

QString projectWindowAtOnce(const Work& w)
{
    const QString title = QFileInfo(w.project).fileName();
    QElapsedTimer elapsed;
    elapsed.start();
    QStringList windows;
    while ((windows = visibleWindows(title)).isEmpty()) {
        if (elapsed.elapsed() > 30000)
            return {};
        QThread::msleep(2);
    }
    const QString window = windows.first().trimmed();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
        return {};
    lastAppWindow = window;
    return window;
}

QString storeFakeKey(const Work&)
{
    QProcess store;
    store.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    store.start(QStringLiteral("secret-tool"), {QStringLiteral("store"), QStringLiteral("--label=e2e"), QStringLiteral("server"),
                                                QStringLiteral("com.wexly.WexlyBoards"), QStringLiteral("user"),
                                                QStringLiteral("anthropic-api-key"), QStringLiteral("type"),
                                                QStringLiteral("plaintext")});
    store.write("sk-ant-e2e-not-a-real-key");
    store.closeWriteChannel();
    return unless(store.waitForFinished(10000) && store.exitStatus() == QProcess::NormalExit && store.exitCode() == 0,
                  QStringLiteral("secret-tool could not store the key"));
}

void bashWithProfile(const Work& w, const QByteArray& first)
{
    qputenv("SHELL", "/bin/bash");
    QFile profile(w.root + QStringLiteral("/home/.bash_profile"));
    if (profile.open(QIODevice::WriteOnly))
        profile.write(first.isEmpty() ? QByteArray() : "printf '" + first + "'\n");
}

void fakeAgentPrograms(const Work& w)
{
    bashWithProfile(w, {});
    QDir().mkpath(w.root + QStringLiteral("/bin"));
    for (const char* name : {"claude", "codex"}) {
        const QString path = w.root + QStringLiteral("/bin/") + QString::fromLatin1(name);
        QFile program(path);
        if (program.open(QIODevice::WriteOnly))
            program.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + w.root.toUtf8() + "/" + name + "-ran'\n");
        program.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile profile(w.root + QStringLiteral("/home/.bash_profile"));
    if (profile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        profile.write("export PATH='" + w.root.toUtf8() + "/bin':\"$PATH\"\n");
}

bool programRunsIn(const QString& folder, const QByteArray& commandLine)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.front().isDigit() && readAll("/proc/" + entry + "/cmdline") == commandLine &&
            QFileInfo("/proc/" + entry + "/cwd").canonicalFilePath() == wanted)
            return true;
    return false;
}

bool childProgramIn(const QString& folder)
{
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!entry.front().isDigit() || QFileInfo("/proc/" + entry + "/cwd").canonicalFilePath() != wanted)
            continue;
        const QByteArray stat = readAll("/proc/" + entry + "/stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 2 && fields[1].toLongLong() != qint64(::getpid()) &&
            QFileInfo("/proc/" + entry + "/exe").canonicalFilePath().section(u'/', -1) != u"wexly")
            return true;
    }
    return false;
}

QString openTerminal(const Work& w)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+j")}); !failed.isEmpty())
        return failed;
    const std::optional<QRect> area = waitForPlace(w, QStringLiteral("terminal.area"));
    if (!area)
        return QStringLiteral("Ctrl+J showed no terminal panel");
    if (!clickAt(area->center()))
        return QStringLiteral("no click into the terminal");
    return unless(becomesWithin(20, [&] { return !shownBy(w, QStringLiteral("terminal.focused")).value_or(QString()).trimmed().isEmpty(); }),
                  QStringLiteral("the terminal's shell showed no prompt"));
}

QByteArray sseEvent(const char* type, const QByteArray& data)
{
    return "event: " + QByteArray(type) + "\ndata: " + data + "\n\n";
}

QByteArray messageStart()
{
    return sseEvent("message_start", R"({"type":"message_start","message":{"id":"msg_e2e","type":"message","role":"assistant","model":"claude-e2e","content":[],"stop_reason":null,"usage":{"input_tokens":10,"output_tokens":1}}})");
}

QByteArray textBlock(int index, const QStringList& pieces)
{
    QByteArray out = sseEvent("content_block_start", QStringLiteral(R"({"type":"content_block_start","index":%1,"content_block":{"type":"text","text":""}})").arg(index).toUtf8());
    for (const QString& piece : pieces)
        out += sseEvent("content_block_delta", QJsonDocument(QJsonObject{{"type", "content_block_delta"}, {"index", index},
                                                                          {"delta", QJsonObject{{"type", "text_delta"}, {"text", piece}}}})
                                                   .toJson(QJsonDocument::Compact));
    return out + sseEvent("content_block_stop", QStringLiteral(R"({"type":"content_block_stop","index":%1})").arg(index).toUtf8());
}

QByteArray messageEnd(const char* reason)
{
    return sseEvent("message_delta", QByteArray(R"({"type":"message_delta","delta":{"stop_reason":")") + reason + R"("},"usage":{"output_tokens":5}})") +
           sseEvent("message_stop", R"({"type":"message_stop"})");
}

std::unique_ptr<FakeMessagesAPI>& fakeMessages()
{
    static std::unique_ptr<FakeMessagesAPI> api;
    return api;
}

QString messagesURL() { return fakeMessages() ? fakeMessages()->url() : QString(); }

QString unpairedCall(const QByteArray& body)
{
    const QJsonArray messages = QJsonDocument::fromJson(body).object().value("messages").toArray();
    const auto ids = [&](qsizetype i, const char* type, const char* key) {
        QStringList out;
        if (i < 0 || i >= messages.size())
            return out;
        for (const QJsonValue& block : messages[i].toObject().value("content").toArray())
            if (block.toObject().value("type").toString() == QLatin1StringView(type))
                out.append(block.toObject().value(key).toString());
        return out;
    };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        for (const QString& id : ids(i, "tool_use", "id"))
            if (!ids(i + 1, "tool_result", "tool_use_id").contains(id))
                return QStringLiteral("the call %1 has no result after it").arg(id);
        for (const QString& id : ids(i, "tool_result", "tool_use_id"))
            if (!ids(i - 1, "tool_use", "id").contains(id))
                return QStringLiteral("the result %1 answers no call before it").arg(id);
    }
    return messages.isEmpty() ? QStringLiteral("the request holds no messages") : QString();
}

const QStringList messagesArguments{"--project", "{project}", "--messages-endpoint", "{messages}", "--script",
                                    "openPanels,where:composer.input,where:composer.stop,watchSessions"};

std::function<void(const Work&)> agentTurns(QByteArray turns)
{
    return [turns = std::move(turns)](const Work& w) {
        QFile file(w.root + QStringLiteral("/agent.json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(turns);
    };
}

void writeAgentScript(const Work& w)
{
    agentTurns(R"([
  [{"text": "二つ置きます。"},
   {"tool": "create_nodes", "id": "t1",
    "input": {"items": [{"kind": "note", "x": 40, "y": 40, "props": {"text": "ひとつめの付箋"}}, {"kind": "note", "x": 260, "y": 40, "props": {"text": "ふたつめの付箋"}}]}}],
  [{"text": "置きました。"}]
])")(w);
}

void writeChangingScript(const Work& w)
{
    agentTurns(QStringLiteral(R"([
  [{"tool": "update_nodes", "id": "u1", "input": {"items": [{"id": "%1", "props": {"text": "エージェントが変えた文"}}]}}],
  [{"text": "変えました。"}]
])").arg(nodeID(1)).toUtf8())(w);
}

QString sendRequest(const Work& w, const QString& request)
{
    const std::optional<QRect> input = waitForPlace(w, QStringLiteral("composer.input"));
    if (!input || !clickAt(input->center()))
        return QStringLiteral("could not click the composer");
    (void)inputHandledIn(w);
    return pressKeys(w, typing(request) << QStringLiteral("Return"));
}

const QStringList agentArguments{"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
                                 "openPanels,where:composer.input,where:sessions.revert,where:sessions.tab,where:permission.allow"};

QStringList logLinesFrom(const Work& w, qsizetype from)
{
    QStringList lines;
    for (const QByteArray& line : readAll(w.logPath()).split('\n'))
        lines.append(QString::fromUtf8(line));
    return lines.mid(std::min(from, lines.size()));
}

qsizetype logLineCount(const Work& w)
{
    return readAll(w.logPath()).count('\n');
}

QString lastLineFrom(const Work& w, qsizetype from, const QString& text)
{
    QString last;
    for (const QString& line : logLinesFrom(w, from))
        if (const qsizetype at = line.indexOf(text); at >= 0)
            last = line.mid(at);
    return last;
}

void writePreferences(const Work& w, const QJsonObject& values)
{
    QDir().mkpath(w.root + QStringLiteral("/config/Wexly/Wexly"));
    const QString path = w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json");
    QJsonObject merged = QJsonDocument::fromJson(readAll(path)).object();
    for (auto it = values.begin(); it != values.end(); ++it)
        merged.insert(it.key(), it.value());
    QFile preferences(path);
    if (preferences.open(QIODevice::WriteOnly))
        preferences.write(QJsonDocument(merged).toJson());
}

void tourWithoutVoice(const Work& w)
{
    writePreferences(w, QJsonObject{{QStringLiteral("tour.voice"), false}});
}

QStringList tourArguments(bool composer)
{
    return {"--project", "{project}", "--script",
            composer ? "openPanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour,where:composer.input"
                     : "closePanels,agentProbe,where:canvas,watchViewport,where:board.reviewTour"};
}

QString catchUpShown(const Work& w)
{
    return unless(whereIs(w, QStringLiteral("board.reviewTour")).has_value() && viewport(w).has_value(),
                  "the review bar offers no キャッチアップ for the agent's notes");
}

bool probeNotesInView(const Work& w)
{
    const std::optional<View> v = viewport(w);
    const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
    return v && canvas && v->scale > 0.3 && canvas->contains(v->at(400 + 20, 620 + 20)) &&
           canvas->contains(v->at(880 + 20, 620 + 20));
}

QString viewportText(const Work& w)
{
    return lastLogLine(w, QStringLiteral("[viewport] ")).section(QStringLiteral("[viewport] "), 1);
}

bool viewportAtRest(const Work& w, const std::function<bool()>& also)
{
    return becomes([&] {
        QStringList views;
        for (const QByteArray& line : readAll(w.logPath()).split('\n'))
            if (const qsizetype at = line.indexOf("[viewport] "); at >= 0)
                views.append(QString::fromUtf8(line.mid(at)));
        return views.size() >= 2 && views.at(views.size() - 1) == views.at(views.size() - 2) && also();
    });
}

QString startCatchUp(const Work& w, QString& before)
{
    const std::optional<QRect> button = waitForPlace(w, QStringLiteral("board.reviewTour"));
    if (!button)
        return QStringLiteral("no キャッチアップ button on the review bar");
    if (!viewportAtRest(w))
        return "the camera never came to rest before the tour: " + viewportText(w);
    before = viewportText(w);
    if (!clickAt(button->center()))
        return QStringLiteral("could not click キャッチアップ");
    // The flight has ended and a line has been written since.
    if (!viewportAtRest(w, [&] { return viewportText(w) != before && probeNotesInView(w); }))
        return "the camera did not fly to the agent's notes: " + viewportText(w);
    return {};
}

bool cameraStaysAtTheNotes(const Work& w, const QString& before)
{
    for (int i = 0; i < 8; ++i) {
        QThread::msleep(250);
        if (!probeNotesInView(w) || viewportText(w) == before)
            return false;
    }
    return true;
}

int inkContrast(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    int contrast = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        contrast = std::max(contrast, std::abs(qRed(it.key()) - qRed(ground)) + std::abs(qGreen(it.key()) - qGreen(ground)) +
                                          std::abs(qBlue(it.key()) - qBlue(ground)));
    return contrast;
}

QString openTourLauncher(const Work& w)
{
    const std::optional<QRect> button = waitForPlace(w, QStringLiteral("board.tour"));
    if (!button || !clickAt(button->center()))
        return QStringLiteral("could not click the tour button");
    return unless(waitForPlace(w, QStringLiteral("tour.theme")).has_value(), "the tour button opened no launcher");
}

const QList<FixtureNode> tourBoardNodes{{1, {200, 200, 200, 100}, QJsonObject{{"text", "認証の合言葉"}}},
                                         {2, {700, 260, 200, 100}, QJsonObject{{"text", "作り直しの手順"}}},
                                         {3, {1200, 200, 200, 100}, QJsonObject{{"text", "期限は未定"}}}};

const QString tourTheme = QStringLiteral("認証の仕組み");

void tourBoardWithoutVoice(const Work& w)
{
    board(tourBoardNodes)(w);
    tourWithoutVoice(w);
}

QString serveWrittenTour(const Work& w)
{
    const QString stops = QStringLiteral(
        R"([{"kind": "narration", "targets": [], "title": "認証は合言葉で守られている", "body": "このボードは認証の仕組みを扱っています。鍵は合言葉です。"},)"
        R"({"kind": "place", "targets": ["%1"], "title": "合言葉には期限が無い", "body": "「認証の合言葉」には期限が書かれていません。漏れると作り直すまで使えます。"},)"
        R"({"kind": "place", "targets": ["%2"], "title": "作り直しは手作業", "body": "「作り直しの手順」は手作業です。時間がかかります。"},)"
        R"({"kind": "summary", "targets": [], "title": "期限を決める", "body": "期限を決めることが次の一歩です。", "points": ["期限を決める", "手順を自動にする"]}])")
                              .arg(nodeID(1).left(8), nodeID(2).left(8));
    QStringList pieces;
    for (qsizetype at = 0; at < stops.size(); at += 24)
        pieces.append(stops.mid(at, 24));
    wexly::test::PreparedReply reply;
    reply.body = messageStart() + textBlock(0, pieces) + messageEnd("end_turn");
    reply.framing = wexly::test::PreparedReply::Framing::chunked;
    reply.sliceBytes = 240;
    reply.pauseMs = std::max(1, int(6000 * 240 / std::max<qsizetype>(1, reply.body.size())));
    fakeMessages() = std::make_unique<FakeMessagesAPI>(QList<wexly::test::PreparedReply>{reply});
    return storeFakeKey(w);
}

const QStringList writtenTourArguments{"--project", "{project}", "--messages-endpoint", "{messages}", "--script",
                                       "closePanels,where:board.tour,where:tour.theme,where:tour.rail.writing,where:tour.card,"
                                       "where:tour.rail.track,where:tour.rail.counter,where:tour.rail.regenerate,where:tour.card.ask,"
                                       "where:composer.input,where:composer.mentionChip,where:tour.pick.resume,where:tour.rail.next,where:tour.rail.auto,where:tour.compactCard"};

QString askForTour(const Work& w, const QString& theme)
{
    if (const QString failed = openTourLauncher(w); !failed.isEmpty())
        return failed;
    const std::optional<QRect> field = waitForPlace(w, QStringLiteral("tour.theme"));
    if (!field || !clickAt(field->center()))
        return QStringLiteral("could not click the launcher's theme field");
    if (const QString failed = typeIntoFocus(theme); !failed.isEmpty())
        return failed;
    return pressKeys(w, {QStringLiteral("Return")});
}

qsizetype firstLineWith(const Work& w, qsizetype from, const QString& text, const QString& also)
{
    const QStringList lines = logLinesFrom(w, from);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text) && (also.isEmpty() || lines[i].contains(also)))
            return i;
    return -1;
}

void writeWaitingScript(const Work& w)
{
    agentTurns(R"([
  [{"text": "待ちます。"}, {"tool": "run_command", "id": "c1", "input": {"command": "sleep 40"}}],
  [{"text": "待ちました。"}]
])")(w);
}

const QStringList sessionsArguments{"--project", "{project}", "--agent-script", "{work}/agent.json", "--script",
                                    "where:permission.allow,where:sessions.new,watchSessions"};

QStringList askedArguments(const QString& request)
{
    return QStringList{"--ask", request} + sessionsArguments;
}

QString sessionsState(const Work& w)
{
    return lastLineFrom(w, 0, QStringLiteral("[sessions] "));
}

QString restartShows(const Work& w, const QStringList& wanted)
{
    const qsizetype from = logLineCount(w);
    if (const QString failed = w.app->restart(sessionsArguments); !failed.isEmpty())
        return failed;
    QString line;
    const bool shown = becomes([&] {
        line = lastLineFrom(w, from, QStringLiteral("[sessions] "));
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& text) { return line.contains(text); });
    });
    return unless(shown, "after the restart the panel shows " + (line.isEmpty() ? QStringLiteral("nothing") : line));
}

QString layeredDiagramMissing(const Work& w)
{
    QJsonObject file;
    QDirIterator files(w.project + QStringLiteral("/.tessary/boards"), {QStringLiteral("*.json")}, QDir::Files);
    while (files.hasNext() && file.isEmpty())
        file = QJsonDocument::fromJson(readAll(files.next())).object();
    const QJsonArray nodes = file.value("nodes").toArray();
    QHash<QString, QJsonObject> frames, shapes;
    for (const QJsonValue& value : nodes) {
        const QJsonObject node = value.toObject();
        const QJsonObject props = node.value("props").toObject();
        if (node.value("kind") == "frame")
            frames.insert(props.value("title").toString(), node);
        else if (node.value("kind") == "shape")
            shapes.insert(props.value("text").toString().section(u'\n', 0, 0), node);
        else
            return "the diagram holds a " + node.value("kind").toString();
    }
    const QList<QPair<QString, QStringList>> layers{
        {"アプリ本体", {"DemoApp", "Long", "Brace", "Broken"}}, {"操作", {"CanvasInteraction"}},
        {"キャンバス", {"EdgeRoute", "NodeState"}}, {"ドメイン", {"MapSession", "Probe"}},
        {"ウェブ", {"app.tsx", "Emmet"}}, {"再利用", {"Greeter"}}};
    if (!frames.contains("構成図") || frames.size() != layers.size() + 1 || shapes.size() != 12)
        return QStringLiteral("%1 frames and %2 shapes, not the outer frame, six layers and twelve parts: %3")
            .arg(frames.size()).arg(shapes.size()).arg(QStringList(frames.keys()).join(u' '));
    const auto origin = [](const QJsonObject& node) { return node.value("frame").toArray().at(0).toArray(); };
    for (const auto& [layer, parts] : layers) {
        if (!frames.contains(layer))
            return "no frame for the layer " + layer;
        double x = -1e9;
        for (const QString& part : parts) {
            const QJsonObject shape = shapes.value(part);
            if (shape.isEmpty() || shape.value("props").toObject().value("shape") != "rounded")
                return part + " is not a rounded shape";
            const QJsonArray at = origin(shape);
            if (at.at(0).toDouble() <= x || at.at(1).toDouble() != origin(shapes.value(parts.first())).at(1).toDouble())
                return "the parts of " + layer + " are not side by side in one row";
            x = at.at(0).toDouble();
        }
    }
    QStringList dependencies;
    for (const QJsonValue& value : file.value("edges").toArray()) {
        const QJsonObject edge = value.toObject();
        if (edge.value("kind") == "dependency")
            dependencies.append(edge.value("label").toString());
    }
    dependencies.sort();
    return unless(dependencies == QStringList{"mutates", "observes", "uses"},
                  "the dependencies are " + dependencies.join(u' '));
}

bool focusProject(const Work& w)
{
    return pressKeys(w, {}).isEmpty();
}

QStringList focusMoves(const Work& w)
{
    QStringList moves;
    for (const QByteArray& line : readAll(w.logPath()).split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (const qsizetype at = text.indexOf(QStringLiteral("[focus] ")); at >= 0)
            moves << text.mid(at + 8).trimmed();
    }
    return moves;
}

QString focusName(const QString& move) { return move.section(QStringLiteral(" @"), 0, 0); }

QRect focusPlace(const QString& move)
{
    static const QRegularExpression place(QStringLiteral("@(-?\\d+),(-?\\d+) (\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = place.match(move);
    return m.hasMatch() ? QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt())
                        : QRect();
}

QString focusAfterKey(const Work& w, const QString& key)
{
    const qsizetype before = focusMoves(w).size();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
        return {};
    QString moved;
    (void)becomes([&] {
        const QStringList moves = focusMoves(w);
        if (moves.size() > before)
            moved = moves.last();
        return !moved.isEmpty();
    });
    return moved;
}

QString focusOnto(const Work& w, const QString& key, const QString& target, bool prefix, int most)
{
    const auto there = [&] {
        const QString now = focusName(focusMoves(w).value(focusMoves(w).size() - 1));
        return prefix ? now.startsWith(target) : now == target;
    };
    QStringList passed;
    for (int press = 0; press < most && !there(); ++press) {
        const QString move = focusAfterKey(w, key);
        if (move.isEmpty())
            return key + " left the focus where it was after " + passed.join(u", ");
        passed << focusName(move);
    }
    return unless(there(), QStringLiteral("%1 never reached %2: ").arg(key, target) + passed.join(u", "));
}

QString focusNow(const Work& w)
{
    return focusName(focusMoves(w).value(focusMoves(w).size() - 1));
}

QString areaOf(const Work& w, const QString& move)
{
    const QPoint at = focusPlace(move).center();
    const std::optional<QRect> list = whereIs(w, QStringLiteral("navigator.list"));
    const std::optional<QRect> composer = whereIs(w, QStringLiteral("composer.input"));
    const std::optional<QRect> terminal = whereIs(w, QStringLiteral("terminal.tabBar"));
    if (list && at.x() <= list->right() + 8)
        return QStringLiteral("left");
    if (composer && at.x() >= composer->left() - 24)
        return QStringLiteral("right");
    if (at.y() < 30 + 52)
        return QStringLiteral("top");
    if (terminal && at.y() >= terminal->top() - 12)
        return QStringLiteral("terminal");
    return QStringLiteral("board");
}

bool tabTo(const Work& w, const QString& name, int presses)
{
    for (int press = 0; press < presses; ++press) {
        const QStringList moves = focusMoves(w);
        if (!moves.isEmpty() && focusName(moves.last()) == name)
            return true;
        if (focusAfterKey(w, QStringLiteral("Tab")).isEmpty())
            return false;
    }
    return false;
}

qsizetype focusCount(const Work& w, const QString& name)
{
    const QStringList moves = focusMoves(w);
    return std::count_if(moves.cbegin(), moves.cend(), [&](const QString& m) { return focusName(m) == name; });
}

quint16 freeServerPort()
{
    for (quint16 port = 41000 + quint16(QCoreApplication::applicationPid() % 4000); port < 48999; port += 13) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

void allowOutsideTerminals(const Work& w, quint16 port)
{
    writePreferences(w, {{QStringLiteral("mcp.externalAllowed"), true}, {QStringLiteral("mcp.port.") + w.project, int(port)}});
}

bool listensOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

std::optional<QString> outputOf(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool inputMethodOn()
{
    return becomes([] {
        (void)runs(QStringLiteral("fcitx5-remote"), {QStringLiteral("-o")});
        const auto state = outputOf(QStringLiteral("fcitx5-remote"), {});
        return state && state->trimmed() == QStringLiteral("2");
    });
}

bool inputMethodOff()
{
    (void)runs(QStringLiteral("fcitx5-remote"), {QStringLiteral("-c")});
    return becomes([] {
        const auto state = outputOf(QStringLiteral("fcitx5-remote"), {});
        return state && state->trimmed() != QStringLiteral("2");
    });
}

QJsonObject mcpClient(const QJsonObject& session)
{
    const QString source = wexly::build::sourceTree();
    const auto out = outputOf(QStringLiteral("node"),
                              {source + QStringLiteral("/tests/models/project/peers/mcp_client.mjs"),
                               source + QStringLiteral("/third_party/mcp-peers/node_modules"),
                               QString::fromUtf8(QJsonDocument(QJsonArray{session}).toJson(QJsonDocument::Compact))},
                              60000);
    const QJsonArray reports = out ? QJsonDocument::fromJson(out->toUtf8()).array() : QJsonArray();
    return reports.isEmpty() ? QJsonObject{{QStringLiteral("error"), QStringLiteral("the client failed (run scripts/setup)")}}
                             : reports.first().toObject();
}

quint16& casePort()
{
    static quint16 port = 0;
    return port;
}

void spinEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<int> freeKeycodes()
{
    QList<int> free;
    const std::optional<QString> map = outputOf(QStringLiteral("xmodmap"), {QStringLiteral("-pke")});
    if (!map)
        return free;
    for (const QString& line : map->split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const bool blank = std::all_of(words.cbegin() + std::min<qsizetype>(words.size(), 3), words.cend(),
                                       [](const QString& w) { return w == u"NoSymbol"; });
        if (words.size() >= 2 && words.at(0) == u"keycode" && blank)
            free.append(words.at(1).toInt());
    }
    return free;
}

bool typeText(const QString& text, int delayMs)
{
    const QStringList options{QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs)};
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return runs(QStringLiteral("xdotool"), options + QStringList{text});
    const QList<int> free = freeKeycodes();
    if (free.isEmpty())
        return false;
    // Runs of the text with no more characters outside the keymap than there are free keycodes.
    qsizetype start = 0;
    while (start < text.size()) {
        QStringList mapped;
        QStringList mapping;
        qsizetype end = start;
        while (end < text.size()) {
            const qsizetype length = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(end, length);
            if (character.at(0).unicode() >= 0x80 && !mapped.contains(character)) {
                if (mapped.size() == free.size())
                    break;
                const char32_t code = character.toUcs4().value(0);
                const QString symbol = QStringLiteral("U%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper();
                mapping += {QStringLiteral("-e"),
                            QStringLiteral("keycode %1 = %2 %2").arg(free.at(mapped.size())).arg(symbol)};
                mapped.append(character);
            }
            end += length;
        }
        if (!mapping.isEmpty() && !runs(QStringLiteral("xmodmap"), mapping))
            return false;
        if (!runs(QStringLiteral("xdotool"), options + QStringList{text.mid(start, end - start)}))
            return false;
        start = end;
        // The next run takes the same keycodes: its keys wait until these were read. A window
        // that answers no ping (xterm) says nothing of that, and gets a second.
        if (start < text.size()) {
            const std::optional<QString> focus = outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
            if (!focus || !answersPing(*focus) || !inputHandled(*focus))
                QThread::msleep(1000);
        }
    }
    return true;
}

bool typeLine(const QString& text)
{
    return typeText(text, 30) && runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

QString fileText(const QString& path) { return QString::fromUtf8(readAll(path)).trimmed(); }

QString storeFolder(const Work& w)
{
    const QByteArray name = QCryptographicHash::hash(QDir::cleanPath(w.project).toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString folder = w.root + QStringLiteral("/data/Tessary/Projects/") + QString::fromLatin1(name);
    QDir().mkpath(folder);
    for (QString at = folder; at.startsWith(w.root + QStringLiteral("/data")); at = QFileInfo(at).path())
        QFile::setPermissions(at, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString listedSessionID(int n) { return QStringLiteral("5e550000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

void sessionsFixture(const Work& w, int count)
{
    QJsonArray sessions;
    for (int n = 0; n < count; ++n)
        sessions.append(QJsonObject{{"session", QJsonObject{{"id", listedSessionID(n)}, {"kind", "agent"},
                                                            {"name", QStringLiteral("meeting %1").arg(n)}, {"state", "idle"},
                                                            {"messages", QJsonArray{}}, {"createdAt", n}, {"unseenPlacements", 0}}},
                                    {"turns", QJsonArray{}}});
    QFile file(storeFolder(w) + QStringLiteral("/sessions.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{{"format", 1}, {"currentSessionID", listedSessionID(0)}, {"sessions", sessions}})
                       .toJson(QJsonDocument::Compact));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool notified(const NotificationServer& server, const QStringList& call, int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!server.calls().contains(call)) {
        if (elapsed.elapsed() > ms)
            return false;
        spinEvents(50);
    }
    return true;
}

std::function<void(const Work&)> chromeBoard()
{
    return [](const Work& w) {
        const auto column = [](const char* key, const char* name, const char* type) {
            return QJsonObject{{"key", key}, {"name", name}, {"type", type}};
        };
        board({{1, {300, 200, 180, 96}, {{"text", "一"}, {"color", "pink"}}},
               {2, {600, 200, 180, 96}, {{"text", "二"}}},
               {3, {300, 340, 220, 40}, {{"text", "見出し"}}, QStringLiteral("text")},
               {4, {700, 330, 240, 100},
                {{"cells", QJsonArray{QJsonArray{"名前", "数"}, QJsonArray{"りんご", 3}}}, {"widths", QJsonArray{120, 80}}},
                QStringLiteral("table")},
               {5, {300, 450, 220, 120},
                {{"title", "users"}, {"columns", QJsonArray{column("pk", "id", "int"), column("", "name", "text")}}},
                QStringLiteral("entity")},
               {6, {620, 450, 220, 120},
                {{"title", "orders"}, {"columns", QJsonArray{column("pk", "id", "int"), column("", "total", "int")}}},
                QStringLiteral("entity")}})(w);
        QJsonObject file = boardOnDisk(w);
        file.insert("edges", QJsonArray{QJsonObject{{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
                                                    {"from", nodeID(1)}, {"id", nodeID(7)}, {"kind", "flow"}, {"to", nodeID(2)}}});
        QFile out(fixturePath(w));
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(file).toJson());
    };
}

QStringList chromeArguments(const QStringList& places)
{
    QStringList steps{QStringLiteral("closePanels"), QStringLiteral("where:canvas"), QStringLiteral("watchViewport")};
    for (const QString& place : places)
        steps.append(QStringLiteral("where:") + place);
    return {QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"), steps.join(u',')};
}

QString clickPlace(const Work& w, const QString& name)
{
    const std::optional<QRect> place = waitForPlace(w, name);
    if (!place)
        return "no " + name + " on the screen";
    if (!clickAt(place->center()))
        return "xdotool could not click " + name;
    // Any of the application's windows answers once the click's window has handled it.
    (void)inputHandled(lastAppWindow.isEmpty() ? visibleWindows(QFileInfo(w.project).fileName()).value(0) : lastAppWindow);
    return {};
}

QString exportDeckThroughSheet(const Work& w, const QPoint& deck, const QString& path)
{
    if (!clickWith(deck))
        return QStringLiteral("xdotool could not click the deck");
    const std::optional<QRect> exporting = waitForPlace(w, QStringLiteral("exportDeck"));
    if (!exporting || !clickAt(exporting->center()))
        return QStringLiteral("the selected deck's bar shows no export button");
    return saveThroughSheet(w, path);
}

QString saveThroughSheet(const Work& w, const QString& path)
{
    // Qt's save dialog opens on its name field; a whole path typed there is taken as it is.
    const auto dialogShown = [] { return !visibleWindows(QStringLiteral("書き出す")).isEmpty(); };
    // The sheet slides down into the window; under load its motion can stall long enough to
    // look settled, and a click where the button was then meets the sheet's backdrop. The
    // button is pressed again only if it has moved since.
    for (int attempt = 0;; ++attempt) {
        const std::optional<QRect> start = waitForPlace(w, QStringLiteral("export.run"));
        if (!start || !clickAt(start->center()))
            return QStringLiteral("the export sheet shows no 書き出す… button");
        if (becomes(dialogShown))
            break;
        // Qt's own dialog, made on the first export, is slow to come under load.
        if (whereIs(w, QStringLiteral("export.run")) == start) {
            if (becomesWithin(20, dialogShown))
                break;
            return QStringLiteral("書き出す… opened no save dialog");
        }
        if (attempt == 2)
            return QStringLiteral("書き出す… opened no save dialog, its button still moving");
    }
    const QString dialog = visibleWindows(QStringLiteral("書き出す")).first().trimmed();
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}))
        return QStringLiteral("xdotool could not focus the save dialog");
    (void)inputHandled(dialog);
    if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")}) || !typeText(path) ||
        !runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}))
        return QStringLiteral("xdotool could not type the path into the save dialog");
    if (!becomes([&] { return QFile::exists(path) && whereIs(w, QStringLiteral("export.saved")).has_value(); }))
        return "the sheet wrote no " + QFileInfo(path).fileName() + " and showed no 書き出しました";
    return {};
}

QString typeInLiveEditor(const Work& w)
{
    if (const QString failed = typeInLiveEditorAndStay(w); !failed.isEmpty())
        return failed;
    return pressKeys(w, {QStringLiteral("Escape")});
}

QJsonValue propOnDisk(const Work& w, int n, const char* key)
{
    const std::optional<QJsonObject> node = nodeOnDisk(w, n);
    return node ? node->value("props").toObject().value(QLatin1String(key)) : QJsonValue(QJsonValue::Undefined);
}

QString propText(const Work& w, int n, const char* key)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{propOnDisk(w, n, key)}).toJson(QJsonDocument::Compact));
}

int changedRuns(const QImage& before, const QImage& after, int least)
{
    if (before.isNull() || before.size() != after.size())
        return -1;
    int most = 0;
    for (int y = 0; y < before.height(); ++y) {
        int runs = 0, length = 0;
        for (int x = 0; x <= before.width(); ++x) {
            bool changed = false;
            if (x < before.width()) {
                const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
                changed = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 48;
            }
            if (changed) {
                ++length;
                continue;
            }
            runs += length >= least ? 1 : 0;
            length = 0;
        }
        most = std::max(most, runs);
    }
    return most;
}

bool replaceTyped(const QString& text)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")}) && typeText(text, 150);
}

int visibleWindowCount()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")});
    if (!search.waitForFinished(10000))
        return -1;
    return int(QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

QStringList tinyWindows(const QSize& least)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("wexly")});
    if (!search.waitForFinished(10000))
        return {QStringLiteral("xdotool search failed")};
    QStringList tiny;
    for (const QString& window : QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const std::optional<QString> shell =
            outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.trimmed()});
        if (!shell)
            continue;
        QHash<QString, int> values;
        for (const QString& line : shell->split('\n', Qt::SkipEmptyParts))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        if (values.value("WIDTH") < least.width() || values.value("HEIGHT") < least.height())
            tiny.append(QStringLiteral("%1×%2+%3+%4").arg(values.value("WIDTH")).arg(values.value("HEIGHT"))
                            .arg(values.value("X")).arg(values.value("Y")));
    }
    return tiny;
}

std::optional<QRect> windowGeometry(const QString& window)
{
    const std::optional<QString> shell =
        outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window.trimmed()});
    if (!shell)
        return std::nullopt;
    QHash<QString, int> values;
    for (const QString& line : shell->split('\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

const QString introTitle = QStringLiteral("Wexly の紹介");

bool introShown() { return !visibleWindows(introTitle).isEmpty(); }

QString createProjectFromHome(const Work& w, QElapsedTimer& shownAt, const QString& folderInRoot)
{
    QStringList homes;
    if (!becomesWithin(30, [&] { return !(homes = visibleWindows(QStringLiteral("Wexly"))).isEmpty(); }))
        return QStringLiteral("no home window");
    const std::optional<QRect> home = windowGeometry(homes.first());
    if (!home)
        return QStringLiteral("the home window has no geometry");
    // The button row is centred on the window, "新しいプロジェクト…" its left half.
    if (!clickAt(QPoint(home->center().x() - 134, home->center().y() + 114)))
        return QStringLiteral("could not click the home window");
    QStringList dialogs;
    if (!becomes([&] { return !(dialogs = visibleWindows(QStringLiteral("新しいプロジェクト"))).isEmpty(); }))
        return QStringLiteral("\"新しいプロジェクト…\" opened no dialog");
    runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialogs.first().trimmed()});
    (void)caughtUp(dialogs.first());
    runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    if (!typeLine(w.root + folderInRoot))
        return QStringLiteral("could not type the new folder");
    if (!becomesWithin(30, [&] { return !visibleWindows(QFileInfo(folderInRoot).fileName()).isEmpty(); }))
        return QStringLiteral("no project window for the new folder");
    shownAt.start();
    return {};
}

QJsonObject preferencesOnDisk(const Work& w)
{
    return QJsonDocument::fromJson(readAll(w.root + QStringLiteral("/config/Wexly/Wexly/io.wexly.Wexly.json"))).object();
}

QString clickIntroMain()
{
    const QStringList sheets = visibleWindows(introTitle);
    if (sheets.isEmpty())
        return QStringLiteral("no intro sheet to click");
    const std::optional<QRect> sheet = windowGeometry(sheets.first());
    if (!sheet || sheet->size() != QSize(600, 516))
        return QStringLiteral("the intro sheet is not 600 × 516");
    if (!clickAt(sheet->topLeft() + QPoint(600 - 28 - 20, 450 + 33)))
        return QStringLiteral("could not click the sheet");
    (void)caughtUp(sheets.first());
    // The push to the next slide.
    QThread::msleep(700);
    return {};
}

QString firstIntroAppears(const Work& w)
{
    QElapsedTimer shown;
    if (const QString failed = createProjectFromHome(w, shown); !failed.isEmpty())
        return failed;
    // Not at once: it waits 1.2 s after the window's content is on screen.
    while (shown.elapsed() < 800)
        if (introShown())
            return QStringLiteral("the intro came %1 ms after the window, before its wait").arg(shown.elapsed());
    if (!becomes(introShown))
        return QStringLiteral("no intro sheet after the new project's window");
    return unless(becomes([&] { return preferencesOnDisk(w).value(QStringLiteral("intro.seen")).toBool(); }),
                  "\"intro.seen\" is not set once the intro shows");
}

const QString structuredDatabase = QStringLiteral("000001F4-0000-4000-8000-000000000000");

QJsonObject structuredNode(int n, const QString& kind, QRectF frame, const QJsonObject& props)
{
    return {{"author", QJsonObject{{"human", QJsonObject{{"name", "佐藤"}}}}},
            {"createdAt", "2026-03-14T09:26:53Z"},
            {"updatedAt", "2026-03-14T09:26:53Z"},
            {"frame", QJsonArray{QJsonArray{frame.x(), frame.y()}, QJsonArray{frame.width(), frame.height()}}},
            {"id", nodeID(n)},
            {"kind", kind},
            {"props", props}};
}

QJsonObject structuredFile(const QString& title, int version)
{
    const QJsonObject person{{"human", QJsonObject{{"name", "佐藤"}}}};
    // Built by insertion: the end-to-end table's case names are read from lines that open with {"name",.
    QJsonObject database;
    database.insert("author", person);
    database.insert("fields", QJsonArray{QJsonObject{{"id", "status"}, {"kind", "select"}, {"name", "状態"},
                                          {"options", QJsonArray{QJsonObject{{"id", "todo"}, {"name", "未着手"}},
                                                                 QJsonObject{{"id", "done"}, {"name", "完了"}}}}},
                              QJsonObject{{"id", "due"}, {"kind", "date"}, {"name", "期限"}, {"options", QJsonArray{}}}});
    database.insert("id", structuredDatabase);
    database.insert("name", "課題");
    database.insert("records", QJsonArray{QJsonObject{{"id", "r1"}, {"title", title},
                                           {"values", QJsonObject{{"due", "2026-04-01"}, {"status", "todo"}}}}});
    const QJsonArray nodes{
        structuredNode(1, "database", {40, 40, 760, 420},
                       {{"database_id", structuredDatabase}, {"view", "table"}, {"row_field", "status"}}),
        structuredNode(2, "table", {860, 40, 300, 120},
                       {{"cells", QJsonArray{QJsonArray{"名前", "数"}, QJsonArray{"りんご", "3"}, QJsonArray{"みかん", "4"}}},
                        {"widths", QJsonArray{150, 150}},
                        {"heights", QJsonArray{40, 40, 40}}}),
        structuredNode(3, "chart", {860, 200, 300, 240},
                       {{"table", nodeID(2)}, {"chart", "bar"}, {"aggregate", "sum"}, {"label", 0}, {"values", "1"}}),
        structuredNode(4, "entity", {40, 520, 220, 120}, {{"title", "users"}}),
        structuredNode(5, "entity", {460, 520, 220, 120}, {{"title", "posts"}}),
    };
    const QJsonArray edges{QJsonObject{{"author", person}, {"from", nodeID(4)}, {"fromEnd", "one"}, {"id", nodeID(100)},
                                       {"kind", "relation"}, {"to", nodeID(5)}, {"toEnd", "many"}}};
    return {{"createdAt", "2026-03-14T09:26:53Z"}, {"databases", QJsonArray{database}}, {"edges", edges},
            {"id", fixtureBoard}, {"kind", "free"}, {"name", "確認"}, {"nodes", nodes}, {"version", version},
            {"viewport", QJsonObject{{"offsetX", 0}, {"offsetY", 0}, {"scale", 1}}}};
}

void structuredBoard(const Work& w)
{
    QDir().mkpath(w.project + QStringLiteral("/.tessary/boards"));
    QFile out(fixturePath(w));
    if (out.open(QIODevice::WriteOnly))
        out.write(QJsonDocument(structuredFile(QStringLiteral("設計"), 1)).toJson());
}

QJsonArray recordsOnDisk(const Work& w)
{
    const QJsonArray databases = boardOnDisk(w).value("databases").toArray();
    return databases.isEmpty() ? QJsonArray() : databases.first().toObject().value("records").toArray();
}

const QStringList structuredArguments{"--project", "{project}", "--script",
                                      "closePanels,where:canvas,watchViewport,where:database.add"};

QString structuredShown(const Work& w)
{
    return unless(viewport(w).has_value() && whereIs(w, QStringLiteral("database.add")).has_value(),
                  "no [where] canvas, [viewport] and database.add lines");
}

bool rewriteOutside(const Work& w, const QJsonObject& file)
{
    const QString aside = fixturePath(w) + QStringLiteral(".part");
    QFile out(aside);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(file).toJson()) < 0)
        return false;
    out.close();
    return std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(fixturePath(w)).constData()) == 0;
}

const QStringList relationArguments{"--project", "{project}", "--script",
                                    "closePanels,where:canvas,watchViewport,where:database.add,where:cardinality.end,"
                                    "where:cardinality.zero_or_many"};

QPoint cardCell(const View& v, int row, int column)
{
    const double x = column < 0 ? 40 + 14 + 40 : 40 + 14 + 240 + 180 * column + 40;
    return v.at(x, 40 + 28 + 49 + 40 + 32 + 40 * row + 20);
}

int waitingPixels(const View& v)
{
    const QImage banner = grabScreen(v.rect(40 + 10, 40 + 117, 740, 36));
    int count = 0;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x) {
            const QColor c = banner.pixelColor(x, y);
            count += std::abs(c.red() - 204) + std::abs(c.green() - 115) + std::abs(c.blue()) < 60;
        }
    return count;
}

int inkPixels(const QRect& area, const QPoint& ground)
{
    const QImage image = grabScreen(area);
    const QColor base = screenPixel(ground);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - base.red()) + std::abs(c.green() - base.green()) +
                             std::abs(c.blue() - base.blue()) > 96;
        }
    return count;
}

QString dismissStartPanel(const Work& w)
{
    const std::optional<QRect> canvas = waitForPlace(w, QStringLiteral("canvas"));
    if (!canvas || !clickWith(QPoint(canvas->center().x() - 400, canvas->bottom() - 50)))
        return QStringLiteral("could not click beside the start panel");
    (void)inputHandled(visibleWindows(QFileInfo(w.project).fileName()).value(0));
    return {};
}

QList<std::pair<QString, QRectF>> nodesOnDisk(const Work& w, const QString& kind)
{
    QList<std::pair<QString, QRectF>> found;
    for (const QJsonValue& value : boardOnDisk(w).value("nodes").toArray()) {
        const QJsonObject node = value.toObject();
        if (node.value("kind").toString() != kind)
            continue;
        const QJsonArray frame = node.value("frame").toArray();
        const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
        found.append({node.value("props").toObject().value("title").toString(),
                      QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble())});
    }
    return found;
}

std::function<void(const Work&)> cacheMessagesBoard()
{
    return [](const Work& w) {
        const auto column = [](const char* key, const char* name, const char* type) {
            QJsonObject object{{"name", name}, {"type", type}};
            if (*key)
                object.insert("key", key);
            return object;
        };
        board({{1, {300, 300, 260, 100},
                {{"title", "cache_messages"},
                 {"columns", QJsonArray{column("pk", "id", "bigint"), column("", "uid", "integer")}}},
                QStringLiteral("entity")}})(w);
    };
}

QString treeRow(const QString& relative) { return QStringLiteral("navigator.row.") + relative; }

QStringList treeArguments(const QStringList& steps)
{
    return {QStringLiteral("--project"), QStringLiteral("{project}"), QStringLiteral("--script"),
            (QStringList{QStringLiteral("openPanels")} + steps).join(u',')};
}

void writeTreeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

bool rowShows(const Work& w, const QString& relative, const QString& state)
{
    return shownBy(w, treeRow(relative)).value_or(QString()).split(u' ').contains(state);
}

QString clickRow(const Work& w, const QString& relative, int button)
{
    const std::optional<QRect> row = waitForPlace(w, treeRow(relative));
    if (!row)
        return "no row " + relative + " in the tree";
    if (!xdotool({QStringLiteral("mousemove"), QString::number(row->center().x()), QString::number(row->center().y()),
                  QStringLiteral("click"), QString::number(button)}))
        return "xdotool could not click the row " + relative;
    (void)inputHandledIn(w);
    return {};
}

QString typeIntoFocus(const QString& text)
{
    return unless(typeText(text, 60), "xdotool could not type " + text);
}

void glideTo(QPoint from, QPoint to)
{
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(40);
    }
}

std::optional<QString> clipboardOf(const QString& type)
{
    return outputOf(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                             QStringLiteral("-t"), type});
}

QString dragFromOutside(const Work& w, QProcess& source, const QString& relative)
{
    const QStringList windows = visibleWindows(QStringLiteral("drag-source"));
    if (windows.isEmpty())
        return QStringLiteral("the drag source shows no window");
    QByteArray said;
    const auto sourceSaid = [&](const QByteArray& line) {
        source.waitForReadyRead(20);
        said += source.readAllStandardOutput();
        return said.contains(line);
    };
    const QPoint from(1520, 260);
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    int nudge = 0;
    if (!becomes([&] {
            // Moves go on until the source has taken the press and begun its drag.
            ++nudge;
            xdotool({QStringLiteral("mousemove"), QString::number(from.x() - 10 - nudge % 20), QString::number(from.y())});
            return sourceSaid("dragging\n");
        })) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return QStringLiteral("the drag source never began its drag");
    }
    const std::optional<QRect> row = waitForPlace(w, treeRow(relative));
    if (!row) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return "no row " + relative + " to drop onto";
    }
    glideTo(from - QPoint(30, 0), row->center());
    if (!becomes([&] {
            // Small moves over the row where it is now (the tree above it may still be filling in),
            // so that the drag keeps telling the application where it is.
            ++nudge;
            const QPoint at = whereIs(w, treeRow(relative)).value_or(*row).center();
            xdotool({QStringLiteral("mousemove"), QString::number(at.x() + nudge % 3), QString::number(at.y())});
            return rowShows(w, relative, QStringLiteral("dropTarget"));
        })) {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        return relative + " never showed itself as the drop target: " + shownBy(w, treeRow(relative)).value_or("nothing");
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    return unless(becomes([&] { return sourceSaid("dropped "); }), QStringLiteral("the drag never ended at the drag source"));
}

std::function<void(const Work&)> projectFiles(const QList<std::pair<QString, QByteArray>>& files)
{
    return [files](const Work& w) {
        for (const auto& [path, bytes] : files) {
            const QString full = w.project + u'/' + path;
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(bytes);
        }
    };
}

QByteArray projectFile(const Work& w, const QString& path) { return readAll(w.project + u'/' + path); }

QString clickIntoEditor(const Work& w)
{
    const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
    if (!text)
        return QStringLiteral("the editor's text view was never placed");
    if (!clickWith(QPoint(text->x() + text->width() / 2, text->y() + 12)))
        return QStringLiteral("xdotool could not click into the editor");
    return pressKeys(w, {QStringLiteral("ctrl+Home")});
}

int pixelsNear(const QRect& area, const QList<QColor>& colours)
{
    const QImage image = grabScreen(area);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            for (const QColor& wanted : colours)
                if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                        std::abs(c.blue() - wanted.blue()) < 40) {
                    ++count;
                    break;
                }
        }
    return count;
}

const QList<QColor>& keywordColours()
{
    static const QList<QColor> colours{QColor::fromRgbF(0.80f, 0.73f, 0.95f), QColor::fromRgbF(0.47f, 0.25f, 0.70f)};
    return colours;
}

PreeditLine preeditLine(const QRect& area, int from)
{
    QList<QImage> frames;
    for (int i = 0; i < 8; ++i) {
        frames.append(grabScreen(area));
        QThread::msleep(160);
    }
    const QImage& first = frames.first();
    const QColor ground = first.pixelColor(first.width() - 1, first.height() - 1);
    const auto ink = [&](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 96;
    };
    PreeditLine out;
    QList<QList<bool>> steady(first.height(), QList<bool>(first.width(), false));
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const bool always = std::all_of(frames.begin(), frames.end(), [&](const QImage& f) { return ink(f, x, y); });
            const bool blinks = std::any_of(frames.begin(), frames.end(), [&](const QImage& f) { return f.pixel(x, y) != first.pixel(x, y); });
            steady[y][x] = always;
            if (always)
                out.inkRight = std::max(out.inkRight, x);
            if (blinks)
                out.caretRight = std::max(out.caretRight, x);
        }
    for (int y = 0; y < first.height() && out.inkRight - 3 > from; ++y) {
        int run = 0;
        for (int x = from; x <= out.inkRight - 3; ++x)
            run += steady[y][x];
        out.underlined = out.underlined || run >= (out.inkRight - 2 - from) * 9 / 10;
    }
    return out;
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

QString clickTab(const Work& w, const QString& path)
{
    const std::optional<QRect> tab = waitForPlace(w, "editor.tab." + path);
    if (!tab)
        return "the tab of " + path + " was never placed";
    return unless(clickWith(tab->center()), "xdotool could not click the tab of " + path);
}

QStringList keysOf(const QString& text)
{
    QStringList keys;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u' ': keys << QStringLiteral("space"); break;
        case u'(': keys << QStringLiteral("parenleft"); break;
        case u')': keys << QStringLiteral("parenright"); break;
        case u':': keys << QStringLiteral("colon"); break;
        default: keys << QString(c);
        }
    }
    return keys;
}

std::optional<QString> gitIn(const QString& dir, const QStringList& arguments)
{
    return outputOf(QStringLiteral("git"), QStringList{QStringLiteral("-C"), dir} + arguments);
}

std::function<void(const Work&)> committedFiles(const QList<std::pair<QString, QByteArray>>& files)
{
    return [files](const Work& w) {
        QDir().mkpath(w.root + "/home");
        QFile config(w.root + "/home/.gitconfig");
        if (config.open(QIODevice::WriteOnly))
            config.write("[user]\n\tname = Tester\n\temail = tester@example.com\n[init]\n\tdefaultBranch = main\n");
        config.close();
        projectFiles(files)(w);
        const QStringList identity{"-c", "user.name=Tester", "-c", "user.email=tester@example.com"};
        gitIn(w.project, {"init", "-q", "-b", "main"});
        gitIn(w.project, {"add", "-A"});
        gitIn(w.project, identity + QStringList{"commit", "-q", "-m", "first"});
    };
}

void changedRepository(const Work& w)
{
    committedFiles({{"a.txt", "a.txt\n"}, {"b.txt", "b.txt\n"}, {"c.txt", "c.txt\n"}})(w);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        writeTreeFile(w.project + "/" + name, QByteArray(name) + " changed\n");
}

std::function<void(const Work&)> cProject(const QByteArray& source)
{
    return projectFiles({{QStringLiteral("src/main.c"), source}, {QStringLiteral("compile_flags.txt"), "-std=c11\n"}});
}

QString chipShows(const Work& w, const QString& text)
{
    if (!becomesWithin(40, [&] { return shownBy(w, "languageStatusText").value_or(QString()).startsWith(text); }))
        return "the status chip never showed " + text + ", only " + shownBy(w, "languageStatusText").value_or("nothing");
    const std::optional<QRect> place = waitForPlace(w, QStringLiteral("languageStatusText"));
    if (!place)
        return QStringLiteral("the status chip's text was never placed");
    const QImage image = grabScreen(*place);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return unless(colours.size() > 1, QStringLiteral("the status chip's place on the screen is blank"));
}

QStringList featureArguments(const QString& path)
{
    return {"--project", "{project}", "--script",
            "editor,openFile:" + path + ",where:editor.text,where:languageStatusText,where:languageStatusErrors"};
}

QString serverReady(const Work& w, const QString& server)
{
    if (!waitForPlace(w, QStringLiteral("editor.text")))
        return QStringLiteral("the editor's text view was never placed");
    return chipShows(w, server);
}

QRect editorBand(const Work& w, int top, int height)
{
    const QRect text = whereIs(w, QStringLiteral("editor.text")).value_or(QRect());
    return {text.x(), text.y() + top, text.width(), height};
}

bool bandChanges(const QRect& band, const QImage& before, int atLeast)
{
    return becomes([&] { return changedPixels(before, grabScreen(band)) >= atLeast; });
}

bool bandSettlesBack(const QRect& band, const QImage& before)
{
    return becomes([&] { return changedPixels(before, grabScreen(band)) < 40; });
}

QImage bandAtRest(const QRect& band)
{
    QImage now = grabScreen(band);
    (void)becomes([&] {
        QThread::msleep(333);
        QImage next = grabScreen(band);
        const bool still = next == now;
        now = std::move(next);
        return still;
    });
    return now;
}

QByteArray fileOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList scmIdentity{"-c", "user.name=Tester", "-c", "user.email=tester@example.com"};

void twoHunkRepository(const Work& w)
{
    changedRepository(w);
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    writeTreeFile(w.project + "/f.txt", lines);
    gitIn(w.project, {"add", "f.txt"});
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "lines"});
    lines.replace("line 2\n", "first change\n").replace("line 28\n", "second change\n");
    writeTreeFile(w.project + "/f.txt", lines);
}

QByteArray conflictText(const char* x, const char* y)
{
    QByteArray out = QByteArray("a\r\n") + x + "\r\n";
    for (const char* between : {"b", "m1", "m2", "m3", "m4", "m5", "m6", "n"})
        out += QByteArray(between) + "\r\n";
    return out + y + "\r\nc\r\n";
}

void conflictedRepository(const Work& w)
{
    changedRepository(w);
    gitIn(w.project, {"checkout", "-q", "--", "."});
    gitIn(w.project, {"config", "core.autocrlf", "false"});
    writeTreeFile(w.project + "/f.sh", conflictText("x", "y"));
    QFile::setPermissions(w.project + "/f.sh", QFile::permissions(w.project + "/f.sh") | QFileDevice::ExeOwner);
    gitIn(w.project, {"add", "f.sh"});
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "base"});
    gitIn(w.project, {"checkout", "-q", "-b", "other"});
    writeTreeFile(w.project + "/f.sh", conflictText("X1", "Y1"));
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-am", "theirs"});
    gitIn(w.project, {"checkout", "-q", "main"});
    writeTreeFile(w.project + "/f.sh", conflictText("X2", "Y2"));
    gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-am", "ours"});
    gitIn(w.project, scmIdentity + QStringList{"merge", "-q", "other"});
}

void divergedRepository(const Work& w)
{
    changedRepository(w);
    gitIn(w.project, {"checkout", "-q", "--", "."});
    const QString bare = w.root + "/remote.git";
    gitIn(w.root, {"init", "-q", "--bare", "-b", "main", bare});
    gitIn(w.project, {"remote", "add", "origin", bare});
    gitIn(w.project, {"push", "-q", "-u", "origin", "main"});
    const QString other = w.root + "/other";
    gitIn(w.root, {"clone", "-q", bare, other});
    for (int i = 1; i <= 3; ++i) {
        writeTreeFile(other + "/theirs" + QString::number(i) + ".txt", "t\n");
        gitIn(other, {"add", "-A"});
        gitIn(other, scmIdentity + QStringList{"commit", "-q", "-m", "theirs " + QString::number(i)});
    }
    gitIn(other, {"push", "-q", "origin", "main"});
    for (int i = 1; i <= 2; ++i) {
        writeTreeFile(w.project + "/ours" + QString::number(i) + ".txt", "o\n");
        gitIn(w.project, {"add", "-A"});
        gitIn(w.project, scmIdentity + QStringList{"commit", "-q", "-m", "ours " + QString::number(i)});
    }
    gitIn(w.project, {"fetch", "-q"});
    writePreferences(w, QJsonObject{{QStringLiteral("scm.confirmsPush"), true}});
}

void writeLocalAddon(const Work& w, const LocalAddon& addon)
{
    const QString package = w.root + QStringLiteral("/") + addon.id + QStringLiteral("-package/package");
    QDir().mkpath(package);
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    write(package + QStringLiteral("/package.json"),
          QStringLiteral(R"({"name": "%1", "version": "1.0.0"})").arg(addon.server).toUtf8());
    write(package + QStringLiteral("/server.js"), QByteArray(R"JS(let pending = Buffer.alloc(0);
const send = (message) => {
  const body = Buffer.from(JSON.stringify(message));
  process.stdout.write('Content-Length: ' + body.length + '\r\n\r\n');
  process.stdout.write(body);
};
process.stdin.on('data', (bytes) => {
  pending = Buffer.concat([pending, bytes]);
  for (;;) {
    const end = pending.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: *(\d+)/i.exec(pending.subarray(0, end).toString())[1]);
    if (pending.length < end + 4 + length) return;
    const message = JSON.parse(pending.subarray(end + 4, end + 4 + length).toString());
    pending = pending.subarray(end + 4 + length);
%ON_MESSAGE%
    if (message.method === 'initialize')
      send({jsonrpc: '2.0', id: message.id, result: {capabilities: {textDocumentSync: 1}, serverInfo: {name: '%SERVER%'}}});
    else if (message.method === 'exit')
      process.exit(0);
    else if (message.id !== undefined && message.method)
      send({jsonrpc: '2.0', id: message.id, result: null});
  }
});
)JS").replace("%SERVER%", addon.server.toUtf8()).replace("%ON_MESSAGE%", addon.onMessage));
    const QString tarball = w.root + QStringLiteral("/") + addon.server + QStringLiteral("-1.0.0.tgz");
    runs(QStringLiteral("tar"), {QStringLiteral("-czf"), tarball, QStringLiteral("-C"),
                                 w.root + QStringLiteral("/") + addon.id + QStringLiteral("-package"), QStringLiteral("package")});
    const QString integrity =
        "sha512-" + QString::fromLatin1(QCryptographicHash::hash(readAll(tarball), QCryptographicHash::Sha512).toBase64());
    const QString resolved = addon.servedAfterMs > 0
                                 ? servedLater("/addons/" + QFileInfo(tarball).fileName(), readAll(tarball), addon.servedAfterMs)
                                 : "file:" + tarball;
    const QString lock = w.root + QStringLiteral("/catalog/") + addon.id;
    write(lock + QStringLiteral("/package.json"),
          QStringLiteral(R"({"name": "wexly-addon-%3", "private": true, "dependencies": {"%2": "%1"}})")
              .arg(resolved, addon.server, addon.id)
              .toUtf8());
    write(lock + QStringLiteral("/package-lock.json"),
          QStringLiteral(R"({"name": "wexly-addon-%4", "lockfileVersion": 3, "requires": true, "packages": {
  "": {"name": "wexly-addon-%4", "dependencies": {"%3": "%1"}},
  "node_modules/%3": {"version": "1.0.0", "resolved": "%1", "integrity": "%2"}}})")
              .arg(resolved, integrity, addon.server, addon.id)
              .toUtf8());
    write(w.root + QStringLiteral("/catalog/catalog.json"), QStringLiteral(R"({"version": 1, "addons": [{
  "id": "%1", "name": "%2", "summary": "%2 の補完", "summaryEn": "Completion for %2", "publisher": "%2",
  "homepage": "https://example.org/%1", %6,%4
  "servers": [{"id": "%3", "label": "%3", "languages": %5,
               "npm": {"package": "%3", "version": "1.0.0", "script": "%3/server.js"},
               "arguments": ["--stdio"]}]}]})")
                                                                .arg(addon.id, addon.name, addon.server,
                                                                     addon.languages.isEmpty() ? QString()
                                                                         : "\n  \"languages\": " + QString::fromUtf8(addon.languages) + ',',
                                                                     addon.languageIDs,
                                                                     addon.licence)
                                                                .toUtf8());
}

void writeFooAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("foo-server"),
                        R"([{"id": "foolang", "label": "Foo", "extensions": ["foo"], "grammar": "python"}])",
                        QStringLiteral(R"(["foolang"])")});
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    write(w.project + QStringLiteral("/notes.foo"), "def f():\n    return 1\n");
    // Downloads only from the settings.
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), false}});
}

void writeEditingFooAddon(const Work& w)
{
    LocalAddon addon{QStringLiteral("foo"), QStringLiteral("Foo"), QStringLiteral("foo-server"),
                     R"([{"id": "foolang", "label": "Foo", "extensions": ["foo"], "grammar": "python"}])",
                     QStringLiteral(R"(["foolang"])")};
    addon.onMessage = R"JS(
    if (message.method === 'textDocument/didOpen' && message.params.textDocument.uri.endsWith('/notes.foo')) {
      const open = message.params.textDocument.uri;
      const other = open.replace(/notes\.foo$/, 'other.foo');
      const edit = (line, from, to, text) => ({range: {start: {line, character: from}, end: {line, character: to}}, newText: text});
      send({jsonrpc: '2.0', id: 9001, method: 'workspace/applyEdit',
            params: {label: 'rename', edit: {changes: {[open]: [edit(0, 4, 5, 'renamed'), edit(1, 11, 12, '2')],
                                                      [other]: [edit(0, 6, 7, 'renamed')]}}}});
    }
)JS";
    writeLocalAddon(w, addon);
    QFile notes(w.project + QStringLiteral("/notes.foo"));
    if (notes.open(QIODevice::WriteOnly | QIODevice::Truncate))
        notes.write("def f():\n    return 1\n");
    QFile other(w.project + QStringLiteral("/other.foo"));
    if (other.open(QIODevice::WriteOnly | QIODevice::Truncate))
        other.write("print(f())\n");
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), true}});
}

void writePHPAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("php"), QStringLiteral("PHP"), QStringLiteral("intelephense"), {},
                        QStringLiteral(R"(["php"])"), QStringLiteral(R"("license": "Proprietary", "automatic": false)")});
    QFile page(w.project + QStringLiteral("/index.php"));
    if (page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        page.write("<?php\necho 1;\n");
}

void writeBashAddon(const Work& w)
{
    writeLocalAddon(w, {QStringLiteral("bash"), QStringLiteral("Bash"), QStringLiteral("bash-language-server"),
                        R"([{"id": "shellscript", "label": "Shell Script", "extensions": ["sh"], "grammar": "bash"}])",
                        QStringLiteral(R"(["shellscript"])"), QStringLiteral(R"("license": "MIT")"), {}, 2000});
    QFile script(w.project + QStringLiteral("/run.sh"));
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write("#!/bin/sh\necho hello\n");
    writePreferences(w, {{QStringLiteral("languages.fetchAutomatically"), true}});
}

int firstLineKeywordPixels(const QRect& text)
{
    return pixelsNear(QRect(text.x(), text.y(), 160, 26), keywordColours());
}

QString moveSettingsWindowRightOf(int x)
{
    if (!becomes([] { return !visibleWindows(QStringLiteral("設定")).isEmpty(); }))
        return QStringLiteral("Ctrl+, opened no settings window");
    for (const QString& window : visibleWindows(QStringLiteral("設定")))
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"), window.trimmed(),
                                               QString::number(x), QStringLiteral("0")}))
            return QStringLiteral("xdotool could not move the settings window");
    // The windows have taken the move and drawn what it uncovered.
    for (const QString& window : visibleWindows(QStringLiteral("設定")))
        (void)inputHandled(window.trimmed());
    (void)inputHandled();
    return {};
}

QString projectLine(const Work& w, const QString& path, int line)
{
    return QString::fromUtf8(projectFile(w, path)).split(u'\n').value(line - 1);
}

QString paletteRun(const Work& w, const QString& query)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    if (!typeText(query))
        return "xdotool could not type " + query;
    // The commands are ranked as the keys come.
    (void)inputHandledIn(w);
    return pressKeys(w, {QStringLiteral("Return")});
}

QString paletteChoice(const Work& w, const QString& chord, const QString& query)
{
    if (const QString failed = pressKeys(w, {chord}); !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    if (const QString failed = pressKeys(w, keysOf(query)); !failed.isEmpty())
        return failed;
    // The symbols come from the server after the query is typed: the palette's trace names
    // its first row for the query (the row's arguments hold --trace palette).
    const auto ranked = [&] {
        return lastLogLine(w, "[trace:palette] query=" + query + ' ').section(QStringLiteral(" first="), 1).contains(query, Qt::CaseInsensitive);
    };
    if (!becomesWithin(20, ranked))
        return "the palette ranked no row for " + query + ": " + lastLogLine(w, QStringLiteral("[trace:palette] "));
    return pressKeys(w, {QStringLiteral("Return")});
}

bool shownOnce(const Work& w, const QString& name) { return whereIs(w, name).has_value(); }

CommandChange changes(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) { return now.value(field) != before.value(field); };
}

CommandChange reads(const QString& field, const QString& value)
{
    return [field, value](const CommandFields&, const CommandFields& now) { return now.value(field) == value; };
}

CommandChange grows(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) {
        return now.value(field).toDouble() > before.value(field).toDouble();
    };
}

CommandChange shrinks(const QString& field)
{
    return [field](const CommandFields& before, const CommandFields& now) {
        return now.value(field).toDouble() < before.value(field).toDouble();
    };
}

CommandChange shows(const QString& name)
{
    return [name](const CommandFields&, const CommandFields& now) { return now.value("shown").split(u',').contains(name); };
}

CommandChange hides(const QString& name)
{
    return [name](const CommandFields&, const CommandFields& now) { return !now.value("shown").split(u',').contains(name); };
}

CommandChange bothOf(CommandChange a, CommandChange b)
{
    return [a, b](const CommandFields& before, const CommandFields& now) { return a(before, now) && b(before, now); };
}

const QStringList menuTitles{"Wexly", "ファイル", "編集", "表示", "移動", "ボード", "ヘルプ"};

std::function<QString(const Work&)> fromMenu(const QString& title, const QString& item)
{
    return [title, item](const Work& w) {
        const int menu = int(menuTitles.indexOf(title));
        QStringList keys;
        if (!becomes([&] { return !(keys = menuItemKeys(w, menu, title, item)).isEmpty(); }))
            return "the " + title + " menu never showed it enabled: " + lastLogLine(w, "[menu-state] " + title + ": ");
        return pressKeysBriskly(w, keys);
    };
}

std::function<QString(const Work&)> clickingMenu(const QString& title, const QString& item)
{
    return [title, item](const Work& w) {
        const std::optional<QRect> menu = waitForPlace(w, title);
        if (!menu || !clickAt(menu->center()))
            return "no menu " + title + " to click";
        const std::optional<QRect> entry = waitForPlace(w, item);
        if (!entry || !clickAt(entry->center()))
            return "the " + title + " menu shows no " + item + " to click";
        (void)caughtUp(lastAppWindow);
        return QString();
    };
}

std::function<QString(const Work&)> byKeys(const QStringList& keys)
{
    return [keys](const Work& w) { return pressKeysBriskly(w, keys); };
}

std::function<QString(const Work&)> then(std::function<QString(const Work&)> first, std::function<QString(const Work&)> second)
{
    return [first, second](const Work& w) {
        const QString failed = first(w);
        return failed.isEmpty() ? second(w) : failed;
    };
}

std::function<QString(const Work&)> fromPalette(const QString& title)
{
    return [title](const Work& w) {
        if (const QString failed = pressKeysBriskly(w, {QStringLiteral("ctrl+k")}); !failed.isEmpty())
            return failed;
        if (!becomes([&] { return commandFields(w).value("palette") == u"0"; }))
            return QStringLiteral("Ctrl+K opened no palette");
        // The characters typed keep the spare keycodes they were given; once the row is
        // chosen those are spare again, so that a walk of many titles does not run out.
        const QList<int> spare = freeKeycodes();
        if (!typeText(title))
            return "xdotool could not type " + title;
        (void)caughtUp(lastAppWindow);
        const QString chosen = pressKeysBriskly(w, {QStringLiteral("Return")});
        QStringList clearing;
        for (const int keycode : spare)
            clearing += {QStringLiteral("-e"), QStringLiteral("keycode %1 =").arg(keycode)};
        if (!clearing.isEmpty())
            (void)runs(QStringLiteral("xmodmap"), clearing);
        return chosen;
    };
}

QString printed(const CommandFields& fields)
{
    QStringList out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        out.append(it.key() + u'=' + it.value());
    out.sort();
    return out.join(u' ');
}

void holdsStill(const Work& w)
{
    QString last = lastLogLine(w, QStringLiteral("[commands] "));
    QElapsedTimer still;
    still.start();
    (void)becomes([&] {
        const QString now = lastLogLine(w, QStringLiteral("[commands] "));
        if (now != last) {
            last = now;
            still.restart();
        }
        return still.elapsed() >= 500;
    });
}

QString walkCommands(const Work& w, const QList<WalkStep>& steps)
{
    if (!becomes([&] { return !commandFields(w).isEmpty(); }))
        return QStringLiteral("no [commands] line");
    for (const WalkStep& step : steps) {
        const CommandFields before = commandFields(w);
        const QString fileBefore = step.boardFileChanges ? boardText(w) : QString();
        if (const QString failed = step.reach(w); !failed.isEmpty())
            return step.what + ": " + failed;
        CommandFields now;
        const bool changed = becomes([&] {
            now = commandFields(w);
            if (step.boardFileChanges && boardText(w) == fileBefore)
                return false;
            return step.elsewhere ? step.elsewhere(w) : !step.changed || step.changed(before, now);
        });
        if (!changed)
            return step.what + " did not " + step.expected + ": from\n" + printed(before) + "\nto\n" + printed(now);
        if (step.after.isEmpty())
            continue;
        const CommandFields changedTo = commandFields(w);
        if (const QString failed = pressKeysBriskly(w, step.after); !failed.isEmpty())
            return step.what + ", putting back: " + failed;
        if (step.settled && !becomes([&] { return step.settled(changedTo, now = commandFields(w)); }))
            return step.what + ": " + step.after.join(u' ') + " did not put the window back: " + printed(now);
        holdsStill(w);
    }
    return {};
}

std::function<QString(const Work&)> clickOn(const QString& name)
{
    return [name](const Work& w) {
        // A panel sliding in places its controls off the screen first.
        std::optional<QRect> place;
        (void)becomes([&] {
            place = waitForPlace(w, name);
            return place && place->left() >= 0 && place->top() >= 0;
        });
        if (!place || place->left() < 0 || !clickAt(place->center()))
            return "no " + name + " to click";
        (void)caughtUp(lastAppWindow);
        return QString();
    };
}

CommandChange anyChange()
{
    return [](const CommandFields& before, const CommandFields& now) { return printed(before) != printed(now); };
}

void walkEditor(const Work& w)
{
    committedFiles({{"a.py", "a = 1\n"}, {"b.py", "b = 2\n"}})(w);
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
}

QList<WalkStep> editorWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto file = [](const char* item) { return fromMenu(QStringLiteral("ファイル"), QString::fromUtf8(item)); };
    const auto edit = [](const char* item) { return fromMenu(QStringLiteral("編集"), QString::fromUtf8(item)); };
    const auto view = [](const char* item) { return fromMenu(QStringLiteral("表示"), QString::fromUtf8(item)); };
    const auto go = [](const char* item) { return fromMenu(QStringLiteral("移動"), QString::fromUtf8(item)); };
    const auto clipped = [](const char* text) {
        return [text](const CommandFields&, const CommandFields& now) {
            return now.value("clipboard").endsWith(u':' + QString::fromUtf8(text));
        };
    };
    const auto onDisk = [](const char* path, const char* text) {
        return [path, text](const Work& w) { return projectFile(w, QString::fromUtf8(path)) == QByteArray(text); };
    };
    return {
        // The code editor.
        {"a click into the code", clickOn("editor.text"), "give the keyboard to the code editor", reads("text", "b·=·2⏎")},
        {"すべて選択 and カット in the code", then(edit("すべて選択"), edit("カット")), "cut the code",
         bothOf(reads("text", ""), clipped("b·=·2⏎"))},
        {"取り消す in the code", edit("取り消す"), "undo the cut", reads("text", "b·=·2⏎")},
        {"やり直す in the code", edit("やり直す"), "redo the cut", reads("text", "")},
        {"ペースト in the code", then(edit("ペースト"), edit("ペースト")), "paste twice", reads("text", "b·=·2⏎b·=·2⏎")},
        {"すべて選択 and コピー in the code", then(edit("すべて選択"), edit("コピー")), "copy the code", clipped("b·=·2⏎b·=·2⏎")},
        {"保存", file("保存"), "save the file", {}, {}, {}, onDisk("b.py", "b = 2\nb = 2\n")},
        {"すべて保存", then(byKeys({"x"}), file("すべて保存")), "save every file", {}, {}, {}, onDisk("b.py", "x")},
        {"変更を破棄", then(byKeys({"y"}), file("変更を破棄")), "put the saved text back", reads("text", "x")},
        // The composer of the right panel.
        {"右パネル", view("右パネル"), "open the right panel", reads("right", "1")},
        {"typing into the composer", then(clickOn("composer.input"), byKeys({"a", "b", "c"})), "type into the composer",
         reads("text", "abc")},
        {"すべて選択 and カット in the composer", then(edit("すべて選択"), edit("カット")), "cut the composer's text",
         bothOf(reads("text", ""), clipped("abc"))},
        {"ペースト in the composer", edit("ペースト"), "paste into the composer", reads("text", "abc")},
        {"取り消す in the composer", edit("取り消す"), "undo the paste", reads("text", "")},
        {"やり直す in the composer", edit("やり直す"), "redo the paste", reads("text", "abc")},
        // The project search's field.
        {"プロジェクトを検索", view("プロジェクトを検索"), "show the project search",
         bothOf(reads("navigator", "1"), reads("left", "1"))},
        {"typing into the search field", then(clickOn("navigator.search.field"), byKeys(typing("touch pasted"))),
         "type into the search field", reads("text", "touch·pasted")},
        // The field keeps its selection while Alt gives the keyboard to the menu bar; its keys,
        // which the menu bar takes from the field and runs as its items, do the same.
        {"すべて選択 and コピー in the search field", then(edit("すべて選択"), edit("コピー")), "copy the field's text",
         clipped("touch·pasted")},
        {"カット in the search field", then(edit("すべて選択"), edit("カット")), "cut the field's text", reads("text", "")},
        {"ペースト and the keys in the search field", then(edit("ペースト"), byKeys({"ctrl+a", "ctrl+x"})),
         "cut the field's text by its keys", bothOf(reads("text", ""), clipped("touch·pasted"))},
        {"ペースト in the search field", edit("ペースト"), "paste into the field", reads("text", "touch·pasted")},
        // The terminal: the paste goes to its shell, the copy takes its screen.
        {"ターミナル", view("ターミナル"), "show the terminal", bothOf(reads("terminal", "1"), grows("terminals"))},
        // The terminal takes Alt too: its menu items are clicked.
        {"ペースト in the terminal", then(clickOn("terminal.focused"), then(clickingMenu("編集", "ペースト"), byKeys({"Return"}))),
         "run the pasted command", {}, {}, {}, [](const Work& w) { return QFileInfo::exists(w.project + "/pasted"); }},
        {"すべて選択 and コピー in the terminal", then(clickingMenu("編集", "すべて選択"), clickingMenu("編集", "コピー")),
         "copy the terminal's screen",
         [](const CommandFields& before, const CommandFields& now) {
             return now.value("clipboard") != before.value("clipboard") && now.value("clipboard").contains(u"touch·pasted");
         }},
        // The hidden terminal hands the keys back to the code.
        {"ターミナル again", clickingMenu("表示", "ターミナル"), "hide the terminal and give the keys to the code",
         bothOf(reads("terminal", "0"), reads("focus", "editor.text"))},
        {"エディタ面", view("エディタ面"), "show the editor", reads("surface", "editor")},
        {"文字を大きく", view("文字を大きく"), "make the code larger", grows("font")},
        {"文字を小さく", view("文字を小さく"), "make the code smaller", changes("font")},
        {"文字の大きさを戻す", then(view("文字を大きく"), view("文字の大きさを戻す")), "reset the code's size", reads("font", "12.5")},
        {"行へ移動…", go("行へ移動…"), "open the line palette", reads("palette", "1"), escape, reads("palette", "-1")},
        {"記号へ移動…", go("記号へ移動…"), "open the symbol palette", reads("palette", "2"), escape, reads("palette", "-1")},
        {"定義へ移動", go("定義へ移動"), "answer", anyChange()},
        {"参照を探す", go("参照を探す"), "answer", anyChange()},
        {"名前を変更…", edit("名前を変更…"), "answer", anyChange(), escape},
        {"直し方を出す…", edit("直し方を出す…"), "answer", anyChange(), escape},
        {"ドキュメントを整形", edit("ドキュメントを整形"), "answer", anyChange()},
        {"この行の最後の変更", go("この行の最後の変更"), "show the line's last change", anyChange(), escape},
        {"変更を見る（HEAD との差分）", go("変更を見る（HEAD との差分）"), "show the diff",
         [](const CommandFields& before, const CommandFields& now) {
             return now.value("shown") != before.value("shown") && now.value("shown").contains(u"diff");
         }},
        {"閉じる", file("閉じる"), "close the tab", changes("tabs")},
        {"閉じたタブを開く", file("閉じたタブを開く"), "reopen the tab", changes("tabs")},
    };
}

QList<WalkStep> paletteWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto command = [](const char* title) { return fromPalette(QString::fromUtf8(title)); };
    return {
        {"ボード面へ", command("ボード面へ"), "show the board", reads("surface", "board")},
        {"エディタ面へ", command("エディタ面へ"), "show the editor", reads("surface", "editor")},
        {"全体を表示", command("全体を表示"), "fit the board on the board", bothOf(reads("surface", "board"), changes("offset"))},
        {"左パネルを開閉", command("左パネルを開閉"), "open or close the left panel", changes("left")},
        {"右パネルを開閉", command("右パネルを開閉"), "open or close the right panel", changes("right")},
        {"パネルをすべて畳む", command("パネルをすべて畳む"), "fold or unfold both panels", bothOf(changes("left"), changes("right"))},
        {"道具：付箋", command("道具：付箋"), "choose the note tool", changes("tool"), escape},
        {"道具：テキスト", command("道具：テキスト"), "choose the text tool", changes("tool"), escape},
        {"道具：フレーム", command("道具：フレーム"), "choose the frame tool", changes("tool"), escape},
        {"道具：データベース", command("道具：データベース"), "choose the database tool", changes("tool"), escape},
        {"道具：ファイル", command("道具：ファイル"), "open the file picker", reads("focus", "filePicker.search"), escape, changes("focus")},
        {"問題の一覧", command("問題の一覧"), "show the problems", reads("navigator", "3")},
        {"エディタ面へ again", command("エディタ面へ"), "show the editor", reads("surface", "editor")},
        {"行へ移動…", command("行へ移動…"), "open the line palette", reads("palette", "1"), escape, reads("palette", "-1")},
        {"記号へ移動…", command("記号へ移動…"), "open the symbol palette", reads("palette", "2"), escape, reads("palette", "-1")},
        {"クイックスタートを表示", command("クイックスタートを表示"), "show the quick start on the board",
         bothOf(reads("surface", "board"), shows("origin"))},
        {"新しいセッション", command("新しいセッション"), "start a session", bothOf(grows("sessions"), reads("right", "1"))},
        {"新しいボード", command("新しいボード"), "make a board", grows("boards")},
    };
}

void logBrowser(const Work& w, QProcessEnvironment& environment)
{
    logBrowserAs(w, QStringLiteral("logging-browser.sh"), environment);
}

void walkBoard(const Work& w)
{
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}},
           {2, {560, 300, 180, 96}, {{"text", "二"}}},
           {3, {250, 520, 480, 260}, {{"title", "枠"}}, "frame"},
           {4, {300, 580, 160, 90}, {{"text", "中"}}, "note", 3},
           {5, {900, 100, 420, 300}, {{"deck", true}, {"title", "資料"}}, "frame"},
           {6, {940, 160, 320, 180}, {{"slide", "16:9"}}, "frame", 5}})(w);
}

QList<WalkStep> boardWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto board = [](const char* item) { return fromMenu(QStringLiteral("ボード"), QString::fromUtf8(item)); };
    const auto edit = [](const char* item) { return fromMenu(QStringLiteral("編集"), QString::fromUtf8(item)); };
    return {
        // The chords first, with nothing selected.
        {"Ctrl+Alt+G", byKeys({"ctrl+alt+g"}), "open the catch-up launcher",
         bothOf(reads("tour", "1"), shows("tourLauncherPopover")), escape, reads("tour", "0")},
        {"Ctrl+Alt+E", byKeys({"ctrl+alt+e"}), "open the export sheet for the whole board",
         bothOf(reads("export", "board"), shows("exportSheet")), escape, reads("export", "none")},
        // A note being written takes the edit items: its text is selected, cut, pasted twice,
        // undone and redone.
        {"付箋を置く", board("付箋を置く"), "place a note being written", bothOf(grows("nodes"), reads("text", ""))},
        {"すべて選択 in the note", then(byKeys({"a", "b", "c"}), edit("すべて選択")), "select the note's text", reads("text", "abc")},
        {"カット in the note", edit("カット"), "cut the note's text",
         bothOf(reads("text", ""), [](const CommandFields&, const CommandFields& now) { return now.value("clipboard").endsWith(u":abc"); })},
        {"ペースト in the note", edit("ペースト"), "paste into the note", reads("text", "abc")},
        {"ペースト again in the note", edit("ペースト"), "paste into the note", reads("text", "abcabc")},
        // The note's own history, which joins what was typed and pasted into one step.
        {"取り消す in the note", edit("取り消す"), "undo in the note", changes("text")},
        {"やり直す in the note", edit("やり直す"), "redo the paste in the note", reads("text", "abcabc"), escape,
         reads("text", "-")},
        {"テキストを置く", board("テキストを置く"), "place a text", grows("nodes"), escape, shrinks("nodes")},
        {"フレームを置く", board("フレームを置く"), "place a frame", grows("nodes"), escape},
        {"データベースを置く", board("データベースを置く"), "place a database", grows("nodes")},
        // The board's edit items.
        {"すべて選択", edit("すべて選択"), "select every node", grows("selected")},
        {"コピー", edit("コピー"), "copy the selection", changes("clipboard")},
        {"ペースト", edit("ペースト"), "paste the copies", grows("nodes")},
        {"カット", edit("カット"), "cut the pasted nodes", shrinks("nodes")},
        {"取り消す", edit("取り消す"), "undo the cut", grows("nodes")},
        {"やり直す", edit("やり直す"), "redo the cut", shrinks("nodes")},
        {"すべて選択 again", edit("すべて選択"), "select every node", grows("selected")},
        {"つなぐ", board("つなぐ"), "connect the selection", grows("edges")},
        {"フレームで囲う", board("フレームで囲う"), "frame the selection", grows("nodes")},
        {"枠を外す", board("枠を外す"), "take the frame away", shrinks("nodes")},
        {"複製", board("複製"), "duplicate the selection", grows("nodes")},
        {"文字を一段大きく", board("文字を一段大きく"), "make the text larger in the board's file", {}, {}, {}, {}, true},
        {"文字を一段小さく", board("文字を一段小さく"), "make the text smaller in the board's file", {}, {}, {}, {}, true},
        {"固定", board("固定"), "pin the selection", grows("pinned")},
        {"固定を解く", board("固定を解く"), "unpin the selection", reads("pinned", "0")},
        {"リンクをコピー", board("リンクをコピー"), "copy the selection's link", changes("clipboard")},
        {"クイックスタートを表示", board("クイックスタートを表示"), "show the quick start", shows("origin"), escape, hides("origin")},
        {"AI に頼む…", board("AI に頼む…"), "open a request on the selection", shows("commentInput"), escape, hides("commentInput")},
        {"選んだ物を書き出す…", board("選んだ物を書き出す…"), "open the export sheet for the selection",
         reads("export", "selection"), escape, reads("export", "none")},
        {"書き出す…", board("書き出す…"), "open the export sheet for the whole board with a selection",
         reads("export", "board"), escape, reads("export", "none")},
        {"キャッチアップ…", board("キャッチアップ…"), "open the catch-up launcher",
         bothOf(reads("tour", "1"), shows("tourLauncherPopover")), escape, reads("tour", "0")},
        {"バージョン履歴…", board("バージョン履歴…"), "open the version history", reads("history", "1"), escape,
         reads("history", "0")},
        {"発表する", board("発表する"), "start the show", reads("present", "1"), escape, reads("present", "0")},
        {"ウィンドウで発表する（画面共有用）", board("ウィンドウで発表する（画面共有用）"), "start the windowed show",
         reads("present", "1"), escape, reads("present", "0")},
    };
}

QList<WalkStep> boardViewWalk()
{
    const QStringList escape{QStringLiteral("Escape")};
    const auto board = [](const char* item) { return fromMenu(QStringLiteral("ボード"), QString::fromUtf8(item)); };
    const auto view = [](const char* item) { return fromMenu(QStringLiteral("表示"), QString::fromUtf8(item)); };
    const auto help = [](const char* item) { return fromMenu(QStringLiteral("ヘルプ"), QString::fromUtf8(item)); };
    const auto browsed = [](const char* path) {
        return [path](const Work& w) { return fileText(w.root + QStringLiteral("/browser.log")).contains(QString::fromUtf8(path)); };
    };
    return {
        {"拡大", view("拡大"), "zoom in", changes("scale")},
        {"縮小", view("縮小"), "zoom out", changes("scale")},
        {"等倍", view("等倍"), "zoom to 1", reads("scale", "1.00")},
        {"全体を表示", view("全体を表示"), "fit the board", changes("offset")},
        {"左パネル", view("左パネル"), "open the left panel", reads("left", "1")},
        {"右パネル", view("右パネル"), "open the right panel", reads("right", "1")},
        {"パネルをすべて畳む", view("パネルをすべて畳む"), "fold both panels", bothOf(reads("left", "0"), reads("right", "0"))},
        {"ファイル", view("ファイル"), "show the files", bothOf(reads("left", "1"), reads("navigator", "0"))},
        {"プロジェクトを検索", view("プロジェクトを検索"), "show the project search", reads("navigator", "1")},
        {"ソース管理", view("ソース管理"), "show the source control", reads("navigator", "4")},
        {"プロジェクトで置換", view("プロジェクトで置換"), "show the replace field", shows("navigator.search.replaceRow")},
        {"問題の一覧", fromMenu(QStringLiteral("移動"), QStringLiteral("問題の一覧")), "show the problems", reads("navigator", "3")},
        {"探す…", view("探す…"), "open the palette", reads("palette", "0")},
        {"探す… while open", view("探す…"), "close the palette", reads("palette", "-1")},
        {"プロジェクトの記号へ移動…", fromMenu(QStringLiteral("移動"), QStringLiteral("プロジェクトの記号へ移動…")),
         "open the project's symbols", reads("palette", "3"), escape, reads("palette", "-1")},
        {"ターミナル", view("ターミナル"), "show the terminal", bothOf(reads("terminal", "1"), grows("terminals"))},
        // The terminal keeps every key, Alt too: a click on the board takes them back.
        {"a click on the board", [](const Work& w) {
             const std::optional<QRect> canvas = whereIs(w, QStringLiteral("canvas"));
             return canvas && clickAt(canvas->center()) ? QString() : QStringLiteral("no board to click");
         }, "take the keys back", reads("focus", "canvas")},
        {"ターミナル again", view("ターミナル"), "hide the terminal", reads("terminal", "0")},
        {"エディタ面", view("エディタ面"), "show the editor", reads("surface", "editor")},
        {"ボード面", view("ボード面"), "show the board", reads("surface", "board")},
        // Help and the application.
        {"Wexly の紹介", help("Wexly の紹介"), "show the introduction", shows("intro.sheet")},
        {"Escape in the introduction", [](const Work&) {
             QStringList sheets;
             if (!becomes([&] { return !(sheets = visibleWindows(introTitle)).isEmpty(); }))
                 return QStringLiteral("no window of the introduction");
             runs(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), sheets.first().trimmed()});
             (void)caughtUp(sheets.first());
             return runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}) ? QString()
                                                                                                      : QStringLiteral("no Escape");
         }, "close the introduction", hides("intro.sheet")},
        {"Wexly のドキュメント", help("Wexly のドキュメント"), "open the documentation", {}, {}, {}, browsed("/docs/")},
        {"変更履歴", help("変更履歴"), "open the changelog", {}, {}, {}, browsed("/docs/changelog/")},
        {"キーボードショートカット", help("キーボードショートカット"), "open the keys page", shows("settingsWindow")},
        {"お問い合わせ…", help("お問い合わせ…"), "open the question form", shows("report.form")},
        {"設定…", fromMenu(QStringLiteral("Wexly"), QStringLiteral("設定…")), "open the settings", shows("settingsWindow")},
        // Last: it shows a board of its own.
        {"新しいボード", board("新しいボード"), "make a board", grows("boards")},
    };
}

std::function<void(const Work&)> twoFileC()
{
    return [](const Work& w) {
        const QByteArray name = longHelper;
        projectFiles({{"src/main.c", "#include \"util.h\"\nint answer(void) { return " + name + "(); }\n"},
                      {"src/util.h", "int " + name + "(void);\n"},
                      {"src/util.c", "#include \"util.h\"\n\nint " + name + "(void)\n{\n    return 42;\n}\n"}})(w);
        QJsonArray commands;
        for (const char* file : {"src/main.c", "src/util.c"})
            commands.append(QJsonObject{{"directory", w.project},
                                        {"file", w.project + "/" + file},
                                        {"arguments", QJsonArray{"cc", "-std=c11", "-Isrc", "-c", w.project + "/" + file}}});
        QFile out(w.project + "/compile_commands.json");
        if (out.open(QIODevice::WriteOnly))
            out.write(QJsonDocument(commands).toJson());
    };
}

std::optional<QPoint> insideFirstLineName(const Work& w)
{
    const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
    if (!text)
        return std::nullopt;
    return QPoint(text->x() + 420, text->y() + 12);
}

std::optional<QPoint> onCallLine(const Work& w)
{
    const std::optional<QPoint> first = insideFirstLineName(w);
    return first ? std::optional(*first + QPoint(0, editorLineHeight)) : std::nullopt;
}

QString clangdIndexed(const Work& w, const QStringList& shards)
{
    if (!becomesWithin(60, [&] { return logCount(w, "\"addon.clangd.clangd\": ready(\"clangd") > 0; }))
        return QStringLiteral("clangd never became ready");
    // A project with a compilation database is indexed in the background: its shards on disk
    // say which files are done, which a busy machine takes long over.
    const QDir index(w.project + QStringLiteral("/.cache/clangd/index"));
    const auto indexed = [&] {
        const QStringList written = index.entryList(QDir::Files);
        return std::all_of(shards.begin(), shards.end(), [&](const QString& file) {
            return std::any_of(written.begin(), written.end(),
                               [&](const QString& shard) { return shard.startsWith(file + u'.') && shard.endsWith(u".idx"); });
        });
    };
    if (!becomesWithin(90, indexed))
        return "clangd never indexed " + shards.join(u' ') + ": " + index.entryList(QDir::Files).join(u' ');
    // What the rows ask of the index next they ask again until it answers.
    return {};
}

QString pressIntoFocus(const QStringList& keys)
{
    for (const QString& key : keys) {
        if (!runs(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
            return "xdotool could not press " + key;
        inputTaken(200);
    }
    return {};
}

int addedBarPixels(const Work& w, int line)
{
    const std::optional<QRect> text = whereIs(w, QStringLiteral("editor.text"));
    if (!text)
        return 0;
    static const QList<QColor> added{QColor::fromRgbF(0.23f, 0.52f, 0.18f), QColor::fromRgbF(0.702f, 0.827f, 0.667f)};
    return pixelsNear(QRect(text->x(), text->y() + line * editorLineHeight + 6, 80, editorLineHeight - 12), added);
}

std::function<void(const Work&)> showDeck(int decks)
{
    return [decks](const Work& w) {
        QList<FixtureNode> nodes{{1, {0, 0, 5400, 700}, {{"deck", true}, {"title", "資料"}}, "frame"}};
        const char* colours[] = {"rgb(200,0,0)", "rgb(0,160,0)", "rgb(0,0,200)"};
        for (int i = 0; i < 3; ++i)
            nodes.append({10 + i,
                          {50.0 + i * 1060, 80, 960, 540},
                          {{"slide", "16:9"},
                           {"title", QStringLiteral("スライド%1").arg(i + 1)},
                           {"notes", QStringLiteral("%1 枚目のカンペ").arg(i + 1)},
                           {"html", QStringLiteral("<div style=\"width:960px;height:540px;background:%1\"></div>")
                                        .arg(QString::fromLatin1(colours[i]))}},
                          "frame",
                          1});
        nodes.append({13, {50.0 + 3 * 1060, 80, 960, 540},
                      {{"slide", "16:9"}, {"title", "ノード"}, {"notes", "4 枚目のカンペ"}}, "frame", 1});
        nodes.append({20, {3300, 200, 300, 200}, {{"text", "中身"}}, "note", 13});
        nodes.append({14, {50.0 + 4 * 1060, 80, 960, 540}, {{"slide", "16:9"}, {"image", "deck.pdf"}}, "frame", 1});
        if (decks > 1) {
            nodes.append({2, {0, 1000, 1100, 700}, {{"deck", true}, {"title", "付録"}}, "frame"});
            nodes.append({30, {50, 1080, 960, 540}, {{"slide", "16:9"}, {"title", "付録の一枚"}}, "frame", 2});
        }
        board(nodes)(w);
        QFile::copy(wexly::build::sourceTree("/tests/fixtures/pdf/one-page.pdf"), w.project + "/deck.pdf");
    };
}

QString escapeEndsTheShowWithTheKeysOnTheCanvas(const Work& w)
{
    const QString presenter = QStringLiteral("発表者の画面");
    if (const QString failed = pressKeysIn(presenter, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return visibleWindows(presenter).isEmpty(); }))
        return QStringLiteral("Escape in the presenter's window did not end the show");
    if (const QString failed = pressKeys(w, {}); !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return focusNow(w) == QStringLiteral("canvas"); }),
                  "after the show the focus is on " + focusNow(w) + ", not on the canvas");
}

bool closeWindow(const QString& id)
{
    const xcb_window_t window = xWindow(id);
    const XConnection x;
    if (window == XCB_WINDOW_NONE || !x.ok())
        return false;
    xcb_connection_t* connection = x.connection;
    x.sendProtocol(window, x.atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME);
    // A round trip before going: a client that hangs up straight after a send can have the
    // server drop the send with the connection (it did so on a loaded machine).
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool sent = focus != nullptr;
    free(focus);
    return sent;
}

CloudThread& cloud()
{
    static CloudThread* shared = new CloudThread;
    return *shared;
}

QString servedLater(const QString& path, const QByteArray& body, int delayMs) { return cloud().serve(path, body, delayMs); }

void cloudFixture(const Work& w)
{
    QFile configuration(w.root + QStringLiteral("/cloud.json"));
    if (configuration.open(QIODevice::WriteOnly))
        configuration.write(cloud().configuration());
    const QString browser = w.root + QStringLiteral("/browser.sh");
    QFile script(browser);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\n"
                     "link=$(curl -s -o /dev/null -w '%{redirect_url}' \"$1\")\n"
                     "echo \"$1 -> $link\" >> \"$(dirname \"$0\")/browser.log\"\n"
                     "exec xdg-open \"$link\"\n");
    script.close();
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(w.root + QStringLiteral("/data/applications"));
    QFile entry(w.root + QStringLiteral("/data/applications/wexly.desktop"));
    if (entry.open(QIODevice::WriteOnly))
        entry.write("[Desktop Entry]\nType=Application\nName=Wexly\nExec=" +
                    QFile::encodeName(QCoreApplication::arguments().value(1)) +
                    " %u\nMimeType=x-scheme-handler/wexly;\nNoDisplay=true\n");
}

void cloudEnvironment(const Work& w, QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("WEXLY_CLOUD_CONFIG"), w.root + QStringLiteral("/cloud.json"));
    environment.insert(QStringLiteral("BROWSER"), w.root + QStringLiteral("/browser.sh"));
}

void cloudWithANote(const Work& w)
{
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
    cloudFixture(w);
}

void signInWaitsInTheBrowser(const Work& w)
{
    cloudWithANote(w);
    QFile script(w.root + QStringLiteral("/browser.sh"));
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        script.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/browser.log\"\n");
}

void withoutSecretService(const Work& w, QProcessEnvironment& environment)
{
    cloudEnvironment(w, environment);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), "unix:path=" + w.root + QStringLiteral("/no-bus"));
}

QString apart(const QList<std::pair<QString, QRect>>& places)
{
    for (qsizetype i = 0; i < places.size(); ++i)
        for (qsizetype j = i + 1; j < places.size(); ++j)
            if (places[i].second.intersects(places[j].second))
                return places[i].first + " lies over " + places[j].first;
    return {};
}

QString signInRowReadable(const Work& w, const QString& textName, int rowWidth)
{
    // Shown again after an earlier view went: its new place, not the old one's.
    if (!becomes([&] {
            const QString last = lastLogLine(w, QStringLiteral("account.signInWaitingText"));
            return !last.isEmpty() && !last.contains(u"[gone]");
        }))
        return QStringLiteral("no waiting view after the click on サインイン");
    const std::optional<QRect> text = waitForPlace(w, textName);
    const std::optional<QRect> waiting = waitForPlace(w, QStringLiteral("account.signInWaitingText"));
    const std::optional<QRect> reopen = waitForPlace(w, QStringLiteral("account.reopenSignIn"));
    const std::optional<QRect> cancel = waitForPlace(w, QStringLiteral("account.cancelSignIn"));
    if (!text || !waiting || !reopen || !cancel)
        return QStringLiteral("no waiting view beside the text");
    if (text->width() < rowWidth / 2 || waiting->width() < rowWidth / 2)
        return QStringLiteral("the texts are squeezed to %1 and %2 of %3 points").arg(text->width()).arg(waiting->width()).arg(rowWidth);
    return apart({{QStringLiteral("the text"), *text}, {QStringLiteral("ブラウザでサインインしてください"), *waiting},
                  {QStringLiteral("ブラウザで開く"), *reopen}, {QStringLiteral("キャンセル"), *cancel}});
}

UpdateFeedThread& updateFeed()
{
    static UpdateFeedThread* shared = new UpdateFeedThread;
    return *shared;
}

bool writeProgram(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

void installedCopy(const Work& w)
{
    // No check of the schedule: the person's check from the menu is the one that finds it.
    writePreferences(w, {{QStringLiteral("update.automaticallyChecks"), false}});
    // A board with a note: the start panel, which the band gives way to, stays away.
    board({{1, {300, 300, 180, 96}, {{"text", "一"}}}})(w);
    const QByteArray real = QFile::encodeName(QCoreApplication::arguments().value(1));
    const QByteArray launcher = "exec -a \"$0\" '" + real + "' \"$@\"\n";
    const QString prefix = w.root + QStringLiteral("/prefix");
    writeProgram(prefix + QStringLiteral("/versions/0.2.0/bin/wexly"), "#!/bin/bash\n" + launcher);
    QFile::link(QStringLiteral("versions/0.2.0"), prefix + QStringLiteral("/current"));
    const QByteArray newer = "#!/bin/bash\n"
                             "echo \"$0\" >> '" + QFile::encodeName(w.root) + "/relaunched.log'\n"
                             "python3 - \"$XDG_CONFIG_HOME/Wexly/Wexly/io.wexly.Wexly.json\" <<'EOF'\n"
                             "import json, sys\n"
                             "stored = json.load(open(sys.argv[1]))\n"
                             "stored['update.lastLaunchedBuild'] = stored['update.lastLaunchedBuild'] - 1\n"
                             "json.dump(stored, open(sys.argv[1], 'w'))\n"
                             "EOF\n" + launcher;
    QByteArray key;
    QString base;
    updateFeed().run([&] {
        updateFeed().feed().setPackage({{QStringLiteral("bin/wexly"), newer}});
        key = updateFeed().feed().publicKey();
        base = updateFeed().feed().feedURL().adjusted(QUrl::RemovePath).toString();
    });
    // The service's configuration in the emulator form, with the key the feed signs with.
    const QJsonObject configuration{{"functions", base + "/functions"}, {"auth", base + "/identity"}, {"web", base + "/web"},
                                    {"apiKey", "update-key"}, {"isEmulator", true}, {"signInHost", "accounts.fake"},
                                    {"tokenHost", "tokens.fake"}, {"updateKey", QString::fromLatin1(key.toBase64())}};
    QFile file(w.root + QStringLiteral("/cloud.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
}

void updateEnvironment(const Work& w, QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("WEXLY_CLOUD_CONFIG"), w.root + QStringLiteral("/cloud.json"));
    QString feed;
    updateFeed().run([&] { feed = updateFeed().feed().feedURL().toString(); });
    environment.insert(QStringLiteral("WEXLY_UPDATE_FEED"), feed);
}

QString registerLinkHandler(const Work& w)
{
    QProcess mime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), w.root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), w.root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), w.root + QStringLiteral("/data"));
    mime.setProcessEnvironment(environment);
    mime.setProcessChannelMode(QProcess::ForwardedChannels);
    mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QStringLiteral("wexly.desktop"),
                                             QStringLiteral("x-scheme-handler/wexly")});
    return unless(mime.waitForFinished(10000) && mime.exitStatus() == QProcess::NormalExit && mime.exitCode() == 0,
                  QStringLiteral("xdg-mime could not register the link handler (scripts/setup installs xdg-utils)"));
}

std::optional<QString> storedRefreshToken()
{
    return outputOf(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                                    QStringLiteral("com.wexly.WexlyBoards"), QStringLiteral("user"),
                                                    QStringLiteral("wexly.refreshToken")});
}

std::optional<QString> outsideToken(const Work& w)
{
    const auto token = outputOf(QStringLiteral("secret-tool"),
                                {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("com.wexly.WexlyBoards"),
                                 QStringLiteral("user"), QStringLiteral("mcp-external-") + w.project});
    if (!token || token->trimmed().isEmpty())
        return std::nullopt;
    return token->trimmed();
}

std::optional<QJsonObject> curlMCP(quint16 port, const QString& token, const QJsonObject& request)
{
    const std::optional<QString> out =
        outputOf(QStringLiteral("curl"),
                 {QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("20"), QStringLiteral("-X"),
                  QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(port), QStringLiteral("-H"),
                  QStringLiteral("Authorization: Bearer ") + token, QStringLiteral("-H"),
                  QStringLiteral("Content-Type: application/json"), QStringLiteral("-H"),
                  QStringLiteral("Accept: application/json, text/event-stream"), QStringLiteral("--data-binary"),
                  QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))},
                 30000);
    if (!out)
        return std::nullopt;
    return QJsonDocument::fromJson(out->toUtf8()).object();
}

bool undoStoreHolds(const Work& w, const QString& text)
{
    QDirIterator files(w.root, {QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/undo/")) && readAll(path).contains(text.toUtf8()))
            return true;
    }
    return false;
}

const QString sinceLastVisitScript =
    QStringLiteral("closePanels,where:canvas,where:catchup.sinceLastVisit,where:catchup.detail,where:catchup.showChanges,"
                   "where:tour.rail.counter");


// Steps shared by rows (slice B)

std::function<QString(const Work&)> onFocusedCanvas(std::function<QString(const Work&, const View&)> check)
{
    return [check = std::move(check)](const Work& w) {
        const View v = *viewport(w);
        if (!focusProject(w))
            return QStringLiteral("xdotool could not focus the window");
        return check(w, v);
    };
}

QString typeWithTool(const Work& w, const QString& tool, const QStringList& keys, QPoint offset)
{
    if (const QString failed = placeWithTool(w, tool, offset); !failed.isEmpty())
        return failed;
    (void)inputHandledIn(w);
    return pressKeys(w, keys);
}

QString thenBoardHolds(const Work& w, const QString& failed, const QStringList& texts, const QString& message,
                       const QStringList& absent)
{
    if (!failed.isEmpty())
        return failed;
    return unless(becomes([&] { return boardFileHolds(w, texts, absent); }), message);
}

QString keysSavedElseShow(const Work& w, const QStringList& keys, const QStringList& texts, const QString& message,
                          const QStringList& absent)
{
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    if (becomes([&] { return boardFileHolds(w, texts, absent); }))
        return QString();
    return message + ": " + boardText(w);
}

QString clickPlaces(const Work& w, const QList<std::pair<QString, QString>>& places,
                    const std::function<bool(const QPoint&)>& click)
{
    for (const auto& [name, message] : places) {
        const std::optional<QRect> place = waitForPlace(w, name);
        if (!place || !(click ? click(place->center()) : clickWith(place->center())))
            return message;
    }
    return QString();
}

QString commentAt(const Work& w, const QPoint& at, const QString& text)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("c")}); !failed.isEmpty())
        return failed;
    clickWith(at);
    if (!waitForPlace(w, QStringLiteral("commentInput")))
        return QStringLiteral("the comment tool's click opened no composer");
    (void)inputHandledIn(w);
    if (!typeText(text))
        return QStringLiteral("xdotool could not type the comment");
    return QString();
}

QString typeIntoPlace(const Work& w, const QString& name, const QString& text)
{
    if (const QString failed = clickPlace(w, name); !failed.isEmpty())
        return failed;
    return typeIntoFocus(text);
}

QRectF nodeFrame(const QJsonObject& node)
{
    const QJsonArray frame = node.value("frame").toArray();
    const QJsonArray origin = frame.at(0).toArray(), size = frame.at(1).toArray();
    return QRectF(origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble());
}

std::function<QString(const Work&)> editorShowed(const QString& file)
{
    return [file](const Work& w) {
        return unless(whereIs(w, "editor.text").has_value(), "the editor never showed " + file);
    };
}

std::function<QString(const Work&)> onEditorText(std::function<QString(const Work&, const QRect& text)> check)
{
    return [check = std::move(check)](const Work& w) {
        const std::optional<QRect> text = waitForPlace(w, QStringLiteral("editor.text"));
        if (!text)
            return QStringLiteral("the editor's text view was never placed");
        return check(w, *text);
    };
}

std::function<QString(const Work&)> onFocusedWindow(std::function<QString(const Work&)> check)
{
    return [check = std::move(check)](const Work& w) {
        if (!focusProject(w))
            return QStringLiteral("xdotool could not focus the window");
        return check(w);
    };
}

std::function<QString(const Work&)> treeShows(const QString& path)
{
    return [path](const Work& w) {
        return unless(whereIs(w, treeRow(path)).has_value(), "the tree shows no " + path + " row");
    };
}

QString typeIntoField(const Work& w, const QString& field, const QString& text, const QString& missing)
{
    if (!waitForPlace(w, field))
        return missing;
    return typeIntoFocus(text);
}

QString onePageSlidePdfHolds(const QString& path, const QString& words, const QString& notOne)
{
    const QString info = outputOf(QStringLiteral("pdfinfo"), {path}).value_or(QString());
    if (!info.contains(QStringLiteral("Pages:           1")) || !info.contains(QStringLiteral("480 x 270 pts")))
        return notOne + info;
    // Qt's writer names some kanji by their compatibility radicals; the compatible form reads them back.
    const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                             .value_or(QString())
                             .normalized(QString::NormalizationForm_KC);
    return unless(text.contains(words), "the PDF's text lacks the note's words: " + text);
}

void logBrowserAs(const Work& w, const QString& name, QProcessEnvironment& environment)
{
    const QString browser = w.root + u'/' + name;
    QFile script(browser);
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/browser.log\"\n");
    script.close();
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("BROWSER"), browser);
}

QString typeInLiveEditorAndStay(const Work& w)
{
    if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: caret placed")) > 0; }))
        return QStringLiteral("the live editor never placed its caret");
    if (!typeText(QStringLiteral("追記"), 150))
        return QStringLiteral("xdotool could not type");
    if (!becomes([&] { return logCount(w, QStringLiteral("[trace:slides] live editor: key 記")) > 0; }))
        return QStringLiteral("the live editor never took the typed keys");
    return QString();
}

QStringList scriptedAgentArguments(const QString& script)
{
    return {"--project", "{project}", "--agent-script", "{work}/agent.json", "--script", script};
}

void personsNoteAndAgentScript(const Work& w)
{
    board({{1, {300, 300, 180, 96}, QJsonObject{{"text", "人が書いた文"}}}})(w);
    writeAgentScript(w);
}

// Steps shared by rows (slice A)

std::function<QString(const Work&)> editorShows(const QString& path)
{
    return [path](const Work& w) { return unless(whereIs(w, "editor.text").has_value(), "the editor never showed " + path); };
}

QString composeThrough(const Work& w, const QStringList& keys, const QString& field)
{
    if (!inputMethodOn())
        return "the input method never came on for " + field;
    QThread::msleep(300);
    return pressKeys(w, keys);
}

QString composeNihongo(const Work& w)
{
    return composeThrough(w, typing(QStringLiteral("nihongo")) << QStringLiteral("space") << QStringLiteral("Return"));
}

std::function<QString(const Work&)> focusedFirst(const std::function<QString(const Work&)>& steps)
{
    return [steps](const Work& w) {
        if (!focusProject(w))
            return QStringLiteral("xdotool could not focus the window");
        return steps(w);
    };
}

const QStringList emptyBoardArguments{"--project", "{project}", "--script", "where:canvas"};

QString emptyBoardShown(const Work& w)
{
    return unless(emptyBoardOnDisk(w) && whereIs(w, "canvas"), "no empty first board on disk");
}

QString commentAt(const Work& w, const View& v, const QString& text)
{
    return commentAt(w, v.at(390, 348), text);
}

QString clickShown(const Work& w, const QString& name, const QString& message)
{
    const std::optional<QRect> place = waitForPlace(w, name);
    return unless(place && clickAt(place->center()), message);
}

QString emptyBoardWritten(const Work& w)
{
    return unless(emptyBoardOnDisk(w), "no empty first board on disk");
}

QString startShowByKeys(const Work& w, std::optional<QRect>* before)
{
    const std::optional<QRect> frame = whereIs(w, QStringLiteral("projectWindowView"));
    if (before)
        *before = frame;
    if (!frame || !focusProject(w))
        return QStringLiteral("no project window to focus");
    if (const QString failed = pressKeys(w, {QStringLiteral("ctrl+alt+p")}); !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return shownBy(w, QStringLiteral("presenter.counter")) == QStringLiteral("1 / 5"); }),
                  QStringLiteral("Ctrl+Alt+P started no show counting 1 / 5"));
}

QString presenterDocked(const Work& w, const QRect& before, const QString& message)
{
    const auto docked = [&] {
        const QRect p = whereIs(w, QStringLiteral("presenterView")).value_or(QRect());
        return p.x() == before.x() + before.width() && p.width() == 520;
    };
    if (!becomes(docked))
        return message + ": " + text(QRectF(whereIs(w, QStringLiteral("presenterView")).value_or(QRect())));
    return unless(whereIs(w, QStringLiteral("projectWindowView")) == before,
                  QStringLiteral("the windowed show moved or resized the project window"));
}

QString closeThePresentersWindow()
{
    const QStringList presenters = visibleWindows(QStringLiteral("発表者の画面"));
    return unless(!presenters.isEmpty() && closeWindow(presenters.first().trimmed()),
                  QStringLiteral("could not ask the presenter's window to close"));
}

QString escapeEndsTheShow(const Work& w, const std::optional<QRect>& before, const QString& goneMessage, const QString& backMessage)
{
    if (const QString failed = pressKeys(w, {QStringLiteral("Escape")}); !failed.isEmpty())
        return failed;
    if (!becomes([&] { return visibleWindows(QStringLiteral("発表者の画面")).isEmpty(); }))
        return goneMessage;
    return unless(becomes([&] { return whereIs(w, QStringLiteral("projectWindowView")) == before; }),
                  backMessage + ": " + text(QRectF(whereIs(w, QStringLiteral("projectWindowView")).value_or(QRect()))));
}

QString doubleClickOnTheBoard(const Work& w, QPointF at)
{
    const View v = *viewport(w);
    if (!focusProject(w))
        return QStringLiteral("xdotool could not focus the window");
    xdotool(QStringList{QStringLiteral("mousemove")} + point(v.at(at.x(), at.y())) +
            QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    return {};
}

QString pdfText(const QString& path, int first, int last)
{
    QStringList arguments;
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    arguments << path << QStringLiteral("-");
    return outputOf(QStringLiteral("pdftotext"), arguments).value_or(QString()).normalized(QString::NormalizationForm_KC);
}

QString keysShow(const Work& w, const QStringList& keys, const QString& name, const QString& shown, const QString& message)
{
    if (const QString failed = pressKeys(w, keys); !failed.isEmpty())
        return failed;
    return unless(becomes([&] { return shownBy(w, name) == shown; }), message + ": " + shownBy(w, name).value_or(QString()));
}

std::function<QString(const Work&)> onTheBoard(const std::function<QString(const Work&, const View&)>& steps)
{
    return [steps](const Work& w) {
        const View v = *viewport(w);
        if (!focusProject(w))
            return QStringLiteral("xdotool could not focus the window");
        return steps(w, v);
    };
}

} // namespace e2e
