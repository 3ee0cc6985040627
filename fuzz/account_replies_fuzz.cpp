// SPDX-License-Identifier: GPL-3.0-or-later
// What the cloud service and the browser hand back: sign-in callbacks (only the exact state
// gives a code), callable envelopes, token claims, crash reports and raw crash records.
#include "services/account/CallableClient.h"
#include "services/account/CloudAccount.h"
#include "services/account/CrashReports.h"
#include "services/platform/CrashHandler.h"

#include <QtCore/QUrlQuery>

#include <cstdio>
#include <cstdlib>

namespace account_replies_fuzz {

using namespace wexly;

namespace {

// Aborting is what makes the fuzzer report the input and keep it.
[[noreturn]] void fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

} // namespace

int testOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the reader and the rest is its input: 5 % 4 is 1, the envelope. An
    // input of one byte gives the reader empty bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const QString state = QStringLiteral("S0meState_-22charsXYZ1");
        const QUrl url(QString::fromUtf8(bytes));
        (void)CloudAccount::isAuthCallback(url);
        if (const std::optional<QString> code = CloudAccount::callbackCode(url, state)) {
            const QUrlQuery query(url);
            QString first;
            bool found = false;
            // Works out the state apart from the code under test. The first item named state
            // decides, so a wrong state followed by the right one must give no code.
            for (const auto& item : query.queryItems(QUrl::FullyDecoded))
                if (item.first == u"state") {
                    first = item.second;
                    found = true;
                    break;
                }
            if (!found || first != state || code->isEmpty())
                fail("a callback without the exact state gave a code");
        }
        break;
    }
    case 1: {
        // The check passed in accepts objects only, so any other value that comes back as a
        // success means the check was not applied.
        const auto decoded = CallableEnvelope::decode(QByteArrayView(bytes), QStringLiteral("account"),
                                                      [](const JSONValue& v) { return v.isObject(); });
        if (decoded && !decoded.value().isObject())
            fail("a result that does not fit was taken");
        if (!decoded && decoded.error().message.isEmpty())
            fail("a failure without words");
        break;
    }
    // Nothing to compare here; the claims only have to be read without a fault. Latin-1 turns each
    // byte into one character, so no byte is lost on the way.
    case 2:
        (void)CloudAccount::claims(QString::fromLatin1(bytes));
        break;
    case 3: {
        const QString text = QString::fromUtf8(bytes);
        if (const auto record = CrashReports::parse(text, QStringLiteral("/r.ips"), Date{0}))
            if (record->report.toUtf8().size() > CrashReports::reportLimit)
                fail("a report past its limit");
        // Unlike the text above, which may fail to parse, a converted record must always parse,
        // however damaged the bytes it came from.
        const QString converted = CrashHandler::reportFromRecord(bytes, QStringLiteral("/home/fuzz"));
        if (!CrashReports::parse(converted, QStringLiteral("/r.ips"), Date{0}))
            fail("a converted record does not read as a report");
        break;
    }
    }
    return 0;
}

} // namespace account_replies_fuzz
